// The control's key events, input methods and focus; what the keys do is the work of TEditorKeys.
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "base/Errors.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorKeyboard.h"
#include "tavrin/editor/control/input/EditorDragDrop.h"
#include "tavrin/editor/control/input/EditorKeys.h"
#include "tavrin/editor/control/input/EditorMouse.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/utils/UIIntf.h"

namespace tavrin {

bool TCustomEditControl::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Every key pressed comes here first, the window's shortcuts among them.
        FMouse->ShortcutKey(*static_cast<QKeyEvent*>(event));
        event->setAccepted(FKeys->Claims(*static_cast<QKeyEvent*>(event)));
        return true;
    }
    // QWidget would move the focus.
    if (event->type() == QEvent::KeyPress && FKeys->TakesTab(*static_cast<QKeyEvent*>(event))) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool TCustomEditControl::viewportEvent(QEvent* event) {
    return FMouse->Handle(*event) || FDrops->Handle(*event) || QAbstractScrollArea::viewportEvent(event);
}

void TCustomEditControl::keyPressEvent(QKeyEvent* event) {
    // A key that the text refuses says why here: an error that went on into Qt's delivery of the key would skip the
    // ends of its frames, and what they hold would never be let go.
    TEditorKeys::TKeyDown outcome = TEditorKeys::TKeyDown::Dropped;
    if (!Guarded([&] { outcome = FKeys->KeyDown(*event); }))
        return;
    switch (outcome) {
        case TEditorKeys::TKeyDown::Dropped: return;
        case TEditorKeys::TKeyDown::Unhandled: QAbstractScrollArea::keyPressEvent(event); break;
        case TEditorKeys::TKeyDown::Handled: break;
    }
    // The result shows in the window's next paint, with whatever else the key changed: painting it here would paint
    // every widget of the window that waits for a paint before the next key is read.
    if (event->isAccepted())
        viewport()->update(Geometry().CaretRect());
}

void TCustomEditControl::keyReleaseEvent(QKeyEvent* event) {
    if (!FKeys->KeyUp(*event))
        event->ignore();
}

void TCustomEditControl::KeyProcessed() {
    CheckError();
    Refresh();
}

void TCustomEditControl::DoCommandExecute(std::string_view name) {
    FKeys->Execute(name);
}

void TCustomEditControl::inputMethodEvent(QInputMethodEvent* event) {
    Guarded([&] { FKeys->InputMethod(*event); });
}

QVariant TCustomEditControl::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled: return !FReadOnly;
        case Qt::ImCursorRectangle: return Geometry().CaretRect().translated(viewport()->pos());
        case Qt::ImFont: return FViewOptions.FontRecord().Font({});
        case Qt::ImHints: return int{Qt::ImhMultiLine | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText};
        default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TCustomEditControl::focusInEvent(QFocusEvent* event) {
    MoveToFrontOfEditControlList(*this);
    if (FKeys->Keyboard())
        FKeys->Keyboard()->KBDSetPrimFocus(*this);
    Refresh();
    if (event->reason() == Qt::PopupFocusReason)
        return;
    OnEnter.Send();
    if (EnvironmentOptions().Editing)
        return;
    const auto designer = Supports<IDesignerEditControl>(this);
    auto palette = Service<IOTAPaletteServices>();
    if ((!designer || designer->ActsAsCodeEditor()) && palette &&
        (palette->ContainsPaletteState(DesignerActiveState) || !palette->ContainsPaletteState(CodeEditorActiveState))) {
        const TPaletteUpdate update;
        palette->RemovePaletteState(DesignerActiveState);
        palette->AddPaletteState(CodeEditorActiveState);
    }
    SendServiceEvent(&IEditorControlFocus::EvSetFocus, *this);
}

void TCustomEditControl::focusOutEvent(QFocusEvent* event) {
    CancelMouseActions();
    SetHotlink({});
    FCaretShape->Update();
    // A menu only borrows the focus, and its commands are meant for this control.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason)
        return;
    HookControls.CancelMode(true);
    Searcher().EndIncremental();
    FMacros->EndRecord();
    if (FKeys->Keyboard())
        FKeys->Keyboard()->KBDClearPrimFocus();
    // Windows are activated some time after it was asked for: by then the mark may be that of a new error.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        CheckError();
    Refresh();
    OnExit.Send();
    if (const auto focus = Service<IEditorControlFocus>(); focus && !EnvironmentOptions().Editing)
        focus->EvKillFocus.Send(*this);
}

}  // namespace tavrin
