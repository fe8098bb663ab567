/*
 * Carries changes of the engine's view to the widget. Flush invalidates the lines that the caret
 * and the bracket pair touch, moves the picture by whole rows where it can, and asks Qt to repaint
 * the rows that the engine has flagged; Paint draws the rows in the region it is given.
 * FDecorations, which holds the link and the pair, is handed to the line painter there.
 */
#include "tavrin/editor/control/paint/EditorPainter.h"

#include <QPainter>

#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/paint/GutterPainter.h"
#include "ui/QtText.h"

namespace tavrin {

void TEditorPainter::Reset() {
    FDecorations = {};
    FPairState = {};
    FCaretLine = FLeftCol = 0;
}

void TEditorPainter::SetHotlink(std::optional<TEdPos> pos) {
    // The old link's line loses its mark and the new one's gains it, so both are repainted.
    for (const std::optional<TEdPos>& link : {FDecorations.Hotlink, pos})
        if (link)
            FControl.InvalidateLine(link->LineNum, RepaintTextOnly);
    FDecorations.Hotlink = pos;
}

void TEditorPainter::FollowCaretLine(TEkView& view) {
    if (FCaretLine == view.Cursor.LineNum)
        return;
    const int flags = view.Editor->Has(TEdMode::HighlightCurrentLine) ? RepaintAll : RepaintGutter;
    FControl.InvalidateLine(FCaretLine, flags);
    FControl.InvalidateLine(FCaretLine = view.Cursor.LineNum, flags);
}

void TEditorPainter::FollowPair(TEkView& view) {
    const std::pair state(view.Editor->Revision(), view.Cursor);
    // The pair is searched for again only when the revision or the cursor differs from the last
    // call.
    if (std::exchange(FPairState, state) == state)
        return;
    const TEnvironmentOptions& options = EnvironmentOptions();
    const std::optional<TBracePair> found =
        options.HighlightBracePairs.Value() ? CalcPairInfo(view, options.ExtendedPairMatching.Value()) : std::nullopt;
    for (const std::optional<TBracePair>& pair : {FDecorations.Pair, found}) {
        if (pair) {
            FControl.InvalidateLine(pair->Near.LineNum, RepaintTextOnly);
            FControl.InvalidateLine(pair->Mate.LineNum, RepaintTextOnly);
        }
    }
    FDecorations.Pair = found;
}

bool TEditorPainter::InStep() const {
    const TEkView& view = *FControl.Page.EkView();
    return view.LVecFirst == view.WinTopLine && FLeftCol == view.WinLeftCol;
}

int TEditorPainter::Flush() {
    TEkView& view = *FControl.Page.EkView();
    QWidget& client = FControl.Client;
    FollowCaretLine(view);
    FollowPair(view);

    const int rowHeight = FControl.Geometry.CharHeight(), gutter = FControl.Geometry.LeftGutter();
    // Counted in ranks among the folds, not in line numbers. When the top goes from rank 10 to 13,
    // the shift is -3 and the picture moves up three rows.
    int shift = view.Editor->Folds.RankOf(view.LVecFirst) - view.Editor->Folds.RankOf(view.WinTopLine);
    view.LVecFirst = view.WinTopLine;
    // A sideways move or a jump of a whole window leaves no row to reuse, so everything is
    // repainted in place.
    if (std::exchange(FLeftCol, view.WinLeftCol) != view.WinLeftCol || std::abs(shift) >= view.WinLength) {
        shift = 0;
        view.MarkAllDirty();
    }
    // Qt itself asks for a repaint of the strip that this uncovers.
    if (shift != 0)
        client.scroll(0, shift * rowHeight, client.rect());

    // The engine numbers its rows as they were before the picture moved.
    QRegion dirty;
    for (int row = shift; TEkLineView & line : view.LVec()) {
        // Taking the flags clears them, so the next Flush sees only what was marked since.
        if (const int flags = std::exchange(line, {}).RepaintFlags)
            dirty += QRect(0, row * rowHeight, flags == RepaintGutter ? gutter : client.width(), rowHeight);
        ++row;
    }
    client.update(dirty);
    return shift * rowHeight;
}

void TEditorPainter::Paint(QPainter& painter, const QRegion& region) {
    const TEkView& view = *FControl.Page.EkView();
    TGutterPainter gutter(FControl, painter, FText);
    TLinePainter text(FControl, painter, FText, FDecorations);
    const int rowHeight = FControl.Geometry.CharHeight(), left = FControl.Geometry.LeftGutter();
    const QRect bounds = region.boundingRect();
    // Rounds down to a row's edge: with rows of 16 pixels, a region from 37 starts at 32.
    for (int top = bounds.top() / rowHeight * rowHeight; top <= bounds.bottom(); top += rowHeight) {
        const int line = FControl.Geometry.LineFromY(top);
        // Below the last line the rest is filled in one piece; bottom() is the last pixel inside,
        // hence the + 1.
        if (line > view.Editor->LastLine()) {
            gutter.PaintEmpty(top, bounds.bottom() + 1 - top);
            text.PaintEmpty(top, bounds.bottom() + 1 - top);
            return;
        }
        // The bounding rectangle may span rows that the region leaves out, and those are skipped.
        if (region.intersects(QRect(0, top, left, rowHeight)))
            gutter.PaintRow(top, line);
        // Also for the gutter alone, since line marks may draw there.
        if (region.intersects(QRect(0, top, bounds.right() + 1, rowHeight)))
            text.PaintRow(top, line);
    }
}

void TEditorPainter::PaintComposition(QPainter& painter, std::string_view text) {
    if (text.empty())
        return;
    const TSyntaxAttribute& plain = (*FControl.Colors)[aiPlainText];
    QRect box = FControl.Geometry.CaretRect();
    box.setWidth(CalcDisplayWidth(text) * FControl.Geometry.CharWidth());
    // The composition lies over the line's own text, so the box is filled first to cover what is
    // beneath.
    painter.fillRect(box, ToQColor(plain.Background()));
    FText.Draw(painter, box.topLeft(), text, TFontStyle::Underline, ToQColor(plain.Foreground()));
}

}  // namespace tavrin
