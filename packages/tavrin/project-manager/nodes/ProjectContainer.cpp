/*
 * Keeps the subtree of a project's node in step with the project's entries. The project is looked
 * up by file name when first needed and cached in FProject, and GetChildren builds the rows on the
 * first request. Each entry then passes through AddChildNode, which finds a parent node, making
 * missing parent items and directories on the way, before the entry's own node is made and
 * inserted. FChildren tells whether the tree is built, FBuilding and FLocked hold back nested or
 * late building, and FCategories holds the fallback parents. ClearChildList, Refresh and
 * FreeReference undo this to different depths.
 */
#include "tavrin/project-manager/nodes/ProjectContainer.h"

#include <algorithm>
#include <ranges>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "tavrin/build/CompIntf.h"
#include "tavrin/project-manager/model/NodeQueries.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/files/RootMacros.h"

namespace tavrin {
namespace {

// In order of registration. GetProjectContainer searches it from the end, so a later function
// takes precedence over an earlier one.
std::vector<TContainerCreateFunction> ContainerFunctions;

// An entry that is not a uses entry has no form type of its own and counts as Custom, so that
// categories can still be asked about it.
TUsesFormType FormTypeOf(const TCustomFileEntry& entry) {
    auto* unit = dynamic_cast<const TUsesEntry*>(&entry);
    return unit ? unit->UsesFormType : TUsesFormType::Custom;
}

/// Whether it is the root, or only leads upwards: it has no name of its own.
bool IsNameless(std::string_view directory) {
    // True for "", "/" and "../..", false for "../lib": one character other than a dot or slash is
    // enough to make a name.
    return directory.find_first_not_of("./") == directory.npos;
}

// Four levels up or more. The delimiter is added first so that a bare "../../../.." counts as
// well; "../../.." does not.
bool IsFarAbove(std::string_view relative) {
    return IncludeTrailingPathDelimiter(relative).starts_with("../../../../");
}

// The relative path, unless it climbs too far or is longer than the directory itself. The 1 allows
// for the trailing delimiter that only the relative path has: for "/a/b", four characters, a
// relative path of up to five is kept.
std::string FlatDirectoryName(std::string_view base, const std::string& directory) {
    const std::string relative = IncludeTrailingPathDelimiter(ExtractRelativePath(base, directory));
    return IsFarAbove(relative) || relative.size() > directory.size() + 1 ? directory : relative;
}

}  // namespace


// Registering a function again changes nothing: it keeps its old place in the search order.
void RegisterContainerFunction(TContainerCreateFunction function) {
    if (std::ranges::count(ContainerFunctions, function) == 0)
        ContainerFunctions.push_back(function);
}

void UnregisterContainerFunction(TContainerCreateFunction function) {
    std::erase(ContainerFunctions, function);
}

Ref<ICustomProjectContainer> GetProjectContainer(const std::string& fileName, Ref<IModelContainer> model) {
    if (!model)
        model = ProjectManager;
    // A function declines a file by answering null, and then the one registered before it is
    // asked.
    for (auto function : ContainerFunctions | std::views::reverse)
        if (auto node = function(model, fileName))
            return node;
    return New<TStdProjectContainer>(model, fileName);
}

// Goes by the file name of the nearest project node upwards, so it works even where that node has
// not resolved its project yet.
TBaseProject* ProjectFromContainer(const Ref<IInterface>& node) {
    auto project = FindUpwards<IProjectContainer>(node);
    return project ? ProjectOf(MainProjectGroup().FindProject(project->GetFileName())) : nullptr;
}

// Its project

TStdProjectContainer::TStdProjectContainer(const Ref<IModelContainer>& model, const std::string& fileName)
    : TStdFileContainer(
          {.Model = model, .Ident = fileName, .DisplayName = ExtractFileStem(fileName), .ImageIndex = piProject}) {
    FParentAllowsInPlaceRename = true;
}

// Looks only among the open modules and opens nothing. A failed search is not remembered, so the
// next call tries again; a found project stays cached until Refresh or FreeReference drops it.
void TStdProjectContainer::ResolveProject() {
    if (!FProject)
        FProject = Supports<ICustomProjectGroupProject>(FindDocModule(FFileName));
}

Ref<ICustomProjectGroupProject> TStdProjectContainer::GetProject() {
    ResolveProject();
    if (!FProject)
        throw Exception("Unable to find project");
    return FProject;
}

// Opens the project's file if no module is found for it. A missing file is not an error here: the
// call of GetProject at the end throws for it, as for a file that did not open.
void TStdProjectContainer::ValidateProject(bool show) {
    if (!FProject && !FindDocModule(FFileName) && FileExists(FFileName))
        CallDefaultOpenProc(FFileName, show);
    GetProject();
}

// May open the project and show it. Callers that want it opened quietly call
// ValidateProject(false) first, after which this finds it cached.
Ref<ICustomProjectGroupProject> TStdProjectContainer::GetProjectGroupProject() {
    ValidateProject(true);
    return FProject;
}

TBaseProject& TStdProjectContainer::ProjectDocument() {
    return *Ref(ProjectOf(GetProjectGroupProject()));
}

Ref<IProjectBuilder> TStdProjectContainer::GetBuilder() {
    return Supports<IProjectBuilder>(GetProjectGroupProject());
}

// The project's own selection object is preferred; the standard one needs a TBaseProject, and
// without one the answer is null.
Ref<TObject> TStdProjectContainer::CreateContainerSelection() {
    ResolveProject();
    if (auto own = Supports<IContainerSelection>(FProject))
        return own->CreateContainerSelection();
    TBaseProject* project = ProjectOf(GetProjectGroupProject());
    return project ? New<TProjectContainerSelection>(*project) : nullptr;
}

// Held weakly, so a selection left in use does not keep a closed project alive.
TProjectContainerSelection::TProjectContainerSelection(TBaseProject& project) : FProject(&project) {}

// The accessors capture this object, so the list must not outlive it. The path has no setter.
std::vector<TFileEntryProperty> TProjectContainerSelection::Properties() {
    return {
        {"FileName", "File Name", [this] { return GetFileName(); }, [this](std::string_view name) { SetFileName(name); }},
        {"FullPath", "Full Path", [this] { return GetPath(); }},
    };
}

std::string TProjectContainerSelection::GetFileName() {
    return FProject ? ExtractFileName(FProject->GetFileName()) : "";
}

std::string TProjectContainerSelection::GetPath() {
    return FProject ? ExtractFileDir(FProject->GetFileName()) : "";
}

void TProjectContainerSelection::SetFileName(std::string_view name) {
    TBaseProject* project = FProject.Get();
    if (!project)
        return;
    // A folder in the given name is dropped, so a rename cannot move the project.
    const std::string part = ExtractFileName(Trim(name));
    if (part.empty() || part == "." || part == "..")
        throw Exception(Format("'%s' is not a valid file name", name));
    std::string newName = JoinPath(ExtractFileDir(project->GetFileName()), part);
    // For "/p/Old.dproj", "New" becomes "/p/New.dproj", while "New.x" keeps its own extension.
    if (ExtractFileExt(newName).empty())
        newName += ExtractFileExt(project->GetFileName());
    if (newName == project->GetFileName())
        return;
    TProjectManagerUpdate update;
    // Read before the rename and set again after it: a project without a name of its own stays
    // unnamed and is not saved.
    const bool unnamed = project->IsUnnamed;
    project->RenameModule(newName);
    if (unnamed)
        project->IsUnnamed = true;
    else
        project->Save(false, true);
}

TUsesFormType TStdProjectContainer::GetModuleType() {
    return TUsesFormType::ProjUnit;
}

// Also refreshes FDisplayName. With the target "bin/app.exe" the row reads "app.exe", though
// GetEditString still offers the stem of the project file for editing.
std::string TStdProjectContainer::GetString() {
    ResolveProject();
    const std::string target = FProject ? FProject->GetTargetName() : "";
    return FDisplayName = ExtractFileName(target.empty() ? FFileName : target);
}

std::string TStdProjectContainer::GetEditString() {
    return ExtractFileStem(FFileName);
}

bool TStdProjectContainer::Expand() {
    // A project of a thousand files or more, a program's units as a package's, shows closed as it opens, unless it was
    // left open: its rows are made when the user opens it, where the tree made them all as the project opened.
    constexpr int ManyFiles = 1'000;
    // IsActive comes before the count because it resolves the project. An active project of 999
    // modules expands by itself, one of 1,000 does not.
    return TStdFileContainer::Expand() || (IsActive() && (!FProject || FProject->GetModuleCount() < ManyFiles));
}

// Does not resolve the project, so it has no effect on a node that has not found its project yet.
void TStdProjectContainer::SetActive(bool active) {
    if (FProject)
        FProject->SetActive(active);
}

bool TStdProjectContainer::IsActive() {
    ResolveProject();
    // The first test matters: without it, an unresolved project would equal an absent active one.
    return FProject && FProject == MainProjectGroup().GetActiveProject();
}

bool TStdProjectContainer::OpenItem() {
    // Opened here without being shown, before ProjectDocument would open it with showing.
    ValidateProject(false);
    MainProjectGroup().ActivateProject(&ProjectDocument());
    return true;
}

bool TStdProjectContainer::CloseItem() {
    // Keeps this node alive to the end of the method, whatever references are dropped on the way.
    const Ref self = this;
    TBaseProject* project = ProjectFromContainer(this);
    // From here on a request for the children answers an empty list; otherwise it would build the
    // subtree again, and reopen the project for it.
    TScopedValue locked(FLocked, true);
    FreeReference();
    FClosed = true;
    FModelContainer->ItemClosed(this);
    if (const auto group = project ? project->Membership().Group() : nullptr)
        group->OwnedProjectClosing(project->GetProjectGroupSourceName());
    return true;
}

// Building the subtree

bool TStdProjectContainer::HasChildren() {
    // Answers without building anything. Before the first build it goes by the module count, and
    // an unresolved project is taken to have children, so that the user can expand it.
    if (FChildren)
        return !FChildren->empty();
    return !FProject || FProject->GetModuleCount() > 0;
}

TGraphLocations TStdProjectContainer::GetChildren() {
    // A subtree that already exists is still handed out while locked, but it is not reconciled.
    if (FLocked && !FChildren)
        return {};
    if (!FChildren)
        BuildChildren();
    else if (!FLocked && !FBuilding)
        ReconcileChildren(false);
    return TStdFileContainer::GetChildren();
}

void TStdProjectContainer::BuildChildren() {
    ValidateProject(false);
    TProjectManagerUpdate update;
    TScopedValue building(FBuilding, true);
    // Set before any node is added, since AddChildNode asks for the children when there is no list
    // and would start a second build.
    FChildren.emplace();
    FClosed = false;
    FBaseDirectory = ExtractFileDir(FFileName);
    // New nodes come in the project's order, not where the old ones were put.
    if (auto order = SortOrderOf(FProject))
        order->SetEnabled(true);

    // Categories that hide when empty are left out here; FindCategory or GetChildren's later users
    // bring them in through ShowCategory.
    for (const auto& category : FCategories | std::views::reverse)
        if (!category->GetHideWhenEmpty())
            InsertChild(category, -1);
    const auto project = Supports<IProject>(FProject);
    // An entry may have its node already, made early as the parent of one before it. AddChildNode
    // then answers null and leaves that node alone.
    for (const auto& entry : Entries())
        if (!entry->FileName().empty() && CanAddChildNode(*entry, project.Get()))
            AddChildNode(*entry, -1);
    if (auto more = Supports<ICreateProjectChildren>(this))
        more->CreateChildren();
    ReconcileChildren(true);
}

// A list of its own, holding references, so that it stays valid if the project's entries change
// during a loop. FProject must be resolved; indexes without an entry are skipped.
TFileEntries TStdProjectContainer::Entries() {
    TFileEntries entries;
    for (int index = 0, count = FProject->GetModuleCount(); index < count; ++index)
        if (TCustomFileEntry* entry = FProject->GetFileEntry(index))
            entries.push_back(entry);
    return entries;
}

bool TStdProjectContainer::CanAddChildNode(TCustomFileEntry& entry) {
    return CanAddChildNode(entry, dynamic_cast<TUsesEntry*>(&entry) ? Supports<IProject>(FProject).Get() : nullptr);
}

// Only uses entries can be hidden, and only by a project that implements IProject. Everything else
// gets a node.
bool TStdProjectContainer::CanAddChildNode(TCustomFileEntry& entry, IProject* project) {
    return !project || !dynamic_cast<TUsesEntry*>(&entry) || project->IsUsesEntryVisible(entry);
}

bool TStdProjectContainer::FileInProject(TCustomFileEntry& entry) {
    return FindChildInProject(entry.FileName()) != nullptr;
}

TItemContainer TStdProjectContainer::AddChildNode(TCustomFileEntry& entry, int index) {
    // This build may already make the entry's node, in which case the next test finds it.
    if (!FChildren)
        GetChildren();
    const std::string fileName = entry.FileName();
    if (FileInProject(entry)) {
        // An existing node stays during a build, or when another entry names it as its parent.
        // Otherwise it is removed and made anew below, which lets it land under a different
        // parent.
        if (FBuilding || std::ranges::any_of(Entries(), [&](const auto& other) { return other->Parent == fileName; }))
            return nullptr;
        RemoveProjectItem(fileName);
    }

    bool added = true;
    TItemContainer node = CreateChildNode(entry, added);
    if (!node)
        return nullptr;
    // The index counts only where the parent manages its own children; AddContainer takes none.
    if (auto parent = Supports<IChildManager>(node->GetParent()); added && parent)
        parent->InsertChild(node, index);
    else if (added)
        AddContainer(node);
    if (auto status = entry.Enabled() ? nullptr : Supports<IProjectItemStatusEx>(node))
        status->SetTextColor(clGrayText);
    return node;
}

// Finding the parent comes first and can itself add nodes, for a parent item or for directories.
TItemContainer TStdProjectContainer::CreateChildNode(TCustomFileEntry& entry, bool& added) {
    TNodeRequest request{.FileName = entry.FileName(),
                         .ContainerId = entry.ContainerId,
                         .ItemCreator = this,
                         .Parent = GetParentNode(entry),
                         .Added = added};
    TItemContainer node = GetItemProjectItemContainer(request);
    added = request.Added;
    // Null with `added` cleared means that no node is wanted here. Null with it still set means
    // that nobody made one, and the entry gets a plain file node.
    if (node || !added)
        return node;
    return New<TDefaultFileContainer>(
        ChildInfo(request.Parent, entry.FileName(), GetSystemImageIndex(entry.FileName())));
}

TItemContainer TStdProjectContainer::GetItemProjectItemContainer(TNodeRequest& request) {
    return ContainerManager().GetItemProjectItemContainer(request);
}

TNodeInfo TStdProjectContainer::ChildInfo(const Ref<IGraphLocation>& parent, const std::string& fileName,
                                          int imageIndex) {
    return {.Model = GetModelContainer(),
            .Project = FProject,
            .Parent = parent,
            .Ident = fileName,
            .ImageIndex = imageIndex};
}

void TStdProjectContainer::ReportAdded(const TItemContainer& item) {
    // Whoever asked for the children is about to see them all.
    if (!FBuilding)
        FModelContainer->ItemAdded(item);
}

// Where an entry's node belongs

Ref<IGraphLocation> TStdProjectContainer::GetParentNode(TCustomFileEntry& entry) {
    // A virtual folder goes before all other parents. An id that no folder answers to is passed
    // over, and the search goes on with the parent item.
    auto folders = entry.VirtualFolderId.empty() ? nullptr : Supports<IVirtualFolders>(this);
    if (auto folder = folders ? folders->FindVirtualFolder(entry.VirtualFolderId) : nullptr)
        return folder;
    if (auto item = FindParentItem(entry))
        return item;
    if (auto directory = GetDirectoryParent(entry))
        return directory;
    return GetItemGraphParent(FormTypeOf(entry), entry.ContainerId);
}

// An entry that names itself as its parent is treated as having none.
Ref<IGraphLocation> TStdProjectContainer::FindParentItem(TCustomFileEntry& entry) {
    if (entry.Parent.empty() || entry.Parent == entry.FileName())
        return nullptr;
    if (auto node = FindChildInProject(entry.Parent))
        return node;
    TCustomFileEntry* parent = FindFileEntry(entry.Parent);
    // Breaks circles. If A names B and B names A, placing A puts A in FPlacing and adds B; B finds
    // A there and falls back to its directory or category, and A then goes under B.
    if (!parent || std::ranges::count(FPlacing, parent) > 0)
        return nullptr;
    FPlacing.push_back(&entry);
    TFinally placed([this] { FPlacing.pop_back(); });
    ReportAdded(AddChildNode(*parent, -1));
    // Looked up again, since AddChildNode may have made no node. Null sends the entry on to its
    // directory or category.
    return FindChildInProject(entry.Parent);
}

// The first category in FCategories that claims the item wins, so their order matters. The project
// itself is the parent when none does, or while it closes.
Ref<IGraphLocation> TStdProjectContainer::GetItemGraphParent(TUsesFormType formType, std::string_view containerId) {
    if (!FLocked)
        for (const auto& category : FCategories)
            if (category->BelongsInCategory(formType, containerId))
                return category;
    return this;
}

Ref<IGraphLocation> TStdProjectContainer::GetDirectoryParent(TCustomFileEntry& entry) {
    // The entry's container may choose the place itself, ahead of the directory rules below.
    if (auto home = SupportsOffered<IHaveAHome>(ContainerManager().GetContainer(entry.ContainerId));
        home && home->HasHome(this, entry))
        return home->GetHome(this, entry);

    const std::string absolute = ExtractFileDir(entry.FileName()), base = ExtractFileDir(FFileName);
    // Null lets the caller fall back to a category: for files beside the project file, and for all
    // files in the list view.
    if (absolute.empty() || absolute == base || CurrentViewStyle() == TProjectManagerViewStyle::List)
        return nullptr;
    if (auto known = FindChildInProject(absolute))
        return known;
    // Flat directories hang directly under the project, not under a category.
    if (CurrentViewStyle() == TProjectManagerViewStyle::FlatDirs)
        return AddDirectory(this, absolute, FlatDirectoryName(base, absolute));
    return NestedDirectory(entry, ExtractFileDir(MakeRelativeDir(FFileName, entry.FileName())), absolute);
}

// Makes the missing directories from the top down, shortening both paths by one part per call. For
// "src/ui" in "/p", the call for "src" and "/p/src" puts a node under the category, and "ui" goes
// into it.
Ref<IGraphLocation> TStdProjectContainer::NestedDirectory(TCustomFileEntry& entry, const std::string& relative,
                                                          const std::string& absolute) {
    if (auto known = FindChildInProject(absolute))
        return known;
    const bool nameless = IsNameless(relative);
    // A path of dots and slashes alone ends the recursion and becomes one node: "../lib" gives
    // "lib" inside a node shown as "..".
    const std::string above = nameless ? "" : ExtractFileDir(relative);
    // Uses entries pass no container id, so the category is chosen by their form type.
    const std::string containerId = dynamic_cast<TUsesEntry*>(&entry) ? "" : entry.ContainerId;
    auto parent = above.empty() ? GetItemGraphParent(FormTypeOf(entry), containerId)
                                : NestedDirectory(entry, above, ExtractFileDir(absolute));
    if (!nameless)
        return AddDirectory(parent, absolute, ExtractFileName(relative));
    return AddDirectory(parent, absolute, IsFarAbove(relative) ? absolute : relative);
}

Ref<IGraphLocation> TStdProjectContainer::AddDirectory(const Ref<IGraphLocation>& parent, const std::string& directory,
                                                       const std::string& displayName) {
    TItemContainer node = CreateDirectoryContainer(parent, directory, displayName);
    As<IChildManager>(parent)->AddChild(node);
    ReportAdded(node);
    return node;
}

TItemContainer TStdProjectContainer::CreateDirectoryContainer(const Ref<IGraphLocation>& parent,
                                                              const std::string& directory,
                                                              const std::string& displayName) {
    // The full path is the ident, by which FindChildInProject finds the directory for the next
    // file in it. The display name is only what the row shows.
    TNodeInfo info = ChildInfo(parent, directory, piClosedFolder);
    info.DisplayName = displayName;
    return New<TStdDirectoryContainer>(info);
}

// Finding nodes

TItemContainer TStdProjectContainer::FindChild(std::string_view ident) {
    auto found = FChildItemHash.FindContainerItem(std::string(ident), true, false);
    return found ? found : FindCategory(ident);
}

TItemContainer TStdProjectContainer::FindChildInProject(std::string_view ident) {
    auto found = FChildItemHash.FindContainerItem(std::string(ident), true, true);
    return found ? found : FindCategory(ident);
}

TItemContainer TStdProjectContainer::FindCategory(std::string_view ident) {
    for (const auto& category : FCategories) {
        if (category->GetIdent() != ident)
            continue;
        // Even a lookup can therefore change the tree: a category hidden while empty is put in as
        // soon as somebody asks for it.
        if (category->GetHideWhenEmpty())
            ShowCategory(category);
        return category;
    }
    return nullptr;
}

// Dropping the subtree

void TStdProjectContainer::ClearChildList() {
    FChildItemHash.ClearContainerItems();
    // The base's version is named outright, because this class's FreeReference calls
    // ClearChildList and the two would call each other without end.
    TStdFileContainer::FreeReference();
    // Categories keep child lists of their own and outlive this call, so they have to be emptied
    // separately.
    for (const auto& category : FCategories)
        if (auto children = Supports<IChildManager>(category))
            children->ClearChildList();
}

void TStdProjectContainer::FreeReference() {
    // Must run while FCategories is still filled, or the categories' children would not be
    // cleared.
    ClearChildList();
    FProject = nullptr;
    FCategories.clear();
}

void TStdProjectContainer::Refresh() {
    // The categories stay, a package's Contains and Requires among them: only the nodes below are made anew.
    ClearChildList();
    // The next use looks the project up again by file name.
    FProject = nullptr;
    FModelContainer->StructureChanged();
}

// Categories

void TStdProjectContainer::AddContainerCategory(const Ref<IContainerCategory>& category) {
    // Only registers the category. Its row comes with the next build or through ShowCategory.
    category->SetGraphParent(this);
    FCategories.push_back(category);
}

void TStdProjectContainer::RemoveContainerCategory(const Ref<IContainerCategory>& category) {
    // Compares with a copy, as the argument may be an element of the list whose elements are being
    // moved.
    std::erase(FCategories, Ref(category));
}

Ref<IContainerCategory> TStdProjectContainer::FindContainerCategory(std::string_view containerId) {
    if (containerId.empty())
        return nullptr;
    // Calls this class's version whatever a derived class overrides. The project itself may come
    // back when no category claims the id, hence the cast.
    return Supports<IContainerCategory>(TStdProjectContainer::GetItemGraphParent(TUsesFormType::Custom, containerId));
}

// Unlike GetItemGraphParent, answers null rather than the project when no category fits or the
// project is closing.
Ref<IContainerCategory> TStdProjectContainer::FindProjectItemCategory(const TItemContainer& item) {
    if (!FLocked)
        for (const auto& category : FCategories)
            if (category->BelongsInCategory(item))
                return category;
    return nullptr;
}

void TStdProjectContainer::HideCategory(const Ref<IContainerCategory>& category) {
    // The category stays in FCategories, so it can still claim items and be shown again.
    RemoveChild(category);
}

void TStdProjectContainer::ShowCategory(const Ref<IContainerCategory>& category) {
    // Nothing happens before the tree is built or if the category is already in it. The position
    // is its rank in FCategories: the second one registered goes in at index 1.
    if (FChildren && std::ranges::find(*FChildren, TItemContainer(category)) == FChildren->end())
        InsertChild(category, static_cast<int>(std::ranges::find(FCategories, category) - FCategories.begin()));
}

}  // namespace tavrin
