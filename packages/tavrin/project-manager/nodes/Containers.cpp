/*
 * Implements the nodes of the project tree: their parent links, their child lists and the state
 * and menus the tree asks them for. A child list is optional, so one not yet built differs from an
 * empty one, and it is sorted only when somebody needs the order. Nodes going in or out are also
 * entered in or struck from an item hash, which is found by climbing the parents to the nearest
 * node that keeps one. Removals and renames walk down the built children and report each change to
 * the model. Saves may be put off until a debug session or background compile has ended.
 */
#include "tavrin/project-manager/nodes/Containers.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <ranges>

#include "base/Errors.h"
#include "base/Format.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/menus/LocalMenus.h"
#include "tavrin/project-manager/menus/ProjectMenuManager.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/ContainerIntf.h"
#include "tavrin/project-manager/nodes/ContainerItemHash.h"
#include "tavrin/projects/files/FileEntryWrappers.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/ui/ProjectImages.h"

namespace tavrin {
namespace {

/// The current update id if the tree shows the node in that state, else 0.
int SaveState(const Ref<IGraphLocation>& node, TNodeState state) {
    // Zero doubles as "not saved", so without the selection service nothing is remembered.
    const auto selection = Service<IProjectManagerSelection>();
    return selection && selection->GetNodeStates(node).Has(state) ? ProjectManager->UpdateID() : 0;
}

// Good for one question only, since reading clears the stamp. Saved at update 7, it answers true
// the first time it is asked during update 7 and false after that; first asked during update 8, it
// answers false. Without a project manager the stamp is left alone.
bool TakeState(int& saved) {
    return ProjectManager && std::exchange(saved, 0) == ProjectManager->UpdateID();
}

/// Save As, or a plain Save of a project or file that has no name yet, asks for the name.
bool AsksForName(const Ref<ICustomProjectGroupProject>& project, std::string_view fileName, bool changeName) {
    if (changeName)
        return true;
    // An empty file name stands for the project itself. A file with no open module counts as
    // having a name.
    const TDocModule* module = FindDocModule(fileName.empty() ? project->GetProjectFileName() : fileName);
    return module && module->IsUnnamed;
}

/// The parent as a node of ours, if it is one. A project's nodes are made sibling after sibling, and the cast goes
/// through all of the parent's interfaces, so the casts of the last parents are kept: a list of files that lie in
/// several folders, in turn, meets each folder again soon. The casts are kept for every thread under a lock, not for
/// each thread in its own: a thread's first touch of its own in a loaded library waits for the loader, which a worker
/// that maps a package holds.
TBaseContainer* BaseContainerOf(const Ref<IGraphLocation>& parent) {
    struct TKept {
        TWeak<IGraphLocation> Parent;
        TBaseContainer* Base = nullptr;
    };
    static std::mutex lock;
    static std::array<TKept, 64> kept;
    if (!parent)
        return nullptr;
    const std::lock_guard held(lock);
    // The parent's address picks the slot, and dividing by the alignment drops low bits that would
    // otherwise leave slots unused. Where the hash is the address itself and the alignment is 16,
    // 0x1000 gives slot 0 and 0x1010 slot 1, while 0x1400 gives slot 0 again and displaces the
    // first.
    TKept& slot = kept[std::hash<const void*>()(parent.Get()) / alignof(std::max_align_t) % kept.size()];
    if (slot.Parent.Get() != parent.Get()) {
        // A failed cast is kept as null, so a parent of another kind isn't cast again for each
        // sibling.
        slot.Parent = parent;
        slot.Base = dynamic_cast<TBaseContainer*>(parent.Get());
    }
    return slot.Base;
}

}  // namespace

// TBaseContainer

void SaveProjectItem(const Ref<ICustomProjectGroupProject>& project, std::string_view fileName, bool changeName) {
    // A project being debugged also ends its programs first.
    if (TBaseProject* module = changeName && fileName.empty() ? ProjectOf(project) : nullptr)
        return RenameProjectThen(*module, [wanted = TWeak<ICustomProjectGroupProject>(project)] {
            // The project may be gone by the time this runs, hence the weak reference and the
            // lock.
            if (const Ref project = wanted.Lock())
                project->SaveProject(true);
        });
    if (GetBackgroundCompileActive() && AsksForName(project, fileName, changeName)) {
        static const bool waiter = false;
        // The name is copied because the view may not outlive this call. Afterwards the whole
        // function runs again, so its conditions are tested against the state of that moment.
        return CancelBackgroundCompileThen(
            [wanted = TWeak<ICustomProjectGroupProject>(project), name = std::string(fileName), changeName] {
                if (const Ref project = wanted.Lock())
                    SaveProjectItem(project, name, changeName);
            },
            &waiter, true);
    }
    fileName.empty() ? project->SaveProject(changeName) : project->SaveFileName(fileName, changeName);
}

TBaseContainer::TBaseContainer(const TNodeInfo& info)
    : FProject(info.Project),
      FIdent(info.Ident),
      FDisplayName(info.DisplayName),
      FImageIndex(info.ImageIndex),
      FGraphParent(info.Parent),
      FBaseParent(BaseContainerOf(info.Parent)) {}

void TBaseContainer::SetGraphParent(const Ref<IGraphLocation>& parent) {
    // Mostly the one that it was made for, whose cast it has made already.
    if (parent && FGraphParent.Lock() == parent)
        return;
    // The two must change together: FindItemHash climbs by FBaseParent, and a stale one would lead
    // it to the hash of the former place.
    FGraphParent = parent;
    FBaseParent = BaseContainerOf(parent);
}

// Null when no node above keeps a hash, which callers have to test for.
TContainerItemHash* TBaseContainer::FindItemHash() {
    TBaseContainer* node = this;
    for (;;) {
        // The answer is kept per node, and a null one counts as an answer, so the cast is made
        // once. It can't be made in the constructor, where the object isn't yet of its final
        // class.
        if (!node->FIndexKeeper)
            node->FIndexKeeper = dynamic_cast<ICustomProjectContainer*>(node);
        if (ICustomProjectContainer* keeper = *node->FIndexKeeper)
            return &keeper->GetChildItemHash();
        TBaseContainer* parent = node->FBaseParent.Get();
        if (!parent)
            break;
        node = parent;
    }
    // Above lies a node of another kind, or nothing.
    const auto above = node->GetParent();
    return above ? FindContainerItemHash(above) : nullptr;
}

// Has to run after the constructors, because typeid would name only the base class there. The
// address tells apart living nodes of one class that were given no ident.
void TBaseContainer::AfterConstruction() {
    if (FIdent.empty())
        FIdent = ClassName(typeid(*this)) + IntToHex(reinterpret_cast<uintptr_t>(this), 8);
}

int TBaseContainer::GetIndex(bool expanded) {
    return expanded && FImageIndex == piClosedFolder ? piOpenFolder : FImageIndex;
}

Ref<ICustomProject> TBaseContainer::CustomProject() const {
    return Supports<ICustomProject>(FProject);
}

TCustomFileEntry* TBaseContainer::FindFileEntry(std::string_view fileName) const {
    auto project = CustomProject();
    return project ? project->FindFileEntry(fileName) : nullptr;
}

// Null for a node whose ident isn't a file of the project, or that has no project.
Ref<TObject> TBaseContainer::CreateContainerSelection() {
    TCustomFileEntry* entry = FindFileEntry(FIdent);
    return entry ? entry->CreateObjectInspectorWrapper() : nullptr;
}

void TBaseContainer::SetBuildTool(const Ref<IContainerCreator>& creator) {
    FBuildTool = creator;
    if (auto maker = Supports<IUserData>(creator))
        FUserData = maker->CreateUserData(FIdent, CustomProject());
}

// Matched by id, so a node that uses another tool keeps its own.
void TBaseContainer::FreeBuildTool(std::string_view containerId) {
    if (FBuildTool && SameText(FBuildTool->GetContainerId(), containerId))
        FBuildTool = nullptr;
}

// TStdContainer

TStdContainer::TStdContainer(const TNodeInfo& info)
    : TBaseContainer(info), FModelContainer(info.Model), FContainerFlags(info.Flags), FHasParent(info.HasParent) {}

// True means that the request was passed to the project, not that the item is gone.
bool TStdContainer::RemoveItem(bool ask) {
    if (FContainerFlags.Has(TContainerFlag::CannotRemove) || FHasParent || !FProject)
        return false;
    FProject->RemoveItemFromProject(this, ask);
    return true;
}

// Its children

std::span<const TItemContainer> TStdContainer::GetBuiltChildren() {
    // Never builds anything: a list not yet built looks empty here. The span holds only until the
    // list next changes.
    return FChildren ? std::span(*FChildren) : std::span<TItemContainer>();
}

TGraphLocations TStdContainer::GetChildren() {
    if (!FChildren)
        FChildren.emplace();
    SortChildren();
    return {FChildren->begin(), FChildren->end()};
}

void TStdContainer::SortChildren() {
    // The flag is set even when there is nothing to sort, which is fine because InsertChild clears
    // it. The size test also ensures that the list exists before it is dereferenced below.
    if (std::exchange(FSorted, true) || FContainerFlags.Has(TContainerFlag::NoSortChildren) ||
        GetBuiltChildren().size() < 2)
        return;
    if (const TCompareItems compare = GetCompareProc())
        SortItems(*FChildren, compare);
}

void TStdContainer::ResortTree() {
    FSorted = false;
    SortChildren();
    for (const auto& child : GetBuiltChildren())
        if (!child->GetBuiltChildren().empty())
            if (auto container = Supports<TStdContainer>(child))
                container->ResortTree();
}

void TStdContainer::InsertChild(const TItemContainer& item, int index) {
    if (!item)
        return;
    if (!FChildren)
        FChildren.emplace();
    // Any index outside the list appends. With three children, 3, -1 and 7 all put the item last.
    // Unless sorting is off for this node, the place lasts only until the next sort.
    const bool inside = index >= 0 && index <= std::ssize(*FChildren);
    FChildren->insert(inside ? FChildren->begin() + index : FChildren->end(), item);
    FSorted = false;
    item->SetGraphParent(this);
    if (auto* hash = FindItemHash())
        hash->AddContainerItem(item);
}

// The index counts in the present order, as nothing is sorted here. An empty or unbuilt list gives
// null for any index; otherwise a bad index throws.
TItemContainer TStdContainer::RemoveChild(int index) {
    if (GetBuiltChildren().empty())
        return nullptr;
    if (index < 0 || index >= std::ssize(*FChildren))
        throw EListError(Format("List index out of bounds (%d)", index));
    TItemContainer child = (*FChildren)[index];
    FChildren->erase(FChildren->begin() + index);
    if (auto* hash = FindItemHash())
        hash->RemoveContainerItem(child);
    return child;
}

TItemContainer TStdContainer::RemoveChild(const TItemContainer& item) {
    const int index = GetChildIndex(item);
    return index < 0 ? nullptr : RemoveChild(index);
}

void TStdContainer::RemoveContainer(const TItemContainer& item) {
    RemoveChild(item);
}

// Leaves the list built but empty, whereas FreeReference puts it back to unbuilt.
void TStdContainer::ClearChildList() {
    if (!FChildren)
        return;
    auto* hash = FindItemHash();
    for (const auto& child : std::exchange(*FChildren, {}))
        if (hash)
            hash->RemoveContainerItem(child);
}

void TStdContainer::FreeReference() {
    if (!FChildren)
        return;
    // The children are taken out first, so that whatever the calls below set off finds this node
    // without any. The local list keeps them alive until the loop is done.
    const TItemContainers children = std::move(*FChildren);
    FChildren.reset();
    auto* hash = FindItemHash();
    for (const auto& child : children) {
        if (hash)
            hash->RemoveContainerItem(child);
        if (auto holder = Supports<IFreeReference>(child))
            holder->FreeReference();
    }
}

TItemContainer TStdContainer::FindChild(std::string_view ident) {
    return FindChildItem(GetBuiltChildren(), ident, true, false);
}

int TStdContainer::GetChildIndex(const TItemContainer& item) {
    // Sorting comes first so that the index still fits when RemoveChild uses it. The same object
    // is preferred; failing that, a child with an equal ident is taken, which lets a newly made
    // node find its older counterpart.
    SortChildren();
    const auto children = GetBuiltChildren();
    auto found = std::ranges::find(children, item);
    if (found == children.end() && item)
        found = std::ranges::find(children, item->GetIdent(), [](const auto& child) { return child->GetIdent(); });
    return found == children.end() ? -1 : static_cast<int>(found - children.begin());
}

// Following the project

void TStdContainer::RemoveMatchingChild(const TRemoveProjectItemFilterProc& matches,
                                        const std::function<void(IChildManager&)>& searchBelow) {
    // A directory that loses its last file takes itself out of the list.
    const TItemContainers children = FChildren.value_or(TItemContainers{});
    // Walks a copy, since removing a child changes and may sort the real list. A match ends the
    // search in this list, but a hit further down isn't reported back, so the remaining siblings
    // are still searched and a file shown in two folders can leave both.
    for (const auto& child : children | std::views::reverse) {
        if (matches(child)) {
            RemoveContainer(child);
            FModelContainer->ItemRemoved(child);
            return;
        }
        if (!child->GetBuiltChildren().empty())
            if (auto below = Supports<IChildManager>(child))
                searchBelow(*below);
    }
}

void TStdContainer::RemoveProjectItem(const std::string& fileName) {
    RemoveMatchingChild([&](const TItemContainer& child) { return child->StandsFor(fileName); },
                        [&](IChildManager& below) { below.RemoveProjectItem(fileName); });
}

void TStdContainer::RemoveProjectItemFilter(const std::string& fileName, const TRemoveProjectItemFilterProc& filter) {
    RemoveMatchingChild(
        [&](const TItemContainer& child) { return child->StandsFor(fileName) && (!filter || filter(child)); },
        [&](IChildManager& below) { below.RemoveProjectItemFilter(fileName, filter); });
}

void TStdContainer::RenameProjectItem(const std::string& oldFileName, const std::string& newFileName,
                                      const std::string& newModuleName) {
    // Unlike a removal, this doesn't stop at the first match: every matching child is renamed, and
    // the search goes on below it too.
    const TItemContainers children = FChildren.value_or(TItemContainers{});
    for (const auto& child : children | std::views::reverse) {
        if (auto changer = child->StandsFor(oldFileName) ? Supports<IModuleChanger>(child) : nullptr) {
            changer->ChangeNames(newFileName, newModuleName);
            // A new name may belong elsewhere in the order. The flag is cleared before the model
            // hears of it, so that a reader of the children gets them sorted afresh.
            FSorted = false;
            FModelContainer->ItemChanged(this);
        }
        if (!child->GetBuiltChildren().empty())
            if (auto below = Supports<IChildManager>(child))
                below->RenameProjectItem(oldFileName, newFileName, newModuleName);
    }
}

// Its state in the tree

bool TStdContainer::SaveExpandedState() {
    FSaveExpanded = SaveState(this, TNodeState::Expanded);
    // Nothing below a collapsed node is visited, so its descendants save no state of their own.
    if (FSaveExpanded == 0)
        return false;
    for (const auto& child : GetBuiltChildren())
        if (!child->GetBuiltChildren().empty())
            if (auto state = Supports<ISaveExpandedState>(child))
                state->SaveExpandedState();
    return true;
}

void TStdContainer::SaveFocusedState() {
    FSaveFocused = SaveState(this, TNodeState::Focused);
}

// Opens nothing itself; it tells the tree whether to, and using it up means a second call answers
// false.
bool TStdContainer::Expand() {
    return TakeState(FSaveExpanded);
}

bool TStdContainer::IsFocusedNode() {
    return TakeState(FSaveFocused);
}

// Its menu

TOTALocalMenus TStdContainer::GetProjectManagerMenuList(const TInterfaceArray& selection) {
    const bool multiSelect = selection.size() > 1;
    // A directory's menu shows it disabled; other nodes just add it.
    PMMRename->SetEnabled(true);
    TOTALocalMenus menus;
    GetProjectManagerMenus(menus, multiSelect);
    TStrings idents;
    NotifyMenuCreation(idents);
    // Comes after the node's own entries are in the list, so the creators can alter those as well
    // as add to them.
    if (const auto creators = Service<TProjectMenuManager>())
        creators->ModifyMenu(Supports<IOTAProject>(GetProject()), menus, idents, multiSelect);
    return menus;
}

void TStdContainer::GetLocalCommands(TMenu& menu, const Ref<IInterface>& node, const TInterfaceArray& selection) {
    QAction* anchor = menu.AddSeparator();
    // The menu must be filled before the custom commands are added, because ModifyCustomMenu looks
    // in it for the options command.
    CreateProjectManagerMenu(menu, GetProjectManagerMenuList(selection), selection);
    GetCustomCommands(menu, anchor, node);
}

void TStdContainer::NotifyMenuCreation(TStrings& idents) {
    idents.insert(idents.end(), {"BaseContainer", FIdent});
}

void TStdContainer::GetCustomCommands(TMenu& menu, QAction* anchor, const Ref<IInterface>& node) {
    ModifyCustomMenu(menu, anchor, node, {"BaseContainer", FIdent});
}

void TStdContainer::ModifyCustomMenu(TMenu& menu, QAction* anchor, const Ref<IInterface>& node, const TStrings& keys) {
    const auto creators = Service<TProjectMenuManager>();
    if (!creators)
        return;
    // New entries are placed by the options command, else by the local options command, else by
    // the separator passed in.
    QAction* options = FindLocalCommand(PMMOptions->GetCaption(), menu);
    if (!options)
        options = FindLocalCommand(PMMEditLocalOpts->GetCaption(), menu);
    // The creators are called once per key that isn't empty, so one node can bring them several
    // calls.
    for (const auto& key : keys)
        if (!key.empty())
            creators->ModifyCustomMenu(menu, options ? options : anchor, key, node);
}

void TStdContainer::AddToolsMenu(TMenu& menu, QAction* anchor) {
    AddToolMenuItems(menu, anchor, this, CustomProject());
}

}  // namespace tavrin
