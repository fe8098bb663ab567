/*
 * Keeps the caret's rectangle and inverts its pixels while it is lit: MoveTo lights it and starts
 * the timer, whose ticks flip FOn and ask the widget to repaint.
 */
#include "tavrin/editor/control/paint/EditorCaret.h"

#include <QPainter>

namespace tavrin {
namespace {

/// Even, so that the caret ends up lit.
constexpr int BlinksAfterMove = 30;

}  // namespace

QRect CaretShape(TCursorShape shape, const QRect& cell) {
    const int bar = cell.width() / 8 + 1, rule = cell.height() / 8 + 1;
    switch (shape) {
        case ewcVBar: return {cell.left() - bar / 2, cell.top() + 1, bar, cell.height() - 2};
        case ewcUnderscore: return cell.adjusted(0, cell.height() - rule, 0, 0);
        case ewcFatUnderscore: return cell.adjusted(0, cell.height() - 2 * rule, 0, 0);
        case ewcFatOverscore: return {cell.left(), cell.top(), cell.width(), 2 * rule};
        case ewcWholeChar: return cell;
    }
    return cell.adjusted(0, 0, 0, -2);
}

void TEditorCaret::MoveTo(const QRect& rect) {
    // A repeated call for the same place neither lights the caret nor restarts its blinking.
    if (rect == FRect)
        return;
    FClient.update(std::exchange(FRect, rect));
    FClient.update(rect);
    FOn = true;
    FBlinksLeft = BlinksAfterMove;
    // The flash time covers on and off together, so each state lasts half of it.
    if (const int period = QApplication::cursorFlashTime(); period > 1 && !rect.isEmpty())
        FTimer.StartRepeating(TMilliseconds(period / 2));
    else
        FTimer.Stop();
}

void TEditorCaret::Blink() {
    FOn = !FOn;
    FClient.update(FRect);
    if (--FBlinksLeft == 0)
        FTimer.Stop();
}

void TEditorCaret::Paint(QPainter& painter) const {
    if (!FOn)
        return;
    // White in this mode turns a channel of 30 into 225, so the caret shows on dark and light
    // alike.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.fillRect(FRect, Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace tavrin
