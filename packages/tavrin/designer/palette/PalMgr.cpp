/*
 * Keeps the palette as a tree of groups and items with one index by id string for the whole tree,
 * and passes on to listeners the changes it is told of. The root group makes the index and clears
 * it; groups made by AddGroup share it, so a change to a group's list must be matched in the
 * index. Lookups by id go to the index, while lookups by name try it first and then walk the tree.
 * The groups themselves tell no listener: callers report through the manager's ItemAdded,
 * ItemRemoved and Modified. The manager also keeps the selected tool and the palette and designer
 * states.
 */
#include "tavrin/designer/palette/PalMgr.h"

#include "tavrin/designer/palette/PaletteColorSchemes.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {

Ref<IOTAPaletteServices> PaletteServices;

namespace {

constexpr char BlankGroupNameText[] = "Blank group names are not allowed";

TOTAExtensionSlot ContextMenuExtension;
TOTAExtensionSlot PaletteExtension;

}  // namespace

// Items

TBasePaletteItem::TBasePaletteItem(std::string name, std::string idString)
    : FName(std::move(name)), FIDString(std::move(idString)), FHintText(FName) {}

void TBasePaletteItem::SetName(const std::string& value) {
    // Cleared before the comparison below, so that an emptied name leaves a non-empty hint as it
    // was.
    if (value.empty())
        FName.clear();
    // The hint follows the name as long as the two are equal: renaming "A" to "B" turns a hint "A"
    // into "B", while a hint "Pick" stays.
    if (FHintText == FName)
        FHintText = value;
    FName = value;
}

// The index

void TPaletteItemHash::Add(const std::string& idString, const Ref<IOTABasePaletteItem>& item,
                           const Ref<IOTAPaletteGroup>& group) {
    // An item without an id is not indexed, so only a walk over the groups finds it. A second item
    // with the same id takes over the entry.
    if (!idString.empty())
        FHashTable[idString] = {item, group};
}

void TPaletteItemHash::Remove(const std::string& idString) {
    if (!idString.empty())
        FHashTable.erase(idString);
}

// Erases the entry only if it still belongs to this very item: when a later item has taken over
// the id, removing the earlier one must leave the later one findable.
void TPaletteItemHash::Remove(const std::string& idString, const IOTABasePaletteItem* item) {
    auto found = FHashTable.find(idString);
    if (found != FHashTable.end() && found->second.Item.Get() == item)
        FHashTable.erase(found);
}

bool TPaletteItemHash::GetItemAndGroup(const std::string& idString, Ref<IOTABasePaletteItem>& item,
                                       Ref<IOTAPaletteGroup>& group) const {
    auto found = FHashTable.find(idString);
    if (found == FHashTable.end()) {
        item = nullptr;
        group = nullptr;
        return false;
    }
    item = found->second.Item;
    // The group is held weakly, so the answer can be true with a null group once that group has
    // gone; RemoveItem and FindItem check for this.
    group = found->second.Group.Lock();
    return true;
}

Ref<IOTABasePaletteItem> TPaletteItemHash::FindItem(const std::string& idString) const {
    Ref<IOTABasePaletteItem> item;
    Ref<IOTAPaletteGroup> group;
    GetItemAndGroup(idString, item, group);
    return item;
}

Ref<IOTAPaletteGroup> TPaletteItemHash::FindGroup(const std::string& idString) const {
    Ref<IOTABasePaletteItem> item;
    Ref<IOTAPaletteGroup> group;
    GetItemAndGroup(idString, item, group);
    return group;
}

// Groups

TBasePaletteGroup::TBasePaletteGroup(std::string name, std::string idString)
    : TBasePaletteItem(std::move(name), std::move(idString)),
      FItemHash(std::make_shared<TPaletteItemHash>()),
      FHashOwned(true) {}

// For a group below the root: it shares the index and must not clear it, since the entries of the
// rest of the tree are in there too.
TBasePaletteGroup::TBasePaletteGroup(std::string name, std::string idString,
                                     std::shared_ptr<TPaletteItemHash> itemHash)
    : TBasePaletteItem(std::move(name), std::move(idString)), FItemHash(std::move(itemHash)), FHashOwned(false) {}

TBasePaletteGroup::~TBasePaletteGroup() {
    // The index holds the groups below the root, which hold the index: the root breaks that ring.
    if (FHashOwned)
        FItemHash->Clear();
}

Ref<IOTAPaletteGroup> TBasePaletteGroup::Self() {
    return Ref<IOTAPaletteGroup>(this);
}

// The list is made on first use; until then a null pointer stands for an empty group, so code that
// touches the list checks it or calls this first.
void TBasePaletteGroup::EnsureItems() {
    if (!FItems)
        FItems = std::make_unique<std::vector<Ref<IOTABasePaletteItem>>>();
}

Ref<IOTAPaletteGroup> TBasePaletteGroup::AddGroup(const std::string& name, const std::string& idString) {
    if (name.empty())
        throw EPaletteException(BlankGroupNameText);
    const std::string id = idString.empty() ? name : idString;
    // Looks only among this group's own children. An existing group is handed back as it is,
    // keeping its name even if the id was given with another one.
    if (auto existing = Supports<IOTAPaletteGroup>(FindItem(id, false)))
        return existing;
    Ref<IOTAPaletteGroup> group = New<TBasePaletteGroup>(name, id, FItemHash);
    AddItem(group);
    return group;
}

int TBasePaletteGroup::AddItem(const Ref<IOTABasePaletteItem>& item) {
    EnsureItems();
    FItems->push_back(item);
    // The entry names this group as the holder, which is what RemoveItem and the non-recursive
    // FindItem go by.
    FItemHash->Add(item->GetIDString(), item, Self());
    return static_cast<int>(FItems->size()) - 1;
}

void TBasePaletteGroup::InsertItem(int index, const Ref<IOTABasePaletteItem>& item) {
    EnsureItems();
    // An index equal to the size is allowed and appends: with three items, 0 to 3 are valid and 4
    // throws.
    if (index < 0 || index > static_cast<int>(FItems->size()))
        throw EListError(Format("List index out of bounds (%d)", index));
    FItems->insert(FItems->begin() + index, item);
    FItemHash->Add(item->GetIDString(), item, Self());
}

void TBasePaletteGroup::DropIndexOf(const Ref<IOTABasePaletteItem>& item) {
    FItemHash->Remove(item->GetIDString(), item.Get());
}

void TBasePaletteGroup::InternalRemoveItem(const Ref<IOTABasePaletteItem>& item) {
    if (!FItems)
        return;
    auto found = std::find(FItems->begin(), FItems->end(), item);
    if (found == FItems->end())
        return;
    // The caller's reference may point into the list itself, where the erase would change what it
    // names; the copy keeps the right item for the index.
    const Ref<IOTABasePaletteItem> kept = item;
    FItems->erase(found);
    DropIndexOf(kept);
}

// The index gives both the item and the group that holds it, so nothing is walked here; the holder
// then takes the item out of its own list. Without recurse, the holder's id must be this group's.
bool TBasePaletteGroup::RemoveItem(const std::string& idString, bool recurse) {
    if (!FItems)
        return false;
    Ref<IOTABasePaletteItem> item;
    Ref<IOTAPaletteGroup> parent;
    if (!FItemHash->GetItemAndGroup(idString, item, parent) || !parent)
        return false;
    if (parent->GetIDString() != GetIDString() && !recurse)
        return false;
    if (auto internal = Supports<IInternalPaletteGroup>(parent))
        internal->InternalRemoveItem(item);
    return true;
}

// The new index counts after the item has been taken out: in A, B, C, Move(0, 1) gives B, A, C and
// Move(0, 2) gives B, C, A. An index past the end appends, and a negative one removes the item.
void TBasePaletteGroup::Move(int currentIndex, int newIndex) {
    if (currentIndex == newIndex || !FItems)
        return;
    // Throws on a bad current index before anything has changed, and keeps the item alive while it
    // is in no list.
    Ref<IOTABasePaletteItem> item = GetItem(currentIndex);
    FItems->erase(FItems->begin() + currentIndex);
    if (newIndex < 0) {
        DropIndexOf(item);
        return;
    }
    // The holder stays the same, so the index entry needs no change.
    FItems->insert(FItems->begin() + std::min<size_t>(newIndex, FItems->size()), item);
}

void TBasePaletteGroup::Clear() {
    if (!FItems)
        return;
    if (FHashOwned) {
        FItems->clear();
        FItemHash->Clear();
        return;
    }
    // Below a root the index is the whole tree's: only what lay below this group leaves it.
    std::vector<Ref<IOTABasePaletteItem>> pending(FItems->begin(), FItems->end());
    // The copies in the pending list keep the items alive until their entries are dropped.
    FItems->clear();
    // A group's children are queued before its own entry goes, so every level is reached. Nested
    // groups keep their lists and only leave the index.
    while (!pending.empty()) {
        Ref<IOTABasePaletteItem> item = std::move(pending.back());
        pending.pop_back();
        if (auto group = Supports<IOTAPaletteGroup>(item))
            for (int index = 0; index < group->GetCount(); ++index)
                pending.push_back(group->GetItem(index));
        DropIndexOf(item);
    }
}

int TBasePaletteGroup::GetCount() {
    return FItems ? static_cast<int>(FItems->size()) : 0;
}

Ref<IOTABasePaletteItem> TBasePaletteGroup::GetItem(int index) {
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return (*FItems)[index];
}

int TBasePaletteGroup::IndexOf(const Ref<IOTABasePaletteItem>& item) {
    if (!FItems)
        return -1;
    auto found = std::find(FItems->begin(), FItems->end(), item);
    return found == FItems->end() ? -1 : static_cast<int>(found - FItems->begin());
}

Ref<IOTABasePaletteItem> TBasePaletteGroup::FindItem(const std::string& idString, bool recurse) {
    Ref<IOTABasePaletteItem> item;
    Ref<IOTAPaletteGroup> parent;
    if (!FItemHash->GetItemAndGroup(idString, item, parent))
        return nullptr;
    if (recurse)
        return item;
    // The index covers the whole tree, so without recurse a hit counts only when its holder has
    // this group's id.
    return parent && parent->GetIDString() == GetIDString() ? item : nullptr;
}

Ref<IOTABasePaletteItem> TBasePaletteGroup::FindItemByName(const std::string& name, bool recurse) {
    // AddGroup uses the name as the id when none is given, so the index often answers at once. The
    // names must match because the text may be the id of one item and the name of another.
    if (auto hit = FindItem(name, true); hit && hit->GetName() == hit->GetIDString())
        return hit;
    return InternalFindItemByName(name, recurse);
}

// Goes depth first: a child is compared before its own children, and its subtree is searched
// before the next sibling, so the first match in that order wins.
Ref<IOTABasePaletteItem> TBasePaletteGroup::InternalFindItemByName(const std::string& name, bool recurse) {
    for (int index = 0; index < GetCount(); ++index) {
        const auto& child = (*FItems)[index];
        if (SameText(child->GetName(), name))
            return child;
        if (recurse)
            if (auto group = Supports<IInternalPaletteGroup>(child))
                if (auto hit = group->InternalFindItemByName(name, recurse))
                    return hit;
    }
    return nullptr;
}

Ref<IOTAPaletteGroup> TBasePaletteGroup::FindItemGroup(const std::string& idString) {
    return FItemHash->FindGroup(idString);
}

Ref<IOTAPaletteGroup> TBasePaletteGroup::FindItemGroupByName(const std::string& name) {
    Ref<IOTABasePaletteItem> hit;
    Ref<IOTAPaletteGroup> parent;
    if (FItemHash->GetItemAndGroup(name, hit, parent) && hit->GetName() == hit->GetIDString())
        return parent;
    return InternalFindItemGroupByName(name);
}

// Answers the group whose list holds the match directly, not the match itself, hence Self() on a
// hit among the own children.
Ref<IOTAPaletteGroup> TBasePaletteGroup::InternalFindItemGroupByName(const std::string& name) {
    for (int index = 0; index < GetCount(); ++index) {
        const auto& child = (*FItems)[index];
        if (SameText(child->GetName(), name))
            return Self();
        if (auto group = Supports<IInternalPaletteGroup>(child))
            if (auto hit = group->InternalFindItemGroupByName(name))
                return hit;
    }
    return nullptr;
}

// Compares the own children without the index, then asks nested groups through their public
// interface.
Ref<IOTABasePaletteItem> TBasePaletteGroup::DoFindItem(bool byName, const std::string& text, bool recurse) {
    for (int index = 0; index < GetCount(); ++index) {
        const auto& child = (*FItems)[index];
        if (SameText(byName ? child->GetName() : child->GetIDString(), text))
            return child;
        if (recurse)
            if (auto group = Supports<IOTAPaletteGroup>(child))
                if (auto hit = byName ? group->FindItemByName(text, true) : group->FindItem(text, true))
                    return hit;
    }
    return nullptr;
}

Ref<IOTAPaletteGroup> TBasePaletteGroup::DoFindItemGroup(bool byName, const std::string& text, bool recurse) {
    for (int index = 0; index < GetCount(); ++index) {
        const auto& child = (*FItems)[index];
        if (SameText(byName ? child->GetName() : child->GetIDString(), text))
            return Self();
        if (recurse)
            if (auto group = Supports<IOTAPaletteGroup>(child))
                if (auto hit = byName ? group->FindItemGroupByName(text) : group->FindItemGroup(text))
                    return hit;
    }
    return nullptr;
}

// The services

TPaletteManager::TPaletteManager() : FBasePaletteGroup(New<TBasePaletteGroup>("", "")) {
    FPaletteStates.SetCaseSensitive(false);
    FDesignerStates.SetCaseSensitive(false);
}

TPaletteManager::~TPaletteManager() {
    for (auto notifier : FNotifiers)
        notifier->Destroyed();
}

// Reaches only the listeners that also implement the interface I; the others are passed over.
template <class I, class F>
void TPaletteManager::ForEach(F call) {
    for (auto notifier : FNotifiers)
        if (auto target = Supports<I>(notifier))
            call(*target);
}

int TPaletteManager::AddNotifier(const Ref<IOTANotifier>& notifier) {
    const int index = FNotifiers.Add(notifier);
    // A listener that joins during an update is told of it at once, so that the EndUpdate it hears
    // later has its BeginUpdate.
    if (FUpdateCount >= 1)
        if (auto palette = Supports<IOTAPaletteNotifier>(notifier))
            palette->BeginUpdate();
    return index;
}

void TPaletteManager::BeginUpdate() {
    if (++FUpdateCount == 1)
        ForEach<IOTAPaletteNotifier>([](IOTAPaletteNotifier& notifier) { notifier.BeginUpdate(); });
}

void TPaletteManager::EndUpdate() {
    // An EndUpdate without a BeginUpdate is ignored, so the count never drops below zero.
    if (FUpdateCount <= 0)
        return;
    // Told while the count is still 1: a listener that brackets its own changes here moves it from
    // 1 to 2 and back, which sends no second round of calls.
    if (FUpdateCount == 1)
        ForEach<IInternalPaletteNotifier>([](IInternalPaletteNotifier& notifier) { notifier.BeforeEndUpdate(); });
    if (--FUpdateCount == 0)
        ForEach<IOTAPaletteNotifier>([](IOTAPaletteNotifier& notifier) { notifier.EndUpdate(); });
}

void TPaletteManager::ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) {
    ForEach<IOTAPaletteNotifier>([&](IOTAPaletteNotifier& notifier) { notifier.ItemAdded(group, item); });
}

void TPaletteManager::ItemRemoved(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) {
    ForEach<IOTAPaletteNotifier>([&](IOTAPaletteNotifier& notifier) { notifier.ItemRemoved(group, item); });
}

// Runs in two rounds, so that every internal listener has prepared itself before the first one
// hears Modified.
void TPaletteManager::Modified() {
    ForEach<IInternalPaletteNotifier>([](IInternalPaletteNotifier& notifier) { notifier.BeforeModified(); });
    for (auto notifier : FNotifiers)
        notifier->Modified();
}

// Stored before the listeners are told; they are told even when the tool is the same as before.
void TPaletteManager::SetSelectedTool(const Ref<IOTABasePaletteItem>& tool) {
    FSelectedTool = tool;
    ForEach<IOTAPaletteNotifier>([&](IOTAPaletteNotifier& notifier) { notifier.SelectedToolChanged(tool); });
}

int TPaletteManager::RegisterDragAcceptor(const Ref<IOTAPaletteDragAcceptor>& acceptor) {
    return FDragAcceptorList.Add(acceptor);
}

void TPaletteManager::UnRegisterDragAcceptor(int index) {
    // Checked against the slots of the list, so an index outside them throws instead of reaching
    // Remove.
    if (index < 0 || index >= FDragAcceptorList.SlotCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    FDragAcceptorList.Remove(index);
}

int TPaletteManager::RegisterColorScheme(const Ref<IOTAPaletteColorScheme>& scheme) {
    return FColorSchemeList.Add(scheme);
}

void TPaletteManager::UnRegisterColorScheme(int index) {
    if (index < 0 || index >= FColorSchemeList.SlotCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    FColorSchemeList.Remove(index);
}

void TPaletteManager::AddPaletteState(const std::string& state) {
    // States are compared without regard to case; one that is already there causes no Modified
    // call.
    if (FPaletteStates.Contains(state))
        return;
    FPaletteStates.Add(state);
    Modified();
}

// A new designer state also switches the palette from the code editor to the designer:
// DesignerActiveState is added if missing and CodeEditorActiveState taken out. Listeners hear one
// Modified after both lists agree.
void TPaletteManager::AddPaletteDesignerState(const std::string& state) {
    if (FDesignerStates.Contains(state))
        return;
    FDesignerStates.Add(state);
    if (!FPaletteStates.Contains(DesignerActiveState))
        FPaletteStates.Add(DesignerActiveState);
    if (const int index = FPaletteStates.IndexOf(CodeEditorActiveState); index >= 0)
        FPaletteStates.Delete(index);
    Modified();
}

// Keeps the two lists in step: removing DesignerActiveState drops all designer states, and
// removing the last designer state drops DesignerActiveState. Listeners are told once, and only if
// the state was held.
void TPaletteManager::RemovePaletteState(const std::string& state) {
    bool held = false;
    if (const int index = FPaletteStates.IndexOf(state); index >= 0) {
        held = true;
        if (FPaletteStates[index] == DesignerActiveState)
            FDesignerStates.Clear();
        FPaletteStates.Delete(index);
    }
    if (const int index = FDesignerStates.IndexOf(state); index >= 0) {
        held = true;
        FDesignerStates.Delete(index);
        if (FDesignerStates.Empty())
            if (const int active = FPaletteStates.IndexOf(DesignerActiveState); active >= 0)
                FPaletteStates.Delete(active);
    }
    if (held)
        Modified();
}

bool TPaletteManager::ContainsPaletteState(const std::string& state) {
    return FPaletteStates.Contains(state) || FDesignerStates.Contains(state);
}

std::string TPaletteManager::GetPaletteState() {
    std::string states = FPaletteStates.Text();
    // Without palette states the designer states stand alone, with no leading comma.
    if (states.empty())
        return FDesignerStates.Text();
    return states + "," + FDesignerStates.Text();
}

// The context menu's items

QAction* TPaletteContextMenuManager::GetMenuItem(int index) {
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return FList[index];
}

// The index answered is a plain position: removing an earlier item shifts it down by one.
int TPaletteContextMenuManager::AddMenuItem(QAction* item) {
    FList.push_back(item);
    return GetCount() - 1;
}

// Takes the item off the list without deleting it; an unknown item is ignored.
void TPaletteContextMenuManager::RemoveMenuItem(QAction* item) {
    if (auto found = std::find(FList.begin(), FList.end(), item); found != FList.end())
        FList.erase(found);
}

void InitPalMgr() {
    PaletteServices = New<TPaletteManager>();
    PaletteExtension.Add(PaletteServices);
    ContextMenuExtension.Add(New<TPaletteContextMenuManager>());
    // Comes last because the schemes are registered with the services object made above.
    RegisterBuiltInColorSchemes(*PaletteServices);
}

// Both extensions are taken out before the global reference is dropped, in the reverse order of
// InitPalMgr.
void DonePalMgr() {
    ContextMenuExtension.Remove();
    PaletteExtension.Remove();
    PaletteServices = nullptr;
}

}  // namespace tavrin
