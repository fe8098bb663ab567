// The control's commands for searching and replacing: where the options meet the search driver.
#include "base/Scope.h"
#include "edit-engine/Queries.h"
#include "tavrin/editor-core/control/EditorControl.h"
#include "tavrin/editor-core/control/EditorStatus.h"
#include "tavrin/editor-core/control/SearchPanel.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/keyboard/KbClient.h"
#include "tavrin/editor/search/IncrementalSearch.h"
#include "tavrin/editor/search/ReplaceDialog.h"
#include "tavrin/editor/search/SearchHighlighter.h"
#include "tavrin/editor/search/VClient.h"

namespace tavrin {
namespace {

constexpr TEdSearchFlags ScopeFlags{sfWholeFile, sfFromCursor};

// In a block both scope flags go, so neither whole file nor cursor limits the search. Outside a
// block sfWholeFile is added and sfFromCursor stays as it was.
TEdSearchFlags WithScope(TEdSearchFlags flags, bool inBlock) {
    return inBlock ? flags - ScopeFlags : flags | sfWholeFile;
}

/// Whether a search from here leaves nothing of the text unseen.
bool SeesWholeScope(const TEkView& view, TEdSearchFlags flags) {
    // Without sfFromCursor the search starts at an edge and so covers everything. With it, that
    // holds only for a caret at the very start going forward, or at or past the end going back.
    const TCharPos caret = queries::Caret(view);
    return !flags.Has(sfFromCursor) ||
           (flags.Has(sfGoForward) ? caret == TCharPos{0, 1} : caret >= view.Editor->Text().End());
}

TEdSearchRec StoredReplacement() {
    const TEnvironmentOptions& options = EnvironmentOptions();
    return {.SearchText = options.ReplaceSearchText,
            .ReplaceFlags = options.GetReplaceFlags(),
            .ReplaceText = options.ReplaceText,
            .ReplaceAll = options.ReplaceAll,
            .PromptOnReplace = options.ReplacePrompt.Value(),
            .BriefRegEx = options.BRIEFRegEx.Value()};
}

int64_t PackedMatchEnd(const TEkView* view, TCharPos TCharRange::* end) {
    if (!view || !view->Match || view->Match->Start == view->Match->After)
        return 0;
    const TCharPos pos = *view->Match.*end;
    return int64_t{pos.LineNum} * 0x10000 + std::min(pos.Index, 0xFFFF);
}

}  // namespace

void TCustomEditControl::Search() {
    const TEkView* view = EkView();
    if (!view || !SearchPanel)
        return;
    // A block within one line is what to look for, not where.
    const std::optional<TMarkedBlock> block = queries::MarkedBlock(*view->Editor);
    // The block is read only after CursorInBlock has said yes, so the optional is not dereferenced
    // when nothing is marked.
    const bool inBlock = CursorInBlock(*view) && block->Range.Start.LineNum != block->Range.After.LineNum;
    SearchPanel->SearchPanelClose();
    TEnvironmentOptions& options = EnvironmentOptions();
    // The flags are copied before the options are overwritten, because the panel is handed the
    // scope flags as they were: both of them for a block, otherwise just sfWholeFile if it was
    // already set.
    const TEdSearchFlags flags = options.GetSearchFlags();
    options.SetSearchFlags(WithScope(flags, inBlock));
    SearchPanel->ActivateSearchPane(false, inBlock ? flags & ScopeFlags : flags & sfWholeFile);
}

bool TCustomEditControl::Search(const TEdSearchRec& search) {
    if (!EkView())
        return false;
    // Searching and the wrap dialog can end with the control or its view gone, so both are tested
    // again before members are used.
    const TWeak self(this);
    const TEdSearchFlags flags = search.SearchFlags;
    const auto run = [this](const TEdSearchRec& step, bool wrapped) {
        const TSearchOutcome outcome = DoInternalSearch(*EkView(), step);
        ReportMatchCount();
        ShowWrapAround(wrapped && outcome.Found);
        Refresh();
        return outcome;
    };

    // After a change of direction the caret is on the wrong side of the last match.
    if (EkView()->Match && flags.Has(sfFromCursor))
        ShowMatch(*EkView(), !flags.Has(sfGoForward));
    // Reads the caret, so it has to come after ShowMatch has placed it and before the search runs.
    const bool sawAll = SeesWholeScope(*EkView(), flags);
    TSearchOutcome outcome = run(search, false);
    if (outcome.Found)
        return true;

    // A second pass is worth offering only if the first one ended without error, left part of the
    // text unseen and there is a match somewhere. With the caret mid-text, going forward, and all
    // three matches above it, the count is 3 and the search may wrap.
    const bool mayWrap = self && EkView() && outcome.Error == SearchOk && !sawAll && GetMatchCount(*EkView()) != 0 &&
                         flags.HasAny({sfWholeFile, sfWrapAround});
    if (mayWrap) {
        // With sfWrapAround set nobody is asked. A refusal in the dialog returns false without an
        // error message.
        if (!(flags.Has(sfWrapAround) || SearchWrapDialog(flags.Has(sfGoForward))) || !self || !EkView())
            return false;
        // Dropping sfFromCursor makes the second pass start at the edge of the text. It works on a
        // copy, as the caller's record is const.
        TEdSearchRec fromEdge = search;
        fromEdge.SearchFlags -= sfFromCursor;
        outcome = run(fromEdge, true);
    }
    if (!outcome.Found)
        ShowSearchError(outcome.Error, search.SearchText);
    return outcome.Found;
}

void TCustomEditControl::RepeatSearch() {
    // A listener that sets this has done the repeat itself, and the stored search is then left
    // alone.
    bool handled = false;
    OnRepeatSearch.Send(handled);
    const TEnvironmentOptions& options = EnvironmentOptions();
    if (handled || options.LastSearch == lsNone)
        return;
    if (options.LastSearch == lsSearch) {
        // The repeat goes on from the caret, even if the stored flags say to start from an edge.
        Search({.SearchFlags = options.GetSearchFlags() | sfFromCursor,
                .SearchText = options.SearchText,
                .BriefRegEx = options.BRIEFRegEx.Value()});
    } else {
        // This is a copy, so the added sfFromCursor does not reach the stored options.
        TEdSearchRec search = StoredReplacement();
        search.ReplaceFlags |= sfFromCursor;
        Replace(search);
    }
}

int TCustomEditControl::Replace() {
    if (!EkView())
        return 0;
    TEnvironmentOptions& options = EnvironmentOptions();
    const bool inBlock = CursorInBlock(*EkView());
    const TEdSearchFlags flags = options.GetReplaceFlags();
    options.SetReplaceFlags(WithScope(flags, inBlock));
    // Runs on each way out, a cancelled dialog included, and after the replacing below is done.
    // The old scope flags are or-ed into the current ones, which keeps what else was changed
    // meanwhile. It touches only locals and the options, so it also works when the control is
    // gone.
    const TFinally putBack([&] {
        options.SetReplaceFlags(options.GetReplaceFlags() | (inBlock ? flags & ScopeFlags : flags & sfWholeFile));
        options.ReplaceOptions.SavePropValues();
    });

    const TWeak self(this);
    if (!ReplaceDialog() || !self)
        return 0;
    // Read only after the dialog, to pick up what it left in the options.
    TEdSearchRec search = StoredReplacement();
    return Replace(search);
}

int TCustomEditControl::Replace(TEdSearchRec& search) {
    if (!EkView())
        return 0;
    // Refreshes first so that the text on screen is current when the question appears. The caret's
    // rectangle is moved into screen coordinates for it.
    const TReplaceQuery query = [this](const std::string& text) {
        Refresh();
        return ReplaceQuery(text, CaretRect().translated(viewport()->mapToGlobal(QPoint())));
    };
    TSearchOutcome outcome;
    {
        // The inner block ends before any error is shown, so the control is refreshed by then, and
        // also if the replacing throws.
        const TFinally show([this] { Refresh(); });
        outcome = DoInternalReplace(*EkView(), query, search);
    }
    if (!outcome.Found || outcome.Error != SearchOk)
        ShowSearchError(outcome.Error, search.SearchText);
    return search.ReplaceCount;
}

int64_t TCustomEditControl::SearchBegin() const {
    return PackedMatchEnd(EkView(), &TCharRange::Start);
}

int64_t TCustomEditControl::SearchAfter() const {
    return PackedMatchEnd(EkView(), &TCharRange::After);
}

void TCustomEditControl::IncrementalSearch() {
    if (!EkView() || !KbdMac || IsSearchingIncrementally(*this))
        return;
    if (SearchPanel)
        SearchPanel->SearchPanelClose();
    StartIncrementalSearch(*this, *KbdMac);
    TEnvironmentOptions& options = EnvironmentOptions();
    // This changes the stored options, so a later search that reads them starts without these
    // three flags as well.
    options.SetSearchFlags(options.GetSearchFlags() - TEdSearchFlags{sfCase, sfWord, sfRegExp});
    if (SearchPanel && !UseOldSearchUI())
        SearchPanel->ActivateSearchPane(true, {});
    if (FStatus)
        FStatus->SetSearching(true);
}

void TCustomEditControl::EndIncrSearch() {
    StopIncrementalSearch(*this);
    // While the search is still running after the stop, its status and highlighting are left as
    // they are.
    if (IsSearchingIncrementally(*this))
        return;
    if (FStatus && FStatus->Searching())
        FStatus->SetSearching(false);
    if (TEkView* view = EkView())
        EndSearchHighlighting(*view);
}

void TCustomEditControl::ReportMatchCount() {
    if (SearchPanel && EkView())
        SearchPanel->SetMatchCount(GetMatchCount(*EkView()));
}

// Called after each pass of a search with true or false, so a pass that did not wrap also clears
// the mark of an earlier one.
void TCustomEditControl::ShowWrapAround(bool wrapped) {
    if (!FStatus)
        return;
    FStatus->WrapAround = wrapped;
    FStatus->UpdateWrapAround();
    FStatus->UpdateSearchText();
}

}  // namespace tavrin
