/*
 * Shows a project's build configurations, and the option sets they refer to, as nodes of the
 * project manager's tree. A configuration's node makes its children when they are first asked for,
 * option sets before child configurations. Menu commands and drops change the configurations, not
 * the tree's structure; TNotifier hears of such changes and adds or removes the nodes. The base
 * configuration's node inherits this, but its build commands run over its child configurations. An
 * option set's node stands for one reference to the set, so adding and removing references goes
 * through the configuration of its parent.
 */
#include "tavrin/project-manager/nodes/ConfigurationContainer.h"

#include <algorithm>

#include "base/Paths.h"
#include "controls/VirtualTree.h"
#include "plugin-api/Projects.h"
#include "tavrin/build/builders/ProjectBuildList.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/build/configurations/NamedOptionSet.h"
#include "tavrin/build/option-dialog/ApplyOptionSetDlg.h"
#include "tavrin/build/option-dialog/ConfigurationImages.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/project-manager/menus/MenuObjects.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/documents/ProjectTree.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "ui/Dialogs.h"

namespace tavrin {

namespace {

struct TBuildVerb {
    const char* Verb;
    const char* Caption;
    TCompileMode Mode;
    int HelpContext;
    /// In the menu of a configuration, and in that of all.
    int Position, BasePosition;
};

// Both menus and FindBuildVerb read this table, so a verb must be the same text in the menu and in
// the command that comes back.
constexpr TBuildVerb BuildVerbs[] = {
    {"Make", _slcMake, TCompileMode::Make, 5747, 1000100, 1001110},
    {"Build", _slcBuild, TCompileMode::Build, 5746, 1001010, 1001210},
    {"Clean", _slcClean, TCompileMode::Clean, 5764, 1001030, 1001510},
};

const TBuildVerb* FindBuildVerb(std::string_view verb) {
    const auto found = std::ranges::find(BuildVerbs, verb, &TBuildVerb::Verb);
    return found == std::end(BuildVerbs) ? nullptr : found;
}

void AddItem(TOTALocalMenus& menus, const char* caption, const char* verb, int position, int helpContext) {
    menus.push_back(New<TIDEProjectManagerMenuObject>(TMenuObjectInfo{caption, verb, position, helpContext}));
}

void AddEditItem(TOTALocalMenus& menus) {
    AddItem(menus, "&Edit...", "Edit", 10000100, 14076);
}

/// Builds all selected configurations in one go.
class TPMMBuildConfiguration : public TIDEProjectManagerMenuObject {
public:
    explicit TPMMBuildConfiguration(const TBuildVerb& verb)
        : TIDEProjectManagerMenuObject({verb.Caption, verb.Verb, verb.Position, verb.HelpContext}), FMode(verb.Mode) {}

    // Selected nodes that are not configurations are skipped. The rest go into one list, so there
    // is a single BuildProjects call, and none if nothing was collected.
    void Execute(const TOTAMenuContexts& contexts) override {
        TProjectBuildList list;
        for (const auto& node : NodesOf(contexts))
            if (const auto container = Supports<TBuildConfigContainer>(node))
                list.Add(As<ICustomProject>(container->GetProject()), container->GetConfiguration()->GetName());
        if (list.Count() > 0)
            BuildProjects(list, {.Mode = FMode, .Wait = false, .ChangeActiveOnError = false});
    }

private:
    TCompileMode FMode;
};

// Local overrides and configurations for one platform stay out of the tree: a child whose platform
// is "Win32" gets no node, one whose platform is empty does. HasChildren and CreateChild both rely
// on this test, and must agree.
bool GetsNode(const Ref<IBuildConfiguration>& config) {
    return !Supports<ILocalOverride>(config) && config->GetPlatform().empty();
}

/// None unless all the nodes stand for one.
TOptionSetArray OptionSetsOf(const TInterfaceArray& nodes) {
    TOptionSetArray optionSets;
    for (const auto& node : nodes) {
        const auto representation = Supports<IContainerRepresentation>(node);
        // One node that stands for no option set empties the whole result: two option sets dropped
        // together with a source file give nothing, and the drop is refused. An empty selection
        // gives nothing as well.
        optionSets.push_back(representation ? Supports<IOptionSet>(representation->GetRepresents()) : nullptr);
        if (!optionSets.back())
            return {};
    }
    return optionSets;
}

// Fills in what CreateChild leaves open and keeps the model, project and parent. The ident matters
// later: a configuration's node is found by its key, in AddConfiguration and again before a
// removal.
TNodeInfo Completed(TNodeInfo info, std::string ident, TConfigPMImage image, TContainerFlags flags) {
    info.Ident = std::move(ident);
    info.ImageIndex = ConfigurationImageIndex(image);
    info.Flags = flags;
    return info;
}

}  // namespace

/// Apart from the node, so that the configurations do not keep that alive.
class TBuildConfigContainer::TNotifier : public virtual IConfigurationNotifier {
public:
    explicit TNotifier(TBuildConfigContainer* node) : FNode(node) {}

    // Each listening node gets this, whichever configuration is concerned, as any of them may have
    // gained or lost the active mark. Setting the same state flag several times does no harm.
    void ActiveChanged(TConfig, TConfig) override {
        if (!FNode)
            return;
        FNode->FModelContainer->ItemChanged(FNode.Get());
        const auto project = FNode->CustomProject();
        project->SetProjectState(project->GetProjectState() | TProjectState::ModSinceCompile);
    }
    // The parent decides whose business this is: only the node of the configuration that received
    // the item makes a child for it.
    void ItemAdded(TConfig item, TConfig parent, int index) override {
        if (Concerns(parent))
            FNode->AddConfiguration(item, index);
    }
    void ItemMoved(TConfig config, int oldIndex, int newIndex) override {
        if (Concerns(config) && FNode->FChildren) {
            std::swap(FNode->FChildren->at(oldIndex), FNode->FChildren->at(newIndex));
            FNode->FModelContainer->StructureChanged();
        }
    }
    void ItemRemoved(TConfig item, TConfig parent) override {
        if (!Concerns(parent))
            return;
        // Opened before the child goes, so that the removal lies within one update of the tree.
        const TProjectTreeUpdate update;
        FNode->RemoveMatchingChild(
            [&](const TItemContainer& child) { return As<IContainerRepresentation>(child)->GetRepresents() == item; },
            [](IChildManager&) {});
    }
    void ItemRenamed(TConfig config, std::string_view, std::string_view) override {
        if (Concerns(config))
            FNode->FModelContainer->ItemChanged(FNode.Get());
    }
    // The registration is ending from the other side, so the node only forgets it instead of
    // removing it again.
    void NotifierDestroyed() override {
        if (FNode)
            FNode->FNotifier.Forget();
    }

private:
    bool Concerns(TConfig config) const { return FNode && config == FNode->FConfiguration; }

    TWeak<TBuildConfigContainer> FNode;
};

// TBuildConfigContainer

TBuildConfigContainer::TBuildConfigContainer(const TNodeInfo& info, Ref<IBuildConfiguration> configuration)
    : TStdContainer(Completed(info, configuration->Key(), TConfigPMImage::Config, TContainerFlag::CannotOpen)),
      FConfiguration(std::move(configuration)),
      FConfigurations(ConfigurationsOf(CustomProject())) {}

// The notifier refers back to this node, so it is registered only when the node has been
// constructed.
void TBuildConfigContainer::AfterConstruction() {
    TStdContainer::AfterConstruction();
    FNotifier.Add(FConfigurations, New<TNotifier>(this));
}

void TBuildConfigContainer::StopListening() {
    FNotifier.Remove();
}

// Listening ends first, so that no change of a configuration reaches a node that is being let go.
void TBuildConfigContainer::FreeReference() {
    StopListening();
    TStdContainer::FreeReference();
}

// Answers from the configuration alone, so that asking does not make the child nodes.
bool TBuildConfigContainer::HasChildren() {
    return FConfiguration->HasOptionSets() || std::ranges::any_of(FConfiguration->GetChildren(), GetsNode);
}

// Option sets come first, in the order of the references. The position of an option set's node
// among the children is therefore also its index among the references, which AddConfiguration and
// the drops on option sets depend on.
TGraphLocations TBuildConfigContainer::GetChildren() {
    if (!FChildren) {
        for (const auto& optionSet : FConfiguration->GetReferences())
            AddChild(CreateChild(optionSet));
        for (const auto& child : FConfiguration->GetChildren())
            AddChild(CreateChild(child));
    }
    return TStdContainer::GetChildren();
}

// Gives nothing for a configuration that is to have no node. The test for an option set comes
// first, since an option set is passed in as a configuration too.
TItemContainer TBuildConfigContainer::CreateChild(const Ref<IBuildConfiguration>& item) {
    const TNodeInfo info{.Model = FModelContainer.Lock(), .Project = FProject, .Parent = this};
    if (const auto optionSet = Supports<IOptionSet>(item))
        return New<TOptionSetContainer>(info, optionSet);
    return GetsNode(item) ? New<TBuildConfigContainer>(info, item) : nullptr;
}

Ref<IBuildConfigurationContainer> TBuildConfigContainer::AddConfiguration(const Ref<IBuildConfiguration>& config,
                                                                          int index) {
    TItemContainer node;
    // If the children were not made yet, GetChildren makes them from the configuration, which by
    // now holds the new item. Inserting a node as well would show it twice, so the one just made
    // is looked up instead.
    if (!FChildren) {
        GetChildren();
        node = FindChild(config->Key());
    } else if ((node = CreateChild(config))) {
        // Only an option set's index can be used here. A child configuration's index does not
        // count the option sets listed before it: with two of them, the first child configuration
        // has index 0 but is the third node.
        InsertChild(node, Supports<IOptionSet>(config) ? index : -1);
    }
    if (node)
        FModelContainer->ItemAdded(node);
    return Supports<IBuildConfigurationContainer>(node);
}

void TBuildConfigContainer::Activate() {
    FConfigurations->SetActiveConfiguration(FConfiguration->GetName());
    FModelContainer->ItemChanged(this);
}

bool TBuildConfigContainer::OpenItem() {
    Activate();
    return true;
}

void TBuildConfigContainer::SetActive(bool active) {
    if (active)
        Activate();
}

// Compared by name, just as Activate sets it by name.
bool TBuildConfigContainer::IsActive() {
    const auto active = FConfigurations->GetActiveConfiguration();
    return active && active->GetName() == FConfiguration->GetName();
}

void TBuildConfigContainer::RenameFile(const std::string& newName) {
    Guarded([&] { FConfiguration->SetName(newName); });
}

// Accepts a drop on the node itself only, and only if all that is dropped are option sets.
// Dropping adds references and leaves the nodes where they came from.
bool TBuildConfigContainer::CanAcceptContainers(TNodeDrop& drop) {
    return drop.Mode == TDropMode::OnNode && !OptionSetsOf(drop.Nodes).empty();
}

void TBuildConfigContainer::AcceptContainers(TNodeDrop drop) {
    for (const auto& optionSet : OptionSetsOf(drop.Nodes))
        FConfiguration->AddReference(optionSet);
}

// Delete is offered for several nodes too, while renaming and activating make sense for one alone.
void TBuildConfigContainer::GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) {
    for (int position : {3000000, 4000000, 6000000, 8000000, 10000000})
        AddSeparator(menus, position);
    AddBuildMenuItems(menus);
    AddItem(menus, "New &Configuration...", "NewConfiguration", 3000200, 14073);
    AddItem(menus, "New &Option Set...", "NewOptionSet", 3000201, 14074);
    AddItem(menus, "&Apply Option Set...", "Apply", 3000202, 14075);
    AddEditItem(menus);
    AddMenu(menus, PMMDelete, true);
    if (!multiSelect) {
        AddMenu(menus, PMMRename, true);
        AddMenu(menus, PMMActivate, !IsActive());
    }
}

// While projects are busy the build items are left out altogether.
void TBuildConfigContainer::AddBuildMenuItems(TOTALocalMenus& menus) {
    if (!ProjectsAreBusy())
        for (const TBuildVerb& verb : BuildVerbs)
            menus.push_back(New<TPMMBuildConfiguration>(verb));
}

void TBuildConfigContainer::NotifyMenuCreation(TStrings& idents) {
    TStdContainer::NotifyMenuCreation(idents);
    idents.push_back("BuildConfig");
}

// A verb that is not known here does nothing, and the answer is still true.
// TBaseConfigurationContainer relies on that when it passes on verbs it has already carried out.
bool TBuildConfigContainer::CommandHandler(std::string_view verb, bool) {
    if (verb == "Rename" && FOnRename) {
        FOnRename();
    } else if (verb == "Delete") {
        HandleCommand(TProjectEditCommand::Delete, nullptr, false);
    } else if (verb == "Activate") {
        Activate();
    } else if (verb == "NewConfiguration") {
        // A cancelled query gives no name, and nothing is added.
        if (const auto name = InputQuery(sAddCaption, sAddPrompt))
            AddChildConfiguration(*name);
    } else if (verb == "NewOptionSet") {
        AddNewOptionSet();
    } else if (verb == "Apply") {
        ApplyOptionSet({FConfiguration}, true);
    } else if (verb == "Edit") {
        if (const auto editor = Supports<IEditConfiguration>(CustomProject()->GetOptions()))
            editor->EditConfiguration(Ref(FConfiguration));
    }
    return true;
}

// The new node is not made here; it comes through the notifier's ItemAdded.
void TBuildConfigContainer::AddChildConfiguration(std::string_view name) {
    FConfigurations->AddConfiguration(name, FConfiguration);
    if (const auto project = Supports<IOTAProject>(FProject))
        project->MarkModified();
}

void TBuildConfigContainer::AddNewOptionSet() {
    const std::string fileName = MakeUniqueModuleName({.Template = "OptionSet", .Ext = OptionSetExt}).FileName;
    const auto optionSet = NewOptionSet(CustomProject()->GetPersonality(), fileName, false);
    // The reference is added only after the option set was saved, so cancelling leaves the
    // configuration as it was.
    if (optionSet && SaveNamedOptionSet(optionSet, true))
        FConfiguration->AddReference(optionSet);
}

bool TBuildConfigContainer::CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>&, bool) {
    return command == TProjectEditCommand::Delete;
}

void TBuildConfigContainer::HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) {
    // The removal comes back through the parent's ItemRemoved, which drops this node from the
    // tree. Without this reference the node could be destroyed while its own method is still
    // running.
    const Ref keepAlive = this;
    // With several selected, it may have gone with its parent.
    if (CanHandleCommand(command, node, multiSelect) && FConfigurations->GetConfiguration(FIdent) == FConfiguration)
        FConfigurations->Remove(FConfiguration, !multiSelect);
}

// Clears the messages of the last build before a build verb runs. The first context's verb is
// taken for all of them.
bool TBuildConfigContainer::BeforeLocalCommands(const TOTAMenuContexts& contexts) {
    if (!contexts.empty() && FindBuildVerb(contexts.front()->GetVerb()))
        LineBufferList().BuildGroup().Clear();
    return true;
}

// TBaseConfigurationContainer

TBaseConfigurationContainer::TBaseConfigurationContainer(const TNodeInfo& info)
    : TBuildConfigContainer(info, ConfigurationsOf(As<ICustomProject>(info.Project))->GetBaseConfiguration()) {
    // Replaces the ordinary configuration image that the inherited constructor has set.
    FImageIndex = ConfigurationImageIndex(TConfigPMImage::BaseConfig);
}

void TBaseConfigurationContainer::GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) {
    TBuildConfigContainer::GetProjectManagerMenus(menus, multiSelect);
    // The inherited menu holds the shared menu objects themselves, so comparing the references is
    // enough to take out these three.
    std::erase_if(menus,
                  [](const auto& menu) { return menu == PMMActivate || menu == PMMRename || menu == PMMDelete; });
}

// These items carry just a verb, which CommandHandler looks up in the same table and hands to
// DoBuild. The inherited items would build the selected node's own configuration instead.
void TBaseConfigurationContainer::AddBuildMenuItems(TOTALocalMenus& menus) {
    for (const TBuildVerb& verb : BuildVerbs)
        AddItem(menus, verb.Caption, verb.Verb, verb.BasePosition, verb.HelpContext);
}

// With several nodes selected nothing is done here. Otherwise the verb also goes to the inherited
// handler, which knows neither "AddNew" nor the build verbs, so nothing is carried out twice.
bool TBaseConfigurationContainer::CommandHandler(std::string_view verb, bool multiSelect) {
    if (multiSelect)
        return true;
    if (verb == "AddNew")
        AddChildConfiguration(FConfigurations->UniqueName(sConfiguration));
    else if (const TBuildVerb* build = FindBuildVerb(verb))
        DoBuild(build->Mode);
    return TBuildConfigContainer::CommandHandler(verb, multiSelect);
}

// Builds the direct children, not the base configuration itself: with the children Debug and
// Release the list gets two entries for the same project. Modules are updated first, except for a
// clean.
void TBaseConfigurationContainer::DoBuild(TCompileMode mode) {
    if (mode != TCompileMode::Clean)
        UpdateModules();
    TProjectBuildList list;
    for (const auto& child : FConfiguration->GetChildren())
        list.Add(CustomProject(), child->GetName());
    BuildProjects(list, {.Mode = mode, .ChangeActiveOnError = false});
}

// TOptionSetContainer

TOptionSetContainer::TOptionSetContainer(const TNodeInfo& info, Ref<IOptionSet> optionSet)
    : TStdFileContainer(Completed(info, optionSet->GetFilename(), TConfigPMImage::Optionset, {})),
      FOptionSet(std::move(optionSet)) {}

std::string TOptionSetContainer::GetString() {
    return ExtractFileName(FOptionSet->GetFilename());
}

// An option set may be referred to by several configurations, and the parent tells which reference
// this node stands for. It needs a parent; HandleCommand checks that before it calls this.
Ref<IBuildConfiguration> TOptionSetContainer::Referrer() {
    return As<IBuildConfigurationContainer>(GetParent())->GetConfiguration();
}

// Unlike a configuration's node, this one also takes drops above and below it, since it marks a
// place in the list of references.
bool TOptionSetContainer::CanAcceptContainers(TNodeDrop& drop) {
    return drop.Mode != TDropMode::Nowhere && !OptionSetsOf(drop.Nodes).empty();
}

void TOptionSetContainer::AcceptContainers(TNodeDrop drop) {
    // With this node at index 2, a drop below it inserts at 3, and any other accepted drop at 2.
    const int index = As<IChildManager>(GetParent())->GetChildIndex(this) + (drop.Mode == TDropMode::Below ? 1 : 0);
    for (const auto& optionSet : OptionSetsOf(drop.Nodes))
        Referrer()->AddReference(optionSet, index);
}

void TOptionSetContainer::GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) {
    AddSeparator(menus, 0);
    AddItem(menus, "&Remove Option Set", "RemoveReference", 4000100, 14077);
    if (!multiSelect)
        AddEditItem(menus);
}

void TOptionSetContainer::NotifyMenuCreation(TStrings& idents) {
    TStdFileContainer::NotifyMenuCreation(idents);
    idents.push_back("OptionSet");
}

// Removing drops the reference only, through the parent's configuration. Editing concerns the
// option set itself, and is possible only if that offers an editor.
bool TOptionSetContainer::CommandHandler(std::string_view verb, bool multiSelect) {
    if (verb == "RemoveReference")
        HandleCommand(TProjectEditCommand::Delete, nullptr, multiSelect);
    else if (const auto editor = Supports<IEditConfiguration>(FOptionSet); editor && verb == "Edit")
        editor->EditConfiguration(FOptionSet);
    return true;
}

bool TOptionSetContainer::CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>&, bool) {
    return command == TProjectEditCommand::Delete;
}

void TOptionSetContainer::HandleCommand(TProjectEditCommand command, const Ref<IInterface>&, bool) {
    // Removing the reference takes this node out of its parent, so it has to be kept until the
    // call returns.
    const Ref keepAlive = this;
    if (command == TProjectEditCommand::Delete && GetParent())
        Referrer()->RemoveReference(FOptionSet, true);
}

}  // namespace tavrin
