#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "pellam/packages/palette/PaletteItemIntf.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/PaletteAPI.h"

namespace pellam {

/// Turns the component classes that the design library and design packages register into items of the palette's
/// tree, one page group per palette page, and takes them out again when they go. An item that goes is parked, so
/// that registering the same class of the same package again brings back the very same item. Items are shown only
/// where the form being designed can use them, checked anew whenever another form comes to the front.
///
/// An item is identified by "TComponentBased." + class group + "." + class name, together with its package.
class TComponentPaletteManager {
public:
    /// The package whose unit declares a class of the design library, with the personality it serves; an empty
    /// name for Tessel's own classes.
    struct TClassPackage {
        std::string PackageName;
        TPackageConsumer Consumer = tavrin::pcCompat;
        /// The class's package went, though the design library in use still holds the class: it is left out.
        bool Gone = false;
    };
    using TClassPackageEvent = std::function<TClassPackage(const TClassDescription& componentClass)>;
    using TPaletteItemEvent = std::function<void(const Ref<IOTAComponentPaletteItem>& item)>;
    /// How a caller supplies its own kind of item; it may keep or replace the parked one it is given.
    using TCreateComponentPaletteItemEvent = std::function<void(
        std::string_view name, std::string_view className, std::string_view groupName, std::string_view unitName,
        std::string_view packageName, std::string_view idString, Ref<IOTAComponentPaletteItem>& item)>;

    /// Fills the tree of those services; a tree of its own without them.
    explicit TComponentPaletteManager(Ref<IOTAPaletteServices> services);
    ~TComponentPaletteManager();
    TComponentPaletteManager(const TComponentPaletteManager&) = delete;
    TComponentPaletteManager& operator=(const TComponentPaletteManager&) = delete;

    static std::string GenIDString(std::string_view className, std::string_view groupName);
    /// False when first is empty; else whether both name the same package, whatever their folders and case.
    static bool SamePackageName(std::string_view first, std::string_view second);

    /// A class whose package is loaded.
    void ComponentRegistered(std::string_view page, const TComponentClassRef& componentClass,
                             std::string_view packageName, TPackageConsumer consumer = tavrin::pcCompat,
                             const TCreateComponentPaletteItemEvent& createPaletteItem = {});
    /// A class known by name only, from the package cache; the item gets the class when its package loads.
    void ComponentRegistered(std::string_view page, std::string_view name, std::string_view className,
                             std::string_view groupName, std::string_view unitName, std::string_view packageName,
                             TPackageConsumer consumer, const TPaletteItemEvent& loadData,
                             const TPaletteItemEvent& updateDesigner,
                             const TCreateComponentPaletteItemEvent& createPaletteItem = {});
    void ComponentUnregistered(std::string_view className, std::string_view groupName, std::string_view packageName);

    /// The design library's classes: those with a page are placed, and those that were placed and are no longer
    /// described go. Each is placed as a component of the package that the class-package event names.
    void RegisterClasses(const std::vector<TClassDescription>& classes);
    void SetClassPackageEvent(TClassPackageEvent event) { FClassPackage = std::move(event); }

    /// The component items of every page, pages in order.
    std::vector<Ref<IOTAComponentPaletteItem>> GetRegisteredPaletteItems() const;
    TStrings GetRegisteredPaletteItemNames() const;
    /// Every page, hidden and empty ones too.
    TStrings GetPageNames() const;
    /// The names and items of the package's components; none while the palette services are not there.
    std::vector<std::pair<std::string, Ref<IOTAComponentPaletteItem>>> GetPaletteItemsOfPackage(
        std::string_view packageName) const;
    /// The class of the item with that id, loading its package if need be; null for none.
    TComponentClassRef GetComponentClass(std::string_view idString);

    /// The item on a page that places components of the class, whichever package registered it; null for none.
    Ref<IOTAComponentPaletteItem> FindClassItem(std::string_view className) const;
    /// Paints the icon that stands for a component of the class: that of the class's item, else its palette bitmap,
    /// else the same of its nearest ancestor up to TComponent. Answers false, having painted nothing, when none has
    /// one. What the design surfaces show non-visual components with.
    bool PaintClassIcon(QPainter& painter, std::string_view className, int x, int y, int iconSize) const;

    void Invalidate();
    /// Takes out every item, not group, that offers the interface, without telling anybody; pages stay.
    void RemoveComponentsThatSupport(TInterfaceId id);

    /// Another root came to the front, or none.
    void RootActivatedEvent(const Ref<IDesigner>& customModule);
    void DesignerDeactivatedEvent() { RootActivatedEvent(nullptr); }

    TBasePaletteIcons& PaletteIcons() const { return *FPaletteIcons; }
    /// What the items it places hold of it.
    std::weak_ptr<TPaletteItemOwner> Self() const { return FSelf; }
    const Ref<IOTAPaletteGroup>& ComponentsGroup() const { return FComponentsGroup; }
    /// Null for a tree of its own.
    const Ref<IOTAPaletteServices>& Services() const { return FServices; }
    const Ref<IOTAPaletteGroup>& UnregisteredComponents() const { return FUnregisteredComponents; }

protected:
    Ref<IOTABasePaletteItem> FindItem(std::string_view idString, std::string_view packageName,
                                      Ref<IOTAPaletteGroup> group, bool recurse) const;
    Ref<IOTAPaletteGroup> FindItemGroup(std::string_view idString, std::string_view packageName) const;
    bool RemoveItem(std::string_view idString, std::string_view packageName, Ref<IOTAPaletteGroup> group, bool recurse);

private:
    /// One component item as the lookups find it: the group that holds it and the root below which that lies.
    struct TIndexEntry {
        Ref<IOTAComponentPaletteItem> Item;
        IOTAPaletteGroup* Group = nullptr;
        IOTAPaletteGroup* Root = nullptr;
    };

    /// The lookups' index of the items below both roots, by id ignoring case, in the order of a walk of the tree.
    /// It follows the manager's own changes and is walked anew after anybody else's, which the palette's notifiers
    /// announce.
    void EnsureIndex() const;
    /// An id as the index holds it: registrations work it out once for all their lookups.
    static std::string IndexKey(std::string_view idString);
    /// An empty key stands for the item's own id.
    void IndexAdd(const Ref<IOTABasePaletteItem>& item, IOTAPaletteGroup& group, IOTAPaletteGroup& root,
                  std::string_view key = {});
    void IndexRemove(const Ref<IOTABasePaletteItem>& item, std::string_view key = {});
    /// The items of the page now lie below another root.
    void IndexMovePage(IOTAPaletteGroup& page, IOTAPaletteGroup& root);
    const TIndexEntry* Lookup(std::string_view key, std::string_view packageName, IOTAPaletteGroup& group,
                              bool recurse) const;
    /// FindItem and RemoveItem with the id's key worked out.
    Ref<IOTABasePaletteItem> FindKeyed(std::string_view idString, std::string_view key, std::string_view packageName,
                                       Ref<IOTAPaletteGroup> group, bool recurse) const;
    bool RemoveKeyed(std::string_view idString, std::string_view key, std::string_view packageName,
                     Ref<IOTAPaletteGroup> group, bool recurse);
    Ref<IOTABasePaletteItem> ScanForItem(std::string_view idString, std::string_view packageName,
                                         const Ref<IOTAPaletteGroup>& group, bool recurse) const;
    /// Tells the services without taking the news for somebody else's change.
    template <class F>
    void Announce(F announce);

    /// Takes the page back from the parking group, or makes it.
    Ref<IOTAPaletteGroup> PlacePage(std::string_view page);
    /// The item of a new registration: the parked one or a new one.
    Ref<IOTAComponentPaletteItem> TakeItem(std::string_view name, std::string_view className,
                                           std::string_view groupName, std::string_view unitName,
                                           std::string_view packageName, TPackageConsumer consumer, bool setConsumer,
                                           std::string_view idString, std::string_view key,
                                           const TCreateComponentPaletteItemEvent& createPaletteItem);

    Ref<IOTAPaletteServices> FServices;
    Ref<IOTAPaletteGroup> FComponentsGroup;
    std::unique_ptr<TBasePaletteIcons> FPaletteIcons;
    Ref<IOTAPaletteGroup> FUnregisteredComponents;
    TWeak<IDesigner> FLastCustomModule;
    /// The last activation was of none; a cleared record matches nothing.
    bool FLastWasNone = true;
    /// What items hold of the manager: empty once it is gone.
    std::shared_ptr<TPaletteItemOwner> FSelf =
        std::make_shared<TPaletteItemOwner>(TPaletteItemOwner{this, FPaletteIcons.get()});
    /// The ids of what RegisterClasses placed, to take them out when the library no longer describes them.
    struct TDescribedClass {
        std::string ClassName, GroupName, PackageName;
        bool operator==(const TDescribedClass&) const = default;
    };
    std::vector<TDescribedClass> FDescribedClasses;
    TClassPackageEvent FClassPackage;
    mutable std::unordered_map<std::string, std::vector<TIndexEntry>> FIndex;
    mutable bool FIndexValid = false;
    bool FAnnouncing = false;
    TNotifierSlot<IOTAPaletteServices> FIndexWatch;
};

/// "Classes.TPersistent": the streaming class group of every component, since Tessel starts none of its own.
std::string GetComponentClassGroupName(const TClassDescription* componentClass);

/// Null before the unit's start-up and after its end.
TComponentPaletteManager* ComponentPaletteManager();

void InitCompPalMgr();
void DoneCompPalMgr();

}  // namespace pellam
