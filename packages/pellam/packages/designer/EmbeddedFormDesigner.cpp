/*
 * Swaps a borrowed design surface in and out of a margin-free frame: SetFocusedControl does the
 * whole exchange, and the focus overrides differ from a plain frame's only while a surface is
 * held.
 */
#include "pellam/packages/designer/EmbeddedFormDesigner.h"

#include <QVBoxLayout>

namespace pellam {

TEditorFormDesigner::TEditorFormDesigner(QWidget* parent) : TFrame(parent) {
    setObjectName("EditorFormDesigner");
    resize(320, 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TEditorFormDesigner::~TEditorFormDesigner() {
    // Takes the surface off the frame first, since QWidget's destructor deletes whatever is still
    // its child.
    SetFocusedControl(nullptr);
}

void TEditorFormDesigner::SetFocusedControl(QWidget* control) {
    if (control == FFocusedControl)
        return;
    // A surface already destroyed by its owner reads as null through the QPointer and is skipped.
    if (QWidget* old = FFocusedControl) {
        layout()->removeWidget(old);
        old->hide();
        old->setParent(nullptr);
    }
    FFocusedControl = control;
    if (!control)
        return;
    layout()->addWidget(control);
    control->show();
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

bool TEditorFormDesigner::focusNextPrevChild(bool next) {
    // While a form is shown, Tab walks its components: the surface takes it.
    return FFocusedControl ? false : TFrame::focusNextPrevChild(next);
}

void TEditorFormDesigner::focusInEvent(QFocusEvent* event) {
    TFrame::focusInEvent(event);
    if (FFocusedControl && FFocusedControl->isVisible())
        FFocusedControl->setFocus(event->reason());
}

}  // namespace pellam
