/*
 * Presents one action manager's actions, categories and tool bars by reading property texts
 * through the designer, with no cached copy of the lists. Reading starts in ActionsOf, which scans
 * the form's components for the actions of a named list; CategoryRows and Rows run it for the
 * manager and then its linked lists, and Rows applies the filter held in FKind and FCategory. Row
 * numbers given to Delete, MoveUp and MoveDown count in Rows() under the current filter, so they
 * go stale once the filter or the form changes. Changes go through property values or the
 * designer's edit commands, followed by Modified().
 */
#include "caddow/ActnManModel.h"

#include <algorithm>
#include <set>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/forms/FormTree.h"
#include "plugin-api/DesignEditors.h"

namespace caddow {
namespace {

// A class description settles the question by descent from TContainedAction, even when the answer
// is no; the property test below runs just for classes that have no description.
bool IsAction(const Ref<IDesignComponent>& component) {
    const auto classes = Designers() ? Designers()->GetClasses() : nullptr;
    const auto* described = classes ? classes->FindClass(component->GetClassName()) : nullptr;
    if (described)
        return described->InheritsFrom("TContainedAction");
    // Without a description, what has a list to belong to counts.
    for (const auto& property : component->GetProperties())
        if (SameText(property.Name, "ActionList"))
            return true;
    return false;
}

// Turns a property that cannot be read into empty text, so callers treat a missing property and an
// unset one alike. Exceptions of types other than Exception still pass through.
std::string ValueOf(const Ref<IPersistentObject>& object, std::string_view path) {
    try {
        return object->GetPropValue(path);
    } catch (const Exception&) {
        return {};
    }
}

int IndexOf(const Ref<IDesignComponent>& action) {
    const std::string text = ValueOf(action, "Index");
    // An action without a readable index counts as index 0 and so sorts to the front of its list.
    return text.empty() ? 0 : std::stoi(text);
}

}  // namespace

int CollectionCount(std::string_view text) {
    // Blank text is answered here, before the form parser sees it; an unset or unreadable
    // collection property therefore counts as no items.
    if (TrimView(text).empty())
        return 0;
    return static_cast<int>(tessel::forms::ReadFormValue(text).CollectionItems.size());
}

TActionManagerModel::TActionManagerModel(Ref<IDesigner> designer, Ref<IDesignComponent> manager)
    : FDesigner(std::move(designer)), FManager(std::move(manager)) {
    if (!FDesigner || !FManager)
        throw EInvalidOperation("The action manager editor needs a designer and an action manager");
}

// Membership is found from the action's side: each component on the form is asked for its
// ActionList, and the matches are ordered by Index. The result covers the whole list whatever the
// filter is, which Reorder relies on.
std::vector<Ref<IDesignComponent>> TActionManagerModel::ActionsOf(std::string_view listName) const {
    std::vector<std::pair<int, Ref<IDesignComponent>>> held;
    for (const auto& component : FDesigner->GetComponents())
        if (!component->IsRoot() && IsAction(component) && SameText(ValueOf(component, "ActionList"), listName))
            held.emplace_back(IndexOf(component), component);
    // A stable sort keeps actions with equal indexes in the order in which the designer lists
    // them, so rows do not jump about between two reads.
    std::ranges::stable_sort(held, {}, &std::pair<int, Ref<IDesignComponent>>::first);
    std::vector<Ref<IDesignComponent>> actions;
    for (auto& [index, action] : held)
        actions.push_back(std::move(action));
    return actions;
}

TStrings TActionManagerModel::LinkedLists() const {
    TStrings lists;
    const int count = CollectionCount(ValueOf(FManager, "LinkedActionLists"));
    for (int i = 0; i < count; ++i) {
        const std::string list = ValueOf(FManager, Format("LinkedActionLists[%d].ActionList", i));
        // An empty name would match actions that belong to no list, and the manager's own name
        // would list its actions twice, since callers take the manager first.
        if (!list.empty() && !SameText(list, FManager->GetName()))
            lists.push_back(list);
    }
    return lists;
}

TStrings TActionManagerModel::CategoryRows() const {
    std::set<std::string, TLessText> names;
    bool hasEmpty = false;
    // Gathers one list's categories. Actions without a category are noted in hasEmpty instead of
    // the set, because the none row stands for them.
    auto take = [&](std::string_view list) {
        for (const auto& action : ActionsOf(list)) {
            const std::string category = ValueOf(action, "Category");
            if (category.empty())
                hasEmpty = true;
            else
                names.insert(category);
        }
    };
    take(FManager->GetName());
    for (const auto& list : LinkedLists())
        take(list);
    TStrings rows{sActionCategoryNone};
    rows.insert(rows.end(), names.begin(), names.end());
    // Counts the groups that the actions fall into. One category with no uncategorised action
    // makes 1 and gives no all row; the same category plus one uncategorised action makes 2 and
    // adds it.
    if (names.size() + (hasEmpty ? 1 : 0) > 1)
        rows.push_back(sActionCategoryAll);
    return rows;
}

void TActionManagerModel::ChooseCategoryRow(std::string_view row) {
    if (row.empty() || SameText(row, sActionCategoryNone))
        SetFilter(TCategoryKind::None, {});
    else if (SameText(row, sActionCategoryAll))
        SetFilter(TCategoryKind::All, {});
    else
        SetFilter(TCategoryKind::Category, row);
}

// A category name is kept just for the Category kind, so FCategory is empty under the other two
// kinds.
void TActionManagerModel::SetFilter(TCategoryKind kind, std::string_view category) {
    FKind = kind;
    FCategory = kind == TCategoryKind::Category ? std::string(category) : std::string();
}

// Turns the filter into a row number of a fresh CategoryRows(). It is not const because it can
// change the filter: a vanished category resets it to None, so a caller that also needs Rows()
// must call this first.
int TActionManagerModel::FilterRow() {
    const TStrings rows = CategoryRows();
    switch (FKind) {
        case TCategoryKind::Category:
            // The search starts at 1 because row 0 is the none row, and it passes over the all
            // row, which is no category.
            for (size_t i = 1; i < rows.size(); ++i)
                if (SameText(rows[i], FCategory) && rows[i] != sActionCategoryAll) {
                    // The filter takes over the row's own text, so FilterCategory() matches what
                    // the list shows even where SameText accepted a different spelling.
                    FCategory = rows[i];
                    return static_cast<int>(i);
                }
            SetFilter(TCategoryKind::None, {});
            return 0;
        case TCategoryKind::None: return 0;
        // The all row, when present, is the last one. Reading back() needs no check, since
        // CategoryRows() starts with the none row and so is not empty.
        case TCategoryKind::All: return rows.back() == sActionCategoryAll ? static_cast<int>(rows.size()) - 1 : 0;
    }
    return 0;
}

bool TActionManagerModel::Passes(const Ref<IDesignComponent>& action) const {
    const std::string category = ValueOf(action, "Category");
    switch (FKind) {
        case TCategoryKind::All: return true;
        case TCategoryKind::None: return category.empty();
        case TCategoryKind::Category: return SameText(category, FCategory);
    }
    return false;
}

// The order is list by list: the manager's actions by index, then those of each linked list.
// ListName records where a row came from, because a linked list's action must be reordered within
// its own list.
std::vector<TActionRow> TActionManagerModel::Rows() const {
    std::vector<TActionRow> rows;
    auto take = [&](const std::string& list) {
        for (const auto& action : ActionsOf(list))
            if (Passes(action))
                rows.push_back({action, action->GetName(), ValueOf(action, "Category"), list});
    };
    take(FManager->GetName());
    for (const auto& list : LinkedLists())
        take(list);
    return rows;
}

void TActionManagerModel::CheckNotInherited() const {
    if (FManager->GetInherited())
        throw EInvalidOperation(sCantDeleteAncestor);
}

// Works in two passes: the first fixes the order of the categories, the second gathers the classes
// of each. Classes with categories File, Edit, File come out as File, File, Edit. Classes without
// a category are left out.
std::vector<TStandardAction> StandardActions(const std::vector<TClassDescription>& classes) {
    std::vector<TStandardAction> actions;
    TStrings categories;
    for (const auto& described : classes)
        if (!described.ActionCategory.empty() && IndexText(described.ActionCategory, categories) < 0)
            categories.push_back(described.ActionCategory);
    for (const auto& category : categories)
        for (const auto& described : classes)
            if (SameText(described.ActionCategory, category))
                actions.push_back({described.Name, category});
    return actions;
}

Ref<IDesignComponent> TActionManagerModel::NewAction(std::string_view className) {
    CheckNotInherited();
    // With the filter on none or on all there is no single category to give, so the action is made
    // without one.
    return MakeAction(className, FKind == TCategoryKind::Category ? std::string_view(FCategory) : std::string_view());
}

// The actions are made one by one, so an exception part-way leaves the earlier ones on the form.
// An empty choice answers a null reference.
Ref<IDesignComponent> TActionManagerModel::NewStandardActions(const std::vector<TStandardAction>& chosen) {
    CheckNotInherited();
    Ref<IDesignComponent> last;
    for (const auto& action : chosen)
        last = MakeAction(action.ClassName,
                          SameText(action.Category, sActionCategoryNone) ? std::string() : action.Category);
    return last;
}

// Shared by NewAction and NewStandardActions, which check for an inherited manager first. The
// action joins the manager by having its ActionList set, and it ends up as the designer's
// selection.
Ref<IDesignComponent> TActionManagerModel::MakeAction(std::string_view className, std::string_view category) {
    auto action = FDesigner->CreateComponent(className, nullptr, std::nullopt);
    if (!action)
        throw EInvalidOperation(Format("No %s could be made", className));
    try {
        action->SetPropValue("ActionList", FManager->GetName());
        if (!category.empty())
            action->SetPropValue("Category", category);
    } catch (...) {
        // A half-made action does not stay on the form.
        FDesigner->SetSelection({action});
        FDesigner->EditAction(TEditAction::Delete);
        throw;
    }
    FDesigner->SelectComponent(action);
    FDesigner->Modified();
    return action;
}

int TActionManagerModel::Delete(const std::vector<int>& selected, int current) {
    const auto rows = Rows();
    std::vector<bool> chosen(rows.size(), false);
    TDesignSelection doomed;
    // Row numbers outside the list and repeated ones are dropped, so an action is not put into the
    // selection twice.
    for (int row : selected)
        if (row >= 0 && row < static_cast<int>(rows.size()) && !chosen[row]) {
            chosen[row] = true;
            doomed.push_back(rows[row].Action);
        }
    if (doomed.empty())
        return current;
    // Only the selected rows go, whatever their number: they may belong to linked lists, whose actions the manager
    // does not hold, and a count that equals the manager's own says nothing about which actions they are.
    for (const auto& action : doomed)
        if (action->GetInherited() || FManager->GetInherited())
            throw EInvalidOperation(sCantDeleteAncestor);
    // The row to select afterwards: the first unselected one after the current row, else the nearest before it.
    int next = -1;
    // At least one row was chosen, so rows is not empty here and the upper limit is not below 0,
    // as std::clamp requires.
    const int from = std::clamp(current, 0, static_cast<int>(rows.size()) - 1);
    for (int i = from + 1; i < static_cast<int>(rows.size()) && next < 0; ++i)
        if (!chosen[i])
            next = i;
    for (int i = from; i >= 0 && next < 0; --i)
        if (!chosen[i])
            next = i;
    // The action itself is remembered instead of its row, because the deletion shifts the rows.
    // With rows A, B, C, D, rows 1 and 2 selected and row 1 current, next is 3, D is kept, and the
    // answer afterwards is row 1.
    Ref<IDesignComponent> keep = next >= 0 ? rows[next].Action : nullptr;
    FDesigner->SetSelection(doomed);
    FDesigner->EditAction(TEditAction::Delete);
    FDesigner->Modified();
    if (!keep) {
        FDesigner->SelectComponent(FManager);
        return -1;
    }
    FDesigner->SelectComponent(keep);
    const auto after = Rows();
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i].Action.Get() == keep.Get())
            return static_cast<int>(i);
    return -1;
}

// Works on each affected list in full, taken from ActionsOf, so the neighbour that an action
// trades places with may be one that the filter hides.
void TActionManagerModel::Reorder(const std::vector<int>& selected, bool up) {
    const auto rows = Rows();
    std::set<int> chosen;
    for (int row : selected)
        if (row >= 0 && row < static_cast<int>(rows.size()))
            chosen.insert(row);
    if (chosen.empty() || chosen.size() == rows.size())
        return;
    // Each list keeps its own order: a selected action trades places with its unselected neighbour there.
    std::map<std::string, std::vector<Ref<IDesignComponent>>, TLessText> lists;
    std::set<const IDesignComponent*> moving;
    for (int row : chosen) {
        moving.insert(rows[row].Action.Get());
        lists.try_emplace(rows[row].ListName, ActionsOf(rows[row].ListName));
    }
    for (auto& [name, order] : lists) {
        const int count = static_cast<int>(order.size());
        if (up) {
            // Going from the front lets a selected block move as one. In A, B, C, D with B and C
            // selected, B passes A, then C finds A before it and passes it too, giving B, C, A, D.
            // A block already at the front stays there, since its members do not pass each other.
            for (int i = 1; i < count; ++i)
                if (moving.contains(order[i].Get()) && !moving.contains(order[i - 1].Get()))
                    std::swap(order[i], order[i - 1]);
        } else {
            // The mirror of the upward pass: it starts from the back, so that the last of a
            // selected block moves first and makes room for the others.
            for (int i = count - 2; i >= 0; --i)
                if (moving.contains(order[i].Get()) && !moving.contains(order[i + 1].Get()))
                    std::swap(order[i], order[i + 1]);
        }
        // Placed one after another from the front, each index lands where it is meant to.
        for (int i = 0; i < count; ++i)
            if (IndexOf(order[i]) != i)
                order[i]->SetPropValue("Index", std::to_string(i));
    }
    FDesigner->Modified();
}

void TActionManagerModel::MoveUp(const std::vector<int>& selected) {
    CheckNotInherited();
    Reorder(selected, true);
}

void TActionManagerModel::MoveDown(const std::vector<int>& selected) {
    CheckNotInherited();
    Reorder(selected, false);
}

// Throws for an inherited manager before the component is touched, because NewAction checks that
// first.
Ref<IDesignComponent> TActionManagerModel::ActionFrom(const Ref<IDesignComponent>& component) {
    auto action = NewAction("TAction");
    const auto& theirs = component->GetProperties();
    for (const auto& property : action->GetProperties()) {
        // What names the action and places it in its list stays the action's own.
        if (property.ReadOnly || property.Kind == TPropertyKind::Method || property.Kind == TPropertyKind::Class ||
            IndexText(property.Name, {"Name", "ActionList", "Index", "Category"}) >= 0)
            continue;
        // A value is copied when both sides have a property of the same name and the same kind; a
        // mere match of names is not enough.
        const auto same = std::ranges::find_if(theirs, [&](const TPropertyDescription& other) {
            return SameText(other.Name, property.Name) && other.Kind == property.Kind;
        });
        if (same == theirs.end())
            continue;
        try {
            action->SetPropValue(property.Name, component->GetPropValue(property.Name));
        } catch (const Exception&) {
            // A value that the action cannot hold is left at its default.
        }
    }
    // NewAction left the new action selected, so the component has to be selected before the
    // delete command, which would otherwise remove the action.
    FDesigner->SetSelection({component});
    FDesigner->EditAction(TEditAction::Delete);
    FDesigner->SelectComponent(action);
    FDesigner->Modified();
    return action;
}

void TActionManagerModel::SetCategory(const std::vector<Ref<IDesignComponent>>& actions, std::string_view category) {
    // The all row stands for a view and not for a category. It is refused before the loop, so no
    // action has been changed when this throws.
    if (SameText(category, sActionCategoryAll))
        throw EInvalidOperation("Actions cannot be moved to all actions");
    const std::string value = SameText(category, sActionCategoryNone) ? std::string() : std::string(category);
    for (const auto& action : actions)
        action->SetPropValue("Category", value);
    FDesigner->Modified();
}

// Entries with no bar or with a name that the designer does not find are skipped, so a position in
// the result need not equal the index in ActionBars.
std::vector<Ref<IDesignComponent>> TActionManagerModel::ToolBars() const {
    std::vector<Ref<IDesignComponent>> bars;
    const int count = CollectionCount(ValueOf(FManager, "ActionBars"));
    for (int i = 0; i < count; ++i) {
        const std::string name = ValueOf(FManager, Format("ActionBars[%d].ActionBar", i));
        if (auto bar = name.empty() ? nullptr : FDesigner->FindComponent(name))
            bars.push_back(std::move(bar));
    }
    return bars;
}

Ref<IDesignComponent> TActionManagerModel::NewToolBar() {
    CheckNotInherited();
    auto bar = FDesigner->CreateComponent("TActionToolBar", FDesigner->GetRootComponent(), TRect{});
    if (!bar)
        throw EInvalidOperation("No tool bar could be made");
    // Given its manager, the bar joins the manager's bars.
    bar->SetPropValue("ActionManager", FManager->GetName());
    FDesigner->Modified();
    return bar;
}

void TActionManagerModel::DeleteToolBar(const Ref<IDesignComponent>& bar) {
    if (!bar)
        return;
    // The check is on the bar and not on the manager: a bar added on this form can go even when
    // its manager comes from an ancestor.
    if (bar->GetInherited())
        throw EInvalidOperation(sCantDeleteAncestor);
    FDesigner->SelectComponent(bar);
    FDesigner->EditAction(TEditAction::Delete);
    FDesigner->Modified();
}

}  // namespace caddow
