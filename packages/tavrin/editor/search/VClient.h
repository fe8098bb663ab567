#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/Event.h"
#include "base/Threads.h"
#include "tavrin/editor-core/kernel/EK.h"
#include "tavrin/editor-core/options/EditorTypes.h"

/// The search driver: searches and replaces in a view of the engine. Refreshing the control is left to the caller.
namespace tavrin {

class TEditBuffer;
class TEditView;

/// What a Replace All of the rest of the matches may spend in each slice between the window's turns.
struct TReplaceSlices {
    /// Before it first lets the window go: a small text is done within it, as it always was.
    TMilliseconds First{10};
    TMilliseconds Later = PostedCallsSlice;
};
/// The slices that the runs take from their start. Nothing makes each slice replace the matches of one line alone,
/// which a test gives to know that a run lasts for as many turns as its text has lines of matches.
inline TReplaceSlices ReplaceSlices;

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

/// A Replace All that goes on in slices between the window's turns, once its first slice left matches to replace. The
/// text is read-only to everything else meanwhile, and all that the run replaces is one step of undo. Ending it early
/// keeps what it replaced so far: so do dropping it, closing its page, and a save or a writer's edit of its text, which
/// end it before they go on.
class TReplaceInSlices : public virtual TObject {
public:
    class TRest;

    TReplaceInSlices(TEditView& page, TEditBuffer& buffer, std::unique_ptr<TRest> rest);
    ~TReplaceInSlices() override;

    /// The matches replaced so far.
    int Replaced() const;
    bool Finished() const { return !FRest; }
    /// Once finished: whether it ended before the last match, and whether the search failed on the way.
    bool Stopped() const { return FStopped; }
    TSearchResult Error() const { return FError; }
    /// The engine's text that it replaces in, which a page that closes may take along.
    const TEditorBuffer* Text() const { return FText; }
    /// Stops where the run is; nothing if it has ended.
    void End();

    /// After every slice, and once as the run ends, for whatever reason.
    TEvent<> Progressed;

private:
    void GoOnLater();
    /// Answers whether there was a run to end.
    bool Finish();

    TWeak<TEditView> FPage;
    TWeak<TEditBuffer> FBuffer;
    const TEditorBuffer* FText;
    std::unique_ptr<TRest> FRest;
    int FReplaced = 0;
    bool FStopped = false;
    TSearchResult FError = SearchOk;
};

/// Whether a Replace All goes on in slices in the text of that view.
bool ReplacingAllIn(const TEkView& view);
/// Stops the Replace All that goes on in the text of that view, keeping what it replaced; answers whether one did.
bool StopReplacingAllIn(const TEkView& view);
/// Throws EEditorError, which says why the text takes no keys, while a Replace All goes on in slices in it or an undo
/// or a redo goes on in parts.
void CheckTakesKeys(const TEkView& view);

/// The same, but a Replace All that its first slice leaves unfinished goes on in `rest`, with ReplaceCount set to what
/// was replaced so far. A text that no page's buffer holds is replaced in one call.
TSearchOutcome DoInternalReplace(TEkView& view, const TReplaceQuery& query, TEdSearchRec& search,
                                 std::unique_ptr<TReplaceInSlices>& rest);

std::string GetSearchErrorString(TSearchResult error);
/// The same, with the reason where the text alone gives none.
std::string ExplainSearchError(TSearchResult error);
/// For SearchOk it says that the text was not found.
void ShowSearchError(TSearchResult error, std::string_view searchText);
/// Asks whether to go on from the other end of the file, and lets the user turn the question off.
bool SearchWrapDialog(bool forward);

}  // namespace tavrin
