#pragma once

#include <QRect>

#include "tavrin/editor-core/options/EditorOptions.h"
#include "ui/Application.h"

class QPainter;

namespace tavrin {

/// The pixels of a caret in its cell.
QRect CaretShape(TCursorShape shape, const QRect& cell);

/// The blinking caret of a widget. A blink repaints its few pixels only, and after a while without a move it just
/// stays on, so that an idle editor never wakes.
class TEditorCaret {
public:
    explicit TEditorCaret(QWidget& client) : FClient(client) {}

    /// An empty rectangle hides it.
    void MoveTo(const QRect& rect);
    /// The widget has moved its picture, and the caret with it.
    void Scrolled(int dy) { FRect.translate(0, dy); }
    void Paint(QPainter& painter) const;

private:
    void Blink();

    QWidget& FClient;
    QRect FRect;
    bool FOn = false;
    int FBlinksLeft = 0;
    TTimer FTimer{[this] { Blink(); }};
};

}  // namespace tavrin
