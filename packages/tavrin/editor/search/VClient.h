#pragma once

#include <string>
#include <string_view>

#include "tavrin/editor-core/kernel/EK.h"
#include "tavrin/editor-core/options/EditorTypes.h"

/// The search driver: searches and replaces in a view of the engine. Refreshing the control is left to the caller.
namespace tavrin {

struct TSearchOutcome {
    bool Found = false;
    TSearchResult Error = SearchOk;
};

/// Leaves the caret at the start of the first match.
TSearchOutcome StartSearch(TEkView& view, std::string_view text, TEdSearchFlags flags, TSearchState& state,
                           bool briefRegEx);
void FinishSearch(TEkView& view, TSearchState& state);
/// Puts the caret at the end of the match where a search in that direction goes on.
void ShowMatch(TEkView& view, bool backward);

/// Highlights every match in the text, if the options say so: those around the caret at once, the others soon after,
/// the window served meanwhile. Those of a plain text may overlap.
void FindAllMatches(TEkView& view, const TEdSearchRec& search);
/// One search, which leaves the caret beyond the match.
TSearchOutcome DoInternalSearch(TEkView& view, const TEdSearchRec& search);
/// One step of an incremental search, which leaves the caret before the match.
TSearchOutcome ExecuteSearch(TEkView& view, const TEdSearchRec& search);
/// Sets the record's ReplaceCount; all that it replaces is one step of undo. Without a query every answer is yes.
/// Throws EEditorError when the text is read-only.
TSearchOutcome DoInternalReplace(TEkView& view, const TReplaceQuery& query, TEdSearchRec& search);

std::string GetSearchErrorString(TSearchResult error);
/// The same, with the reason where the text alone gives none.
std::string ExplainSearchError(TSearchResult error);
/// For SearchOk it says that the text was not found.
void ShowSearchError(TSearchResult error, std::string_view searchText);
/// Asks whether to go on from the other end of the file, and lets the user turn the question off.
bool SearchWrapDialog(bool forward);

}  // namespace tavrin
