/*
 * Puts the sync edit button into an edit control and reads the control's keys while a run lasts. A
 * click just flips Down; the handler in OnDownChanged starts or ends the run, and reads
 * FLeaveEventType, set beforehand, to learn how it ended. The hook works the other way: it turns
 * keys and cancel-mode notices into calls on the ISyncRun, which sets the button up again. Button
 * and hook share FIgnoreNextCancelMode, so that pressing the button does not cancel the run it
 * belongs to.
 */
#include "tavrin/editor/syncedit/SyncButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include "base/Threads.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "ui/Images.h"

namespace tavrin {

bool TControlHook::ClaimsKey(const QKeyEvent& event) {
    // Shift is left out of the test, so Shift+Tab still counts as plain.
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    return SyncEditPainter && plain &&
           (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab || event.key() == Qt::Key_Escape);
}

THookResult TControlHook::KeyDown(const QKeyEvent& event) {
    if (!SyncEditPainter || !FSyncButton || !FSyncButton->EditView())
        return THookResult::Pass;
    TEditView& view = *FSyncButton->EditView();
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    switch (event.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!plain)
                return THookResult::Pass;
            // Shift+Tab may arrive as Key_Backtab or as Key_Tab with the modifier; both give false
            // for forward.
            SyncEditPainter->GotoSyncPoint(view, event.key() == Qt::Key_Tab && !(event.modifiers() & Qt::ShiftModifier),
                                           false);
            return THookResult::Swallow;
        case Qt::Key_Escape:
            if (!plain)
                return THookResult::Pass;
            SyncEditPainter->SetSyncButtonState(*FSyncButton, &view, TOTASyncEditPointEventType::Cancelled, false);
            return THookResult::Swallow;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!SyncEditPainter->OverTemplatePoints())
                return THookResult::Pass;
            SyncEditPainter->SetSyncButtonState(*FSyncButton, &view, TOTASyncEditPointEventType::Accepted, false);
            return THookResult::Swallow;
        default: return THookResult::Pass;
    }
}

void TControlHook::CancelMode(bool) {
    // Each unit swallows one notice. A press on the button sets 1, so the notice it causes is used
    // up here and the next one cancels the run.
    if (FIgnoreNextCancelMode > 0) {
        --FIgnoreNextCancelMode;
        return;
    }
    if (SyncEditPainter && FSyncButton && FSyncButton->EditView())
        SyncEditPainter->SetSyncButtonState(*FSyncButton, FSyncButton->EditView(),
                                            TOTASyncEditPointEventType::Cancelled, false);
}

TSyncButton::TSyncButton(TCustomEditControl& control) : QWidget(&control), FControl(&control) {
    setObjectName("SyncButton");
    setCursor(Qt::ArrowCursor);
    setToolTip("Sync Edit Mode");
    resize(20, 20);
    hide();
}

void TSyncButton::SetDown(bool down) {
    // Setting the present state again does nothing, so the handler runs once for each real change.
    if (down == FDown)
        return;
    FDown = down;
    update();
    if (OnDownChanged) {
        // The handler is copied because it may replace OnDownChanged while it runs, as EndRun
        // does; calling the member itself would destroy the function being executed.
        const auto handler = OnDownChanged;
        handler(*this);
    }
}

TEditView* TSyncButton::EditView() const { return FEditView.Get(); }
void TSyncButton::SetEditView(TEditView* view) { FEditView = view; }

Ref<TControlHook> TSyncButton::ControlHook() {
    if (!FControlHook)
        FControlHook = New<TControlHook>(*this);
    return FControlHook;
}

void TSyncButton::PostVisible(bool visible) {
    // The pointer turns null if the button dies before the posted call runs, which then does
    // nothing.
    const QPointer<TSyncButton> self(this);
    Post(FControl, [self, visible] {
        if (self)
            self->setVisible(visible);
    });
}

void TSyncButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    option.initFrom(this);
    option.state |= QStyle::State_AutoRaise;
    if (FPressed || FDown)
        option.state |= QStyle::State_Sunken | QStyle::State_On;
    else
        option.state |= QStyle::State_Raised;
    option.icon = ThemeIcon("gutter-sync-edit");
    option.iconSize = QSize(14, 14);
    option.toolButtonStyle = Qt::ToolButtonIconOnly;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

void TSyncButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The press takes the focus from the editor for a moment: that is no reason to end the run.
    if (FControlHook)
        FControlHook->FIgnoreNextCancelMode = 1;
    FPressed = true;
    update();
}

void TSyncButton::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // Dragging off the button lifts it and dragging back presses it again, so a release
        // outside is no click.
        FPressed = rect().contains(event->position().toPoint());
        update();
    }
}

void TSyncButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool clicked = FPressed && rect().contains(event->position().toPoint());
    FPressed = false;
    update();
    if (clicked) {
        // Set before SetDown, because EndRun reads it inside that call. A click that starts a run
        // has it overwritten by StartRun.
        FLeaveEventType = TOTASyncEditPointEventType::Cancelled;
        SetDown(!FDown);
    }
}

TSyncButton* FindSyncButton(const TCustomEditControl* control) {
    if (control)
        for (QWidget* child : control->findChildren<QWidget*>("SyncButton", Qt::FindDirectChildrenOnly))
            if (auto* button = dynamic_cast<TSyncButton*>(child))
                return button;
    return nullptr;
}

}  // namespace tavrin
