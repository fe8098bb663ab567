#pragma once

#include "tavrin/editor/control/paint/CellText.h"
#include "tavrin/editor/control/paint/LinePainter.h"
#include "tavrin/editor/control/paint/PaintedControl.h"

class QRegion;

namespace tavrin {

/// Keeps a control's pixels true to its page. It knows what they show, moves those that are still good, and has only
/// the other rows painted. All but Reset and SetFonts need a page.
class TEditorPainter {
public:
    explicit TEditorPainter(TPaintedControl control) : FControl(std::move(control)) {}

    const TPaintedControl& Control() const { return FControl; }

    /// For another page, or other options.
    void Reset();
    void SetFonts(const TEdFontRecord& fonts) { FText.SetFonts(fonts); }
    const std::optional<TEdPos>& Hotlink() const { return FDecorations.Hotlink; }
    void SetHotlink(std::optional<TEdPos> pos);

    /// Turns the engine's dirty rows into requests to paint. Answers by how many pixels it moved the picture down.
    int Flush();
    /// False when the page has scrolled since the last Flush.
    bool InStep() const;
    void Paint(QPainter& painter, const QRegion& region);
    /// What an input method has not committed yet, over the text at the caret.
    void PaintComposition(QPainter& painter, std::string_view text);

private:
    void FollowCaretLine(TEkView& view);
    void FollowPair(TEkView& view);

    TPaintedControl FControl;
    TCellText FText;
    TLineDecorations FDecorations;
    int FLeftCol = 0;
    int FCaretLine = 0;
    /// The text's revision and the caret for which the pair was looked up.
    std::pair<uint64_t, TEdPos> FPairState;
};

}  // namespace tavrin
