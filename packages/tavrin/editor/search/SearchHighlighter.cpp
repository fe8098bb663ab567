#include "tavrin/editor/search/SearchHighlighter.h"

#include <QPainter>
#include <chrono>
#include <map>

#include "base/Threads.h"
#include "edit-engine/search/SearchPattern.h"
#include "edit-engine/text/Chars.h"
#include "edit-engine/text/TextStore.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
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
/// What the key or command that starts a search may spend on the matches out of view before it lets the window go.
constexpr TMilliseconds FirstSlice{10};

void Repaint(TEkView& view) {
    EkEval(view, {TEdOp::PaintAllViews});
    RefreshEditors(view);
}

/// Exists only while there is something to show, so that painting costs nothing at other times. It scans the text in
/// slices: the lines in view first, then the others from the top. Its matches are in order: those of the lines scanned
/// from the top, and apart those of the lines scanned ahead of it, the lines in view at the search and those that come
/// into view, in any page, before the scan from the top reaches them, which are scanned as they are painted. Ending it
/// cancels the scan, whose posted slices are dropped with it.
class TSearchHighlighter : public TCustomEditorLineMark, public TObject {
public:
    TSearchHighlighter(TEkView& view, std::shared_ptr<TSearchPattern> pattern, bool regExp)
        : FEditBuffer(*TEditView::Of(view)->GetEditBuffer()),
          FBuffer(view.Editor.get()),
          FPattern(std::move(pattern)),
          FRegExp(regExp),
          FRevision(view.Editor->Revision()) {}

    bool Describes(const TEkView& view) const {
        return view.Editor.get() == FBuffer && view.Editor->Revision() == FRevision;
    }
    const TSearchPattern* Pattern() const { return FPattern.get(); }
    bool Counted() const { return FCounted; }
    int GetMatchCount() const { return static_cast<int>(FMatchLocations.size()); }

    /// Scans the lines in view, then the others for as long as the time given. Answers false where the pattern failed.
    bool Start(const TEkView& view, TMilliseconds time) {
        const TTextStore& store = view.Editor->Text();
        const int first = std::clamp(view.WinTopLine, 1, std::max(store.LineCount(), 1));
        const int last = std::min(store.LineCount(), first + view.WinLength);
        for (int line = first; line <= last; ++line)
            if (!ScanAhead(store, line))
                return false;
        return ScanFor(store, time);
    }

    /// Goes on in a slice of its own after the window has served what waits, until every line is scanned. Any page of
    /// the text serves, so that closing the one that searched leaves the others counted.
    void ScanLater() {
        Post(this, [this] {
            if (FEditBuffer.Views().empty() || !Describes(FEditBuffer.Views().front()->EkView))
                return;
            TEkView& view = FEditBuffer.Views().front()->EkView;
            if (!ScanFor(view.Editor->Text(), PostedCallsSlice))
                return EndSearchHighlighting(view);
            if (!FCounted)
                return ScanLater();
            Repaint(view);
            MatchesCounted().Send(view);
        });
    }

    void DrawMark(const TMarkedLine& line, QPainter& painter) override {
        const TEkView& view = line.View.EkView;
        const auto* control = dynamic_cast<const IPaintedControl*>(line.View.Editor.Get());
        if (!control || !Describes(view))
            return;
        const auto matches = MatchesOn(view, line.Line);
        if (matches.empty())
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
    /// Adds the matches of a line, and answers false where the pattern failed.
    bool Scan(const TTextStore& store, int line, std::vector<TCharRange>& matches) {
        const std::string_view text = store.Line(line);
        for (int from = 0; const std::optional<TRegexMatch> match = FPattern->Find(text, from);) {
            const int start = static_cast<int>(match->Start), after = static_cast<int>(match->End);
            matches.push_back({{start, line}, {after, line}});
            // The tail of what an expression matched is no match of its own.
            from = std::max(NextGlyph(text, start), FRegExp ? after : 0);
        }
        return FPattern->Error() == SearchOk;
    }

    /// Scans a line that the scan from the top has not reached, once. Answers false where the pattern failed.
    bool ScanAhead(const TTextStore& store, int line) {
        if (line < FNextLine || FAhead.contains(line))
            return true;
        return Scan(store, line, FAhead[line]);
    }

    /// Goes on from the top, taking in the lines scanned ahead as it reaches them. Answers false where the pattern
    /// failed.
    bool ScanFor(const TTextStore& store, TMilliseconds time) {
        constexpr int LinesBetweenClocks = 256;
        const auto deadline = std::chrono::steady_clock::now() + time;
        while (FNextLine <= store.LineCount()) {
            // Every line ahead lies at or below the next one.
            if (!FAhead.empty() && FAhead.begin()->first == FNextLine) {
                const auto ahead = FAhead.begin();
                FMatchLocations.insert(FMatchLocations.end(), ahead->second.begin(), ahead->second.end());
                FAhead.erase(ahead);
                ++FNextLine;
                continue;
            }
            if (!Scan(store, FNextLine++, FMatchLocations))
                return false;
            if (FNextLine % LinesBetweenClocks == 0 && std::chrono::steady_clock::now() >= deadline)
                return true;
        }
        FCounted = true;
        return true;
    }

    /// A line that comes into view before the scan from the top has reached it is scanned as it is painted.
    std::span<const TCharRange> MatchesOn(const TEkView& view, int line) {
        if (line >= FNextLine)
            return ScanAhead(view.Editor->Text(), line) ? std::span<const TCharRange>(FAhead[line])
                                                        : std::span<const TCharRange>();
        return std::ranges::equal_range(FMatchLocations, line, {},
                                        [](const TCharRange& match) { return match.Start.LineNum; });
    }

    /// Owns the marks, and so outlives them.
    TEditBuffer& FEditBuffer;
    const TEditorBuffer* FBuffer;
    std::shared_ptr<TSearchPattern> FPattern;
    bool FRegExp;
    uint64_t FRevision;
    std::vector<TCharRange> FMatchLocations;
    /// The matches of the lines scanned ahead of the scan from the top, by line.
    std::map<int, std::vector<TCharRange>> FAhead;
    /// The first line that the scan from the top has not reached.
    int FNextLine = 1;
    bool FCounted = false;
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

}  // namespace

void HighlightMatches(TEkView& view, std::shared_ptr<TSearchPattern> pattern, bool regExp) {
    TEditorLineMarks* marks = MarksOf(view);
    if (!marks)
        return;
    if (const TSearchHighlighter* old = HighlighterOf(view))
        marks->RemoveLineMark(EveryLine, old);
    auto highlighter = std::make_unique<TSearchHighlighter>(view, std::move(pattern), regExp);
    if (highlighter->Start(view, FirstSlice)) {
        auto* added = static_cast<TSearchHighlighter*>(marks->AddLineMark(EveryLine, std::move(highlighter)));
        if (!added->Counted())
            added->ScanLater();
    }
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

TEvent<TEkView&>& MatchesCounted() {
    static TEvent<TEkView&> event;
    return event;
}

std::optional<int> GetMatchCount(const TEkView& view) {
    const TSearchHighlighter* highlighter = HighlighterOf(view);
    return highlighter && highlighter->Describes(view) && highlighter->Counted()
               ? std::optional(highlighter->GetMatchCount())
               : std::nullopt;
}

}  // namespace tavrin
