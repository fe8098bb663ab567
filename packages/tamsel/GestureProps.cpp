/*
 * Builds the inspector's gesture rows level by level and carries edits back to the control. The
 * filter puts in the Gestures row, whose GetProperties makes the groups, which in turn make one
 * row per gesture. What is checked lives in the control: rows read it through ControlGestures,
 * change that copy and write the whole list back with SetControlGestures. SetChecked does not tell
 * the designer; MouseUp and SetAction call Modified after it.
 */
#include "tamsel/GestureProps.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "base/Errors.h"
#include "base/Format.h"
#include "plugin-api/DesignEditors.h"
#include "ui/Connect.h"
#include "ui/QtText.h"
#include "tamsel/GestureDesign.h"
#include "tamsel/GestureForms.h"
#include "tamsel/GestureSelectionEditor.h"

namespace tamsel {
namespace {

constexpr QColor PathColor{0x80, 0x80, 0x80};

bool HasType(const std::vector<TGestureType>& types, int id) {
    return std::ranges::find(types, GestureTypeOf(id)) != types.end();
}

}  // namespace

void TCustomSyntheticProperty::Modified() {
    if (FDesigner)
        FDesigner->Modified();
}

TStrings DesignerActions(IDesigner& designer) {
    TStrings names;
    for (const auto& action : designer.GetComponentsOfClass("TBasicAction"))
        names.push_back(action->GetNamePath());
    return names;
}

// ---------------------------------------------------------------------------------------------------------------
// The filter

void TTouchManagerPropertyFilter::FilterProperties(const TPersistentList& selection, TIPropertyArray& properties) {
    // Null entries are skipped, and the first touch manager found ends the search, so several of
    // them still give a single row.
    for (const auto& object : selection)
        if (object && object->GetClassName() == "TTouchManager") {
            // Made before the array is touched: the constructor throws when no control is
            // selected, and properties then stays as it was.
            const auto row = New<TGesturesProperty>(GetDesigner());
            // The touch manager publishes its gestures as a collection of the same name, which only names them: the
            // row of choices takes its place, so that "Touch.Gestures" is one row.
            const auto collection = std::ranges::find_if(
                properties, [](const Ref<IProperty>& p) { return p && SameText(p->GetName(), "Gestures"); });
            // Without such a collection the row goes in at index 1, after the first property, or
            // at index 0 when the array is empty.
            if (collection != properties.end())
                *collection = row;
            else
                properties.insert(properties.begin() + std::min<size_t>(1, properties.size()), row);
            return;
        }
}

// ---------------------------------------------------------------------------------------------------------------
// Gestures

TGesturesProperty::TGesturesProperty(Ref<IDesigner> designer) : TCustomSyntheticProperty(designer) {
    // A null designer counts as an empty selection, and the test for empty comes before front(),
    // which needs an element. Throwing here lets the other methods use FControl without a check.
    const auto selection = designer ? designer->GetSelection() : TDesignSelection{};
    if (selection.empty() || !selection.front()->IsControl())
        throw Exception("No control selected");
    FControl = selection.front();
}

// Asked anew on each call: children and dialog are there only while a gesture manager is assigned,
// and GetValue shows its prompt otherwise.
TPropertyAttributes TGesturesProperty::GetAttributes() {
    if (ControlGestureManager(*FControl))
        return {TPropertyAttribute::SubProperties, TPropertyAttribute::Dialog, TPropertyAttribute::ReadOnly};
    return TPropertyAttribute::ReadOnly;
}

std::string TGesturesProperty::GetValue() { return ControlGestureManager(*FControl) ? "" : "(Assign GestureManager)"; }

void TGesturesProperty::Edit() {
    if (ControlGestureManager(*FControl))
        ShowGestureSelector(FControl, GetDesigner());
}

TIPropertyArray TGesturesProperty::GetProperties() {
    const auto manager = ControlGestureManager(*FControl);
    if (!manager)
        return {};
    auto available = AvailableGestures(manager.Get());
    TIPropertyArray rows;
    if (!available.Recorded.empty() || !available.Registered.empty()) {
        TGestureItems custom = available.Recorded;
        custom.insert(custom.end(), available.Registered.begin(), available.Registered.end());
        // Highest Id first across both kinds: 5, 9, 7 becomes 9, 7, 5. The sort is stable, so a
        // recorded gesture stays ahead of a registered one with the same Id.
        std::ranges::stable_sort(custom, std::greater{}, &TGestureItem::Id);
        rows.push_back(New<TGestureListProperty>(GetDesigner(), FControl, std::move(custom),
                                                 std::vector{TGestureType::Recorded, TGestureType::Registered},
                                                 "Custom"));
    }
    // Unlike Custom, Standard is added even when it has no gestures; its GetAttributes then offers
    // no children.
    rows.push_back(New<TGestureListProperty>(GetDesigner(), FControl, std::move(available.Standard),
                                             std::vector{TGestureType::Standard}, "Standard"));
    return rows;
}

TGestureListProperty::TGestureListProperty(Ref<IDesigner> designer, Ref<IDesignComponent> control,
                                           TGestureItems gestures, std::vector<TGestureType> types, std::string name)
    : TCustomSyntheticProperty(std::move(designer)), FControl(std::move(control)), FGestures(std::move(gestures)),
      FTypes(std::move(types)), FName(std::move(name)) {}

TPropertyAttributes TGestureListProperty::GetAttributes() {
    if (FGestures.empty())
        return TPropertyAttribute::ReadOnly;
    return {TPropertyAttribute::SubProperties, TPropertyAttribute::ReadOnly};
}

std::string TGestureListProperty::GetValue() {
    TStrings names;
    // Read from the control and not from FGestures, which only supplies the child rows. A control
    // with the standard gesture Left and a recorded one named Zig shows [Left] in Standard and
    // [Zig] in Custom; a group with none shows [].
    for (const auto& gesture : ControlGestures(*FControl))
        if (HasType(FTypes, gesture.Id))
            names.push_back(gesture.Name);
    return "[" + Join(names, ",") + "]";
}

TIPropertyArray TGestureListProperty::GetProperties() {
    TIPropertyArray rows;
    for (const auto& gesture : FGestures)
        rows.push_back(New<TGestureProperty>(GetDesigner(), FControl, gesture));
    return rows;
}

// ---------------------------------------------------------------------------------------------------------------
// One gesture

TGestureProperty::TGestureProperty(Ref<IDesigner> designer, Ref<IDesignComponent> control, TGestureItem gesture)
    : TCustomSyntheticProperty(std::move(designer)), FControl(std::move(control)), FGesture(std::move(gesture)),
      FPreviewPoints(FGesture.Points) {
    // The gesture handed in is one of the available choices, so the action that the control has
    // for it is copied in here. The list needs a named variable, since mine points into it.
    const auto held = ControlGestures(*FControl);
    if (const auto* mine = FindGesture(held, FGesture.Id))
        FGesture.Action = mine->Action;
}

bool TGestureProperty::GetChecked() { return FindGesture(ControlGestures(*FControl), FGesture.Id) != nullptr; }

// Adds, updates or removes this gesture by Id in a copy of the control's list. FGesture keeps its
// action when the gesture is unchecked, so checking it again on this row brings the action back.
void TGestureProperty::SetChecked(bool checked) {
    auto held = ControlGestures(*FControl);
    if (checked) {
        if (auto* mine = FindGesture(held, FGesture.Id))
            mine->Action = FGesture.Action;
        else
            held.push_back(FGesture);
        SetControlGestures(*FControl, held);
        // Notes the unit that a registered gesture needs, for RequiresUnits to report. Unchecking
        // does not take that unit off again.
        if (GestureTypeOf(FGesture.Id) == TGestureType::Registered)
            TGestureSelectionEditor::SelectGesture(FGesture.Name);
        return;
    }
    std::erase_if(held, [&](const TGestureItem& item) { return item.Id == FGesture.Id; });
    SetControlGestures(*FControl, held);
}

void TGestureProperty::SetAction(const std::string& action) {
    // SetChecked stores FGesture while it still has the old action; the code below then writes the
    // new one. Clearing the action of an unchecked gesture leaves it unchecked.
    if (!action.empty() && !GetChecked())
        SetChecked(true);
    FGesture.Action = action;
    auto held = ControlGestures(*FControl);
    if (auto* mine = FindGesture(held, FGesture.Id)) {
        mine->Action = action;
        SetControlGestures(*FControl, held);
    }
    Modified();
}

// The action held by the control wins; an unchecked gesture shows the one remembered in FGesture.
std::string TGestureProperty::GetValue() {
    const auto held = ControlGestures(*FControl);
    const auto* mine = FindGesture(held, FGesture.Id);
    return mine ? mine->Action : FGesture.Action;
}

void TGestureProperty::SetValue(std::string_view value) {
    const std::string name = Trim(value);
    if (name.empty())
        return SetAction({});
    // The designer's spelling is stored, not the typed one: with an action OpenFile, typing
    // openfile sets OpenFile.
    for (const auto& action : DesignerActions(*GetDesigner()))
        if (SameText(action, name))
            return SetAction(action);
}

namespace {

// What an entry of the action drop-down stands for: an action (its name path), or a new action in an action list.
constexpr int ActionRole = Qt::UserRole;
// Kept apart from ActionRole so that a click can tell the two kinds of entry. Headings carry
// neither, so a click on one does nothing.
constexpr int NewInListRole = Qt::UserRole + 1;

/// The actions by category, in the order their categories first appear, each category under a heading that cannot
/// be chosen; then, for each action list of the form, an entry that makes a new action in it.
void FillActionList(QListWidget& list, IDesigner& designer) {
    const auto actions = designer.GetComponentsOfClass("TBasicAction");
    auto categoryOf = [](const Ref<IDesignComponent>& action) {
        const std::string category = action->GetPropValue("Category");
        return category.empty() ? std::string(sActionCategoryNone) : category;
    };
    // Categories that differ only in case share one heading, spelled as first met: Edit and edit
    // both go under Edit.
    TStrings categories;
    for (const auto& action : actions)
        if (const std::string category = categoryOf(action); !std::ranges::any_of(
                categories, [&](const std::string& known) { return SameText(known, category); }))
            categories.push_back(category);
    for (const auto& category : categories) {
        auto* heading = new QListWidgetItem(ToQt(category), &list);
        heading->setFlags(Qt::NoItemFlags);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        for (const auto& action : actions)
            if (SameText(categoryOf(action), category)) {
                // The two leading spaces are only for show, so the plain name path travels in the
                // item's data.
                auto* item = new QListWidgetItem(ToQt("  " + action->GetNamePath()), &list);
                item->setData(ActionRole, ToQt(action->GetNamePath()));
            }
    }
    // A new action belongs to the list's owner: only lists of this form are offered, as only its designer can name
    // and place a component in it.
    for (const auto& actionList : designer.GetComponentsOfClass("TCustomActionList"))
        if (!ContainsStr(actionList->GetNamePath(), ".")) {
            auto* item = new QListWidgetItem(ToQt("(New Action in " + actionList->GetName() + ")"), &list);
            item->setData(NewInListRole, ToQt(actionList->GetName()));
        }
}

}  // namespace

std::string TGestureProperty::CreateAction(std::string_view category, std::string_view actionClass,
                                           const std::string& actionList) {
    IDesigner& designer = *GetDesigner();
    const std::string inCategory = SameText(category, sActionCategoryNone) ? std::string() : std::string(category);
    // Making a component selects it; the inspector stays with the control whose gesture this is.
    const auto selection = designer.GetSelection();
    const auto action = designer.CreateComponent(actionClass, designer.GetRootComponent(), std::nullopt);
    if (!action)
        throw Exception(Format("No %s could be made", actionClass));
    // Setting either property may throw. The cleanup selects the new action so that Delete applies
    // to it, then restores the old selection and passes the exception on.
    try {
        if (!inCategory.empty())
            action->SetPropValue("Category", inCategory);
        action->SetPropValue("ActionList", actionList);
    } catch (...) {
        // A half-made action does not stay on the form.
        designer.SetSelection({action});
        designer.EditAction(TEditAction::Delete);
        designer.SetSelection(selection);
        throw;
    }
    designer.SetSelection(selection);
    return action->GetNamePath();
}

void TGestureProperty::EditDropDown(const Ref<IPropertyHost>& host, bool /*doubleClick*/) {
    auto* list = new QListWidget;
    list->setObjectName("ActionListView");
    FillActionList(*list, *GetDesigner());
    if (const auto sized = Supports<IPropertyHost20>(host))
        list->setFixedWidth(sized->GetDropDownWidth());
    // The handler holds references to this row and to the host, so both last as long as the
    // connection, even if the inspector drops its rows.
    const Ref<TGestureProperty> self(this);
    Connect(list, &QListWidget::itemClicked, list, [self, host](QListWidgetItem* item) {
        // The data is copied out of the item before CloseDropDown, which may take the list and its
        // items away. If CreateAction throws, the gesture's action stays as it was.
        if (const QString inList = item->data(NewInListRole).toString(); !inList.isEmpty()) {
            const std::string action = self->CreateAction({}, "TAction", FromQt(inList));
            host->CloseDropDown();
            self->SetAction(action);
        } else if (const QString action = item->data(ActionRole).toString(); !action.isEmpty()) {
            host->CloseDropDown();
            self->SetAction(FromQt(action));
        }
    });
    host->DropDownControl(list);
}

QRect TGestureProperty::PropDrawNameRect(const QRect& rect) { return rect; }

// Sets FPreviewSize, by which PropDrawValue places the box and the picture, so it has to run first
// whenever the row height changes. A height of 18 gives a size of 16 and a width of 40: the box
// starts at 2 and the picture at 22. The size is never below 4, however low the row.
QRect TGestureProperty::PropDrawValueRect(const QRect& rect) {
    FPreviewSize = std::max(rect.height() - 2, 4);
    return QRect(rect.left(), rect.top(), FPreviewSize * 2 + 8, rect.height());
}

void TGestureProperty::PropDrawName(QPainter& painter, const QRect& rect, bool /*selected*/) {
    painter.drawText(rect.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, ToQt(GetName()));
}

void TGestureProperty::PropDrawValue(QPainter& painter, const QRect& rect, bool /*selected*/) {
    QStyleOptionButton box;
    box.rect = QRect(rect.left() + 2, rect.top() + 1, FPreviewSize, FPreviewSize);
    box.state = QStyle::State_Enabled | (GetChecked() ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter);

    const QPoint corner(rect.left() + FPreviewSize + 4 + 2, rect.top() + 1);
    const auto points = ScaleGesturePoints(FPreviewPoints, FPreviewSize - 1);
    // With no points the method leaves before back(), which needs one. A single point gives no
    // lines and is drawn by drawPoint alone.
    if (points.empty())
        return;
    painter.save();
    painter.setPen(QPen(PathColor, 1, Qt::SolidLine));
    for (size_t i = 1; i < points.size(); ++i)
        painter.drawLine(corner + QPoint(points[i - 1].X, points[i - 1].Y), corner + QPoint(points[i].X, points[i].Y));
    painter.drawPoint(corner + QPoint(points.back().X, points.back().Y));
    painter.restore();
}

bool TGestureProperty::MouseUp(TPropertyMouseButton button, TShiftState /*shift*/, int x, int y,
                               const QRect& itemRect) {
    // The click area is a square of the row's height just past itemRect: with left 0, width 100
    // and height 18, right() is 99, so x from 101 to 118 counts.
    const QRect box(itemRect.right() + 2, itemRect.top(), itemRect.height(), itemRect.height());
    if (button != TPropertyMouseButton::Left || !box.contains(x, y))
        return false;
    SetChecked(!GetChecked());
    Modified();
    return true;
}

bool TGestureProperty::HintShow(std::string& hint) {
    hint = "Name: " + FGesture.Name + "  ID: " + GestureIdText(FGesture);
    return true;
}

}  // namespace tamsel
