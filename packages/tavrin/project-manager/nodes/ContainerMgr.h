#pragma once

#include "tavrin/build/CompIntf.h"
#include "tavrin/project-manager/nodes/ContainerIntf.h"

namespace tavrin {

/// Knows which creator handles which file. Of two that would do, the one registered later is taken.
class TContainerManager {
public:
    void RegisterItemContainerCreator(const Ref<IContainerCreator>& creator);
    /// Takes its defaults with it.
    void UnregisterItemContainerCreator(const Ref<IContainerCreator>& creator);
    /// Until this is called, registering records no defaults.
    void InitializeContainerCreators();
    void InitializeContainerCreator(const Ref<IContainerCreator>& creator);
    /// In the order of registering.
    const TContainerCreators& Creators() const { return FCreators; }

    /// The id is an extension or a name mask. Without a personality it holds for all that have no default of their own.
    void AddDefaultContainer(std::string_view id, const Ref<IContainerCreator>& creator, std::string_view personality);
    void RemoveDefaultContainer(std::string_view id, std::string_view personality);
    Ref<IContainerCreator> GetDefaultContainer(std::string_view fileName, std::string_view personality) const;
    Ref<IContainerCreator> GetDefaultContainer(std::string_view fileName, const Ref<IInterface>& context,
                                               std::string_view personality) const;
    /// That of the default creator, or none.
    std::string GetContainerId(std::string_view fileName, std::string_view personality) const;
    std::string GetContainerId(std::string_view fileName, const Ref<IInterface>& context,
                               std::string_view personality) const;
    /// Whether every file of the extension gets the same default in the personality, no name mask telling them apart.
    bool DefaultByExtensionAlone(std::string_view extension, std::string_view personality) const;

    Ref<IContainerCreator> GetContainer(std::string_view containerId) const;
    /// The id if a creator has it, else the file's default one.
    std::string ValidateContainer(std::string_view containerId, std::string_view fileName,
                                  std::string_view personality) const;
    /// Empty when the user chooses no tool.
    std::string PromptUserForContainerId(std::string_view fileName) const;

    /// Nothing when no creator makes a node.
    TItemContainer GetItemProjectItemContainer(TNodeRequest& request) const;
    /// Of the creator's own class, else a plain one.
    Ref<TCustomFileEntry> CreateFileEntry(std::string_view fileName, std::string_view containerId,
                                          ICustomProject* project) const;
    /// The filters of all creators, as one.
    std::string GetAdditionalFilters() const;

    void StartCompiling() const;
    /// Shows in the progress dialog what is being done to the file.
    void UpdateStatus(std::string_view fileName, TCompileMode mode) const;

private:
    using TDefaults = TTextMap<Ref<IContainerCreator>>;

    TContainerCreators FCreators;
    /// By personality; the global ones have the empty name.
    TTextMap<TDefaults> FDefaults;
    bool FInitialized = false;
};

TContainerManager& ContainerManager();

/// The one manager answers the projects' default container ids between these two.
void InitContainerMgr();
void DoneContainerMgr();

/// The creator that made the entry. Of the units only those of a custom kind have one.
Ref<IContainerCreator> GetEntryContainer(const TCustomFileEntry& entry);

template <class I>
Ref<I> GetContainerInterface(const TCustomFileEntry& entry) {
    return Supports<I>(GetEntryContainer(entry));
}

/// The extensions that a built-in tool handles, in the settings. It must be a container creator too.
void ReadInternalTool(IInternalTool& tool);
void WriteInternalTool(IInternalTool& tool);

}  // namespace tavrin
