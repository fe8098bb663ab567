// The commands of the action manager editor: new, delete, move, clipboard, categories and tool bars.

#include <QDataStream>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <set>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "caddow/ActnBandDrag.h"
#include "caddow/ActnBandItems.h"
#include "caddow/CustomizeActnEdit.h"
#include "caddow/NewStdActionDlg.h"
#include "ui/Dialogs.h"
#include "ui/QtText.h"

namespace caddow {

// The list is refilled before FocusAction runs, because the new action has no row until UpdateView
// has made one. PushSelection comes last so that the designer receives the row just focused.
// FUpdateCount stays raised through all of it.
void TCustomizeActnEditDesigner::NewAction() {
    TScopedValue update(FUpdateCount, FUpdateCount + 1);
    auto action = FModel.NewAction("TAction");
    UpdateView();
    FocusAction(action);
    PushSelection();
}

void TCustomizeActnEditDesigner::NewCommonAction() {
    TScopedValue update(FUpdateCount, FUpdateCount + 1);
    auto action = FModel.NewAction(FCommonActionClass);
    UpdateView();
    FocusAction(action);
    PushSelection();
}

// Leaves everything as it was when there are no designers, the dialog is dismissed or nothing was
// chosen. The choice is copied out of the dialog, which is gone by the time the actions are made.
void TCustomizeActnEditDesigner::NewStdAction() {
    const auto classes = Designers() ? Designers()->GetClasses() : nullptr;
    if (!classes)
        return;
    std::vector<TStandardAction> chosen;
    {
        TScopedValue update(FUpdateCount, FUpdateCount + 1);
        TNewStdActionDlg dialog(StandardActions(classes->GetClasses()));
        if (!dialog.Execute())
            return;
        chosen = dialog.Chosen();
    }
    // chosen.back() below needs at least one entry.
    if (chosen.empty())
        return;
    Ref<IDesignComponent> last;
    {
        TScopedValue update(FUpdateCount, FUpdateCount + 1);
        FActions->clearSelection();
        last = FModel.NewStandardActions(chosen);
        // The class last made is the one the common command makes next.
        SetCommonActionClass(chosen.back().ClassName);
        UpdateView();
    }
    FocusAction(last);
    PushSelection();
}

// Delete answers the row to focus next. That number is checked against FRows only after UpdateView
// has refilled it: when the only row is deleted, FRows is empty and nothing gets the focus.
void TCustomizeActnEditDesigner::RemoveAction() {
    const auto rows = SelectedRows();
    if (rows.empty())
        return;
    int next = -1;
    {
        TScopedValue update(FUpdateCount, FUpdateCount + 1);
        // The current row may be -1 or lie above the selection, so the first selected row is the
        // lower bound. With rows 2 and 3 selected, a current row of -1 or 0 gives 2, and a current
        // row of 3 gives 3.
        next = FModel.Delete(rows, std::max(FActions->currentRow(), rows.front()));
        UpdateView();
    }
    if (next >= 0 && next < static_cast<int>(FRows.size()))
        FocusAction(FRows[next].Action);
}

void TCustomizeActnEditDesigner::MoveUp() {
    MoveSelected(&TActionManagerModel::MoveUp);
}

void TCustomizeActnEditDesigner::MoveDown() {
    MoveSelected(&TActionManagerModel::MoveDown);
}

void TCustomizeActnEditDesigner::MoveSelected(void (TActionManagerModel::*move)(const std::vector<int>& selected)) {
    // Held as actions, not row numbers, since the move changes the numbers: an action moved up
    // from row 2 must be selected again at row 1.
    const auto actions = SelectedActions();
    {
        TScopedValue update(FUpdateCount, FUpdateCount + 1);
        (FModel.*move)(SelectedRows());
        UpdateView();
    }
    TScopedValue lock(FStateLock, FStateLock + 1);
    FActions->clearSelection();
    // Relies on item i of FActions showing FRows[i]; whatever fills the one must fill the other in
    // the same order.
    for (size_t i = 0; i < FRows.size(); ++i)
        if (std::ranges::any_of(actions, [&](const auto& each) { return each.Get() == FRows[i].Action.Get(); }))
            FActions->item(static_cast<int>(i))->setSelected(true);
}

void TCustomizeActnEditDesigner::SelectAll() {
    {
        TScopedValue lock(FStateLock, FStateLock + 1);
        FActions->selectAll();
    }
    // One push for the whole selection, after the lock is released.
    PushSelection();
}

void TCustomizeActnEditDesigner::CopyActions() {
    const auto actions = SelectedActions();
    if (actions.empty())
        return;
    // The designer copies its own selection, so the list's actions have to become that selection
    // first.
    Designer()->SetSelection(actions);
    Designer()->EditAction(TEditAction::Copy);
}

// The copy has to come first, while the actions still exist. With no row selected both steps
// return at once.
void TCustomizeActnEditDesigner::CutActions() {
    CopyActions();
    RemoveAction();
}

void TCustomizeActnEditDesigner::PasteActions() {
    const int row = FActions->currentRow();
    // The place is the action's Index, not its row: in a list filtered by category, row 1 may hold
    // the action with Index 5. A row of another list, or no current row, gives -1, and the pasted
    // actions' order is then left alone.
    const int place =
        row >= 0 && row < static_cast<int>(FRows.size()) && SameText(FRows[row].ListName, Manager()->GetName())
            ? std::stoi(FRows[row].Action->GetPropValue("Index"))
            : -1;
    {
        TScopedValue update(FUpdateCount, FUpdateCount + 1);
        Designer()->SelectComponent(Manager());
    }
    // Another program's contents come later: what was pasted joins the manager once the designer has it.
    ++FPastesWaiting;
    // The window may be gone when the answer comes, hence the QPointer. The place is captured now,
    // so later changes of the current row don't affect it. The waiting count drops whether or not
    // the paste succeeded.
    Designer()->Paste([self = QPointer(this), place](bool pasted) {
        if (!self)
            return;
        --self->FPastesWaiting;
        if (pasted)
            self->TakePasted(place);
    });
}

// Takes the designer's selection to be what was pasted, so it must run before anything else
// changes that selection.
void TCustomizeActnEditDesigner::TakePasted(int place) {
    TDesignSelection pasted;
    {
        TScopedValue update(FUpdateCount, FUpdateCount + 1);
        // The designer pastes onto the form; what is an action joins the manager, together at the current row,
        // and anything else gives its values to a new action in its place.
        TDesignSelection others;
        // Having an ActionList property is what marks a component as an action. The root is left
        // out of both groups.
        for (const auto& component : Designer()->GetSelection())
            if (std::ranges::any_of(component->GetProperties(),
                                    [](const TPropertyDescription& p) { return SameText(p.Name, "ActionList"); }))
                pasted.push_back(component);
            else if (!component->IsRoot())
                others.push_back(component);
        for (const auto& component : others)
            pasted.push_back(FModel.ActionFrom(component));
        for (const auto& action : pasted) {
            action->SetPropValue("ActionList", Manager()->GetName());
            // An action that brings its own category keeps it, even when the list is showing a
            // different one.
            if (FModel.FilterKind() == TCategoryKind::Category && action->GetPropValue("Category").empty())
                action->SetPropValue("Category", FModel.FilterCategory());
        }
        // Goes backwards because each action set to the place pushes the earlier ones down. For A,
        // B, C at 4, C is put at 4, then B, then A, which ends as A 4, B 5, C 6; going forwards
        // would reverse them.
        if (place >= 0)
            for (auto it = pasted.rbegin(); it != pasted.rend(); ++it)
                (*it)->SetPropValue("Index", std::to_string(place));
        Designer()->Modified();
        UpdateView();
    }
    if (!pasted.empty()) {
        FocusAction(pasted.front());
        // Recorded before the designer is told, so the record already matches its new selection.
        // FocusAction picked only the first action; TakeSelection then selects the rows of them
        // all.
        FItemIDList = pasted;
        Designer()->SetSelection(pasted);
        TakeSelection();
    }
}

void TCustomizeActnEditDesigner::NewToolBar() {
    Ref<IDesignComponent> bar;
    {
        TScopedValue update(FUpdateCount, FUpdateCount + 1);
        bar = FModel.NewToolBar();
        UpdateView();
    }
    // Counts on UpdateView listing the new bar last.
    if (FBarList->count() > 0)
        FBarList->setCurrentRow(FBarList->count() - 1);
}

void TCustomizeActnEditDesigner::DeleteToolBar() {
    const int row = FBarList->currentRow();
    if (row < 0 || row >= static_cast<int>(FBars.size()))
        return;
    if (MessageDlg(Format(sDeleteToolbar, FBars[row]->GetName()), TMsgDlgType::Confirmation, Yes | No) ==
        TModalResult::No)
        return;
    {
        TScopedValue update(FUpdateCount, FUpdateCount + 1);
        FModel.DeleteToolBar(FBars[row]);
        UpdateView();
    }
    if (FBarList->count() > 0) {
        // Selects the bar above the deleted one: after row 2 goes, row 1; after row 0, the new row
        // 0.
        FBarList->setCurrentRow(std::max(row - 1, 0));
        PushSelection();
    }
}

void TCustomizeActnEditDesigner::MoveToCategory(const std::vector<Ref<IDesignComponent>>& actions, int categoryRow) {
    if (categoryRow < 0 || categoryRow >= FCategories->count() || actions.empty())
        return;
    {
        TScopedValue update(FUpdateCount, FUpdateCount + 1);
        TScopedValue lock(FStateLock, FStateLock + 1);
        FModel.SetCategory(actions, FromQt(FCategories->item(categoryRow)->text()));
    }
    // Runs once both counters are back to their former values, unlike the refills in the other
    // commands.
    UpdateView();
}

void TCustomizeActnEditDesigner::AddToBar(const std::vector<Ref<IDesignComponent>>& actions, int barRow) {
    if (barRow < 0 || barRow >= static_cast<int>(FBars.size()) || actions.empty())
        return;
    {
        TScopedValue update(FUpdateCount, FUpdateCount + 1);
        TBarItems items(Designer(), FBars[barRow]);
        for (const auto& action : actions)
            items.Add(action->GetName());
    }
    TScopedValue lock(FStateLock, FStateLock + 1);
    FBarList->setCurrentRow(barRow);
    // Called directly because setCurrentRow signals no change when the bar was already the current
    // one, and its new items would not show.
    UpdateBarItems();
}

std::vector<Ref<IDesignComponent>> TCustomizeActnEditDesigner::DraggedActions(const QMimeData* data) const {
    const TStrings rows = DraggedRowNames(data);
    std::set<std::string> names(rows.begin(), rows.end());
    std::vector<Ref<IDesignComponent>> actions;
    // Each name found is struck off, so whatever remains belongs to no row here: a drag of A and X
    // where only A is listed leaves X and yields nothing. The result follows the order of the
    // rows, not that of the drag.
    for (const auto& row : FRows)
        if (names.erase(row.Name) > 0)
            actions.push_back(row.Action);
    // A row that this editor does not show came from somewhere else: such a drag carries nothing here.
    if (!names.empty())
        return {};
    return actions;
}

}  // namespace caddow
