#pragma once

#include <QColor>
#include <QIcon>

#include "edit-engine/View.h"
#include "tavrin/editor/control/paint/RunColors.h"

class QPainter;

namespace tavrin {

class TCellText;
struct TPaintedControl;

/// It scales to any row height.
QIcon GutterIcon(TGutterGlyph glyph);
/// The lowest of the bookmarks 0 to 9 that is on the line.
std::optional<int> BookmarkOnLine(const qvreditu::TEkView& view, int line);

/// Paints the gutter of a control that shows a page. It lives for one paint event.
class TGutterPainter {
public:
    TGutterPainter(const TPaintedControl& control, QPainter& painter, TCellText& text);

    void PaintRow(int top, int line);
    void PaintEmpty(int top, int height);

private:
    void PaintGlyphs(int top, int line);
    void PaintNumber(int top, int line);
    void PaintAnnotation(int top, int line);
    void PaintModifiedBar(int top, int line);
    void PaintFold(int top, int line);

    const TPaintedControl& FControl;
    const qvreditu::TEkView& FView;
    const TSyntaxAttributes& FColors;
    QPainter& FPainter;
    TCellText& FText;
    int FRowHeight;
};

}  // namespace tavrin
