/*
 * Keeps the user's arrangement of the palette in two forms: the tree shown now, and stored lists
 * of ids by group that also remember buttons not shown at the moment. ItemAdded places an arriving
 * item by the lists, ItemRemoved takes it out but leaves the lists alone, and UpdateMapping writes
 * the shown order back to them. FItemMappingHash leads from an id to its list's index, so it is
 * rebuilt when lists shift. LoadMapping empties the tree and so comes before items are added;
 * SaveMapping writes only the lists, so UpdateMapping comes before it.
 */
#include "tavrin/designer/palette/PaletteLayout.h"

#include <algorithm>
#include <unordered_set>

namespace tavrin {
namespace {

TStrings ReadCommaText(const TCustomIniFile& file, const std::string& section, const std::string& name) {
    return ParseDelimitedText(file.ReadString(section, name));
}

/// A stored copy, "source id=number", as its two parts.
std::pair<std::string, std::string> SplitNameValue(const std::string& entry) {
    const auto equals = entry.find('=');
    // An entry without an equals sign gets an empty number, which LoadCopiedItems rejects. The
    // split is at the first sign, so a source id cannot contain one.
    if (equals == std::string::npos)
        return {entry, {}};
    return {entry.substr(0, equals), entry.substr(equals + 1)};
}

}  // namespace

// The stored lists

int TMappingList::IndexOf(const std::string& name) const {
    auto found = FPositions.find(name);
    return found == FPositions.end() ? -1 : found->second;
}

// Hands out the list for changing and drops the position table beforehand. Do not keep the
// reference past a call to PositionOf: that rebuilds the table, and later edits through the
// reference would leave it stale.
TStrings& TMappingList::GetMapping(int index) {
    TEntry& entry = FEntries.at(index);
    entry.PositionsValid = false;
    return entry.Ids;
}

// The table is built on the first question after a change. An id listed twice keeps its first
// position; an absent one gives -1.
int TMappingList::PositionOf(int index, const std::string& id) const {
    const TEntry& entry = FEntries.at(index);
    if (!entry.PositionsValid) {
        entry.Positions.clear();
        for (int position = 0; position < static_cast<int>(entry.Ids.size()); ++position)
            entry.Positions.emplace(entry.Ids[position], position);
        entry.PositionsValid = true;
    }
    auto found = entry.Positions.find(id);
    return found == entry.Positions.end() ? -1 : found->second;
}

int TMappingList::Add(std::string name, TStrings ids) {
    FEntries.push_back({std::move(name), std::move(ids)});
    // emplace does not overwrite, so if a name is added twice, IndexOf goes on finding the first
    // entry.
    FPositions.emplace(FEntries.back().Name, Count() - 1);
    return Count() - 1;
}

void TMappingList::Delete(int index) {
    FEntries.erase(FEntries.begin() + index);
    Reindex();
}

void TMappingList::Move(int currentIndex, int newIndex) {
    if (currentIndex == newIndex)
        return;
    TEntry entry = std::move(FEntries.at(currentIndex));
    FEntries.erase(FEntries.begin() + currentIndex);
    // The index counts in the list without the moved entry, so it is where the entry ends up:
    // moving 0 to 2 in A, B, C, D gives B, C, A, D.
    FEntries.insert(FEntries.begin() + std::clamp(newIndex, 0, Count()), std::move(entry));
    Reindex();
}

void TMappingList::Clear() {
    FEntries.clear();
    FPositions.clear();
}

void TMappingList::RemoveMapping(const std::string& id) {
    for (auto& entry : FEntries)
        if (std::erase(entry.Ids, id) > 0)
            entry.PositionsValid = false;
}

TStrings TMappingList::Names() const {
    TStrings names;
    for (const auto& entry : FEntries)
        names.push_back(entry.Name);
    return names;
}

void TMappingList::Reindex() {
    FPositions.clear();
    for (int index = 0; index < Count(); ++index)
        FPositions.emplace(FEntries[index].Name, index);
}

// The layout

TCopiedPaletteItem::TCopiedPaletteItem(Ref<IOTABasePaletteItem> source, std::string idString,
                                       TMappedComponentGroup& layout)
    : TBasePaletteItem("", std::move(idString)), FCopiedItem(std::move(source)), FMappedGroup(&layout) {}

// The copy cannot remove itself: the layout keeps its stored entry and the groups that show it.
void TCopiedPaletteItem::Delete() { FMappedGroup->DeleteCopiedItem(*this); }

// The copies get a root group of their own, with its own id index, because a copy stands both
// there and in the layout; with a shared index, removing it from one would disturb the other's
// entry.
TMappedComponentGroup::TMappedComponentGroup(Ref<IOTAPaletteGroup> componentsGroup)
    : TBasePaletteGroup("", ""),
      FCopiedItems(New<TBasePaletteGroup>(CopiedButtonsGroupName, "")),
      FComponentsGroup(std::move(componentsGroup)) {
    FHiddenItems.SetCaseSensitive(true);
    // Without a given group and without the services this stays null, which PlaceEmptyGroups and
    // LoadCopiedItems allow for.
    if (!FComponentsGroup && PaletteServices)
        FComponentsGroup = PaletteServices->GetBaseGroup();
}

// Finds where to insert a child so that shown children follow the stored order although some
// stored ones are absent. It walks back to the last child that is stored earlier, or not stored at
// all, and goes after it. With A, B, C stored and A, C shown, B has position 1: C at 2 is passed,
// A at 0 stops the walk, and the result is 1. A child with no stored position goes to the end.
int TMappedComponentGroup::OrderedIndex(IOTAPaletteGroup& parent, int storedPosition,
                                        const std::function<int(const std::string&)>& positionOf) {
    const int count = parent.GetCount();
    if (storedPosition < 0 || count == 0)
        return count;
    for (int index = count - 1; index >= 0; --index) {
        const int position = positionOf(parent.GetItem(index)->GetIDString());
        if (position < 0 || position < storedPosition)
            return index + 1;
    }
    return 0;
}

Ref<IOTAPaletteGroup> TMappedComponentGroup::ItemAdded(const Ref<IOTAPaletteGroup>& group,
                                                       const Ref<IOTABasePaletteItem>& item, int& itemIndex,
                                                       int& groupIndex) {
    itemIndex = groupIndex = -1;
    const std::string id = item->GetIDString();
    std::string groupName;
    int mappingIndex;
    bool stored = false;
    // The user's stored group wins over the group the package asks for; the package's group counts
    // only for an id that no list names.
    if (auto found = FItemMappingHash.find(id); found != FItemMappingHash.end()) {
        mappingIndex = found->second;
        groupName = FItemMapping.Name(mappingIndex);
        stored = true;
    } else {
        groupName = group->GetName();
        mappingIndex = FItemMapping.IndexOf(groupName);
    }

    // Layout groups are made with their name as their id, which is why a search by id works with a
    // name.
    auto mapped = Supports<IOTAPaletteGroup>(FindItem(groupName, false));
    if (!mapped) {
        // groupIndex is set only when a group is made, so -1 tells the caller that the group was
        // already there.
        groupIndex = OrderedIndex(*this, mappingIndex, [this](const std::string& name) {
            return FItemMapping.IndexOf(name);
        });
        // The new group shares this tree's id index; with one of its own, FindItemGroup could not
        // find its children from here.
        mapped = New<TBasePaletteGroup>(groupName, groupName, ItemHash());
        InsertItem(groupIndex, mapped);
    }
    if (mappingIndex < 0)
        FDirty = true;

    const int storedPosition = stored ? FItemMapping.PositionOf(mappingIndex, id) : -1;
    itemIndex = OrderedIndex(*mapped, storedPosition, [&](const std::string& other) {
        return stored ? FItemMapping.PositionOf(mappingIndex, other) : -1;
    });
    mapped->InsertItem(itemIndex, item);
    return mapped;
}

Ref<IOTAPaletteGroup> TMappedComponentGroup::ItemRemoved(const Ref<IOTABasePaletteItem>& item) {
    const std::string id = item->GetIDString();
    auto mapped = FindItemGroup(id);
    if (mapped.Get() == static_cast<IOTAPaletteGroup*>(this))
        mapped = nullptr;
    if (mapped) {
        mapped->RemoveItem(id, true);
        // A group goes with its last child and the result is then null. Its stored list stays, so
        // ItemAdded can rebuild the group in its old place.
        if (mapped->GetCount() == 0) {
            RemoveItem(mapped->GetIDString(), false);
            mapped = nullptr;
        }
    }

    // The item's copies go with it, but the layout keeps them, so that they come back with the item when its
    // package is loaded again.
    bool copiesGone = false;
    for (const auto& entry : FCopiedItemNames) {
        const auto [source, number] = SplitNameValue(entry);
        if (source != id)
            continue;
        FCopiedItems->RemoveItem(source + number, false);
        copiesGone |= RemoveItem(source + number, true);
    }
    if (copiesGone && PaletteServices)
        PaletteServices->Modified();
    return mapped;
}

void TMappedComponentGroup::AddHiddenItem(const Ref<IOTABasePaletteItem>& item) {
    if (!item)
        return;
    auto hide = [this](const Ref<IOTABasePaletteItem>& one) {
        // A deletable item is deleted for good instead of having its id kept among the hidden
        // ones.
        if (one->GetCanDelete()) {
            one->Delete();
            return;
        }
        const std::string id = one->GetIDString();
        if (FHiddenItems.Contains(id))
            return;
        FHiddenItems.Add(id);
        RemoveItem(id, true);
    };
    if (auto group = Supports<IOTAPaletteGroup>(item)) {
        // Runs backwards because hiding may take the child out of this very group, which would
        // shift the children after it.
        for (int index = group->GetCount() - 1; index >= 0; --index)
            hide(group->GetItem(index));
        return;
    }
    hide(item);
}

void TMappedComponentGroup::MoveItem(const Ref<IOTAPaletteGroup>& sourceGroup,
                                     const Ref<IOTAPaletteGroup>& targetGroup, const Ref<IOTABasePaletteItem>& item,
                                     int index) {
    const std::string id = item->GetIDString();
    if (sourceGroup->GetIDString() == targetGroup->GetIDString()) {
        sourceGroup->Move(sourceGroup->IndexOf(item), std::clamp(index, 0, sourceGroup->GetCount() - 1));
        return;
    }
    sourceGroup->RemoveItem(id, false);
    // The id must leave the old list at once: UpdateMapping keeps listed ids that are not shown,
    // so it would stay there as an absent button and could be led back to the old group.
    if (const int source = FItemMapping.IndexOf(sourceGroup->GetName()); source >= 0)
        std::erase(FItemMapping.GetMapping(source), id);
    targetGroup->InsertItem(std::clamp(index, 0, targetGroup->GetCount()), item);
    if (const int target = FItemMapping.IndexOf(targetGroup->GetName()); target >= 0)
        FItemMappingHash[id] = target;
}

void TMappedComponentGroup::MoveGroup(int currentIndex, int newIndex) {
    if (currentIndex == newIndex)
        return;
    auto positionOf = [this](int index) {
        const std::string name = GetItem(index)->GetName();
        const int position = FItemMapping.IndexOf(name);
        return position >= 0 ? position : FItemMapping.Add(name);
    };
    // Shown and stored indexes differ when a stored group is not shown. With A, B, C stored and A,
    // C shown, moving C from 1 to 0 moves stored entry 2 to 0. Both are looked up before Move
    // changes what the shown indexes mean.
    const int from = positionOf(currentIndex);
    const int to = positionOf(newIndex);
    Move(currentIndex, newIndex);
    FItemMapping.Move(from, to);
    UpdateMappingHash();
}

Ref<IOTAPaletteGroup> TMappedComponentGroup::AddUserGroup(const std::string& name) {
    auto group = AddGroup(name, name);
    // An old entry of this name is dropped and made anew at the end, where AddUserGroup starts
    // with an empty list; ids it held lose their stored place.
    if (const int stored = FItemMapping.IndexOf(name); stored >= 0)
        FItemMapping.Delete(stored);
    FItemMapping.Add(name);
    UpdateMappingHash();
    return group;
}

void TMappedComponentGroup::PlaceEmptyGroups(
    const std::function<void(const Ref<IOTAPaletteGroup>&, int groupIndex)>& placed) {
    auto packageGroup = [this](const std::string& name) {
        for (int index = 0; FComponentsGroup && index < FComponentsGroup->GetCount(); ++index)
            if (auto group = Supports<IOTAPaletteGroup>(FComponentsGroup->GetItem(index));
                group && group->GetName() == name)
                return true;
        return false;
    };
    for (int position = 0; position < FItemMapping.Count(); ++position) {
        const std::string& name = FItemMapping.Name(position);
        // Groups with stored ids are left to ItemAdded, which makes them when a button arrives. A
        // name that a package group bears is skipped too, so only groups the user left empty are
        // restored here.
        if (!FItemMapping.Mapping(position).empty() || FindItem(name, false) || packageGroup(name))
            continue;
        const int groupIndex =
            OrderedIndex(*this, position, [this](const std::string& other) { return FItemMapping.IndexOf(other); });
        Ref<IOTAPaletteGroup> group = New<TBasePaletteGroup>(name, name, ItemHash());
        InsertItem(groupIndex, group);
        placed(group, groupIndex);
    }
}

void TMappedComponentGroup::ForgetEmptyGroup(const std::string& name) {
    // A group whose list still names buttons is kept, since they may come back.
    if (const int stored = FItemMapping.IndexOf(name); stored >= 0 && FItemMapping.Mapping(stored).empty()) {
        FItemMapping.Delete(stored);
        UpdateMappingHash();
    }
}

void TMappedComponentGroup::UpdateMapping() {
    for (int index = 0; index < GetCount(); ++index) {
        auto group = Supports<IOTAPaletteGroup>(GetItem(index));
        if (!group)
            continue;
        int position = FItemMapping.IndexOf(group->GetName());
        if (position < 0)
            position = FItemMapping.Add(group->GetName());
        TStrings ids;
        for (int child = 0; child < group->GetCount(); ++child)
            ids.push_back(group->GetItem(child)->GetIDString());
        // Taken before old ids are appended. With A, B, C stored and C, A shown, the list becomes
        // C, A, B: the shown order first, then the absent ids, which keep their group for their
        // return.
        const std::unordered_set<std::string> shown(ids.begin(), ids.end());
        for (const auto& old : FItemMapping.Mapping(position))
            if (!shown.contains(old))
                ids.push_back(old);
        FItemMapping.GetMapping(position) = std::move(ids);
    }
    FDirty = false;
    UpdateMappingHash();
}

// The hash holds indexes into the stored lists, so it must follow each deletion or move of a list.
// An id found in several lists goes to the last of them.
void TMappedComponentGroup::UpdateMappingHash() {
    FItemMappingHash.clear();
    for (int position = 0; position < FItemMapping.Count(); ++position)
        for (const auto& id : FItemMapping.Mapping(position))
            FItemMappingHash[id] = position;
}

void TMappedComponentGroup::LoadMapping(const TCustomIniFile& file, const std::string& section) {
    FHiddenItems.Clear();
    for (auto& id : ReadCommaText(file, section, PaletteHiddenItemsValue))
        FHiddenItems.Add(std::move(id));
    FCopiedItemNames = ReadCommaText(file, section, CopiedPaletteItemsValue);
    FItemMapping.Clear();
    FItemMappingHash.clear();
    Clear();

    TStrings names = ReadCommaText(file, section, "");
    // With no list of names, each key of the section is taken as a group, which is why the loop
    // must skip the two special values.
    if (names.empty())
        names = file.ReadSection(section);
    for (const auto& name : names) {
        if (name.empty() || name == PaletteHiddenItemsValue || name == CopiedPaletteItemsValue ||
            FItemMapping.IndexOf(name) >= 0)
            continue;
        const int position = FItemMapping.Add(name, ReadCommaText(file, section, name));
        for (const auto& id : FItemMapping.Mapping(position))
            FItemMappingHash[id] = position;
    }
    LoadCopiedItems();
}

void TMappedComponentGroup::SaveMapping(TCustomIniFile& file, const std::string& section) {
    // Erasing first keeps lines of groups since deleted from being read back as groups.
    file.EraseSection(section);
    file.WriteString(section, PaletteHiddenItemsValue, ToDelimitedText(FHiddenItems.Items()));
    file.WriteString(section, CopiedPaletteItemsValue, ToDelimitedText(FCopiedItemNames));
    file.WriteString(section, "", ToDelimitedText(FItemMapping.Names()));
    for (int position = 0; position < FItemMapping.Count(); ++position)
        file.WriteString(section, FItemMapping.Name(position), ToDelimitedText(FItemMapping.Mapping(position)));
}

void TMappedComponentGroup::Reset() {
    // The stored names of copies are not touched, so copies outlive a reset.
    FHiddenItems.Clear();
    FItemMapping.Clear();
    FItemMappingHash.clear();
    Clear();
    FDirty = true;
}

// Copies of buttons

Ref<IOTABasePaletteItem> TMappedComponentGroup::CopyItem(const Ref<IOTABasePaletteItem>& item,
                                                         const Ref<IOTAPaletteGroup>& group) {
    // A copy of a copy is a copy of its source, which is where a stored copy is looked for.
    Ref<IOTABasePaletteItem> source = item;
    if (auto* copied = dynamic_cast<TCopiedPaletteItem*>(item.Get()))
        source = copied->GetCopiedItem();
    // FLastCopiedID is the next free number. With 3, a copy of TButton is stored as "TButton=3"
    // and gets the id TButton3.
    const std::string number = std::to_string(FLastCopiedID);
    FCopiedItemNames.push_back(source->GetIDString() + "=" + number);
    auto copy = New<TCopiedPaletteItem>(source, source->GetIDString() + number, *this);
    FCopiedItems->AddItem(copy);
    group->AddItem(copy);
    ++FLastCopiedID;
    return copy;
}

void TMappedComponentGroup::DeleteCopiedItem(IOTABasePaletteItem& copy) {
    Ref<IOTABasePaletteItem> keep = &copy;  // the copy may lose its last other holder on the way
    const std::string id = copy.GetIDString();
    if (auto entry = std::find_if(FCopiedItemNames.begin(), FCopiedItemNames.end(),
                                  [&](const std::string& one) {
                                      const auto [source, number] = SplitNameValue(one);
                                      return source + number == id;
                                  });
        entry != FCopiedItemNames.end())
        FCopiedItemNames.erase(entry);
    if (PaletteServices)
        PaletteServices->BeginUpdate();
    if (auto mapped = ItemRemoved(keep)) {
        if (const int position = FItemMapping.IndexOf(mapped->GetName()); position >= 0) {
            std::erase(FItemMapping.GetMapping(position), id);
            FItemMappingHash.erase(id);
        }
    }
    if (PaletteServices)
        PaletteServices->EndUpdate();
}

void TMappedComponentGroup::LoadCopiedItems() {
    FCopiedItems->Clear();
    FLastCopiedID = 0;
    // Runs backwards so that erasing a bad entry does not shift those still to be read.
    for (int index = static_cast<int>(FCopiedItemNames.size()) - 1; index >= 0; --index) {
        const auto [source, value] = SplitNameValue(FCopiedItemNames[index]);
        int number = -1;
        // At most nine digits are accepted, so stoi cannot overflow a 32-bit int.
        if (!value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            value.size() < 10)
            number = std::stoi(value);
        if (number < 0) {
            FCopiedItemNames.erase(FCopiedItemNames.begin() + index);
            continue;
        }
        // A kept copy's number stays taken, so that no new copy gets its id.
        FLastCopiedID = std::max(FLastCopiedID, number);
        // A copy whose source is not loaded is not made, but its name stays stored. The id uses
        // the number's text as stored, so that it matches the stored lists.
        if (auto item = FComponentsGroup ? FComponentsGroup->FindItem(source, true) : nullptr)
            FCopiedItems->AddItem(New<TCopiedPaletteItem>(item, source + value, *this));
    }
    // Turns the highest number taken into the next free one: 2 and 5 give 6, no copies give 1.
    ++FLastCopiedID;
}

Ref<IOTAPaletteGroup> TMappedComponentGroup::GetCopiedItems() {
    // The counts differ after a copy was deleted, or while a source is not loaded; rebuilding then
    // picks up sources that have arrived since. It makes new copy objects, so do not hold on to
    // earlier ones.
    if (FCopiedItems->GetCount() != static_cast<int>(FCopiedItemNames.size()))
        LoadCopiedItems();
    return FCopiedItems;
}

}  // namespace tavrin
