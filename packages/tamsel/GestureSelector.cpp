/*
 * Lists the gestures one control can use, ticks those it holds and writes changes back to it.
 * Refill reads the control and its gesture manager into FCustom and FStandard and builds rows that
 * carry gesture ids; RowGesture leads from a row back to those lists. Ticks, the check-all
 * commands and the Action property in the Object Inspector take the same route: copy the control's
 * gestures, change the copy, pass it to SetControlGestures, then call Modified. FUpdating is set
 * meanwhile, so that signals and designer notices raised on the way are ignored.
 */
#include "tamsel/GestureSelector.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "plugin-api/PropInsp.h"
#include "plugin-api/Services.h"
#include "ui/Actions.h"
#include "ui/Layout.h"
#include "ui/QtText.h"
#include "tamsel/GestureDesign.h"
#include "tamsel/GestureForms.h"
#include "tamsel/GestureProps.h"
#include "tamsel/GestureSelectionEditor.h"
#include "tamsel/GestureWidgets.h"

namespace tamsel {
namespace {

// The values are stored in the heading rows, where RowGesture reads them to choose between
// FStandard and FCustom.
enum TGroup { CustomGroup = 0, StandardGroup = 1 };

// The pointers do not own their forms: a form deletes itself on closing, and its destructor takes
// it out of the list.
std::vector<TGestureSelectorForm*>& OpenSelectors() {
    static std::vector<TGestureSelectorForm*> selectors;
    return selectors;
}

/// The selected row's gesture as the Object Inspector shows it. Its action is set there and reaches the control;
/// the rest only tells which gesture it is.
class TInspectedGesture : public IPersistentObject {
public:
    // Id and name are copied, because Refill replaces the lists that the gesture came from while
    // the inspector may still hold this object. The QPointer turns null once the form is
    // destroyed.
    TInspectedGesture(TGestureSelectorForm& form, const TGestureItem& gesture)
        : FForm(&form), FId(gesture.Id), FName(gesture.Name), FNamePath(form.Control()->GetName() + "." + gesture.Name) {}

    std::string GetClassName() override { return "TGestureCollectionItem"; }
    std::string GetNamePath() override { return FNamePath; }
    const std::vector<TPropertyDescription>& GetProperties() override {
        static const std::vector<TPropertyDescription> properties{
            {.Name = "Action", .Kind = TPropertyKind::String, .TypeName = "TBasicAction"},
            {.Name = "GestureID", .Kind = TPropertyKind::Integer, .TypeName = "TGestureID", .ReadOnly = true},
            {.Name = "Name", .Kind = TPropertyKind::String, .TypeName = "string", .ReadOnly = true}};
        return properties;
    }
    // After the form is gone the id and name are still answered, from the copies, and the action
    // reads as empty.
    std::string GetPropValue(std::string_view path) override {
        if (SameText(path, "Action"))
            return FForm ? FForm->GestureAction(FId) : std::string();
        if (SameText(path, "GestureID"))
            return std::to_string(FId);
        if (SameText(path, "Name"))
            return FName;
        throw Exception(Format("%s has no property %s", FNamePath, path));
    }
    // Unlike reading, writing an action needs the living form, so a closed one is reported as an
    // error instead of losing the value silently.
    void SetPropValue(std::string_view path, std::string_view value) override {
        if (!SameText(path, "Action"))
            throw Exception(Format("%s of %s cannot be changed here", path, FNamePath));
        if (!FForm)
            throw Exception(Format("The gesture selector of %s is closed", FNamePath));
        FForm->GestureItemChanged(FId, value);
    }

private:
    QPointer<TGestureSelectorForm> FForm;
    int FId;
    std::string FName, FNamePath;
};

}  // namespace

/// Hears of the designer: a deleted control or a closed designer closes the window, a change refills it.
struct TGestureSelectorForm::TNotification : IDesignNotification {
    explicit TNotification(TGestureSelectorForm& form) : Form(&form) {}
    void ItemDeleted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& item) override {
        // FControl is compared first, so that a deleted control is not asked for its gesture
        // manager. The loss of the manager closes the window too.
        if (Form && designer == Form->FDesigner && (item == Form->FControl || item == ControlGestureManager(*Form->FControl))) {
            // The designer's selection already left the deleted component.
            Form->FSelectionChanged = false;
            Form->close();
        }
    }
    void ItemsModified(const Ref<IDesigner>& designer) override {
        // The form's own writes call Modified with FUpdating set. A refill at that moment would
        // delete the rows and replace the lists that the writing method is still using.
        if (Form && designer == Form->FDesigner && !Form->FUpdating)
            Form->Refill();
    }
    void DesignerClosed(const Ref<IDesigner>& designer, bool) override {
        if (Form && designer == Form->FDesigner) {
            // With the flag cleared, the destructor's ClearInspectorLink does nothing and leaves
            // the closed designer's selection alone.
            Form->FSelectionChanged = false;
            Form->close();
        }
    }
    TGestureSelectorForm* Form;
};

// The base class is initialized before the members, so the caption can still read the control's
// name before control is moved into FControl.
TGestureSelectorForm::TGestureSelectorForm(Ref<IDesignComponent> control, Ref<IDesigner> designer)
    : TForm("Select Gestures - " + control->GetName()), FControl(std::move(control)), FDesigner(std::move(designer)) {
    setObjectName("GestureSelectorForm");
    // Closing destroys the form, so a pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    FActions = new TActionList(this, "ActionList1");
    auto* custom = FActions->Add({.Name = "ManageCustomGesturesCmd", .Caption = "&Custom Gestures...",
                                  .Hint = "Manage custom gestures", .Execute = [this] {
                                      const auto manager = ControlGestureManager(*FControl);
                                      if (manager && ShowGestureManagerEditor(manager)) {
                                          FDesigner->Modified();
                                          Refill();
                                      }
                                  }});
    auto* checkAll = FActions->Add({.Name = "CheckAllCmd", .Caption = "Check &All", .Hint = "Check all gestures",
                                    .Execute = [this] { CheckAll(true); }});
    auto* uncheckAll = FActions->Add({.Name = "UncheckAllCmd", .Caption = "&Uncheck All",
                                      .Hint = "Uncheck all gestures", .Execute = [this] { CheckAll(false); }});
    auto* test = FActions->Add({.Name = "TestGestureCmd", .Caption = "T&est...", .Hint = "Test gesture",
                                .Execute = [this] {
                                    // The selection is checked here as well as in Enabled, because
                                    // a double click calls Execute directly and may land on a
                                    // heading.
                                    const auto selected = FList->selectedItems();
                                    if (selected.size() == 1)
                                        if (const auto* gesture = RowGesture(selected.front()))
                                            ShowGestureTester(*gesture);
                                },
                                .Enabled = [this] {
                                    const auto selected = FList->selectedItems();
                                    return selected.size() == 1 && RowGesture(selected.front());
                                }});
    FList = new QTreeWidget;
    FList->setObjectName("ListView1");
    FList->setHeaderLabels({"Name", "ID"});
    FList->setColumnWidth(0, 130);
    FList->setIconSize(QSize(16, 16));
    FList->setContextMenuPolicy(Qt::ActionsContextMenu);
    FList->addActions({custom, test});
    auto* separator = new QAction(FList);
    separator->setSeparator(true);
    FList->addActions({separator, checkAll, uncheckAll});
    FPreview = new TGesturePreviewPane(nullptr, "PreviewPane");
    SetBody(Column{ToolBar("ToolBar1", {custom, checkAll, uncheckAll, test}), Stretch(FList), FPreview});
    resize(234, 362);
    setMinimumSize(250, 400);
    Connect(FList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row) { RowChanged(row); });
    Connect(FList, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    Connect(FList, &QTreeWidget::itemDoubleClicked, this, [test] { test->Execute(); });
    // The list and preview exist by now, which matters because a notice from the designer may call
    // Refill at once.
    FNotification = RegisterDesignNotification(New<TNotification>(*this));
    Refill();
}

TGestureSelectorForm::~TGestureSelectorForm() {
    // This has to come first, while FControl, FDesigner and the notification are still intact.
    Guarded([this] { ClearInspectorLink(); });
    // Whoever still holds a reference to the notification can call it after the form is gone. Its
    // methods test Form, so setting it to null turns such late calls into no-ops.
    for (const auto& notification : DesignNotifications())
        if (auto* mine = dynamic_cast<TNotification*>(notification.Get()); mine && mine->Form == this)
            mine->Form = nullptr;
    UnregisterDesignNotification(FNotification);
    std::erase(OpenSelectors(), this);
}

// Returns null for headings, which have no parent row. The pointer leads into FCustom or FStandard
// and is good until the next Refill, so callers look it up afresh instead of keeping it.
const TGestureItem* TGestureSelectorForm::RowGesture(const QTreeWidgetItem* row) const {
    if (!row || !row->parent())
        return nullptr;
    const int id = row->data(0, Qt::UserRole).toInt();
    const auto& list = row->parent()->data(0, Qt::UserRole).toInt() == StandardGroup ? FStandard : FCustom;
    return FindGesture(list, id);
}

void TGestureSelectorForm::Refill() {
    const auto manager = ControlGestureManager(*FControl);
    auto available = AvailableGestures(manager.Get());
    FCustom = available.Recorded;
    FCustom.insert(FCustom.end(), available.Registered.begin(), available.Registered.end());
    // Highest id first: 3, 9, 5 becomes 9, 5, 3. The sort is stable, so where ids are equal a
    // recorded gesture stays ahead of a registered one.
    std::ranges::stable_sort(FCustom, std::greater{}, &TGestureItem::Id);
    FStandard = available.Standard;
    const auto held = ControlGestures(*FControl);
    // The current row is remembered by id, since clear() deletes the row itself. Without a current
    // row the id is 0.
    const int selected = FList->currentItem() ? FList->currentItem()->data(0, Qt::UserRole).toInt() : 0;

    // Clearing and filling the list raises itemChanged and itemSelectionChanged. Without the flag,
    // RowChanged would take the initial ticks for the user's and write them to the control.
    FUpdating = true;
    FList->clear();
    const struct {
        const char* Caption;
        TGroup Group;
        const TGestureItems& Gestures;
    } groups[] = {{"Custom Gestures", CustomGroup, FCustom}, {"Standard Gestures", StandardGroup, FStandard}};
    for (const auto& group : groups) {
        auto* heading = new QTreeWidgetItem(FList, {group.Caption});
        heading->setData(0, Qt::UserRole, group.Group);
        // Headings can be neither selected nor ticked.
        heading->setFlags(Qt::ItemIsEnabled);
        heading->setFirstColumnSpanned(true);
        for (const auto& gesture : group.Gestures) {
            auto* row = new QTreeWidgetItem(heading, {ToQt(gesture.Name), ToQt(GestureIdText(gesture))});
            row->setData(0, Qt::UserRole, gesture.Id);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            row->setCheckState(0, FindGesture(held, gesture.Id) ? Qt::Checked : Qt::Unchecked);
            row->setIcon(0, QIcon(GesturePicture(gesture.Points, 16)));
            if (gesture.Id == selected)
                FList->setCurrentItem(row);
        }
        heading->setExpanded(true);
    }
    // The flag must drop before SelectionChanged, which returns at once while it is set.
    FUpdating = false;
    // The row selected again shows in the Object Inspector again; a row that went takes its gesture out of it.
    SelectionChanged();
}

void TGestureSelectorForm::RowChanged(QTreeWidgetItem* row) {
    const auto* gesture = RowGesture(row);
    if (FUpdating || !gesture)
        return;
    // Edits go to a copy, which reaches the control through SetControlGestures below. Unticking
    // removes the entries with this id and leaves the others in order.
    auto held = ControlGestures(*FControl);
    const bool checked = row->checkState(0) == Qt::Checked;
    if (checked && !FindGesture(held, gesture->Id)) {
        // A registered gesture is declared in some unit, which the form's unit has to use from now
        // on. Unticking does not withdraw this requirement.
        if (GestureTypeOf(gesture->Id) == TGestureType::Registered)
            TGestureSelectionEditor::SelectGesture(gesture->Name);
        // A newly ticked gesture starts without an action, even if the listed one carries one.
        // GestureItemChanged is the path that adds a gesture together with its action.
        TGestureItem item = *gesture;
        item.Action.clear();
        held.push_back(std::move(item));
    } else if (!checked) {
        std::erase_if(held, [&](const TGestureItem& item) { return item.Id == gesture->Id; });
    }
    FUpdating = true;
    SetControlGestures(*FControl, held);
    FDesigner->Modified();
    FUpdating = false;
}

void TGestureSelectorForm::CheckAll(bool checked) {
    auto held = ControlGestures(*FControl);
    for (const auto* list : {&FCustom, &FStandard})
        for (const auto& gesture : *list) {
            // The search runs over held as it grows, so an id that occurs in both lists is added
            // once. Gestures already held keep their actions.
            const bool has = FindGesture(held, gesture.Id) != nullptr;
            if (checked && !has) {
                TGestureItem item = gesture;
                item.Action.clear();
                held.push_back(std::move(item));
                if (GestureTypeOf(gesture.Id) == TGestureType::Registered)
                    TGestureSelectionEditor::SelectGesture(gesture.Name);
            }
        }
    // Gestures the control holds but the window does not list are kept: with A, B and X held and A
    // and B listed, X remains.
    if (!checked)
        std::erase_if(held, [&](const TGestureItem& item) {
            return FindGesture(FCustom, item.Id) || FindGesture(FStandard, item.Id);
        });
    FUpdating = true;
    SetControlGestures(*FControl, held);
    FDesigner->Modified();
    FUpdating = false;
    // The designer's notice was ignored while FUpdating was set, so the rows' ticks have to be
    // brought up to date here.
    Refill();
}

void TGestureSelectorForm::SelectionChanged() {
    if (FUpdating)
        return;
    const auto selected = FList->selectedItems();
    // The preview and the inspector need exactly one gesture row; with none or several selected,
    // both let go of the gesture.
    const auto* gesture = selected.size() == 1 ? RowGesture(selected.front()) : nullptr;
    if (!gesture) {
        ClearInspectorLink();
        FPreview->SetGesture(nullptr);
        return;
    }
    // The gesture has to be set first, because SetAnimated starts its timer only when there is a
    // path to draw.
    FPreview->SetGesture(gesture);
    FPreview->SetAnimated(isActiveWindow());
    if (const auto inspector = Service<INTAPropInspServices>()) {
        inspector->SelectObjects({New<TInspectedGesture>(*this, *gesture)});
        // Noted only when the inspector really took the gesture, so that ClearInspectorLink does
        // not change the designer's selection without cause.
        FSelectionChanged = true;
    }
}

void TGestureSelectorForm::changeEvent(QEvent* event) {
    TForm::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Pausing keeps the dot's position and SetAnimated(true) does not reset it, so the animation
    // resumes where it stood when the window was left.
    if (isActiveWindow())
        FPreview->SetAnimated(true);
    else
        FPreview->PauseAnimation();
}

void TGestureSelectorForm::hideEvent(QHideEvent* event) {
    TForm::hideEvent(event);
    // Unlike the pause on deactivation, this puts the dot back at the start for the next showing.
    FPreview->SetAnimated(false);
}

void TGestureSelectorForm::ClearInspectorLink() {
    if (!FSelectionChanged)
        return;
    // Cleared before the selection changes, so that a call arriving in the meantime finds nothing
    // left to undo.
    FSelectionChanged = false;
    if (FControl)
        FDesigner->SelectComponent(FControl);
    else
        FDesigner->ClearSelection();
}

std::string TGestureSelectorForm::GestureAction(int id) const {
    // What the control holds wins over the listed copy, even when its action is empty. An id found
    // nowhere gives an empty string.
    const auto held = ControlGestures(*FControl);
    if (const auto* mine = FindGesture(held, id))
        return mine->Action;
    for (const auto* list : {&FCustom, &FStandard})
        if (const auto* gesture = FindGesture(*list, id))
            return gesture->Action;
    return {};
}

void TGestureSelectorForm::GestureItemChanged(int id, std::string_view action) {
    std::string name(Trim(action));
    // An empty name is valid and removes the action, while a held gesture stays ticked. Checks
    // that throw come before the first change, so a refused name leaves lists and control as they
    // were.
    if (!name.empty()) {
        const auto actions = DesignerActions(*FDesigner);
        const auto found = std::ranges::find_if(actions, [&](const std::string& a) { return SameText(a, name); });
        if (found == actions.end())
            throw Exception(Format("'%s' is no action of %s", name, FDesigner->GetRootComponent()->GetName()));
        // The match ignores case and the designer's spelling is stored: fileopen1 typed for
        // FileOpen1 becomes FileOpen1.
        name = *found;
    }
    TGestureItem* gesture = FindGesture(FCustom, id);
    if (!gesture)
        gesture = FindGesture(FStandard, id);
    if (!gesture)
        throw Exception(Format("The gesture %d is no longer listed", id));
    // The listed copy is changed too, so that GestureAction can answer from it while the control
    // does not hold the gesture.
    gesture->Action = name;

    auto held = ControlGestures(*FControl);
    auto* mine = FindGesture(held, id);
    // Clearing the action of an unticked gesture must not tick it, so neither control nor designer
    // is touched.
    if (!mine && name.empty())
        return;
    if (mine) {
        mine->Action = name;
    } else {
        if (GestureTypeOf(id) == TGestureType::Registered)
            TGestureSelectionEditor::SelectGesture(gesture->Name);
        // The listed gesture already carries the new action, so the copy takes it along.
        held.push_back(*gesture);
    }
    FUpdating = true;
    SetControlGestures(*FControl, held);
    FDesigner->Modified();
    // Ticking the row raises itemChanged; as FUpdating is still set, RowChanged does not write the
    // gestures a second time.
    for (QTreeWidgetItemIterator at(FList); *at; ++at)
        if (RowGesture(*at) && RowGesture(*at)->Id == id)
            (*at)->setCheckState(0, Qt::Checked);
    FUpdating = false;
}

void ShowGestureSelector(const Ref<IDesignComponent>& control, const Ref<IDesigner>& designer) {
    // Both must match, so the same control under another designer gets its own window.
    for (auto* open : OpenSelectors())
        if (open->Control() == control && open->Designer() == designer) {
            open->Show();
            return;
        }
    auto* selector = new TGestureSelectorForm(control, designer);
    try {
        selector->Show();
    } catch (...) {
        // A form that could not be shown will not be closed either, so it is deleted here. It is
        // not in OpenSelectors yet, and its destructor copes with that.
        delete selector;
        return;
    }
    // From here on the form's destructor is what removes the entry.
    OpenSelectors().push_back(selector);
}

}  // namespace tamsel
