/*
 * Turns a line's text and attribute runs, as the engine puts them into FContext, into coloured
 * rectangles and text on the cell grid. PaintRow fetches the line, LayOut cuts it into spans that
 * fit the window, and the other steps draw in layers from those spans: backgrounds, margin, brace
 * pair, text, line break sign, and the marks on top. The spans view the text in FContext without
 * owning it, so they hold only until the next line is fetched. The text, the pair and the line
 * break sign therefore need LayOut to have run for the same line.
 */
#include "tavrin/editor/control/paint/LinePainter.h"

#include <QPainter>

#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/marks/LineMarks.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/paint/CellText.h"
#include "tavrin/editor/control/paint/PaintedControl.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// What the engine puts in place of a tab or a space that is to be seen. Neither can start a character.
constexpr char TabMarker = '\x81', SpaceMarker = '\x82';

/// The marks of the line, then those for all lines.
void ForEachMark(const TPaintedControl& control, int line, const auto& visit) {
    if (const TEditorLineMarks* marks = control.Page.CurEditView()->GetEditorLineMarks())
        for (const int key : {line, 0})
            for (const auto& mark : marks->MarksOf(key))
                visit(*mark);
}

/// Quieter than the text, so that the signs for blanks do not read as code.
QColor Faded(QColor color) {
    color.setAlphaF(0.4F);
    return color;
}

std::string_view LineBreakSign(TLineBreakStyle style) {
    switch (style) {
        case TLineBreakStyle::LF: return "↓";
        case TLineBreakStyle::CR: return "←";
        case TLineBreakStyle::CRLF: return "↵";
        default: return {};
    }
}

}  // namespace

TLinePainter::TLinePainter(const TPaintedControl& control, QPainter& painter, TCellText& text,
                           const TLineDecorations& decorations)
    : FControl(control),
      FView(*control.Page.EkView()),
      FColors(*control.Colors),
      FPainter(painter),
      FText(text),
      FDecorations(decorations) {
    EditKernel().EkBeginPaint(FView, FContext, true);
    FContext.FirstCell = FView.WinLeftCol;
    // Zero stands for "not shown"; PaintText and PaintMarks test for it to learn whether Buf can
    // hold markers.
    FContext.TabChar = FView.Editor->Has(TEdMode::ShowTabCharacter) ? TabMarker : 0;
    FContext.SpaceChar = FView.Editor->Has(TEdMode::ShowSpaceCharacter) ? SpaceMarker : 0;
}

void TLinePainter::PaintEmpty(int top, int height) {
    const QColor paper = ToQColor(FColors[FContext.SyntaxHilight ? aiWhitespace : aiPlainText].Background());
    FPainter.fillRect(FControl.Geometry.LeftGutter(), top, FControl.Client.width(), height, paper);
    PaintMargin(top, height);
}

void TLinePainter::PaintRow(int top, int line) {
    EditKernel().EkGetLineContents(FView, line, FContext, true);
    LayOut(top, line);

    FPainter.save();
    // Keeps letters that reach out of their cells from spilling into the gutter or the
    // neighbouring rows, which may not be repainted now.
    FPainter.setClipRect(FControl.Geometry.LeftGutter(), top, FControl.Client.width(), FControl.Geometry.CharHeight());
    // All backgrounds come first: a slanted letter reaches into the next run.
    for (const TSpan& span : FSpans)
        FPainter.fillRect(span.Rect, span.Background);
    PaintMargin(top, FControl.Geometry.CharHeight());
    PaintPair(top, line);
    for (const TSpan& span : FSpans)
        PaintText(span);
    PaintLineBreak(top, line);
    FPainter.restore();
    // Marks get a clip of their own that starts at 0, so they can draw over the gutter too.
    PaintMarks(top, line);
}

void TLinePainter::LayOut(int top, int line) {
    const std::string_view text = FContext.Buf;
    // A marked run anywhere in the line takes away both the highlight of the caret's line and the
    // line break sign.
    FHasMarkedRun =
        std::ranges::any_of(FContext.AttrVec, [](const TAttrEntry& run) { return run.MarkAttr != TMarkAttr::None; });
    FLook = {
        .Flags = FContext.LineFlags,
        .Highlighted = FContext.SyntaxHilight != 0,
        .Current = line == FView.Cursor.LineNum && !FHasMarkedRun && FView.Editor->Has(TEdMode::HighlightCurrentLine),
        .TintSpecialBlock = FControl.TintSpecialBlock};
    // Finds the run that holds the link's column, as ToCol is the run's last column: with runs up
    // to 4, 9 and 20, columns 7 and 9 both give the second. This must come before the runs are
    // copied into spans.
    if (const std::optional<TEdPos>& link = FDecorations.Hotlink; link && link->LineNum == line)
        std::ranges::lower_bound(FContext.AttrVec, link->Col, {}, &TAttrEntry::ToCol)->SyntaxCode = aiHotLink;

    // Buf starts with the character at the window's first cell: col counts in Buf, cell on the screen.
    FSpans.clear();
    // With the window at cell 1 and 80 wide, afterWindow is 82, so one cell more than the width is
    // laid out.
    const int size = static_cast<int>(text.size()), afterWindow = FView.WinLeftCol + FView.WinWidth + 1;
    int col = 0, cell = FContext.SkippedCells + 1;
    FEndCell = cell;
    for (const TAttrEntry& run : FContext.AttrVec) {
        // Runs count columns from the start of the line, Buf from the first column kept. With 10
        // columns skipped, a run up to 15 ends at 5 in Buf, and one up to 4 falls out.
        const int toCol = run.ToCol - FContext.SkippedCols;
        if (toCol <= 0)
            continue;
        int firstCol = col, firstCell = cell;
        while (col < std::min(toCol, size) && cell < afterWindow) {
            const TCellChar c = CellCharAt(text, col);
            col += c.Length;
            // FEndCell follows real characters only, not the blanks added below, so the line break
            // sign stands right after the text.
            FEndCell = cell += c.Cells;
            // As long as the next character starts no later than the window's first cell, the
            // shown part of the run can start there.
            if (cell <= FView.WinLeftCol)
                std::tie(firstCol, firstCell) = std::pair(col, cell);
        }
        // A run wholly past the end of the text has nothing to draw, but still gets a span for its
        // background.
        const std::string_view shown = firstCol < size ? text.substr(firstCol, col - firstCol) : "";
        // Beyond the text each column is one blank cell. With 5 characters, col 5 and cell 6, a
        // run up to 8 moves cell to 9. The pair is built from the old col before either variable
        // changes.
        if (col >= size && toCol > col)
            std::tie(col, cell) = std::pair(toCol, std::min(cell + toCol - col, afterWindow));
        if (cell > FView.WinLeftCol)
            AddSpan(run, shown,
                    {FControl.Geometry.XFromCol(firstCell), top,
                     FControl.Geometry.XFromCol(cell) - FControl.Geometry.XFromCol(firstCell),
                     FControl.Geometry.CharHeight()},
                    line);
        if (cell >= afterWindow)
            break;
    }
}

void TLinePainter::AddSpan(TAttrEntry run, std::string_view text, const QRect& rect, int line) {
    TRunAttributes attributes = AttributesOfRun(FColors, run, FLook);
    // The marks work on indexes into the colour table, before ColorsOf turns them into colours.
    // Those for all lines come last and so have the final word.
    ForEachMark(FControl, line, [&](TCustomEditorLineMark& mark) {
        if (auto* extended = dynamic_cast<TExtendedCustomEditorLineMark*>(&mark))
            extended->SetLineAttributes(*FControl.Page.CurEditView(), line, attributes.Foreground,
                                        attributes.Background);
    });
    const TRunColors colors = ColorsOf(FColors, attributes);
    FSpans.push_back({run, text, rect, ToQColor(colors.Foreground), ToQColor(colors.Background), colors.Styles});
}

void TLinePainter::PaintText(const TSpan& span) {
    // On a marked block the colour for blanks might not stand out, so the signs take the block's
    // own foreground.
    const QColor signColor =
        Faded(span.Run.MarkAttr == TMarkAttr::Block ? span.Foreground : ToQColor(FColors[aiWhitespace].Foreground()));
    QPoint origin = span.Rect.topLeft();
    std::string_view rest = span.Text;
    // The test for zero keeps a NUL in the text from passing as a marker when signs are off.
    const auto isMarker = [&](char c) { return c && (c == FContext.TabChar || c == FContext.SpaceChar); };
    while (!rest.empty()) {
        const bool signs = isMarker(rest.front());
        std::string signText;
        size_t length = 0;
        int cells = 0;
        // length moves by whole characters, so the test looks at first bytes alone. "Á" is C3 81
        // in UTF-8, and its second byte, equal to TabMarker, is stepped over.
        while (length < rest.size() && isMarker(rest[length]) == signs) {
            if (signs)
                signText += rest[length] == TabMarker ? "»" : "·";
            const TCellChar c = CellCharAt(rest, length);
            length += c.Length;
            cells += c.Cells;
        }
        if (signs)
            FText.Draw(FPainter, origin, signText, {}, signColor);
        else
            FText.Draw(FPainter, origin, rest.substr(0, length), span.Styles, span.Foreground);
        // The next stretch starts where the cells say, not where the drawn glyphs ended, which
        // keeps the text on the grid.
        origin.rx() += cells * FControl.Geometry.CharWidth();
        rest.remove_prefix(length);
    }
    if (span.Run.SyntaxCode == aiFoldedCode)
        Frame(span.Rect, span.Foreground);
}

void TLinePainter::PaintLineBreak(int top, int line) {
    if (FView.Editor->Has(TEdMode::ShowLineBreaks) && !FHasMarkedRun)
        FText.Draw(FPainter, {FControl.Geometry.XFromCol(FEndCell), top}, LineBreakSign(GetLineBreakStyle(FView, line)),
                   {}, Faded(ToQColor(FColors[aiWhitespace].Foreground())));
}

void TLinePainter::PaintPair(int top, int line) {
    const std::optional<TBracePair>& pair = FDecorations.Pair;
    if (!pair)
        return;
    const TSyntaxAttribute& colors = FColors[aiBraceHighlight];
    for (const TCharPos half : {pair->Near, pair->Mate}) {
        // The halves can be on different lines, and a fold can hide either. Index counts from 0,
        // the column asked of the folds from 1.
        if (half.LineNum != line || FView.Editor->Folds.Hiding({half.Index + 1, line}))
            continue;
        const QRect box(FControl.Geometry.XFromCol(FView.Editor->Ruler(line).AtIndex(half.Index).Cell), top,
                        pair->Size * FControl.Geometry.CharWidth(), FControl.Geometry.CharHeight());
        // The pair's background would cover that of a block or match, so there it gets the frame
        // alone.
        const bool marked = std::ranges::any_of(FSpans, [&](const TSpan& span) {
            return span.Run.MarkAttr != TMarkAttr::None && span.Rect.intersects(box);
        });
        if (!marked && !colors.DefaultBG)
            FPainter.fillRect(box, ToQColor(colors.BackgroundColor));
        Frame(box, colors.DefaultFG ? Faded(ToQColor(clWindowText)) : ToQColor(colors.ForegroundColor));
    }
}

void TLinePainter::PaintMargin(int top, int height) {
    // A margin of 80 is drawn at the left edge of cell 81. Once that cell is scrolled off to the
    // left, the line would land in the gutter.
    const int cell = FView.Editor->RightMargin + 1;
    if (FView.Editor->Has(TEdMode::VisibleRightMargin) && cell >= FView.WinLeftCol)
        FPainter.fillRect(FControl.Geometry.XFromCol(cell), top, 1, height,
                          ToQColor(FColors[aiRightMargin].Foreground()));
}

void TLinePainter::PaintMarks(int top, int line) {
    const QRect row(0, top, FControl.Client.width(), FControl.Geometry.CharHeight());
    // The row's own text serves, unless it shows signs in place of tabs and spaces.
    const bool signs = FContext.TabChar || FContext.SpaceChar;
    std::optional<TShownText> plain;
    ForEachMark(FControl, line, [&](TCustomEditorLineMark& mark) {
        // Fetched at the first mark and kept for the rest, so a line without marks costs nothing.
        if (signs && !plain)
            plain = FControl.ShownTextAtLine(line);
        const std::string_view text = plain ? std::string_view(plain->Text) : FContext.Buf;
        const int firstCol = plain ? plain->FirstCol : FContext.SkippedCols + 1;
        // Saved around each mark, so that a pen or clip set by one does not reach the next.
        FPainter.save();
        FPainter.setClipRect(row);
        mark.DrawMark({*FControl.Page.CurEditView(), line, text, row, firstCol}, FPainter);
        FPainter.restore();
    });
}

/// Four strips, which stay sharp at any scale as a pen's line does not.
void TLinePainter::Frame(const QRect& rect, const QColor& color) {
    // A rectangle at most 2 pixels wide or high has no inside left and is filled whole.
    for (const QRect& side : QRegion(rect) - QRegion(rect.adjusted(1, 1, -1, -1)))
        FPainter.fillRect(side, color);
}

}  // namespace tavrin
