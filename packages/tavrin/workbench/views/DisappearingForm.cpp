#include "tavrin/workbench/views/DisappearingForm.h"

#include "ui/Application.h"

namespace tavrin {

TDisappearingForm::TDisappearingForm(QWidget* owner) : TDialog({}) {
    setParent(owner, Qt::Popup);
}

bool TDisappearingForm::event(QEvent* event) {
    if (event->type() == QEvent::Show)
        Application().installEventFilter(this);
    else if (event->type() == QEvent::Hide)
        Application().removeEventFilter(this);
    return TDialog::event(event);
}

bool TDisappearingForm::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::WindowActivate))
        return false;
    // The parents are followed across windows, so that the list of a combo box on the form counts as inside.
    while (widget && widget != this)
        widget = widget->parentWidget();
    if (!widget && isVisible())
        Guarded([this] { EndModal(Cancel); });
    return false;
}

}  // namespace tavrin
