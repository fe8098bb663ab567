/*
 * Keeps the tree of the component palette in step with the classes that packages and the design
 * library register. A registration looks for an item of the same id and package on the palette,
 * then among the parked ones, and makes a new one only when both lack it; an unregistered item is
 * parked for such a return. Both trees share one index by id, which the manager's own changes
 * update in place and which a foreign change marks for a new walk. One manager serves the design
 * listener and the icon painter, so it is made before they are registered and freed after they are
 * removed.
 */
#include "pellam/packages/palette/CompPalMgr.h"

#include <QPainter>
#include <algorithm>

#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "base/Text.h"
#include "pellam/packages/palette/CompPalItems.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/packages/PakMgr.h"

namespace pellam {

namespace {

// Starts the ids that GenIDString makes. FindClassItem builds the same ids again from a bare class
// name, so both have to go through GenIDString.
constexpr char IdPrefix[] = "TComponentBased.";

// Null before InitCompPalMgr and after DoneCompPalMgr; the painter and the listener test it on
// every call.
std::unique_ptr<TComponentPaletteManager> Manager;
// What UnregisterDesignNotification needs to take the listener out again; -1 while none is
// registered.
int NotificationIndex = -1;

/// The icons of the manager's classes, for windows that show components, while the manager is there.
class TClassIconPainter : public IComponentIconPainter {
public:
    // False tells the caller that nothing was drawn, which is also the answer while there is no
    // manager.
    bool PaintComponentIcon(QPainter& painter, std::string_view className, int x, int y, int iconSize) override {
        return Manager && Manager->PaintClassIcon(painter, className, x, y, iconSize);
    }
};

tavrin::TOTAExtensionSlot IconPainterSlot;

/// The file name without folder and without any extension.
std::string ExtractModuleName(std::string_view fileName) {
    // Cuts at the first dot, not the last: "Foo.Bar.ext" gives "Foo". A name that begins with a
    // dot is left whole, since cutting there would leave nothing.
    std::string name = ExtractFileName(fileName);
    if (const auto dot = name.find('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// Compares the whole names, where SamePackageName drops folder and extension first. Lookups by id
// use this one, so the caller must pass the name in the form in which the item was registered.
bool SamePackage(std::string_view a, std::string_view b) {
    return CompareFileName(a, b) == 0;
}

bool IsGroup(const Ref<IOTABasePaletteItem>& item) {
    return Supports<IOTAPaletteGroup>(item) != nullptr;
}

/// Visits the page groups' children, pages in order.
template <class F>
void ForEachPageItem(IOTAPaletteGroup& base, F visit) {
    // Goes exactly two levels deep: an item directly in the base is passed over, and so are the
    // contents of a group inside a page. The visitor must not remove items, or the one that moves
    // up into the gap would be skipped.
    for (int page = 0; page < base.GetCount(); ++page)
        if (auto group = Supports<IOTAPaletteGroup>(base.GetItem(page)))
            for (int index = 0; index < group->GetCount(); ++index)
                if (auto item = Supports<IOTAComponentPaletteItem>(group->GetItem(index)))
                    visit(item);
}

/// Every item below the group that is not a group, from the last to the first, depth first.
template <class F>
void ForEachItemBackwards(IOTAPaletteGroup& group, F visit) {
    // Counting down lets the visitor remove the item it is given: only places already visited
    // shift. RemoveComponentsThatSupport depends on this.
    for (int index = group.GetCount() - 1; index >= 0; --index) {
        auto child = group.GetItem(index);
        if (auto sub = Supports<IOTAPaletteGroup>(child))
            ForEachItemBackwards(*sub, visit);
        else
            visit(group, child);
    }
}

/// Holds back the views of the services while many items change.
class TUpdate {
public:
    // The services may be null, and then the update does nothing. The reference is kept so that
    // the destructor ends the update on the same object, also when the scope is left by an
    // exception.
    explicit TUpdate(const Ref<IOTAPaletteServices>& services) : FServices(services) {
        if (FServices)
            FServices->BeginUpdate();
    }
    ~TUpdate() {
        if (FServices)
            FServices->EndUpdate();
    }
    // A copy would call EndUpdate a second time for one BeginUpdate.
    TUpdate(const TUpdate&) = delete;
    TUpdate& operator=(const TUpdate&) = delete;

private:
    Ref<IOTAPaletteServices> FServices;
};

/// What the manager hears of the form designer: another root in front, and new classes of the design library.
class TDesignListener : public IDesignNotification {
public:
    // If the library has a set of classes not seen yet, it is registered before the root is handed
    // on, so that RootActivatedEvent already finds the new items when it checks what is valid
    // there.
    void DesignerActivated(const Ref<IDesigner>& designer) override {
        if (!Manager)
            return;
        if (auto designers = LoadedDesigners(); designers && designers->GetClasses() != FClasses.Lock())
            ClassesChanged(designers->GetClasses());
        Manager->RootActivatedEvent(designer);
    }
    // Remembers the set even when there is no manager or the set is null, but registers only a set
    // that exists: a null one leaves the palette's items as they are.
    void ClassesChanged(const Ref<IDesignClasses>& classes) override {
        FClasses = classes;
        if (Manager && classes)
            Manager->RegisterClasses(classes->GetClasses());
    }

private:
    // Weak, so the listener does not keep a dropped set alive. Once it is freed, Lock gives null,
    // which differs from any set the library then has, and DesignerActivated registers that one.
    TWeak<IDesignClasses> FClasses;
};

/// Hears of every change to the palette's tree, as it is made: the services tell at once, also inside an update.
class TTreeWatch : public IOTAPaletteNotifier {
public:
    // The callback gets no details of the change: the manager answers by dropping its whole index,
    // so it need not know which item or group was touched.
    explicit TTreeWatch(std::function<void()> changed) : FChanged(std::move(changed)) {}

    void ItemAdded(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>&) override { FChanged(); }
    void ItemRemoved(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>&) override { FChanged(); }
    void Modified() override { FChanged(); }
    // Picking a tool leaves the tree as it is, so this does not call FChanged and the index stays
    // valid.
    void SelectedToolChanged(const Ref<IOTABasePaletteItem>& tool) override { MapPackageAhead(tool); }
    void BeginUpdate() override {}
    void EndUpdate() override {}

private:
    /// A component that the package cache stands for loads its package as it is first used, mostly a moment after it
    /// was picked: its library is mapped aside meanwhile, where the load mapped it on the main thread.
    static void MapPackageAhead(const Ref<IOTABasePaletteItem>& tool) {
        // Does nothing for a cleared selection, for an item without a package name, or for a
        // package that is not found.
        if (auto item = Supports<IOTAComponentPaletteItem>(tool); item && !item->GetPackageName().empty())
            if (auto package = tavrin::Packages().FindPackage(item->GetPackageName()))
                package->MapAhead();
    }

    std::function<void()> FChanged;
};

/// Takes the item out of whichever group below this one holds it.
bool RemoveFromBelow(const Ref<IOTABasePaletteItem>& item, IOTAPaletteGroup& group) {
    // Compares the objects themselves, not their ids, and stops at the first hit. RemoveKeyed
    // needs it for a search that starts at a group inside the tree, where the index cannot name
    // the holder.
    for (int index = 0; index < group.GetCount(); ++index) {
        auto child = group.GetItem(index);
        if (child == item) {
            // A target of -1 takes the child out of the group instead of moving it; the same call
            // does so elsewhere in the manager.
            group.Move(index, -1);
            return true;
        }
        if (auto sub = Supports<IOTAPaletteGroup>(child); sub && RemoveFromBelow(item, *sub))
            return true;
    }
    return false;
}

}  // namespace

// Gives one of two names, "Classes.TPersistent" or an empty one, and the result becomes part of
// the item's id. FindClassItem tries exactly these two, so a further group name has to be added
// there as well.
std::string GetComponentClassGroupName(const TClassDescription* componentClass) {
    if (!componentClass)
        return {};
    return componentClass->InheritsFrom("TPersistent") ? "Classes.TPersistent" : std::string();
}

// The manager

TComponentPaletteManager::TComponentPaletteManager(Ref<IOTAPaletteServices> services)
    : FServices(std::move(services)),
      FComponentsGroup(FServices ? FServices->GetBaseGroup() : New<tavrin::TBasePaletteGroup>("", "")),
      FPaletteIcons(std::make_unique<TPaletteIcons>()),
      FUnregisteredComponents(New<tavrin::TBasePaletteGroup>("", "")) {
    // The base group is that of the services or, without services, a group of the manager's own,
    // so the code below need not tell the two cases apart.
    auto page = FComponentsGroup->AddGroup(srStandard, srStandard);
    // The class name is empty and the frames' name stands in the group's place, so this id ends in
    // a dot, unlike that of a component.
    page->AddItem(New<TFramePalettePageItem>(sFrames, GenIDString("", sFrames), Self()));
    // What the manager announces itself it has entered already; anybody else's change is walked anew.
    FIndexWatch.Add(FServices, New<TTreeWatch>([self = std::weak_ptr(FSelf)] {
                        if (auto owner = self.lock(); owner && owner->Manager && !owner->Manager->FAnnouncing)
                            owner->Manager->FIndexValid = false;
                    }));
}

// The order matters. The watch goes first, so that the removals below no longer call back; then
// the shared owner is cleared, which makes ParentGroup null for items that live on; only then are
// the trees emptied.
TComponentPaletteManager::~TComponentPaletteManager() {
    Guarded([&] { FIndexWatch.Remove(); });
    *FSelf = {};
    // The items outlive the manager only in views that still hold them; they must not paint from its store.
    RemoveComponentsThatSupport(TInterfaceId::Of<TPalettePageItem>());
    // Takes out what the call above leaves behind: parked pages, and items of callers that are not
    // a TPalettePageItem.
    FUnregisteredComponents->Clear();
}

// "TButton" in "Classes.TPersistent" gives "TComponentBased.Classes.TPersistent.TButton"; with an
// empty group it gives "TComponentBased.TButton", without a second dot.
std::string TComponentPaletteManager::GenIDString(std::string_view className, std::string_view groupName) {
    std::string id = IdPrefix;
    if (!groupName.empty())
        (id += groupName) += '.';
    return id += className;
}

// Ignores folder, extension and case, so "Foo.ext" and "FOO" match. An empty first name matches
// nothing, not even another empty one, which keeps items without a package out of every package's
// list.
bool TComponentPaletteManager::SamePackageName(std::string_view first, std::string_view second) {
    return !first.empty() && SameText(ExtractModuleName(first), ExtractModuleName(second));
}

// Lookups

template <class F>
void TComponentPaletteManager::Announce(F announce) {
    // While the flag is set, the tree watch ignores what it hears, so the caller must have brought
    // the index up to date before announcing. The former value is restored rather than false, so
    // that a nested call does not end the outer one's protection.
    const bool announcing = std::exchange(FAnnouncing, true);
    TFinally restore([&] { FAnnouncing = announcing; });
    announce();
}

// Walks both trees only when the index is not valid; each lookup calls it first. Entries hold the
// item, the group directly holding it and the root above, and these go stale with any tree change
// that is neither entered here nor followed by clearing FIndexValid.
void TComponentPaletteManager::EnsureIndex() const {
    if (FIndexValid)
        return;
    FIndex.clear();
    std::function<void(IOTAPaletteGroup&, IOTAPaletteGroup&)> walk = [&](IOTAPaletteGroup& group,
                                                                         IOTAPaletteGroup& root) {
        for (int index = 0; index < group.GetCount(); ++index) {
            auto child = group.GetItem(index);
            // There is no "else" between the two tests, so a child that is both an item and a
            // group is entered and then walked too.
            if (auto item = Supports<IOTAComponentPaletteItem>(child))
                FIndex[IndexKey(item->GetIDString())].push_back({item, &group, &root});
            if (auto sub = Supports<IOTAPaletteGroup>(child))
                walk(*sub, root);
        }
    };
    // The palette is walked before the parked items, and each tree is its own root: the root is
    // what later tells an item on the palette from a parked one of the same id.
    walk(*FComponentsGroup, *FComponentsGroup);
    walk(*FUnregisteredComponents, *FUnregisteredComponents);
    FIndexValid = true;
}

// Lower case makes the index match ids regardless of case, as ScanForItem does with SameText.
std::string TComponentPaletteManager::IndexKey(std::string_view idString) {
    return LowerCase(idString);
}

// With an invalid index there is nothing to do, since the next walk will meet the item in its
// group. An empty key means the item's own id; a caller that has already computed the key passes
// it to save the conversion.
void TComponentPaletteManager::IndexAdd(const Ref<IOTABasePaletteItem>& item, IOTAPaletteGroup& group,
                                        IOTAPaletteGroup& root, std::string_view key) {
    if (!FIndexValid)
        return;
    if (auto component = Supports<IOTAComponentPaletteItem>(item)) {
        auto& entries = key.empty() ? FIndex[IndexKey(component->GetIDString())] : FIndex[std::string(key)];
        entries.push_back({component, &group, &root});
    }
}

// Removes this very item's entry and leaves others under the key, since items of several packages
// may share an id. The key must be the one under which the item was entered.
void TComponentPaletteManager::IndexRemove(const Ref<IOTABasePaletteItem>& item, std::string_view key) {
    if (!FIndexValid || !item)
        return;
    auto found = FIndex.find(key.empty() ? IndexKey(item->GetIDString()) : std::string(key));
    if (found == FIndex.end())
        return;
    std::erase_if(found->second, [&](const TIndexEntry& entry) {
        return static_cast<IOTABasePaletteItem*>(entry.Item.Get()) == item.Get();
    });
    if (found->second.empty())
        FIndex.erase(found);
}

// To be called after a page has gone from one tree to the other. Its items still have the same
// direct holder, so only their root changes.
void TComponentPaletteManager::IndexMovePage(IOTAPaletteGroup& page, IOTAPaletteGroup& root) {
    if (!FIndexValid)
        return;
    for (int index = 0; index < page.GetCount(); ++index) {
        auto child = page.GetItem(index);
        if (Supports<IOTAPaletteGroup>(child)) {
            // Pages do not nest when the manager makes them; a tree arranged otherwise is walked anew.
            FIndexValid = false;
            return;
        }
        // An id may have entries for other groups or packages as well; only those held by this
        // page are changed.
        if (auto found = FIndex.find(IndexKey(child->GetIDString())); found != FIndex.end())
            for (TIndexEntry& entry : found->second)
                if (entry.Group == &page)
                    entry.Root = &root;
    }
}

// With recurse the group has to be one of the two roots, since that is what an entry's root is
// compared with; a page would match nothing. The pointer returned leads into the index and does
// not outlive the next change to it, so callers copy what they need first.
const TComponentPaletteManager::TIndexEntry* TComponentPaletteManager::Lookup(std::string_view key,
                                                                              std::string_view packageName,
                                                                              IOTAPaletteGroup& group,
                                                                              bool recurse) const {
    EnsureIndex();
    auto found = FIndex.find(std::string(key));
    if (found == FIndex.end())
        return nullptr;
    for (const TIndexEntry& entry : found->second)
        if ((recurse ? entry.Root : entry.Group) == &group && SamePackage(entry.Item->GetPackageName(), packageName))
            return &entry;
    return nullptr;
}

// The slow way, for groups that the index does not know as roots. It applies the same test of id
// and package, and looks at a child itself before what is below it.
Ref<IOTABasePaletteItem> TComponentPaletteManager::ScanForItem(std::string_view idString, std::string_view packageName,
                                                               const Ref<IOTAPaletteGroup>& group, bool recurse) const {
    for (int index = 0; index < group->GetCount(); ++index) {
        auto child = group->GetItem(index);
        if (auto item = Supports<IOTAComponentPaletteItem>(child);
            item && SameText(item->GetIDString(), idString) && SamePackage(item->GetPackageName(), packageName))
            return child;
        if (auto sub = Supports<IOTAPaletteGroup>(child); sub && recurse)
            if (auto found = ScanForItem(idString, packageName, sub, true))
                return found;
    }
    return nullptr;
}

// A null group means the palette, so parked items are found only when their group is named.
Ref<IOTABasePaletteItem> TComponentPaletteManager::FindItem(std::string_view idString, std::string_view packageName,
                                                            Ref<IOTAPaletteGroup> group, bool recurse) const {
    return FindKeyed(idString, IndexKey(idString), packageName, std::move(group), recurse);
}

// The key must be IndexKey of the id. It is passed separately so that a registration, which
// searches several times, converts the id only once.
Ref<IOTABasePaletteItem> TComponentPaletteManager::FindKeyed(std::string_view idString, std::string_view key,
                                                             std::string_view packageName, Ref<IOTAPaletteGroup> group,
                                                             bool recurse) const {
    if (!group)
        group = FComponentsGroup;
    // The index knows the roots and the groups that hold items; a search below a group inside the tree walks it.
    if (recurse && group != FComponentsGroup && group != FUnregisteredComponents)
        return ScanForItem(idString, packageName, group, true);
    // A search without recursion can use the index for any group, as each entry names its direct
    // holder.
    const TIndexEntry* entry = Lookup(key, packageName, *group, recurse);
    return entry ? Ref<IOTABasePaletteItem>(entry->Item) : nullptr;
}

// Looks by class name whatever the package, so with the same class in two packages the first entry
// is taken. An item in the "Classes.TPersistent" group is preferred to one without a group.
Ref<IOTAComponentPaletteItem> TComponentPaletteManager::FindClassItem(std::string_view className) const {
    EnsureIndex();
    for (const char* groupName : {"Classes.TPersistent", ""}) {
        const auto found = FIndex.find(IndexKey(GenIDString(className, groupName)));
        if (found == FIndex.end())
            continue;
        // Parked items no longer stand on the palette.
        for (const TIndexEntry& entry : found->second)
            if (entry.Root == FComponentsGroup.Get())
                return entry.Item;
    }
    return nullptr;
}

// Gives the group directly holding the item, normally its page, and null for a parked item, since
// only the palette's root is searched.
Ref<IOTAPaletteGroup> TComponentPaletteManager::FindItemGroup(std::string_view idString,
                                                              std::string_view packageName) const {
    const TIndexEntry* entry = Lookup(IndexKey(idString), packageName, *FComponentsGroup, true);
    return entry ? Ref<IOTAPaletteGroup>(entry->Group) : nullptr;
}

bool TComponentPaletteManager::RemoveItem(std::string_view idString, std::string_view packageName,
                                          Ref<IOTAPaletteGroup> group, bool recurse) {
    return RemoveKeyed(idString, IndexKey(idString), packageName, std::move(group), recurse);
}

bool TComponentPaletteManager::RemoveKeyed(std::string_view idString, std::string_view key,
                                           std::string_view packageName, Ref<IOTAPaletteGroup> group, bool recurse) {
    // Set here and not left to FindKeyed, because the holder below is taken from it.
    if (!group)
        group = FComponentsGroup;
    auto item = FindKeyed(idString, key, packageName, group, recurse);
    if (!item)
        return false;
    IOTAPaletteGroup* holder = group.Get();
    if (recurse) {
        // Finds the direct holder when the group is one of the two roots. For a group inside the
        // tree the lookup finds nothing, and the item is searched for and taken out by walking.
        if (const TIndexEntry* entry = Lookup(key, packageName, *group, true))
            holder = entry->Group;
        else if (RemoveFromBelow(item, *group)) {
            IndexRemove(item, key);
            return true;
        } else {
            return false;
        }
    }
    const int index = holder->IndexOf(item);
    if (index < 0) {
        // The index named a holder that does not have the item, so it no longer fits the tree; the
        // next lookup walks anew.
        FIndexValid = false;
        return false;
    }
    // The local reference keeps the item alive after it leaves its group, so that IndexRemove can
    // still compare it.
    holder->Move(index, -1);
    IndexRemove(item, key);
    return true;
}

// Registration

Ref<IOTAComponentPaletteItem> TComponentPaletteManager::TakeItem(
    std::string_view name, std::string_view className, std::string_view groupName, std::string_view unitName,
    std::string_view packageName, TPackageConsumer consumer, bool setConsumer, std::string_view idString,
    std::string_view key, const TCreateComponentPaletteItemEvent& createPaletteItem) {
    // Items are parked directly below the group, so no recursion is needed. Reusing the parked
    // object means that whoever still holds it has the item that returns to the palette.
    Ref<IOTAComponentPaletteItem> item =
        Supports<IOTAComponentPaletteItem>(FindKeyed(idString, key, packageName, FUnregisteredComponents, false));
    if (item) {
        // From here until the caller adds it to a page, the item is in neither tree and not in the
        // index.
        RemoveKeyed(idString, key, packageName, FUnregisteredComponents, false);
        item->SetPackageName(std::string(packageName));
        if (auto itemConsumer = Supports<IInternalComponentItemConsumer>(item);
            setConsumer && itemConsumer && itemConsumer->GetPackageConsumer() != consumer)
            itemConsumer->SetPackageConsumer(consumer);
        // The caller's function gets the parked item and may put another in its place; in the next
        // branch it starts from null. If it leaves null, the registration stops without an error.
        if (createPaletteItem)
            createPaletteItem(name, className, groupName, unitName, packageName, idString, item);
    } else if (createPaletteItem) {
        createPaletteItem(name, className, groupName, unitName, packageName, idString, item);
    } else {
        // The only branch that makes an item by itself; it uses the consumer even when setConsumer
        // is false, as that flag concerns parked items alone.
        item = New<TComponentPalettePageItem>(std::string(name), std::string(idString), std::string(className),
                                              std::string(groupName), std::string(unitName), std::string(packageName),
                                              consumer, Self());
    }
    return item;
}

// Prefers a parked page of that id, so that a page that was emptied and is filled again remains
// the same object. It is taken out of one tree before it enters the other, and its entries get the
// new root.
Ref<IOTAPaletteGroup> TComponentPaletteManager::PlacePage(std::string_view page) {
    for (int index = 0; index < FUnregisteredComponents->GetCount(); ++index) {
        auto parked = Supports<IOTAPaletteGroup>(FUnregisteredComponents->GetItem(index));
        if (parked && SameText(parked->GetIDString(), page)) {
            FUnregisteredComponents->Move(index, -1);
            FComponentsGroup->AddItem(parked);
            IndexMovePage(*parked, *FComponentsGroup);
            return parked;
        }
    }
    return FComponentsGroup->AddGroup(std::string(page), std::string(page));
}

// Without a class every name is empty, and the item can only be filled from the package cache.
// Registering the same class and package again renews the class of the existing item and nothing
// else, so repeated calls add no duplicates.
void TComponentPaletteManager::ComponentRegistered(std::string_view page, const TComponentClassRef& componentClass,
                                                   std::string_view packageName, TPackageConsumer consumer,
                                                   const TCreateComponentPaletteItemEvent& createPaletteItem) {
    const std::string className = componentClass ? componentClass->Name : std::string();
    const std::string groupName = GetComponentClassGroupName(componentClass.get());
    const std::string unitName = componentClass ? componentClass->UnitName : std::string();
    const std::string idString = GenIDString(className, groupName);
    const std::string key = IndexKey(idString);

    // Only the palette is searched here; parked items are left to TakeItem, which also has to
    // remove them from their group.
    auto item = Supports<IOTAComponentPaletteItem>(FindKeyed(idString, key, packageName, nullptr, true));
    const bool place = !item;
    if (place)
        item = TakeItem(className, className, groupName, unitName, packageName, consumer, true, idString, key,
                        createPaletteItem);
    if (!item)
        return;

    if (auto internal = Supports<IInternalComponentItem>(item)) {
        if (componentClass)
            internal->SetComponentClass(componentClass);
        else if (tavrin::PackageCacheEnabled())
            internal->LoadData(*tavrin::ComponentPackageCache);
    }
    // An item already on the palette stays on its page, keeps its visibility and is not announced
    // again.
    if (!place)
        return;
    auto group = PlacePage(page);
    group->AddItem(item);
    // An item of the caller's own may have an id of its own.
    IndexAdd(item, *group, *FComponentsGroup, createPaletteItem ? std::string_view() : std::string_view(key));
    // Starts hidden. With a root in front its validity is checked at once; otherwise that waits
    // for the next RootActivatedEvent.
    item->SetVisible(false);
    if (auto designer = ActiveDesigner(); designer && designer->GetRoot())
        if (auto valid = Supports<IInternalBaseComponentItem>(item))
            valid->CheckValid(designer);
    // Announced last, when index and visibility are set, so that a view asking the manager in
    // response finds the finished state.
    if (const auto& services = FServices)
        Announce([&] { services->ItemAdded(group, item); });
}

// Takes names instead of a class, so the class itself need not be there. The two callbacks do the
// work of the other overload: loadData fills the item, and updateDesigner replaces the check
// against the active root.
void TComponentPaletteManager::ComponentRegistered(std::string_view page, std::string_view name,
                                                   std::string_view className, std::string_view groupName,
                                                   std::string_view unitName, std::string_view packageName,
                                                   TPackageConsumer consumer, const TPaletteItemEvent& loadData,
                                                   const TPaletteItemEvent& updateDesigner,
                                                   const TCreateComponentPaletteItemEvent& createPaletteItem) {
    const std::string idString = GenIDString(className, groupName);
    const std::string key = IndexKey(idString);
    auto item = Supports<IOTAComponentPaletteItem>(FindKeyed(idString, key, packageName, nullptr, true));
    const bool place = !item;
    if (place)
        item = TakeItem(name, className, groupName, unitName, packageName, consumer, false, idString, key,
                        createPaletteItem);
    if (!item)
        return;
    // Runs for an item already on the palette too, to refresh it, whereas updateDesigner below
    // runs only for one that was just placed.
    if (loadData)
        loadData(item);
    if (!place)
        return;
    auto group = PlacePage(page);
    group->AddItem(item);
    // An item of the caller's own may have an id of its own.
    IndexAdd(item, *group, *FComponentsGroup, createPaletteItem ? std::string_view() : std::string_view(key));
    if (updateDesigner)
        updateDesigner(item);
    if (const auto& services = FServices)
        Announce([&] { services->ItemAdded(group, item); });
}

// Parks the item instead of dropping it, so that TakeItem can bring it back when the package
// registers the class again. An id and package not on the palette are ignored.
void TComponentPaletteManager::ComponentUnregistered(std::string_view className, std::string_view groupName,
                                                     std::string_view packageName) {
    const std::string idString = GenIDString(className, groupName);
    const std::string key = IndexKey(idString);
    const TIndexEntry* entry = Lookup(key, packageName, *FComponentsGroup, true);
    if (!entry)
        return;
    // Copied now because RemoveKeyed erases the entry. The reference also keeps the page alive
    // while it is moved between the trees below.
    const Ref<IOTAPaletteGroup> page(entry->Group);
    auto item = Supports<IOTAComponentPaletteItem>(FindKeyed(idString, key, packageName, page, false));
    RemoveKeyed(idString, key, packageName, page, false);
    // The parked item lives on, so it is told to let go of the class.
    if (auto internal = Supports<IInternalComponentItem>(item))
        internal->SetComponentClass(nullptr);
    FUnregisteredComponents->AddItem(item);
    IndexAdd(item, *FUnregisteredComponents, *FUnregisteredComponents);
    const auto& services = FServices;
    if (services)
        Announce([&] { services->ItemRemoved(page, item); });
    // An emptied page leaves the palette and is parked for PlacePage to find. The second test
    // covers an item that sat directly in the base group, which cannot be removed from itself.
    if (page->GetCount() == 0 && page != FComponentsGroup) {
        FComponentsGroup->RemoveItem(page->GetIDString(), true);
        if (services)
            Announce([&] { services->ItemRemoved(FComponentsGroup, page); });
        FUnregisteredComponents->AddItem(page);
        IndexMovePage(*page, *FUnregisteredComponents);
    }
}

// Takes the complete set, not a change to it: whatever the previous call described and this one
// does not is unregistered at the end.
void TComponentPaletteManager::RegisterClasses(const std::vector<TClassDescription>& classes) {
    TUpdate update(FServices);
    EnsureIndex();
    // Makes room for the whole set at once, so that the table does not grow repeatedly while a
    // large library is registered.
    FIndex.reserve(FIndex.size() + classes.size());
    std::vector<TDescribedClass> described;
    for (const auto& description : classes) {
        // Skipped classes do not get into the new list, so one that was registered before and now
        // has no page, is a root or has a gone package loses its item below.
        if (description.Page.empty() || description.IsRoot)
            continue;
        const TClassPackage package = FClassPackage ? FClassPackage(description) : TClassPackage{};
        if (package.Gone)
            continue;
        // A package that is not built from Pascal places its own units' classes itself, from its load or from the
        // package cache: the item that it placed is the class's, and stays the package's when the library drops it.
        std::string placedBy = package.PackageName;
        if (placedBy.empty())
            if (auto placed = FindClassItem(description.Name);
                placed && SameText(placed->GetUnitName(), description.UnitName))
                placedBy = placed->GetPackageName();
        ComponentRegistered(description.Page, MakeComponentClass(description), placedBy, package.Consumer);
        // Records the library's package name, not placedBy. If package "Foo" placed the item and
        // the library names none, the record holds an empty name, so a later ComponentUnregistered
        // looks for an empty package and leaves Foo's item alone.
        described.push_back({description.Name, GetComponentClassGroupName(&description), package.PackageName});
    }
    for (const auto& was : FDescribedClasses)
        if (std::ranges::find(described, was) == described.end())
            ComponentUnregistered(was.ClassName, was.GroupName, was.PackageName);
    FDescribedClasses = std::move(described);
}

// Walks

std::vector<Ref<IOTAComponentPaletteItem>> TComponentPaletteManager::GetRegisteredPaletteItems() const {
    std::vector<Ref<IOTAComponentPaletteItem>> items;
    ForEachPageItem(*FComponentsGroup, [&](const Ref<IOTAComponentPaletteItem>& item) { items.push_back(item); });
    return items;
}

// Uses the same walk as GetRegisteredPaletteItems, so the names come in the order of its items,
// and equal names are kept.
TStrings TComponentPaletteManager::GetRegisteredPaletteItemNames() const {
    TStrings names;
    ForEachPageItem(*FComponentsGroup,
                    [&](const Ref<IOTAComponentPaletteItem>& item) { names.push_back(item->GetName()); });
    return names;
}

TStrings TComponentPaletteManager::GetPageNames() const {
    TStrings names;
    for (int index = 0; index < FComponentsGroup->GetCount(); ++index)
        if (auto page = FComponentsGroup->GetItem(index); IsGroup(page))
            names.push_back(page->GetName());
    return names;
}

std::vector<std::pair<std::string, Ref<IOTAComponentPaletteItem>>> TComponentPaletteManager::GetPaletteItemsOfPackage(
    std::string_view packageName) const {
    std::vector<std::pair<std::string, Ref<IOTAComponentPaletteItem>>> items;
    const auto& services = FServices;
    // This list is taken from the services' tree, so without services it is empty even though the
    // manager has a group of its own.
    if (!services)
        return items;
    ForEachPageItem(*services->GetBaseGroup(), [&](const Ref<IOTAComponentPaletteItem>& item) {
        if (SamePackageName(item->GetPackageName(), packageName))
            items.emplace_back(item->GetName(), item);
    });
    return items;
}

// The id is searched without regard to package. An item known only from the cache has no class
// yet, hence the load before asking; the result may still be null.
TComponentClassRef TComponentPaletteManager::GetComponentClass(std::string_view idString) {
    auto item = Supports<IInternalComponentItem>(FComponentsGroup->FindItem(std::string(idString), true));
    if (!item)
        return nullptr;
    item->EnsurePackageLoaded();
    return item->GetComponentClass();
}

void TComponentPaletteManager::Invalidate() {
    for (int index = 0; index < FComponentsGroup->GetCount(); ++index) {
        auto child = FComponentsGroup->GetItem(index);
        if (auto group = Supports<IOTAPaletteGroup>(child)) {
            for (int item = 0; item < group->GetCount(); ++item)
                if (auto internal = Supports<IInternalBaseComponentItem>(group->GetItem(item)))
                    internal->Invalidate();
        } else if (auto internal = Supports<IInternalBaseComponentItem>(child)) {
            internal->Invalidate();
        }
    }
    // After the items, which hold slot numbers of this store and have to release them while those
    // still mean something.
    FPaletteIcons->Invalidate();
}

// Covers both trees but takes out only items, so pages stay even when they end up empty.
void TComponentPaletteManager::RemoveComponentsThatSupport(TInterfaceId id) {
    for (const auto& root : {FComponentsGroup, FUnregisteredComponents})
        ForEachItemBackwards(*root, [&](IOTAPaletteGroup& group, const Ref<IOTABasePaletteItem>& item) {
            if (QueryInterface(item.Get(), id))
                group.Move(group.IndexOf(item), -1);
        });
    FIndexValid = false;
    // Forgetting the last root makes the next RootActivatedEvent check again even for the same
    // designer, since items registered after this have not been checked.
    FLastCustomModule = nullptr;
    FLastWasNone = false;
}

void TComponentPaletteManager::RootActivatedEvent(const Ref<IDesigner>& customModule) {
    // Skips the checks when the same root comes to the front again. The separate flag is needed
    // because a freed designer also locks to null: if A was last and is gone, a call with null
    // still has to be handled.
    if (customModule ? FLastCustomModule.Lock() == customModule : FLastWasNone)
        return;
    FLastWasNone = !customModule;
    FLastCustomModule = customModule;
    for (int index = FComponentsGroup->GetCount() - 1; index >= 0; --index)
        if (auto group = Supports<IOTAPaletteGroup>(FComponentsGroup->GetItem(index)))
            ForEachItemBackwards(*group, [&](IOTAPaletteGroup&, const Ref<IOTABasePaletteItem>& item) {
                if (auto internal = Supports<IInternalBaseComponentItem>(item))
                    internal->CheckValid(customModule);
            });
    // One announcement after all checks instead of one per item. The checks concern validity, not
    // places in the tree, so the index remains in use.
    if (const auto& services = FServices)
        Announce([&] { services->Modified(); });
}

bool TComponentPaletteManager::PaintClassIcon(QPainter& painter, std::string_view className, int x, int y,
                                              int iconSize) const {
    // Tested before the cast, so that only sizes in the range of the enumeration go on.
    if (iconSize < pisSmall || iconSize > pisLarge || className.empty())
        return false;
    const auto size = static_cast<TPaintIconSize>(iconSize);
    TStrings names{std::string(className)};
    const auto designers = LoadedDesigners();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    if (const TClassDescription* described = classes ? classes->FindClass(className) : nullptr)
        for (const auto& ancestor : described->Ancestors) {
            // Tested before adding, so TComponent itself is still tried but nothing above it. For
            // ancestors TButton, TControl, TComponent, TPersistent the list ends with TComponent;
            // a class unknown to the library is tried by its own name alone.
            if (SameText(names.back(), "TComponent"))
                break;
            names.push_back(ancestor);
        }
    // For each name the palette's item comes before a bitmap, and both come before the next
    // ancestor, so a class's own bitmap wins over an ancestor's item.
    for (const auto& name : names) {
        if (const auto icon = Supports<INTAPalettePaintIcon>(FindClassItem(name))) {
            icon->Paint(painter, x, y, iconSize);
            return true;
        }
        if (const auto bitmap = LoadPaletteBitmap(name, size, false)) {
            painter.drawImage(x, y, *bitmap);
            return true;
        }
    }
    return false;
}

// Start-up

TComponentPaletteManager* ComponentPaletteManager() {
    return Manager.get();
}

// The manager has to exist before the listener and the painter, which work through it. The last
// step registers a library that is already loaded, rather than waiting for its next notification.
void InitCompPalMgr() {
    TPaletteUpdate update;
    Manager = std::make_unique<TComponentPaletteManager>(Service<IOTAPaletteServices>());
    auto listener = New<TDesignListener>();
    NotificationIndex = RegisterDesignNotification(listener);
    IconPainterSlot.Add(New<TClassIconPainter>());
    if (auto designers = LoadedDesigners(); designers && designers->GetClasses())
        listener->ClassesChanged(designers->GetClasses());
}

// Reverses the start: the waiting cache entries are written while the manager is still there, and
// the painter and the listener are taken out before it is freed.
void DoneCompPalMgr() {
    FinishPaletteCache();
    IconPainterSlot.Remove();
    UnregisterDesignNotification(NotificationIndex);
    NotificationIndex = -1;
    Manager.reset();
}

}  // namespace pellam
