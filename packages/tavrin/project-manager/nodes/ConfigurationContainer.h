/*
 * Declares the project manager's nodes for build configurations: one for a configuration, one for
 * the heading above them, and one for an option set that a configuration refers to. The heading
 * derives from the configuration node and so keeps its children, its listening and its drop
 * handling, but fixes the label and narrows what the user may do. Configuration nodes listen to
 * the project's whole set of configurations through one notifier slot, from construction until
 * just before destruction. Each node is bound for life to the object it represents.
 */
#pragma once

#include "plugin-api/NotifierSlot.h"
#include "tavrin/build/CompIntf.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/project-manager/nodes/FileContainers.h"

/// A project's configurations and option sets in the project manager.
namespace tavrin {

/// Below it stand the configuration's option sets, then its children. It follows their changes by itself.
class TBuildConfigContainer : public TStdContainer,
                              public virtual IBuildConfigurationContainer,
                              public virtual IContainerRepresentation,
                              public virtual IProjectItemStatus,
                              public virtual IInplaceRename,
                              public virtual IPrepareForBatchedCommands {
public:
    /// Of `info` it needs the model, the project and the parent.
    TBuildConfigContainer(const TNodeInfo& info, Ref<IBuildConfiguration> configuration);

    // Read from the configuration at each call, so a rename needs no second copy kept in step
    // here.
    std::string GetString() override { return FConfiguration->GetName(); }
    // One more than the 4 of TOptionSetContainer, which keeps the option sets above the child
    // configurations.
    int StaticSortIndex() override { return 5; }
    Ref<IInterface> GetRepresents() override { return FConfiguration; }
    Ref<IBuildConfiguration> GetConfiguration() override { return FConfiguration; }

    bool HasChildren() override;
    TGraphLocations GetChildren() override;
    Ref<IBuildConfigurationContainer> AddConfiguration(const Ref<IBuildConfiguration>& config, int index) override;
    void FreeReference() override;

    void Activate() override;
    bool OpenItem() override;
    void SetActive(bool active) override;
    bool IsActive() override;
    // A configuration has no open state to report, whatever OpenItem does.
    bool IsOpen() override { return false; }

    void RenameFile(const std::string& newName) override;
    bool CanInplaceRename() override { return true; }
    TRenameEvent GetOnRename() override { return FOnRename; }
    void SetOnRename(TRenameEvent handler) override { FOnRename = std::move(handler); }

    // `drop` is not const because the answer includes the effect: TStdContainer's version writes
    // Move or Copy into it.
    bool CanAcceptContainers(TNodeDrop& drop) override;
    void AcceptContainers(TNodeDrop drop) override;

    bool CommandHandler(std::string_view verb, bool multiSelect) override;
    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    bool CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;
    void HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;
    bool BeforeLocalCommands(const TOTAMenuContexts& contexts) override;
    void AfterLocalCommands(const TOTAMenuContexts&) override {}
    // Takes no part in batches of edit commands: the answer is true whatever the command and
    // nodes, and the counterpart below is empty.
    bool BeforeProjectEditCommands(TProjectEditCommand, const TInterfaceArray&) override { return true; }
    void AfterProjectEditCommands(TProjectEditCommand, const TInterfaceArray&) override {}

protected:
    void AfterConstruction() override;
    // Listening ends here, while the whole node still stands, so that no notice has to be handled
    // by a half-destroyed one.
    void BeforeDestruction() override { StopListening(); }
    // Empty: this node offers no comparison of its own, unlike a category, which takes its
    // project's.
    TCompareItems GetCompareProc() override { return {}; }
    void NotifyMenuCreation(TStrings& idents) override;
    // Virtual because the heading builds several configurations and needs items of its own.
    virtual void AddBuildMenuItems(TOTALocalMenus& menus);
    void AddChildConfiguration(std::string_view name);

    // Must not be null, as GetString uses it without a test. Being const, it also means that
    // another configuration needs another node.
    const Ref<IBuildConfiguration> FConfiguration;
    const Ref<IProjectBuildConfigurations> FConfigurations;

private:
    class TNotifier;

    void StopListening();
    TItemContainer CreateChild(const Ref<IBuildConfiguration>& item);
    void AddNewOptionSet();

    // Typed on the project's set of configurations, not on the single one that the node shows.
    TNotifierSlot<IProjectBuildConfigurations> FNotifier;
};

/// "Build Configurations", for a project that has some:
///     New<TBaseConfigurationContainer>(TNodeInfo{.Model = model, .Project = project, .Parent = this})
class TBaseConfigurationContainer : public TBuildConfigContainer {
public:
    explicit TBaseConfigurationContainer(const TNodeInfo& info);

    // Replaces the name alone: GetRepresents and GetConfiguration are inherited and still give
    // FConfiguration.
    std::string GetString() override { return sBuildConfigurations; }
    bool OpenItem() override { return true; }
    // The label is a constant, so there is no name to edit.
    bool CanInplaceRename() override { return false; }
    bool CommandHandler(std::string_view verb, bool multiSelect) override;
    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    // Refuses whatever the command, so the edit commands of a configuration node do not apply to
    // the heading.
    bool CanHandleCommand(TProjectEditCommand, const Ref<IInterface>&, bool) override { return false; }

protected:
    void AddBuildMenuItems(TOTALocalMenus& menus) override;

private:
    /// Once for each configuration directly below the base.
    void DoBuild(TCompileMode mode);
};

/// One configuration's reference to an option set.
class TOptionSetContainer : public TStdFileContainer, public virtual IContainerRepresentation {
public:
    TOptionSetContainer(const TNodeInfo& info, Ref<IOptionSet> optionSet);

    std::string GetString() override;
    int StaticSortIndex() override { return 4; }
    // Gives the option set, not the reference to it, so the nodes of two configurations that share
    // a set represent the same object. Referrer tells them apart.
    Ref<IInterface> GetRepresents() override { return FOptionSet; }
    bool OpenItem() override { return true; }
    bool CanInplaceRename() override { return false; }

    bool CanAcceptContainers(TNodeDrop& drop) override;
    void AcceptContainers(TNodeDrop drop) override;

    bool CommandHandler(std::string_view verb, bool multiSelect) override;
    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    bool CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;
    void HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;

protected:
    void NotifyMenuCreation(TStrings& idents) override;

private:
    // Worked out on demand rather than stored beside FOptionSet.
    Ref<IBuildConfiguration> Referrer();

    const Ref<IOptionSet> FOptionSet;
};

}  // namespace tavrin
