#pragma once

#include <QFrame>

class QSizeGrip;

namespace tavrin {

/// A resizable window over all others that pops up at a point of the screen, its content above a grip in its
/// corner: the base of the palette's list of categories and of Designer Insight.
class TPopupWindow : public QFrame {
public:
    enum class TKind {
        /// Takes the mouse while it shows and closes at a click elsewhere or at Escape.
        Popup,
        /// Leaves the focus with the window that opened it, which hands it its keys.
        Tool,
    };

    TPopupWindow(QWidget* owner, TKind kind, QWidget* content);

    /// Shows it with its top left corner at the point of the screen.
    void Popup(QPoint at);
    /// Whether the desktop draws a shadow below it, where it draws shadows at all.
    void SetDropShadow(bool on);
    bool DropShadow() const;
    QSizeGrip& Grip() const { return *FGrip; }

private:
    QSizeGrip* FGrip;
};

}  // namespace tavrin
