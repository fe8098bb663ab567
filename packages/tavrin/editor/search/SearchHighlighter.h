#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/Event.h"
#include "tavrin/editor-core/kernel/EK.h"

namespace qvreditu {
class TSearchPattern;
}

/// Marks every match of the last search, in all pages of a buffer. A text without a buffer gets no marks.
namespace tavrin {

/// Replaces the marks of the view's text with those of every match of the pattern, each within one line; those of a
/// plain text may overlap, where an expression's match takes its whole length. The lines in view are marked at once,
/// and so are those that come into view in any page of the text meanwhile, the others in slices that leave the window
/// free between them; the count is known once every line is scanned, and told to every page of the text.
/// A later call, a change of the text or the end of the marks cancels the scan; a pattern that fails ends the marks.
void HighlightMatches(TEkView& view, std::shared_ptr<TSearchPattern> pattern, bool regExp);
/// Whether the marks are those of this very pattern, in the text as it is now.
bool HighlightsMatchesOf(const TEkView& view, const TSearchPattern& pattern);
void EndSearchHighlighting(TEkView& view);
/// Sent when a scan that went on in slices has counted every match, with a view of the text: any of its pages.
TEvent<TEkView&>& MatchesCounted();
/// Nothing while no search is highlighted, while its matches are still being counted, or once the text has changed.
std::optional<int> GetMatchCount(const TEkView& view);

}  // namespace tavrin
