#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/Event.h"
#include "base/FlagSet.h"
#include "base/Interfaces.h"
#include "base/Text.h"
#include "plugin-api/Projects.h"

inline namespace tessel {
struct IXMLNode;
}

namespace tavrin {

struct ICustomProject;
struct IMSProjectFile;
class TCustomFileEntryWrapper;

/// The container id that a file gets in a project of the personality when it names none: the project manager's
/// default for the file. The project manager offers it at start-up; until then a file gets none.
struct IDefaultFileContainers : virtual IInterface {
    virtual std::string DefaultFileContainerId(std::string_view fileName, std::string_view personality) = 0;
    /// The same where the file's extension alone decides it, as it then does for every file with that extension;
    /// nothing where its name may.
    virtual std::optional<std::string> DefaultOfExtensionContainerId(std::string_view fileName,
                                                                     std::string_view personality) = 0;
};

/// While one lives, the entries of its project that are made or write their items on its thread ask for a file's
/// default container through the service and with the personality found when it began: a list writes thousands of
/// items at once, and finding the service was the most of each item's write. Those that write a project's list make
/// one, and so do those that make its entries by the thousand as it opens.
class [[nodiscard]] TWritingItems {
public:
    explicit TWritingItems(ICustomProject* project);
    ~TWritingItems();
    TWritingItems(const TWritingItems&) = delete;
    TWritingItems& operator=(const TWritingItems&) = delete;

    /// The default container id of such a file in a project; through the one that is writing its items, if any.
    static std::string DefaultContainerId(std::string_view fileName, ICustomProject* project);
    /// As IDefaultFileContainers::DefaultOfExtensionContainerId; "" for every file without the service.
    static std::optional<std::string> DefaultOfExtensionContainerId(std::string_view fileName, ICustomProject* project);

private:
    ICustomProject* FProject;
    Ref<IDefaultFileContainers> FDefaults;
    std::string FPersonality;
    TWritingItems* FOuter;
};

/// The children of a project file's item, sorted by name.
class TMetadata {
public:
    void AddMetadata(std::string_view name, std::string_view value) { FValues.emplace(name, value); }
    /// Takes the value out, so that it is not written back among the unknown ones.
    std::optional<std::string> GetMetadata(std::string_view name);
    bool Empty() const { return FValues.empty(); }

    auto begin() const { return FValues.begin(); }
    auto end() const { return FValues.end(); }

private:
    std::multimap<std::string, std::string, TLessText> FValues;
};

/// Makes an entry aside, on any thread, before its project is known: it takes no project and no default container id
/// until it joins one (TCustomFileEntry::JoinProject), on the main thread.
struct TMadeAside {};

/// A file of a project, stored as one item of the project file. Made with New. File names are absolute.
class TCustomFileEntry : public virtual TObject {
public:
    /// Without a container id it takes the default one for such a file. The project may be null.
    TCustomFileEntry(std::string_view fileName, std::string_view containerId, ICustomProject* project);
    TCustomFileEntry(std::string_view fileName, std::string_view containerId, TMadeAside);

    /// An entry made aside joins its project, and takes the default container id for such a file in it if it has
    /// none of its own.
    void JoinProject(ICustomProject* project);
    /// What entries that join one project by the thousand found of their extensions' default containers.
    struct TJoining {
        std::string Extension;
        std::optional<std::string> ContainerId;
        bool Asked = false;
    };
    /// The same, asking for the default container of each extension once where the extension alone decides it.
    void JoinProject(ICustomProject* project, TJoining& joining);

    virtual Ref<TCustomFileEntry> Clone() const;
    /// Both copy file name, container id, local command, parent and build action. Only AssignTo sends ChangedEvent.
    void Assign(const TCustomFileEntry& source);
    void AssignTo(TCustomFileEntry& dest) const;

    ICustomProject* Project() const { return FProject.Get(); }
    const std::string& FileName() const { return FFileName; }
    void SetFileName(std::string_view fileName);
    const std::string& ModuleName() const { return FModuleName; }
    void SetModuleName(std::string_view name);

    /// Whether it takes part in the build. These two setters choose the build action and modify the project.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    const std::string& BuildToolName() const { return FBuildToolName; }
    void SetBuildToolName(std::string_view name);

    /// Adds the entry's item to the project's MSBuild file.
    void WriteToProject(ICustomProject* project);
    void WriteItem(IMSProjectFile& projectFile, std::string_view projectFileName);
    /// Writes the children of the item that is being written.
    virtual void WriteMSB(IMSProjectFile& projectFile, std::string_view projectFileName);
    /// Takes what it knows out of Metadata, which the caller has filled from the item.
    virtual void ReadMSB(std::string_view projectFileName);
    /// The item's Include. Without a project file's name it stays absolute.
    virtual std::string GetWriteFileName(std::string_view projectFileName) const;

    /// The form of the project files before MSBuild: attributes of an element.
    virtual void Write(std::string_view projectFileName, IXMLNode& node) const;
    virtual void Read(std::string_view projectFileName, const IXMLNode& node);

    /// Made beside the wrappers, in FileEntryWrappers.cpp.
    virtual Ref<TCustomFileEntryWrapper> CreateObjectInspectorWrapper();

    /// The kind of project-manager node that shows it.
    std::string ContainerId;
    std::string LocalCommand;
    /// The file that it depends on, or none.
    std::string Parent;
    /// The name of its item's element.
    std::string BuildAction = "None";
    std::string VirtualFolderId;
    /// What else its item held; it is written back unchanged.
    TMetadata Metadata;

    /// The file name or the module name changed.
    TEvent<TCustomFileEntry&> ChangedEvent;
    TEvent<TCustomFileEntry&> DestroyedEvent;

protected:
    void BeforeDestruction() override { DestroyedEvent.Send(*this); }
    virtual void FileNameChanged() { ChangedEvent.Send(*this); }
    virtual void ModuleNameChanged() { ChangedEvent.Send(*this); }
    virtual void InitializeBuildAction() { BuildAction = "None"; }
    /// What ReadMSB reads but the module's name.
    void ReadMSBSettings(std::string_view projectFileName);

    std::string FModuleName;

private:
    void BuildChanged(bool useTool);

    std::string FFileName;
    std::string FBuildToolName;
    TWeak<ICustomProject> FProject;
    bool FEnabled = true;
    /// The last name written, for the project file that it was written for.
    mutable struct {
        std::string ProjectFileName, FileName, Name;
    } FStored;
};

/// What a project's file is: the kinds that plug-ins read from a project's module infos.
using TUsesFormType = TOTAModuleType;
using TUsesFormTypes = TFlagSet<TUsesFormType>;

/// Which of an entry's names a search compares.
enum class TUsesNameType { File, Unit, Form, CoClass, AdditionalFile };

/// What a TUsesEntry is made from: `New<TUsesEntry>(TUsesInfo{.FileName = name, .UnitName = "Main"}, project)`
struct TUsesInfo {
    std::string FileName, UnitName, FormName, DesignClass;
    TUsesFormType UsesFormType = TUsesFormType::Unit;
    TStrings CoClasses, AdditionalFiles;
    std::string ContainerId, LocalCommand;
    /// The clause names only the unit, and its file was found beside the project or on its search path.
    bool FoundOnSearchPath = false;
};

/// A file that the project's source names: a unit, a resource script, a required package.
class TUsesEntry : public TCustomFileEntry {
public:
    explicit TUsesEntry(TUsesInfo info, ICustomProject* project = nullptr);
    TUsesEntry(TUsesInfo info, TMadeAside);

    Ref<TCustomFileEntry> Clone() const override;
    void WriteMSB(IMSProjectFile& projectFile, std::string_view projectFileName) override;
    void ReadMSB(std::string_view projectFileName) override;
    std::string GetWriteFileName(std::string_view projectFileName) const override;
    Ref<TCustomFileEntryWrapper> CreateObjectInspectorWrapper() override;

    std::string FormName, DesignClass;
    TUsesFormType UsesFormType;
    TStrings CoClasses, AdditionalFiles;
    bool FoundOnSearchPath;

protected:
    void FileNameChanged() override;
    void InitializeBuildAction() override;
};

}  // namespace tavrin
