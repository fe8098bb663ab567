#include "tavrin/editor/search/SearchHighlighter.h"

#include <QPainter>

#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/marks/LineMarks.h"
#include "tavrin/editor-core/views/EditControlIntf.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/paint/CellText.h"
#include "tavrin/editor/control/paint/PaintedControl.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr int EveryLine = 0;

/// Exists only while there is something to show, so that painting costs nothing at other times.
class TSearchHighlighter : public TCustomEditorLineMark {
public:
    TSearchHighlighter(std::shared_ptr<const TSearchPattern> pattern, std::vector<TCharRange> matches,
                       uint64_t revision)
        : FPattern(std::move(pattern)), FMatchLocations(std::move(matches)), FRevision(revision) {}

    bool Describes(const TEkView& view) const { return view.Editor->Revision() == FRevision; }
    const TSearchPattern* Pattern() const { return FPattern.get(); }
    int GetMatchCount() const { return static_cast<int>(FMatchLocations.size()); }

    void DrawMark(const TMarkedLine& line, QPainter& painter) override {
        const TEkView& view = line.View.EkView;
        const auto* control = dynamic_cast<const IPaintedControl*>(line.View.Editor.Get());
        const auto matches = std::ranges::equal_range(FMatchLocations, line.Line, {},
                                                      [](const TCharRange& match) { return match.Start.LineNum; });
        if (!control || matches.empty() || !Describes(view))
            return;
        const TPaintedControl& painted = control->Painted();
        const TEditorGeometry& geometry = painted.Geometry;

        const TLineRuler ruler = view.Editor->Ruler(line.Line);
        const auto boxOf = [&](TSpot start, TSpot after) {
            const int left = geometry.XFromCol(start.Cell);
            return QRect(left, line.Rect.top(), geometry.XFromCol(after.Cell) - left, line.Rect.height());
        };
        // The match that the search has moved to has colours of its own.
        QRegion room = line.Rect.adjusted(geometry.LeftGutter(), 0, 0, 0);
        if (view.Match && view.Match->Start.LineNum == line.Line)
            room -= boxOf(ruler.AtIndex(view.Match->Start.Index), ruler.AtIndex(view.Match->After.Index));

        const TSyntaxAttribute& look = (*painted.Colors)[aiAdditionalSearchMatch];
        const int first = ruler.AtCell(view.WinLeftCol).Index;
        const int last = ruler.AtCell(view.WinLeftCol + view.WinWidth).Index;
        FText.SetFonts(*painted.Fonts);
        for (const TCharRange& match : matches) {
            if (match.After.Index <= first || match.Start.Index > last || view.Editor->Folds.Hiding(match.After))
                continue;
            const TSpot start = ruler.AtIndex(match.Start.Index), after = ruler.AtIndex(match.After.Index);
            const QRect box = boxOf(start, after);
            // A match that begins left of the window is drawn from the first column that the line's text holds.
            const TSpot from = start.Col >= line.FirstCol ? start : ruler.AtCol(line.FirstCol);
            const std::string_view text = line.Text.substr(std::min<size_t>(from.Col - line.FirstCol, line.Text.size()),
                                                           std::max(after.Col - from.Col, 0));
            painter.setClipRegion(room & box);
            painter.fillRect(box, ToQColor(look.Background()));
            FText.Draw(painter, {geometry.XFromCol(from.Cell), box.top()}, text, look.Modifier,
                       ToQColor(look.Foreground()));
        }
    }

private:
    std::shared_ptr<const TSearchPattern> FPattern;
    std::vector<TCharRange> FMatchLocations;
    uint64_t FRevision;
    TCellText FText;
};

TEditorLineMarks* MarksOf(const TEkView& view) {
    TEditView* page = TEditView::Of(view);
    return page ? page->GetEditorLineMarks() : nullptr;
}

TSearchHighlighter* HighlighterOf(const TEkView& view) {
    if (const TEditorLineMarks* marks = MarksOf(view))
        for (const auto& mark : marks->MarksOf(EveryLine))
            if (auto* highlighter = dynamic_cast<TSearchHighlighter*>(mark.get()))
                return highlighter;
    return nullptr;
}

void Repaint(TEkView& view) {
    EkEval(view, {TEdOp::PaintAllViews});
    RefreshEditors(view);
}

}  // namespace

void HighlightMatches(TEkView& view, std::shared_ptr<const TSearchPattern> pattern, std::vector<TCharRange> matches) {
    TEditorLineMarks* marks = MarksOf(view);
    if (!marks)
        return;
    if (const TSearchHighlighter* old = HighlighterOf(view))
        marks->RemoveLineMark(EveryLine, old);
    marks->AddLineMark(EveryLine, std::make_unique<TSearchHighlighter>(std::move(pattern), std::move(matches),
                                                                       view.Editor->Revision()));
    Repaint(view);
}

bool HighlightsMatchesOf(const TEkView& view, const TSearchPattern& pattern) {
    const TSearchHighlighter* highlighter = HighlighterOf(view);
    return highlighter && highlighter->Describes(view) && highlighter->Pattern() == &pattern;
}

void EndSearchHighlighting(TEkView& view) {
    if (const TSearchHighlighter* highlighter = HighlighterOf(view)) {
        MarksOf(view)->RemoveLineMark(EveryLine, highlighter);
        Repaint(view);
    }
}

std::optional<int> GetMatchCount(const TEkView& view) {
    const TSearchHighlighter* highlighter = HighlighterOf(view);
    return highlighter && highlighter->Describes(view) ? std::optional(highlighter->GetMatchCount()) : std::nullopt;
}

}  // namespace tavrin
