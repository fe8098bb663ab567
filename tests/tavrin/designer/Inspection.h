#pragma once

#include <gmock/gmock.h>

#include <map>

#include "base/Text.h"
#include "plugin-api/PropInsp.h"

/// A selection of rows as a designer's would be, and services that hand it to the Object Inspector.
namespace tavrin::testing_inspector {

using enum TPropertyAttribute;

/// A property: a number refuses what is not one, as the designer's editors do.
struct TRow : IProperty, IPropertyTypeName {
    TRow(std::string name, std::string value, bool number = false)
        : Name(std::move(name)), Value(std::move(value)), Number(number) {}

    std::string GetName() override { return Name; }
    // A row counts as expandable only while it has children, so filling Children is enough to turn
    // it into a parent.
    TPropertyAttributes GetAttributes() override { return Children.empty() ? TPropertyAttributes() : SubProperties; }
    std::optional<std::string> GetEditValue() override { return Value; }
    void SetValue(std::string_view value) override {
        // Checked before anything is stored, so a refused value leaves both Value and Stored as
        // they were.
        if (Number && !TryStrToInt(value))
            throw Exception("'" + std::string(value) + "' is not a valid integer value for property " + Name);
        Value = value;
        // Counts every accepted write, also one that repeats the present value.
        ++Stored;
    }
    TIPropertyArray GetProperties() override { return Children; }
    std::string GetDescription() override { return "About " + Name; }
    std::string GetPropTypeName() override { return Number ? "Integer" : "string"; }

    std::string Name, Value;
    bool Number;
    TIPropertyArray Children;
    int Stored = 0;
};

// Named switches in a fixed order, exchanged as text: an entry that is on reads as "Name=1", one
// that is off as "Name=0".
struct TCategories : IOTAPropInspCategories {
    int GetCount() override { return static_cast<int>(Entries.size()); }
    std::string GetItem(int index) override { return Entries[index].first + "=" + GetValueFromIndex(index); }
    std::string GetName(int index) override { return Entries[index].first; }
    std::string GetValueFromIndex(int index) override { return Entries[index].second ? "1" : "0"; }
    // Only "1" switches an entry on; any other text switches it off.
    void SetValueFromIndex(int index, std::string_view value) override { Entries[index].second = value == "1"; }
    void ViewAll() override {
        for (auto& entry : Entries)
            entry.second = true;
    }
    // Flips each entry by itself, so a mixed state stays mixed: on, off becomes off, on.
    void ToggleAll() override {
        for (auto& entry : Entries)
            entry.second = !entry.second;
    }
    void ViewNone() override {
        for (auto& entry : Entries)
            entry.second = false;
    }
    std::vector<std::pair<std::string, bool>> Entries;
};

struct TPages : IOTAPropInspPages {
    int GetCount() override { return static_cast<int>(Captions.size()); }
    std::string GetItem(int index) override { return Captions[index]; }
    int GetPageIndex() override { return Page; }
    void SetPageIndex(int index) override { Page = index; }

    TStrings Captions = {"Properties", "Events"};
    int Page = 0;
};

struct TInstances : IOTAPropInspInstanceList {
    int GetCount() override { return static_cast<int>(Entries.size()); }
    std::string GetName(int index) override { return Entries[index].first; }
    std::string GetClassName(int index) override { return Entries[index].second; }
    int GetItemIndex() override { return Index; }
    // Only notes the request. Index stays put, so the active name and value do not change until
    // the test sets Index itself.
    void SetItemIndex(int index) override { Picked.push_back(index); }
    std::string GetDropDownHint() override { return "Hint"; }
    std::string GetActiveName() override { return Index >= 0 ? Entries[Index].first : ""; }
    std::string GetActiveValue() override { return Index >= 0 ? Entries[Index].second : ""; }

    std::vector<std::pair<std::string, std::string>> Entries;
    // -1 means that no instance is active; the active name and value are then empty.
    int Index = -1;
    std::vector<int> Picked;
};

/// Its pages and instance list answer for it, as delegates.
struct TSelection : IOTAPropInspSelection {
    int GetCount() override { return static_cast<int>(Rows.size()); }
    Ref<IProperty> GetItem(int index) override { return Rows[index]; }
    Ref<IProperty> GetCurrentSubItem() override { return Current; }
    void SetCurrentSubItem(const Ref<IProperty>& item) override { Current = item; }
    // Sub-items are the children of the current item, and without a current item there are none.
    // GetSubItem relies on this count, as it uses Current without a check.
    int GetSubItemCount() override { return Current ? static_cast<int>(Current->GetProperties().size()) : 0; }
    Ref<IProperty> GetSubItem(int index) override { return Current->GetProperties()[index]; }
    std::string GetActiveItem() override { return Active; }
    void SetActiveItem(std::string_view path) override { Active = path; }
    bool GetExpandAll() override { return false; }
    std::string GetExpandedItems() override { return Expanded; }
    void SetExpandedItems(std::string_view paths) override { Expanded = paths; }
    TInspArrangeMode GetArrangeMode() override { return Mode; }
    void SetArrangeMode(TInspArrangeMode mode) override { Mode = mode; }
    bool GetShowDescriptionPane() override { return true; }
    bool GetShowHotCommands() override { return false; }
    std::string GetStatusText() override { return Status; }
    Ref<IOTAPropInspCategories> GetCategories() override { return Categories; }
    // A request for help without a property is recorded as an empty name.
    void InvokeHelp(const Ref<IProperty>& property) override { Helped.push_back(property ? property->GetName() : ""); }
    bool IsExpandable(const Ref<IProperty>&) override { return true; }
    void HandleActivation() override {}

    // Pages is asked first, and Instances only if that gave no answer.
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(Pages) || query.Ask(Instances); }

    TIPropertyArray Rows;
    Ref<IProperty> Current;
    std::string Active, Expanded, Status;
    TInspArrangeMode Mode = TInspArrangeMode::ByName;
    // These three are null until a test assigns them.
    Ref<TCategories> Categories;
    Ref<TPages> Pages;
    Ref<TInstances> Instances;
    TStrings Helped;
};

/// Tells its listeners as the IDE's services do: the place in the old selection is kept before the new one shows.
struct TServices : IOTAPropInspServices {
    Ref<IOTAPropInspSelection> GetSelection() override { return Selection; }
    void SetSelection(const Ref<IOTAPropInspSelection>& selection) override {
        // Setting the selection that is already there counts as a modification: ModifiedCount
        // rises and no state is saved. This also holds for null while nothing is selected.
        if (selection == Selection)
            return Modified();
        // During this call GetSelection still returns the old selection; by the time
        // SelectionChanged is sent it returns the new one.
        UpdateState();
        Selection = selection;
        for (const auto& notifier : Notifiers)
            if (notifier)
                notifier->SelectionChanged(selection);
    }
    void Modified() override {
        ++ModifiedCount;
        for (const auto& notifier : Notifiers)
            if (notifier)
                notifier->Modified();
    }
    void UpdateState() override {
        for (const auto& notifier : Notifiers)
            if (notifier)
                notifier->UpdateState();
    }
    int AddNotifier(const Ref<IOTASelectionNotifier>& notifier) override {
        Notifiers.push_back(notifier);
        // The returned index is the notifier's slot and is what RemoveNotifier expects.
        return static_cast<int>(Notifiers.size()) - 1;
    }
    // The slot is emptied, not erased, so the other indexes stay valid: after removing 1 of 0 to
    // 2, notifier 2 is still 2 and the next one added gets 3. The loops above skip empty slots.
    void RemoveNotifier(int index) override { Notifiers[index] = nullptr; }
    // Locking holds nothing back here; notifiers are told at once even between lock and unlock.
    void LockSelection() override {}
    void UnlockSelection() override {}

    Ref<IOTAPropInspSelection> Selection;
    std::vector<Ref<IOTASelectionNotifier>> Notifiers;
    int ModifiedCount = 0;
};

}  // namespace tavrin::testing_inspector
