#pragma once

#include <QColor>
#include <QRect>

#include "tavrin/editor/control/paint/BracePair.h"
#include "tavrin/editor/control/paint/RunColors.h"

class QPainter;

namespace tavrin {

class TCellText;
struct TPaintedControl;

/// What a control shows in its text that the engine does not know of.
struct TLineDecorations {
    std::optional<TBracePair> Pair;
    std::optional<TEdPos> Hotlink;
};

/// Paints the text of a control that shows a page. It lives for one paint event.
class TLinePainter {
public:
    TLinePainter(const TPaintedControl& control, QPainter& painter, TCellText& text,
                 const TLineDecorations& decorations);

    void PaintRow(int top, int line);
    void PaintEmpty(int top, int height);

private:
    /// What shows of one run.
    struct TSpan {
        TAttrEntry Run;
        std::string_view Text;
        QRect Rect;
        QColor Foreground, Background;
        TFontStyles Styles;
    };

    void LayOut(int top, int line);
    void AddSpan(TAttrEntry run, std::string_view text, const QRect& rect, int line);
    void PaintText(const TSpan& span);
    void PaintLineBreak(int top, int line);
    void PaintPair(int top, int line);
    void PaintMargin(int top, int height);
    void PaintMarks(int top, int line);
    void Frame(const QRect& rect, const QColor& color);

    const TPaintedControl& FControl;
    TEkView& FView;
    const TSyntaxAttributes& FColors;
    QPainter& FPainter;
    TCellText& FText;
    const TLineDecorations& FDecorations;
    TPaintContext FContext;

    // Of the row being painted
    TLineLook FLook;
    bool FHasMarkedRun = false;
    std::vector<TSpan> FSpans;
    int FEndCell = 1;
};

}  // namespace tavrin
