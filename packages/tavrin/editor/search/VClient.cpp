#include "tavrin/editor/search/VClient.h"

#include <chrono>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "edit-engine/search/SearchPattern.h"
#include "edit-engine/search/Searching.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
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

/// Replaces one match or all, asking about each if it is to. Given a slice, a Replace All stops once that time has
/// passed and is left unfinished, to go on in later slices.
class TReplaceRun {
public:
    TReplaceRun(TEkView& view, TReplaceQuery query, TEdSearchRec& search, std::optional<TMilliseconds> slice)
        : FView(view),
          FQuery(std::move(query)),
          FSearch(search),
          FAsking(search.PromptOnReplace && FQuery),
          FAll(search.ReplaceAll),
          FSlice(slice) {}

    TSearchOutcome Run() {
        const TFinally finish([this] {
            Finish();
            FCaret = FView.Cursor;
        });
        if (!FindFirst())
            return {false, FState.Error};
        while (HandleMatch() && FAll && FindNext()) {
        }
        return {true, FState.Error};
    }

    /// Replaces the rest of the matches for about that long, from where the last slice left the caret: a click
    /// meanwhile moves no part of the scope out of the run.
    void GoOn(TMilliseconds slice) {
        FSlice = slice;
        const TFinally finish([this] {
            Finish();
            FCaret = FView.Cursor;
        });
        {
            const TScopedEdModes keep = KeepingBlock();
            EkEval(FView, {TGotoEdPosArgs{FCaret}});
        }
        Replace();
    }

    bool Unfinished() const { return FUnfinished; }
    TSearchResult Error() const { return FState.Error; }

    /// Once the run is over, or given up.
    void Finish() {
        if (!FUnfinished)
            FinishSearch(FView, FState);
    }

    void GiveUp() {
        FUnfinished = false;
        Finish();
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
        std::optional<std::chrono::steady_clock::time_point> until;
        if (rest && FSlice)
            until = std::chrono::steady_clock::now() + *FSlice;
        FUnfinished = false;
        const TEdResult result = EkEval(
            FView, {TReplaceArgs{&FState, FSearch.ReplaceText, rest ? &replaced : nullptr, until, &FUnfinished}});
        if (result == TEdResult::ReadOnly) {
            FUnfinished = false;
            TEditView* page = TEditView::Of(FView);
            throw EEditorError(Format("The edit buffer of '%s' is marked read-only", page ? page->GetFileName() : ""));
        }
        if (result != TEdResult::Ok)
            FUnfinished = false;
        FSearch.ReplaceCount += rest ? replaced : result == TEdResult::Ok;
        return result == TEdResult::Ok && !rest;
    }

    TEkView& FView;
    TReplaceQuery FQuery;
    TEdSearchRec& FSearch;
    TSearchState FState;
    bool FAsking, FAll;
    std::optional<TMilliseconds> FSlice;
    bool FUnfinished = false;
    TEdPos FCaret;
};

/// What a replacement run holds from its start to its end.
class TReplaceFrame {
public:
    TReplaceFrame(TEkView& view, TEdSearchRec& search) : FView(view), FSearch(search) {
        EndSearchHighlighting(view);
        search.ReplaceCount = 0;
        StartPlayback(view);
    }

    /// All that it replaced is one step of undo from here.
    void End(bool found) {
        InvalidateMatch(FView);
        StopPlayback(FView);
        if (!found)
            return;
        if (!FSearch.ReplaceFlags.Has(sfWholeFile) && !FView.Editor->Has(TEdMode::PersistentBlocks))
            HideBlock(FView);
        EnvironmentOptions().LastSearch = lsReplace;
    }

    /// The same, by way of another view of the text, once the run's own is gone.
    static void EndWithout(TEkView& other) {
        StopPlayback(other);
        EnvironmentOptions().LastSearch = lsReplace;
    }

private:
    TEkView& FView;
    TEdSearchRec& FSearch;
    /// The background parser never reads a text that the run is changing.
    TParseLock FParserRests;
};

/// The runs that go on, each in a text of its own.
std::vector<TReplaceInSlices*> RunsInSlices;

TReplaceInSlices* RunOn(const TEkView& view) {
    const auto found = std::ranges::find(RunsInSlices, view.Editor.get(), &TReplaceInSlices::Text);
    return found == RunsInSlices.end() ? nullptr : *found;
}

}  // namespace

/// The run, its record and its frame, which a Replace All left unfinished after its first slice.
class TReplaceInSlices::TRest {
public:
    TRest(TEkView& view, TEdSearchRec search, const TReplaceQuery& query)
        : Search(std::move(search)), Frame(view, Search), Run(view, query, Search, ReplaceSlices.First) {}

    TEdSearchRec Search;
    TReplaceFrame Frame;
    TReplaceRun Run;
};

TReplaceInSlices::TReplaceInSlices(TEditView& page, TEditBuffer& buffer, std::unique_ptr<TRest> rest)
    : FPage(&page), FBuffer(&buffer), FText(buffer.GetEkView().Editor.get()), FRest(std::move(rest)) {
    // The text is read-only to everything but the run until it ends.
    ++buffer.GetEkView().Editor->LockRefCount;
    RunsInSlices.push_back(this);
    buffer.EvEndPendingEdits.Add(this, [this] { End(); });
    GoOnLater();
}

TReplaceInSlices::~TReplaceInSlices() {
    Finish();
}

int TReplaceInSlices::Replaced() const {
    return FRest ? FRest->Search.ReplaceCount : FReplaced;
}

void TReplaceInSlices::End() {
    if (Finish())
        Progressed.Send();
}

void TReplaceInSlices::GoOnLater() {
    Post(this, [this] {
        if (!FRest)
            return;
        if (!FPage || !FBuffer)
            return End();
        int& lock = FBuffer->GetEkView().Editor->LockRefCount;
        try {
            --lock;
            const TFinally relock([&lock] { ++lock; });
            FRest->Run.GoOn(ReplaceSlices.Later);
        } catch (...) {
            End();
            throw;
        }
        if (!FRest->Run.Unfinished())
            return End();
        Progressed.Send();
        GoOnLater();
    });
}

bool TReplaceInSlices::Finish() {
    if (!FRest)
        return false;
    const std::unique_ptr<TRest> rest = std::move(FRest);
    std::erase(RunsInSlices, this);
    FReplaced = rest->Search.ReplaceCount;
    FStopped = rest->Run.Unfinished();
    FError = rest->Run.Error();
    // A buffer that is gone takes its views with it, and nothing is left to finish.
    if (!FBuffer)
        return true;
    FBuffer->EvEndPendingEdits.Remove(this);
    TEkView& master = FBuffer->GetEkView();
    --master.Editor->LockRefCount;
    if (FPage) {
        rest->Run.GiveUp();
        rest->Frame.End(true);
    } else {
        TReplaceFrame::EndWithout(master);
    }
    return true;
}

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
    TReplaceFrame frame(view, search);
    bool found = false;
    const TFinally oneStep([&] { frame.End(found); });
    const TSearchOutcome outcome = TReplaceRun(view, query, search, std::nullopt).Run();
    found = outcome.Found;
    return outcome;
}

bool ReplacingAllIn(const TEkView& view) {
    return RunOn(view) != nullptr;
}

bool StopReplacingAllIn(const TEkView& view) {
    TReplaceInSlices* run = RunOn(view);
    if (run)
        run->End();
    return run != nullptr;
}

void CheckTakesKeys(const TEkView& view) {
    if (ReplacingAllIn(view))
        throw EEditorError("Replace All is still replacing in this text: wait for it, or stop it with Esc or Cancel");
    const auto progress = view.Editor->ReversalProgress();
    const auto* buffer = static_cast<const TEditBuffer*>(view.Editor->EditorData);
    if (const std::string editing = progress ? progress->Caption
                                    : buffer ? buffer->ComparingFor()
                                             : "";
        !editing.empty())
        throw EEditorError(Format("%s\u2026 is still editing this text: wait for it", editing));
    if (progress)
        throw EEditorError("Undo is still taking back its edits in this text: wait for it");
}

TSearchOutcome DoInternalReplace(TEkView& view, const TReplaceQuery& query, TEdSearchRec& search,
                                 std::unique_ptr<TReplaceInSlices>& rest) {
    TEditView* page = TEditView::Of(view);
    TEditBuffer* buffer = page ? page->GetEditBuffer() : nullptr;
    if (!buffer || buffer->GetEkView().Editor != view.Editor)
        return DoInternalReplace(view, query, search);
    const TWaitCursor wait;
    auto run = std::make_unique<TReplaceInSlices::TRest>(view, search, query);
    bool found = false;
    const TFinally end([&] {
        search.ReplaceCount = run ? run->Search.ReplaceCount : rest->Replaced();
        if (run && !run->Run.Unfinished())
            run->Frame.End(found);
    });
    const TSearchOutcome outcome = run->Run.Run();
    found = outcome.Found;
    if (run->Run.Unfinished())
        rest = std::unique_ptr<TReplaceInSlices>(new TReplaceInSlices(*page, *buffer, std::move(run)));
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
