#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "plugin-api/DesignIntf.h"

/// The actions, categories and tool bars of one action manager on a designed form, as its editor lists and changes
/// them. The objects live in the design library: everything is read and set through the designer, by property
/// path, so that the form is marked modified and the Object Inspector follows. Main thread only.
namespace caddow {

/// The category list's rows that stand for no category and for every action.
inline constexpr char sActionCategoryAll[] = "(All Actions)";
/// Raised for changes to what comes from an ancestor form or an inline frame.
inline constexpr char sCantDeleteAncestor[] =
    "Selection contains a component introduced in an ancestor form which cannot be deleted";

/// What the category filter lets through: one named category, the actions without one, or all.
enum class TCategoryKind { Category, None, All };

/// A standard action that the designer offers: its class and the category it comes in.
struct TStandardAction {
    std::string ClassName, Category;
    bool operator==(const TStandardAction&) const = default;
};
/// The standard actions of the design library, by category in the order the categories first come.
std::vector<TStandardAction> StandardActions(const std::vector<TClassDescription>& classes);

/// One row of the action list: an action of the manager or of one of its linked lists.
struct TActionRow {
    Ref<IDesignComponent> Action;
    std::string Name, Category;
    /// The action list that holds it: the manager or a linked list.
    std::string ListName;
};

class TActionManagerModel {
public:
    TActionManagerModel(Ref<IDesigner> designer, Ref<IDesignComponent> manager);

    const Ref<IDesigner>& Designer() const { return FDesigner; }
    const Ref<IDesignComponent>& Manager() const { return FManager; }

    /// The actions that the list holds, in its order.
    std::vector<Ref<IDesignComponent>> ActionsOf(std::string_view listName) const;
    /// The names of the linked action lists that are set, in order.
    TStrings LinkedLists() const;

    /// The rows of the category list: the none row, the sorted categories, and the all row when the actions
    /// fall into more than one group.
    TStrings CategoryRows() const;
    /// Takes the filter of a clicked category row; an empty or unknown row is the none row.
    void ChooseCategoryRow(std::string_view row);
    void SetFilter(TCategoryKind kind, std::string_view category);
    TCategoryKind FilterKind() const { return FKind; }
    const std::string& FilterCategory() const { return FCategory; }
    /// The category row that the filter stands for now; a category that has gone falls back to the none row.
    int FilterRow();

    /// The manager's actions that pass the filter, then each linked list's.
    std::vector<TActionRow> Rows() const;

    /// A new action of the class in the manager, in the filter's category. Throws for a manager of an ancestor
    /// form or frame.
    Ref<IDesignComponent> NewAction(std::string_view className = "TAction");
    /// An action of each chosen class in its category (none for the none text); answers the last one made.
    Ref<IDesignComponent> NewStandardActions(const std::vector<TStandardAction>& chosen);
    /// Deletes the actions of the selected rows and nothing else; answers the row to select afterwards (-1 for
    /// none). Throws, deleting nothing, when one of them comes from an ancestor.
    int Delete(const std::vector<int>& selected, int current);
    /// Each selected row's action one place earlier (later) in its list; the selection keeps its order.
    void MoveUp(const std::vector<int>& selected);
    void MoveDown(const std::vector<int>& selected);
    /// Puts a component that is no action, such as one pasted into the editor, in the form of an action: a new
    /// action of the manager, in the filter's category, takes the values of the properties that both have, and the
    /// component goes. Answers the action.
    Ref<IDesignComponent> ActionFrom(const Ref<IDesignComponent>& component);
    /// Moves the actions to the category; the none text clears it.
    void SetCategory(const std::vector<Ref<IDesignComponent>>& actions, std::string_view category);

    /// The bars of the manager's ActionBars that are set, in order.
    std::vector<Ref<IDesignComponent>> ToolBars() const;
    /// A new action tool bar on the form, which joins the manager's bars.
    Ref<IDesignComponent> NewToolBar();
    void DeleteToolBar(const Ref<IDesignComponent>& bar);

private:
    bool Passes(const Ref<IDesignComponent>& action) const;
    void CheckNotInherited() const;
    void Reorder(const std::vector<int>& selected, bool up);
    Ref<IDesignComponent> MakeAction(std::string_view className, std::string_view category);

    Ref<IDesigner> FDesigner;
    Ref<IDesignComponent> FManager;
    TCategoryKind FKind = TCategoryKind::None;
    std::string FCategory;
};

/// How many items a collection's text ("<item ... end item ... end>") holds.
int CollectionCount(std::string_view text);

}  // namespace caddow
