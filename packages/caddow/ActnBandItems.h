#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "plugin-api/DesignIntf.h"

/// The client items of one action bar, as its entry in the manager's ActionBars holds them: read and written as the
/// text of the entry's Items collection, so that every value of every item (its action, its own items) survives
/// a change of their order.
namespace caddow {

/// A collection's text, "<item ... end item ... end>", cut into its items. Each item keeps the text between its
/// "item" and "end" as it was, nested collections included.
struct TCollectionItems {
    std::vector<std::string> Items;

    /// Throws for a text that is no collection.
    static TCollectionItems Parse(std::string_view text);
    std::string Text() const;
    /// The value of a property of the item, as it stands in its text; empty when the item has none.
    static std::string ValueOf(std::string_view item, std::string_view name);
    /// The item with the property set to value, as the form file writes it ('text' for a string); an empty value
    /// takes the property out.
    static std::string WithValue(std::string_view item, std::string_view name, std::string_view value);
};

class TBarItems {
public:
    /// Throws when the bar belongs to no action manager.
    TBarItems(Ref<IDesigner> designer, Ref<IDesignComponent> bar);

    const Ref<IDesignComponent>& Bar() const { return FBar; }
    const Ref<IDesignComponent>& Manager() const { return FManager; }
    /// "ActionBars[1].Items": where the manager holds the bar's items.
    const std::string& ItemsPath() const { return FPath; }
    /// The items of an item, which its menu shows: "ActionBars[1].Items[0].Items".
    TBarItems Below(int index) const;
    /// Whether the bar is a menu bar, whose items open menus.
    bool IsMenuBar() const;

    int Count() const;
    /// The name of the action an item shows; empty for one without.
    std::string ActionOf(int index) const;
    TStrings Captions() const;
    /// The item whose control is the bar's shown-th (hidden items have none); -1 when there is no such item.
    int ShownItem(int shown) const;
    /// The place of the item's control among those the bar shows; -1 for a hidden item.
    int ShownOf(int index) const;

    /// Sets a property of an item, its value as the form file writes it.
    void SetValue(int index, std::string_view name, std::string_view value);
    void Move(int from, int to);
    /// A new item without an action at index (before the one there), or at the end.
    void Insert(int index);
    void Add(std::string_view actionName);
    /// New items of those actions at index (before the one there), or at the end; one change of the form.
    void InsertActions(int index, const TStrings& actionNames);
    /// A new item at index (or at the end) that shows the caption and whose own items are of those actions, as a
    /// menu bar's item opens a menu of them; one change of the form.
    void InsertMenu(int index, std::string_view caption, const TStrings& actionNames);
    void Delete(int index);
    /// Takes the item out and answers its text, with its values and its own items; empty when there is none.
    std::string Take(int index);
    /// An item of that text, as Take answered it, at index (before the one there), or at the end.
    void InsertItem(int index, std::string text);

private:
    TCollectionItems Read() const;
    void Write(const TCollectionItems& items);

    Ref<IDesigner> FDesigner;
    Ref<IDesignComponent> FBar, FManager;
    std::string FPath;
};

/// An item of a bar as the Object Inspector shows it: its action, caption and whether it shows. `changed` runs after
/// each value set.
Ref<IPersistentObject> InspectedItem(const TBarItems& items, int index, std::function<void()> changed = {});

}  // namespace caddow
