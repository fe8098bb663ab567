/*
 * Draws the gutter beside the text, a row or an empty stretch at a time. PaintRow lays the
 * backgrounds first and then puts the number, the annotation, the bar for changed lines, the fold
 * sign and the icons over them, so a later layer covers an earlier one where they meet. The layers
 * take their columns from the gutter layout of the control's geometry, and leave out what is
 * switched off or has no room. Which breakpoint or execution glyph a line gets follows from its
 * flags; this code decides where it stands.
 */
#include "tavrin/editor/control/paint/GutterPainter.h"

#include <QPainter>

#include "base/Utf8.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/paint/CellText.h"
#include "tavrin/editor/control/paint/PaintedControl.h"
#include "ui/Images.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr int NumberedBookmarks = 10;

/// Red for the newest lines, almost white for the oldest.
QColor IntensityColor(int tenths) {
    // For 0 to 10 the mask changes nothing: 10 gives 48, a strong red, and 0 gives 248, nearly
    // white. Beyond that it wraps, so the value still fits a colour channel: 13 gives -12, which
    // becomes 244.
    const int pale = (48 + 20 * (10 - tenths)) & 0xFF;
    return {255, pale, pale};
}

// The font comes by value because its size is changed here, and Qt wants a pixel size above zero.
// In a box 16 high the size is 10, and the digit is centred in the upper 14 pixels, which lifts it
// by one.
void PaintBookmark(QPainter& painter, const QRect& box, int number, QFont font) {
    GutterIcon(TGutterGlyph::Bookmark).paint(&painter, box);
    font.setPixelSize(std::max(box.height() * 5 / 8, 1));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(0, 0, 0, -box.height() / 6), Qt::AlignCenter, QString::number(number));
}

}  // namespace

QIcon GutterIcon(TGutterGlyph glyph) {
    // Indexed by the glyph's value, so the names must stay in the order of TGutterGlyph.
    static constexpr const char* Names[] = {"",
                                            "gutter-break",
                                            "gutter-break-verified",
                                            "gutter-break-invalid",
                                            "gutter-disabled",
                                            "gutter-disabled-verified",
                                            "gutter-disabled-invalid",
                                            "gutter-execution",
                                            "gutter-execution-other",
                                            "gutter-code",
                                            "gutter-code-verified",
                                            "gutter-bookmark",
                                            "gutter-code-nodebug"};
    return ThemeIcon(Names[static_cast<int>(glyph)]);
}

std::optional<int> BookmarkOnLine(const TEkView& view, int line) {
    for (int number = 0; number < NumberedBookmarks; ++number)
        if (GetMarkerPos(view, FirstBookmarkMarker + number).LineNum == line)
            return number;
    return {};
}

// The view and the colour table are dereferenced at once, so the control must have a page by now.
// The row height is read once and holds for the painter's life.
TGutterPainter::TGutterPainter(const TPaintedControl& control, QPainter& painter, TCellText& text)
    : FControl(control),
      FView(*control.Page.EkView()),
      FColors(*control.Colors),
      FPainter(painter),
      FText(text),
      FRowHeight(control.Geometry.CharHeight()) {}

void TGutterPainter::PaintEmpty(int top, int height) {
    const TGutterLayout& gutter = FControl.Geometry.Gutter();
    // TLinePainter::PaintEmpty chooses in the same way, which lets the strip next to the text
    // match the text's paper.
    const TSyntaxAttribute& paper = FColors[GetSyntaxHilighter(FView) ? aiWhitespace : aiPlainText];
    FPainter.fillRect(0, top, gutter.FoldsLeft(), height, ToQColor(FColors[aiLineNumber].Background()));
    FPainter.fillRect(gutter.FoldsLeft(), top, gutter.Folds, height, ToQColor(FColors[aiCodeFoldingTree].Background()));
    FPainter.fillRect(gutter.Width() - gutter.TextLine, top, gutter.TextLine, height, ToQColor(paper.Background()));
}

void TGutterPainter::PaintRow(int top, int line) {
    PaintEmpty(top, FRowHeight);
    PaintNumber(top, line);
    PaintAnnotation(top, line);
    PaintModifiedBar(top, line);
    PaintFold(top, line);
    PaintGlyphs(top, line);
}

void TGutterPainter::PaintGlyphs(int top, int line) {
    const int strip = FControl.Geometry.Gutter().Glyphs, size = std::min(FRowHeight, strip);
    const uint16_t flags = FView.Editor->LineFlags(line);
    if (size == 0)
        return;

    // With a strip of 30 and rows of 16 the box is 16 wide and starts at 2; in rows of 20 it would
    // also move down by 2.
    QRect box(std::min((strip - size) / 2, 2), top + (FRowHeight - size) / 2, size, size);
    if (const std::optional<int> bookmark = BookmarkOnLine(FView, line)) {
        PaintBookmark(FPainter, box, *bookmark, FControl.Fonts->Font(TFontStyle::Bold));
        // The other icons move right so that part of the bookmark still shows. With a strip of 30
        // and a size of 16 the shift is 13; it is never more than the size.
        box.translate(std::min(std::max((strip - 4) / 2, 4), size), 0);
    }
    const bool hasCode = FControl.Page.CurEditView()->IsBreakpointableLine(FControl.Geometry.RealToFrozen(line));
    if (const TGutterGlyph glyph = BreakpointGlyph(flags, hasCode); glyph != TGutterGlyph::None)
        GutterIcon(glyph).paint(&FPainter, box);
    // Drawn over the breakpoint, but up to 4 pixels to the right, as far as the strip has room. In
    // a strip of 30 a box from 2 to 17 moves by 4, and one that a bookmark has pushed to 15 stays
    // where it is.
    if (const TGutterGlyph glyph = ExecutionGlyph(flags); glyph != TGutterGlyph::None)
        GutterIcon(glyph).paint(&FPainter, box.translated(std::clamp(strip - box.right() - 1, 0, 4), 0));
}

void TGutterPainter::PaintNumber(int top, int line) {
    const TEnvironmentOptions& options = EnvironmentOptions();
    if (!options.ShowLineNumbers.Value() || !FControl.DisplayLineNumbers)
        return;
    const bool numbered = line % 10 == 0 || line == FView.Cursor.LineNum || options.NumberAllLines.Value();
    const std::string text = numbered ? std::to_string(line) : line % 5 == 0 ? "-" : "·";
    const int right = FControl.Geometry.Gutter().Glyphs + FControl.Geometry.Gutter().LineNumbers + 1;
    // Aligns to the right with one cell left free. Characters are counted, not bytes, since the
    // dot takes two bytes in UTF-8. With right at 71 and cells of 8, "120" starts at 39 and ends
    // at 63.
    const int left = right - (static_cast<int>(CharCount(text)) + 1) * FControl.Geometry.CharWidth();
    FText.Draw(FPainter, {left, top}, text, {}, ToQColor(FColors[aiLineNumber].Foreground()));
}

void TGutterPainter::PaintAnnotation(int top, int line) {
    const Ref<IOTAAnnotationLineProvider>& provider = FControl.Annotations;
    if (!provider || line > provider->GetCount())
        return;
    const TGutterLayout& gutter = FControl.Geometry.Gutter();
    const QRect cell(gutter.Glyphs + gutter.LineNumbers, top, gutter.Annotations, FRowHeight);
    const std::string text = provider->GetGutterInfo(line);
    const int tenths = provider->GetIntensity(line) / 100;
    // An intensity of 1000 gives 10, the strongest red. A quotient of -1, as from -100, means that
    // the line has no tint and keeps the table's colours.
    const bool tinted = tenths != -1;
    if (tinted)
        FPainter.fillRect(cell.adjusted(2, 0, 0, 0), IntensityColor(tenths));
    FText.Draw(FPainter, cell.topLeft() + QPoint(2, 0), LeftChars(text, cell.width() / FControl.Geometry.CharWidth()),
               {}, tinted ? QColor(Qt::black) : ToQColor(FColors[aiPlainText].Foreground()));
}

void TGutterPainter::PaintModifiedBar(int top, int line) {
    if (!FControl.ShowModifiedLines)
        return;
    const TSyntaxAttribute& colors = FColors[aiModifiedLine];
    const uint16_t flags = FView.Editor->LineFlags(line);
    // The division comes first, so widths of 8 and 10 both give 6: a bar 4 wide that ends one
    // pixel short of the folds. The minimum of 4 leaves a bar of 2.
    const int room = std::max(4, FControl.Geometry.CharWidth() / 4 * 3);
    const QRect bar(FControl.Geometry.Gutter().FoldsLeft() - room + 1, top, room - 2, FRowHeight);
    // Unsaved wins over saved. One attribute serves both, its background for unsaved and its
    // foreground for saved lines, and a default colour there means no bar.
    if (flags & LineFlagUnsaved) {
        if (!colors.DefaultBG)
            FPainter.fillRect(bar, ToQColor(colors.BackgroundColor));
    } else if ((flags & LineFlagSaved) && !colors.DefaultFG) {
        FPainter.fillRect(bar, ToQColor(colors.ForegroundColor));
    }
}

void TGutterPainter::PaintFold(int top, int line) {
    const int size = FControl.Geometry.Gutter().Folds;
    if (size == 0 || !IsElisionTreePresent(FView))
        return;
    const QColor ink = ToQColor(FColors[aiCodeFoldingTree].Foreground());
    const QRect box(FControl.Geometry.Gutter().FoldsLeft() - 1, top + (FRowHeight - size + 1) / 2, size, size);
    const QPoint middle = box.center();
    const int bottom = top + FRowHeight;
    // The pixel row `to` is not painted itself.
    const auto stem = [&](int from, int to) { FPainter.fillRect(middle.x(), from, 1, to - from, ink); };

    if (IsStartOfElisionBlock(FView, line)) {
        FPainter.fillRect(box, ink);
        FPainter.fillRect(box.adjusted(1, 1, -1, -1), ToQColor(FColors[aiCodeFoldingTree].Background()));
        FPainter.fillRect(box.left() + 2, middle.y(), size - 4, 1, ink);
        // The upright stroke turns the minus into a plus for a folded block. An open block gets a
        // stem down to the next row instead.
        if (BlockIsElided(FView, line))
            stem(box.top() + 2, box.bottom() - 1);
        else
            stem(box.bottom(), bottom);
    } else if (IsEndOfElisionBlock(FView, line)) {
        // An outer block may go on below the one that ends here, and then the stem must reach the
        // next row. If that row starts a block it draws nothing above its box, so the stem can
        // stop at the tick.
        const bool goesOn = IsInElisionBlock(FView, line + 1) && !IsStartOfElisionBlock(FView, line + 1);
        stem(top, goesOn ? bottom : box.bottom());
        FPainter.fillRect(middle.x(), box.bottom() - 1, size / 2 + 1, 1, ink);
    } else if (IsInElisionBlock(FView, line)) {
        stem(top, bottom);
    }
}

}  // namespace tavrin
