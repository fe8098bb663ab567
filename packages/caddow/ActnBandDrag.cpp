/*
 * Turns drags of action rows, category rows and bar items into changes of an action bar on the
 * form. Each drag object's DragOver and DragDrop decode the mime data through the same helpers, so
 * a drop is accepted by the rule that the hover showed. The three kinds exclude one another: the
 * bar item format rules out the other two, and rows that all name actions are no category. A drop
 * then finds its place, edits the bar through TBarItems and hands the first changed item to
 * FocusItem.
 */
#include "caddow/ActnBandDrag.h"

#include <QDataStream>
#include <QMimeData>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "base/Errors.h"
#include "base/Format.h"
#include "caddow/ActnBandItems.h"
#include "caddow/ActnBandKeys.h"
#include "caddow/ActnManModel.h"
#include "ui/QtText.h"

namespace caddow {
namespace {

// False when the component is null, when no class registry is there or when the registry lacks the
// class. Callers rely on the null case: IsManagedBar reads the target's properties only after this
// has answered true.
bool InheritsFrom(const Ref<IDesignComponent>& component, std::string_view ancestor) {
    const auto classes = Designers() ? Designers()->GetClasses() : nullptr;
    const auto* described = classes && component ? classes->FindClass(component->GetClassName()) : nullptr;
    return described && described->InheritsFrom(ancestor);
}

/// Where the drag of a bar's item says which it is: the bar's name and the item's index, on two lines.
constexpr char BarItemFormat[] = "application/x-lintera-action-bar-item";

/// The dragged actions of the designer's form; empty when a row names anything else.
std::vector<Ref<IDesignComponent>> DraggedActions(const Ref<IDesigner>& designer, const QMimeData& data) {
    std::vector<Ref<IDesignComponent>> actions;
    // A bar's item shows its action's name, but is dragged for itself.
    if (data.hasFormat(BarItemFormat))
        return {};
    // One row that names no action empties the whole answer, so a mixed selection is refused
    // instead of being dropped in part.
    for (const auto& name : DraggedRowNames(&data)) {
        auto action = designer->FindComponent(name);
        if (!action || !InheritsFrom(action, "TContainedAction"))
            return {};
        actions.push_back(std::move(action));
    }
    return actions;
}

// Must hold before a TBarItems is made for the bar, since that constructor throws for a bar
// without a manager. It checks only that the named manager exists, not that the manager lists the
// bar, so the constructor can still throw after this is true.
bool IsManagedBar(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target) {
    return InheritsFrom(target, "TCustomActionBar") && !target->GetPropValue("ActionManager").empty() &&
           designer->FindComponent(target->GetPropValue("ActionManager"));
}

/// Where dropped items go: before the item whose control is at the point, or after the last.
int DropPlace(const TBarItems& items, const Ref<IDesignComponent>& bar, int x, int y) {
    // Hidden items have no control, so the control's place has to be translated to an item index.
    // With items A, hidden B and C, a point on the second control gives shown 1 and item index 2.
    // A point on no control gives Count(), which appends.
    const int shown = ShownControlAt(bar, x, y);
    const int at = shown < 0 ? -1 : items.ShownItem(shown);
    return at < 0 ? items.Count() : at;
}

/// The dragged category and its actions, which the bar's manager holds; nothing when the drag is of anything else.
struct TDraggedCategory {
    std::string Caption;
    TStrings Actions;
};

// Accepts a single row that is one of the manager's category rows, compared without regard to
// case. A row that also names an action of the form counts as the action, which keeps this apart
// from TActionDragObject.
std::optional<TDraggedCategory> DraggedCategory(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar,
                                                const QMimeData& data) {
    const TStrings rows = DraggedRowNames(&data);
    if (rows.size() != 1 || data.hasFormat(BarItemFormat) || !IsManagedBar(designer, bar) ||
        !DraggedActions(designer, data).empty())
        return std::nullopt;
    const std::string& row = rows.front();
    TActionManagerModel model(designer, designer->FindComponent(bar->GetPropValue("ActionManager")));
    const TStrings categories = model.CategoryRows();
    if (SameText(row, sActionCategoryAll) ||
        std::ranges::none_of(categories, [&](const std::string& each) { return SameText(each, row); }))
        return std::nullopt;
    // Choosing the row filters the model, so the loop below sees just that category's actions. A
    // category without actions is refused, as it would add nothing to a bar.
    model.ChooseCategoryRow(row);
    TDraggedCategory category{.Caption = model.FilterCategory()};
    for (const TActionRow& action : model.Rows())
        category.Actions.push_back(action.Name);
    if (category.Actions.empty())
        return std::nullopt;
    // The row for actions without a category leaves the filter empty; the row's own text then
    // serves as the caption, so that a menu made from it still has one.
    if (category.Caption.empty())
        category.Caption = row;
    return category;
}

struct TDraggedItem {
    Ref<IDesignComponent> Bar;
    int Index = -1;
};

// Checks everything the payload claims against the form as it is now, because the bar may have
// lost items or gone since the drag began. "ActionToolBar1\n2" passes only if that bar is managed
// and has at least three items. IsManagedBar comes before the count, as counting constructs a
// TBarItems.
std::optional<TDraggedItem> DraggedBarItem(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target,
                                           const QMimeData& data) {
    if (!data.hasFormat(BarItemFormat) || !IsManagedBar(designer, target))
        return std::nullopt;
    const TStrings lines = Split(FromQt(QString::fromUtf8(data.data(BarItemFormat))), "\n");
    if (lines.size() != 2)
        return std::nullopt;
    auto bar = designer->FindComponent(lines[0]);
    const auto index = TryStrToInt(lines[1]);
    if (!bar || !index || *index < 0 || !IsManagedBar(designer, bar) || *index >= TBarItems(designer, bar).Count())
        return std::nullopt;
    return TDraggedItem{std::move(bar), *index};
}

}  // namespace

// The index is the item's place in the collection, hidden items included, not its place among the
// shown controls. DraggedBarItem reads the same two lines back.
void SetDraggedBarItem(QMimeData& data, std::string_view barName, int index) {
    data.setData(BarItemFormat, ToQt(Format("%s\n%d", barName, index)).toUtf8());
}

// Null means that no drag starts. The point is in the widget's own coordinates, and a point on no
// control returns without reading the bar's items.
std::unique_ptr<QMimeData> BarItemDrag(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar, int x, int y) {
    const QWidget* widget = bar ? bar->GetWidget() : nullptr;
    if (!widget || !widget->rect().contains(x, y) || !IsManagedBar(designer, bar))
        return nullptr;
    const int at = ShownControlAt(bar, x, y);
    const int index = at < 0 ? -1 : TBarItems(designer, bar).ShownItem(at);
    if (index < 0)
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    SetDraggedBarItem(*data, bar->GetName(), index);
    return data;
}

std::unique_ptr<QMimeData> TActionBarSelectionEditor::SelectionDragData(const Ref<IDesignComponent>& control, int x,
                                                                        int y) {
    // A bar can name a manager that does not list it, and TBarItems throws then. Here that just
    // means there is nothing to drag, so the exception ends as null.
    try {
        return BarItemDrag(GetDesigner(), control, x, y);
    } catch (const EInvalidOperation&) {
        return nullptr;
    }
}

TStrings DraggedRowNames(const QMimeData* data) {
    // The list's rows travel in the item model's own format: row, column and the values of each role.
    constexpr char ListRowsFormat[] = "application/x-qabstractitemmodeldatalist";
    if (!data || !data->hasFormat(ListRowsFormat))
        return {};
    QByteArray encoded = data->data(ListRowsFormat);
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    TStrings names;
    // Row and column are read only to move the stream on to the roles. A damaged stream discards
    // the names already read, so callers never act on part of a selection.
    while (!stream.atEnd()) {
        int row = 0, column = 0;
        QMap<int, QVariant> roles;
        stream >> row >> column >> roles;
        if (stream.status() != QDataStream::Ok)
            return {};
        names.push_back(FromQt(roles.value(Qt::DisplayRole).toString()));
    }
    return names;
}

bool TActionDragObject::DragOver(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int, int,
                                 const QMimeData& data) {
    return IsManagedBar(designer, target) && !DraggedActions(designer, data).empty();
}

// The names inserted are those of the components found, not the row texts. They go in with one
// call, so the form changes once, and the first of them ends up at the index computed beforehand.
void TActionDragObject::DragDrop(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                                 const QMimeData& data) {
    if (!DragOver(designer, target, x, y, data))
        return;
    const auto actions = DraggedActions(designer, data);
    TBarItems items(designer, target);
    const int at = DropPlace(items, target, x, y);
    TStrings names;
    for (const auto& action : actions)
        names.push_back(action->GetName());
    items.InsertActions(at, names);
    // The first of them has the keys, as a click on it would give them.
    FocusItem(designer, target, at);
}

}  // namespace caddow

namespace caddow {

bool TCategoryDragObject::DragOver(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int, int,
                                   const QMimeData& data) {
    return DraggedCategory(designer, target, data).has_value();
}

void TCategoryDragObject::DragDrop(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                                   const QMimeData& data) {
    const auto category = DraggedCategory(designer, target, data);
    if (!category)
        return;
    TBarItems items(designer, target);
    const int at = DropPlace(items, target, x, y);
    // A menu bar gets one item with the actions below it, any other bar one item per action. In
    // both cases the first new item stands at the place found, which is what FocusItem is given.
    if (items.IsMenuBar())
        items.InsertMenu(at, category->Caption, category->Actions);
    else
        items.InsertActions(at, category->Actions);
    FocusItem(designer, target, at);
}

}  // namespace caddow

namespace caddow {

bool TActionItemDragObject::DragOver(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int, int,
                                     const QMimeData& data) {
    return DraggedBarItem(designer, target, data).has_value();
}

// Moves within one bar and between bars differ: in the same bar the removal shifts the target
// index, in another bar it cannot. With A, B, C, dropping A on C gives place 2, lowered to 1, and
// the order B, A, C; dropping A after the last gives 3, lowered to 2, and B, C, A.
void TActionItemDragObject::DragDrop(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                                     const QMimeData& data) {
    const auto dragged = DraggedBarItem(designer, target, data);
    if (!dragged)
        return;
    TBarItems items(designer, target);
    int at = DropPlace(items, target, x, y);
    if (dragged->Bar->GetName() == target->GetName()) {
        // Taken out first, it leaves a gap before the place when it stood before it.
        if (at > dragged->Index)
            --at;
        items.Move(dragged->Index, std::min(at, items.Count() - 1));
        at = std::min(at, items.Count() - 1);
    } else {
        // Take answers the item's full text, so its values and nested items arrive unchanged. The
        // target place found above stays valid, because only the other bar loses an item.
        std::string item = TBarItems(designer, dragged->Bar).Take(dragged->Index);
        items.InsertItem(at, std::move(item));
    }
    FocusItem(designer, target, at);
}

}  // namespace caddow
