#include "tavrin/editor/search/VClient.h"

#include "base/Format.h"
#include "base/Scope.h"
#include "edit-engine/search/SearchPattern.h"
#include "edit-engine/search/Searching.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/search/SearchHighlighter.h"
#include "tavrin/services/parser/ParserThread.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

/// By TSearchResult.
constexpr std::string_view ErrorTexts[] = {
    "",
    "Tried to search selected text from cursor but cursor is outside selected text",
    "Tried to search selected text but no text is selected",
    "Tried to search selected text but no text is selected",
    "The search string cannot be blank.",
    "Search pattern too big",
    "Too many {}s",
    "Unmatched ()s",
    "Unmatched {}s",
    "A * or + operand could be empty",
    "Cannot nest the a *, +, or ? operator",
    "Invalid [] range",
    "Unmatched []s",
    "A ?, +, or * should follow a character",
    "Trailing '\\'",
    "Internal error",
};

std::string PatternOf(std::string_view text, TEdSearchFlags flags, bool briefRegEx) {
    return briefRegEx ? BriefToEk(text, flags) : std::string(text);
}

/// Replaces one match or all, asking about each if it is to.
class TReplaceRun {
public:
    TReplaceRun(TEkView& view, const TReplaceQuery& query, TEdSearchRec& search)
        : FView(view),
          FQuery(query),
          FSearch(search),
          FAsking(search.PromptOnReplace && query),
          FAll(search.ReplaceAll) {}

    TSearchOutcome Run() {
        const TFinally finish([this] { FinishSearch(FView, FState); });
        if (!FindFirst())
            return {false, FState.Error};
        while (HandleMatch() && FAll && FindNext()) {
        }
        return {true, FState.Error};
    }

private:
    /// The block is the scope, and must outlast the moves of the caret. Never held over a question: it locks the
    /// engine.
    TScopedEdModes KeepingBlock() { return {FView, TEdMode::PersistentBlocks}; }

    bool FindFirst() {
        const TScopedEdModes keep = KeepingBlock();
        return StartSearch(FView, FSearch.SearchText, FSearch.ReplaceFlags, FState, FSearch.BriefRegEx).Found;
    }

    bool FindNext() {
        const TScopedEdModes keep = KeepingBlock();
        return SearchAgain(FView, FState);
    }

    /// Answers whether to go on.
    bool HandleMatch() {
        if (!FAsking)
            return Replace();
        ShowMatch(FView, !FSearch.ReplaceFlags.Has(sfGoForward));
        switch (FQuery(FSearch.SearchText)) {
            case rqNo: return true;
            case rqCancel: return false;
            case rqAll:
                FAsking = false;
                FAll = true;
                break;
            case rqYes: break;
        }
        return Replace();
    }

    /// Once nothing is asked, the rest goes in one call, which replaces a line's matches at once.
    bool Replace() {
        const TScopedEdModes keep = KeepingBlock();
        int replaced = 0;
        const bool rest = FAll && !FAsking;
        const TEdResult result =
            EkEval(FView, {TReplaceArgs{&FState, FSearch.ReplaceText, rest ? &replaced : nullptr}});
        if (result == TEdResult::ReadOnly) {
            TEditView* page = TEditView::Of(FView);
            throw EEditorError(Format("The edit buffer of '%s' is marked read-only", page ? page->GetFileName() : ""));
        }
        FSearch.ReplaceCount += rest ? replaced : result == TEdResult::Ok;
        return result == TEdResult::Ok && !rest;
    }

    TEkView& FView;
    const TReplaceQuery& FQuery;
    TEdSearchRec& FSearch;
    TSearchState FState;
    bool FAsking, FAll;
};

}  // namespace

TSearchOutcome StartSearch(TEkView& view, std::string_view text, TEdSearchFlags flags, TSearchState& state,
                           bool briefRegEx) {
    bool found = false;
    const std::string pattern = PatternOf(text, flags, briefRegEx);
    EkEval(view, {TEdOp::InvalidateMatch, TSearchArgs{flags, pattern, &state, &found}});
    if (found)
        EkEval(view, {TEdOp::CenterFixScreenPos});
    return {found, state.Error};
}

void FinishSearch(TEkView& view, TSearchState& state) {
    EkEval(view, {TEndSearchArgs{&state}, TEdOp::FixScreenPos, TEdOp::EndMac});
}

void ShowMatch(TEkView& view, bool backward) {
    // By way of its other end, so that all of it comes into sight.
    EkEval(view, {TMoveCursorToMatchArgs{!backward}, TEdOp::CenterFixScreenPos, TMoveCursorToMatchArgs{backward},
                  TEdOp::FixScreenPos});
}

void FindAllMatches(TEkView& view, const TEdSearchRec& search) {
    if (!EnvironmentOptions().ShowAllSearchMatches.Value())
        return EndSearchHighlighting(view);
    const TEdSearchFlags flags = search.SearchFlags;
    const auto pattern = searching::PatternFor(view, PatternOf(search.SearchText, flags, search.BriefRegEx), flags);
    if (pattern->Error() != SearchOk)
        return EndSearchHighlighting(view);
    if (!HighlightsMatchesOf(view, *pattern))
        HighlightMatches(view, pattern, flags.Has(sfRegExp));
}

TSearchOutcome DoInternalSearch(TEkView& view, const TEdSearchRec& search) {
    const TWaitCursor wait;
    const std::optional<TCharRange> last = view.Match;
    TSearchState state;
    TSearchOutcome outcome = StartSearch(view, search.SearchText, search.SearchFlags, state, search.BriefRegEx);
    // The caret never gets beyond an empty match, such as that of "$".
    if (last && view.Match == last && last->Start == last->After && search.SearchFlags.Has(sfFromCursor))
        outcome = {SearchAgain(view, state), state.Error};
    FinishSearch(view, state);
    ResetEphemerals(view);
    if (outcome.Found)
        ShowMatch(view, !search.SearchFlags.Has(sfGoForward));
    // Once the caret is at the match, so that the lines around it are marked first.
    if (search.SearchFlags.Has(sfWholeFile))
        FindAllMatches(view, search);
    EnvironmentOptions().LastSearch = lsSearch;
    return outcome;
}

TSearchOutcome ExecuteSearch(TEkView& view, const TEdSearchRec& search) {
    TSearchState state;
    const TSearchOutcome outcome = StartSearch(view, search.SearchText, search.SearchFlags, state, search.BriefRegEx);
    FinishSearch(view, state);
    ShowMatch(view, search.SearchFlags.Has(sfGoForward));
    FindAllMatches(view, search);
    EnvironmentOptions().LastSearch = lsSearch;
    return outcome;
}

TSearchOutcome DoInternalReplace(TEkView& view, const TReplaceQuery& query, TEdSearchRec& search) {
    const TWaitCursor wait;
    const TParseLock parserRests;
    EndSearchHighlighting(view);
    search.ReplaceCount = 0;
    StartPlayback(view);
    const TFinally oneStep([&] {
        InvalidateMatch(view);
        StopPlayback(view);
    });

    const TSearchOutcome outcome = TReplaceRun(view, query, search).Run();
    if (!outcome.Found)
        return outcome;
    if (!search.ReplaceFlags.Has(sfWholeFile) && !view.Editor->Has(TEdMode::PersistentBlocks))
        HideBlock(view);
    EnvironmentOptions().LastSearch = lsReplace;
    return outcome;
}

std::string GetSearchErrorString(TSearchResult error) {
    return std::string(ErrorTexts[std::min(static_cast<size_t>(error), std::size(ErrorTexts) - 1)]);
}

std::string ExplainSearchError(TSearchResult error) {
    const char* reason = "\nThe search was given up, because the expression takes too long to match.";
    return GetSearchErrorString(error) + (error == SearchInternalError ? reason : "");
}

void ShowSearchError(TSearchResult error, std::string_view searchText) {
    if (error == SearchOk)
        ShowMessage(Format("Search string '%s' not found", searchText));
    else
        MessageDlg(ExplainSearchError(error), TMsgDlgType::Error);
}

bool SearchWrapDialog(bool forward) {
    TMessageBox question{
        .Text = forward ? "Restart search from the beginning of the file?" : "Restart search from the end of the file?",
        .Type = TMsgDlgType::Confirmation,
        .Buttons = Yes | No,
        .Caption = "Search Match Not Found",
        .CheckBoxCaption = "&Wrap around without asking",
        .Prepare = [](QWidget& dialog) { SetComponentName(&dialog, "SearchWrapDlg"); }};
    const bool wrap = question.Show() == Yes;
    if (question.Checked)
        EnvironmentOptions().SearchWrapAround.Set(wrap);
    return wrap;
}

}  // namespace tavrin
