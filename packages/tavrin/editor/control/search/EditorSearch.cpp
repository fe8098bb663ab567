#include "tavrin/editor/control/search/EditorSearch.h"

#include "base/Scope.h"
#include "edit-engine/Queries.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/editor/control/SearchPanel.h"
#include "tavrin/editor/keyboard/KbClient.h"
#include "tavrin/editor/search/IncrementalSearch.h"
#include "tavrin/editor/search/ReplaceDialog.h"
#include "tavrin/editor/search/SearchHighlighter.h"
#include "tavrin/editor/search/VClient.h"

namespace tavrin {
namespace {

constexpr TEdSearchFlags ScopeFlags{sfWholeFile, sfFromCursor};

TEdSearchFlags WithScope(TEdSearchFlags flags, bool inBlock) {
    return inBlock ? flags - ScopeFlags : flags | sfWholeFile;
}

/// Whether a search from here leaves nothing of the text unseen.
bool SeesWholeScope(const TEkView& view, TEdSearchFlags flags) {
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

void TEditorSearch::Open() {
    const TEkView* view = FControl.EkView();
    if (!view || !FControl.SearchPanel)
        return;
    // A block within one line is what to look for, not where.
    const std::optional<TMarkedBlock> block = queries::MarkedBlock(*view->Editor);
    const bool inBlock = CursorInBlock(*view) && block->Range.Start.LineNum != block->Range.After.LineNum;
    FControl.SearchPanel->SearchPanelClose();
    TEnvironmentOptions& options = EnvironmentOptions();
    const TEdSearchFlags flags = options.GetSearchFlags();
    options.SetSearchFlags(WithScope(flags, inBlock));
    FControl.SearchPanel->ActivateSearchPane(false, inBlock ? flags & ScopeFlags : flags & sfWholeFile);
}

bool TEditorSearch::Find(const TEdSearchRec& search) {
    if (!FControl.EkView())
        return false;
    const TWeak self(&FControl);
    const TEdSearchFlags flags = search.SearchFlags;
    const auto run = [this](const TEdSearchRec& step, bool wrapped) {
        const TSearchOutcome outcome = DoInternalSearch(*FControl.EkView(), step);
        ReportMatchCount();
        ShowWrapAround(wrapped && outcome.Found);
        FControl.Refresh();
        return outcome;
    };

    // After a change of direction the caret is on the wrong side of the last match.
    if (FControl.EkView()->Match && flags.Has(sfFromCursor))
        ShowMatch(*FControl.EkView(), !flags.Has(sfGoForward));
    const bool sawAll = SeesWholeScope(*FControl.EkView(), flags);
    TSearchOutcome outcome = run(search, false);
    if (outcome.Found)
        return true;

    const bool mayWrap = self && FControl.EkView() && outcome.Error == SearchOk && !sawAll &&
                         GetMatchCount(*FControl.EkView()) != 0 && flags.HasAny({sfWholeFile, sfWrapAround});
    if (mayWrap) {
        if (!(flags.Has(sfWrapAround) || SearchWrapDialog(flags.Has(sfGoForward))) || !self || !FControl.EkView())
            return false;
        TEdSearchRec fromEdge = search;
        fromEdge.SearchFlags -= sfFromCursor;
        outcome = run(fromEdge, true);
    }
    if (!outcome.Found)
        ShowSearchError(outcome.Error, search.SearchText);
    return outcome.Found;
}

void TEditorSearch::Repeat() {
    bool handled = false;
    FControl.OnRepeatSearch.Send(handled);
    const TEnvironmentOptions& options = EnvironmentOptions();
    if (handled || options.LastSearch == lsNone)
        return;
    if (options.LastSearch == lsSearch) {
        Find({.SearchFlags = options.GetSearchFlags() | sfFromCursor,
              .SearchText = options.SearchText,
              .BriefRegEx = options.BRIEFRegEx.Value()});
    } else {
        TEdSearchRec search = StoredReplacement();
        search.ReplaceFlags |= sfFromCursor;
        Replace(search);
    }
}

int TEditorSearch::Replace() {
    if (!FControl.EkView())
        return 0;
    TEnvironmentOptions& options = EnvironmentOptions();
    const bool inBlock = CursorInBlock(*FControl.EkView());
    const TEdSearchFlags flags = options.GetReplaceFlags();
    options.SetReplaceFlags(WithScope(flags, inBlock));
    const TFinally putBack([&] {
        options.SetReplaceFlags(options.GetReplaceFlags() | (inBlock ? flags & ScopeFlags : flags & sfWholeFile));
        options.ReplaceOptions.SavePropValues();
    });

    const TWeak self(&FControl);
    if (!ReplaceDialog() || !self)
        return 0;
    TEdSearchRec search = StoredReplacement();
    return Replace(search);
}

int TEditorSearch::Replace(TEdSearchRec& search) {
    if (!FControl.EkView())
        return 0;
    const TReplaceQuery query = [this](const std::string& text) {
        FControl.Refresh();
        return ReplaceQuery(text, FControl.CaretRect().translated(FControl.viewport()->mapToGlobal(QPoint())));
    };
    TSearchOutcome outcome;
    {
        const TFinally show([this] { FControl.Refresh(); });
        outcome = DoInternalReplace(*FControl.EkView(), query, search);
    }
    if (!outcome.Found || outcome.Error != SearchOk)
        ShowSearchError(outcome.Error, search.SearchText);
    return search.ReplaceCount;
}

int64_t TEditorSearch::MatchBegin() const {
    return PackedMatchEnd(FControl.EkView(), &TCharRange::Start);
}

int64_t TEditorSearch::MatchAfter() const {
    return PackedMatchEnd(FControl.EkView(), &TCharRange::After);
}

void TEditorSearch::StartIncremental() {
    if (!FControl.EkView() || !KbdMac || IsSearchingIncrementally(FControl))
        return;
    if (FControl.SearchPanel)
        FControl.SearchPanel->SearchPanelClose();
    StartIncrementalSearch(FControl, *KbdMac);
    TEnvironmentOptions& options = EnvironmentOptions();
    options.SetSearchFlags(options.GetSearchFlags() - TEdSearchFlags{sfCase, sfWord, sfRegExp});
    if (FControl.SearchPanel && !UseOldSearchUI())
        FControl.SearchPanel->ActivateSearchPane(true, {});
    if (TCustomStatus* status = FControl.Status())
        status->SetSearching(true);
}

void TEditorSearch::EndIncremental() {
    StopIncrementalSearch(FControl);
    if (IsSearchingIncrementally(FControl))
        return;
    if (TCustomStatus* status = FControl.Status(); status && status->Searching())
        status->SetSearching(false);
    if (TEkView* view = FControl.EkView())
        EndSearchHighlighting(*view);
}

void TEditorSearch::ReportMatchCount() {
    if (FControl.SearchPanel && FControl.EkView())
        FControl.SearchPanel->SetMatchCount(GetMatchCount(*FControl.EkView()));
}

void TEditorSearch::ShowWrapAround(bool wrapped) {
    TCustomStatus* status = FControl.Status();
    if (!status)
        return;
    status->WrapAround = wrapped;
    status->UpdateWrapAround();
    status->UpdateSearchText();
}

}  // namespace tavrin
