#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "tavrin/editor-core/kernel/EK.h"

namespace qvreditu {
class TSearchPattern;
}

/// Marks every match of the last search, in all pages of a buffer. A text without a buffer gets no marks.
namespace tavrin {

/// Replaces the marks of the view's text. The matches are in order, and each lies within one line.
void HighlightMatches(TEkView& view, std::shared_ptr<const TSearchPattern> pattern, std::vector<TCharRange> matches);
/// Whether the marks are those of this very pattern, in the text as it is now.
bool HighlightsMatchesOf(const TEkView& view, const TSearchPattern& pattern);
void EndSearchHighlighting(TEkView& view);
/// Nothing while no search is highlighted, or once the text has changed.
std::optional<int> GetMatchCount(const TEkView& view);

}  // namespace tavrin
