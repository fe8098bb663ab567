/*
 * Matches the text at the caret against the editor's PairTable, row by row, and has FindMate ask
 * the engine for the partner of the first half that fits.
 */
#include "tavrin/editor/control/paint/BracePair.h"

#include "edit-engine/Queries.h"
#include "edit-engine/search/Pairs.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"

namespace tavrin {
namespace {

bool StartsWithHalf(std::string_view text, const TPairDesc& pair) {
    if (!pair.TwoChars)
        return text.starts_with(pair.StartFirst) || text.starts_with(pair.EndSecond);
    return text.starts_with(std::string{pair.StartFirst, pair.StartSecond}) ||
           text.starts_with(std::string{pair.EndFirst, pair.EndSecond});
}

// A pair without ImpliedDir is searched a second time with the other flag, and its mate counts
// only on the line of `pos`.
std::optional<TCharPos> FindMate(TEkView& view, TCharPos pos, const TPairDesc& pair) {
    const TScopedEdModes quiet = TScopedEdModes::Quiet(view);
    std::optional<TCharPos> mate = FindPartner(*view.Editor, pos, false, pair.Nestable == 1);
    if (!mate && !pair.ImpliedDir)
        mate = FindPartner(*view.Editor, pos, true, pair.Nestable == 1);
    return mate && (pair.ImpliedDir || mate->LineNum == pos.LineNum) ? mate : std::nullopt;
}

}  // namespace

std::optional<TBracePair> CalcPairInfo(TEkView& view, bool extended) {
    const TCharPos caret = queries::Caret(view);
    const std::string_view text = view.Editor->Text().Line(caret.LineNum);
    for (const TPairDesc& pair : view.Editor->PairTable) {
        const int size = pair.TwoChars ? 2 : 1;
        // With `extended` and a two-character pair, a caret at 5 tries 5, 4 and 3; without it,
        // only 5.
        for (int index = caret.Index; index >= std::max(caret.Index - (extended ? size : 0), 0); --index) {
            if (index >= std::ssize(text) || !StartsWithHalf(text.substr(index), pair))
                continue;
            const TCharPos near{index, caret.LineNum};
            if (const std::optional<TCharPos> mate = FindMate(view, near, pair))
                return TBracePair{near, *mate, size};
            // A half without a mate ends the search: later rows of the table are not tried.
            return {};
        }
    }
    return {};
}

}  // namespace tavrin
