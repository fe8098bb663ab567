/*
 * Wraps one content widget and a size grip in a top-level frame and shows it at a screen point.
 */
#include "tavrin/designer/toolpalette/PopupWindow.h"

#include <QSizeGrip>
#include <QVBoxLayout>

namespace tavrin {

namespace {

Qt::WindowFlags FlagsOf(TPopupWindow::TKind kind) {
    if (kind == TPopupWindow::TKind::Popup)
        return Qt::Popup;
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

}  // namespace

TPopupWindow::TPopupWindow(QWidget* owner, TKind kind, QWidget* content)
    : QFrame(owner, FlagsOf(kind)), FGrip(new QSizeGrip(this)) {
    // Being shown must not activate the window, or its opener would lose the focus and the keys it
    // hands on.
    if (kind == TKind::Tool)
        setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(content);
    layout->addWidget(FGrip, 0, Qt::AlignBottom | Qt::AlignRight);
    SetDropShadow(true);
    resize(300, 300);
}

void TPopupWindow::Popup(QPoint at) {
    move(at);
    show();
    raise();
}

void TPopupWindow::SetDropShadow(bool on) {
    // Returning early spares a visible window the hiding that a flag change brings.
    if (on == DropShadow())
        return;
    // Changing a window's flags hides it: it shows again as it was.
    const bool shown = isVisible();
    setWindowFlag(Qt::NoDropShadowWindowHint, !on);
    if (shown)
        show();
}

// The window flag is the only record of this setting, and it is stored inverted.
bool TPopupWindow::DropShadow() const {
    return !windowFlags().testFlag(Qt::NoDropShadowWindowHint);
}

}  // namespace tavrin
