#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/IniFile.h"
#include "base/StringList.h"
#include "tavrin/designer/palette/PalMgr.h"

namespace tavrin {

/// The stored layout: group names in the user's order, each with the ids of its items in the user's order. Names
/// and ids compare exactly.
class TMappingList {
public:
    int Count() const { return static_cast<int>(FEntries.size()); }
    const std::string& Name(int index) const { return FEntries.at(index).Name; }
    /// For changing a group's ids.
    TStrings& GetMapping(int index);
    const TStrings& Mapping(int index) const { return FEntries.at(index).Ids; }
    /// The place of the id in the group's list, -1 when absent; a hash probe.
    int PositionOf(int index, const std::string& id) const;
    /// -1 when absent.
    int IndexOf(const std::string& name) const;
    int Add(std::string name, TStrings ids = {});
    void Delete(int index);
    void Move(int currentIndex, int newIndex);
    void Clear();
    /// Takes the id out of every group's list.
    void RemoveMapping(const std::string& id);
    TStrings Names() const;

private:
    void Reindex();

    struct TEntry {
        std::string Name;
        TStrings Ids;
        /// Made again on the first look-up after a change.
        mutable std::unordered_map<std::string, int> Positions;
        mutable bool PositionsValid = false;
    };
    std::vector<TEntry> FEntries;
    std::unordered_map<std::string, int> FPositions;
};

class TMappedComponentGroup;

/// A button placed a second time, in another group. It runs, names and shows what its source does, answers every
/// interface of its source (so a copy of a component's button makes the same component) and can be deleted.
class TCopiedPaletteItem : public TBasePaletteItem {
public:
    TCopiedPaletteItem(Ref<IOTABasePaletteItem> source, std::string idString, TMappedComponentGroup& layout);

    void Execute() override { FCopiedItem->Execute(); }
    std::string GetName() override { return FCopiedItem->GetName(); }
    std::string GetHelpName() override { return FCopiedItem->GetHelpName(); }
    bool GetVisible() override { return FCopiedItem->GetVisible(); }
    void SetName(const std::string& value) override { FCopiedItem->SetName(value); }
    void SetHelpName(const std::string& value) override { FCopiedItem->SetHelpName(value); }
    void SetVisible(bool) override {}
    bool GetCanDelete() override { return true; }
    void Delete() override;
    const Ref<IOTABasePaletteItem>& GetCopiedItem() const { return FCopiedItem; }
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(FCopiedItem); }

private:
    Ref<IOTABasePaletteItem> FCopiedItem;
    /// Weak: the layout owns its copies.
    TMappedComponentGroup* FMappedGroup;
};

/// A copy that stands for a recently used button; it stays.
class TMRUPaletteItem : public TCopiedPaletteItem {
public:
    using TCopiedPaletteItem::TCopiedPaletteItem;
    bool GetCanDelete() override { return false; }
};

/// The user's view of the palette tree: groups in the user's order, items in the user's order inside them, hidden
/// items left out. Its groups are its own, made by name; the items in them are the very items of the services' tree.
/// A view feeds it every item it shows through ItemAdded and stores the layout with SaveMapping. An item's stored
/// place outlives the item, so that it comes back to it when its package is loaded again.
class TMappedComponentGroup : public TBasePaletteGroup {
public:
    /// Copies find their sources in the given tree; without one, in the palette services' tree.
    explicit TMappedComponentGroup(Ref<IOTAPaletteGroup> componentsGroup = {});

    TMappingList& GetItemMapping() { return FItemMapping; }
    TStringList& GetHiddenItems() { return FHiddenItems; }
    bool GetDirty() const { return FDirty; }
    void SetDirty(bool dirty) { FDirty = dirty; }

    /// Places the item of the services' group in the mapped group where the layout keeps it, and answers that
    /// group, with the positions where the group and the item went (-1 for the group when it existed).
    Ref<IOTAPaletteGroup> ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item,
                                    int& itemIndex, int& groupIndex);
    /// Answers the mapped group that held the item, or null when there was none or it went with its last item.
    Ref<IOTAPaletteGroup> ItemRemoved(const Ref<IOTABasePaletteItem>& item);
    /// A group hides each of its children.
    void AddHiddenItem(const Ref<IOTABasePaletteItem>& item);
    void MoveItem(const Ref<IOTAPaletteGroup>& sourceGroup, const Ref<IOTAPaletteGroup>& targetGroup,
                  const Ref<IOTABasePaletteItem>& item, int index);
    void MoveGroup(int currentIndex, int newIndex);
    /// A group that the user makes: last in the tree and in the stored layout, stored with no ids, so that it stays
    /// while nothing is in it. A stored group of the same name gives up its place and the ids that it held.
    Ref<IOTAPaletteGroup> AddUserGroup(const std::string& name);
    /// Places the groups that the user made and left empty, which no item brings: those stored with no ids that no
    /// group of the services' tree names (a package's group goes with its last item). Each goes where the layout keeps
    /// it; `placed` hears of each with the position where it went.
    void PlaceEmptyGroups(const std::function<void(const Ref<IOTAPaletteGroup>&, int groupIndex)>& placed);
    /// Drops the stored group of that name when it holds no ids, so that a category that the user removed or renamed
    /// while it was empty does not come back.
    void ForgetEmptyGroup(const std::string& name);
    /// Makes the stored layout what the mapped tree shows, keeping the places of items that are not there now.
    void UpdateMapping();
    void LoadMapping(const TCustomIniFile& file, const std::string& section);
    void SaveMapping(TCustomIniFile& file, const std::string& section);
    /// Forgets the whole layout but the copies.
    void Reset();

    /// Places a copy of the item into the group and keeps it in the layout; answers the copy.
    Ref<IOTABasePaletteItem> CopyItem(const Ref<IOTABasePaletteItem>& item, const Ref<IOTAPaletteGroup>& group);
    /// Takes the copy out of the layout and of its group, for good.
    void DeleteCopiedItem(IOTABasePaletteItem& copy);
    /// The copies that the layout keeps, each made from its source in the services' tree, for the view to place
    /// through ItemAdded. A copy whose source is not there now stays in the layout until its source comes back.
    Ref<IOTAPaletteGroup> GetCopiedItems();
    const TStrings& GetCopiedItemNames() const { return FCopiedItemNames; }

private:
    void LoadCopiedItems();

    void UpdateMappingHash();
    /// Where a new child goes among those there, given its stored position and the stored positions of the others.
    static int OrderedIndex(IOTAPaletteGroup& parent, int storedPosition,
                            const std::function<int(const std::string&)>& positionOf);

    TMappingList FItemMapping;
    TStringList FHiddenItems;
    /// "id=number" for each copy of a button into a second group.
    TStrings FCopiedItemNames;
    std::unordered_map<std::string, int> FItemMappingHash;
    /// Owns the copies; its own id index keeps them apart from the mapped tree's.
    Ref<IOTAPaletteGroup> FCopiedItems;
    /// Where copies find their sources.
    Ref<IOTAPaletteGroup> FComponentsGroup;
    int FLastCopiedID = 0;
    bool FDirty = false;
};

inline constexpr char CopiedButtonsGroupName[] = "Copied Buttons";

inline constexpr char PaletteHiddenItemsValue[] = "Palette Hidden Items";
inline constexpr char CopiedPaletteItemsValue[] = "Copied Palette Items";

}  // namespace tavrin
