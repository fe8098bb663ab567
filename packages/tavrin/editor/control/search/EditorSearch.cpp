/*
 * Runs find, replace and incremental search on the page that the control shows, and reports the
 * results to the search panel, the status line and a progress dialog. Find and Replace pass a
 * search record to the engine's search; a replacement that goes on in slices stays in FReplacing,
 * whose Progressed signal drives the dialog until the run has finished. The flags and texts live
 * in the shared environment options, which are changed for the scope at hand. Dialogs let other
 * code run, so after them the code checks that this object and the page's view still exist.
 */
#include "tavrin/editor/control/search/EditorSearch.h"

#include <QApplication>

#include "base/Format.h"
#include "base/Scope.h"
#include "edit-engine/Queries.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorKeyboard.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/editor/control/SearchPanel.h"
#include "tavrin/editor/search/ReplaceDialog.h"
#include "tavrin/editor/search/SearchHighlighter.h"
#include "tavrin/editor/search/SearchProgressDlg.h"
#include "tavrin/editor/search/VClient.h"

namespace tavrin {
namespace {

constexpr TEdSearchFlags ScopeFlags{sfWholeFile, sfFromCursor};

// In a block both scope flags go; elsewhere sfWholeFile is added and sfFromCursor stays as it was.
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

TEditorSearch::TEditorSearch(THost host) : FHost(std::move(host)) {
    // The matches of a long text are counted after the search has shown the first: they are those of the text, which
    // every page of it shows, whichever page the scan told of.
    MatchesCounted().Add(this, [this](TEkView& view) {
        if (const TEkView* shown = FHost.Page.EkView(); shown && shown->Editor == view.Editor)
            ReportMatchCount();
    });
}

TEditorSearch::~TEditorSearch() {
    // Goes first: should the dialog send Closed while it is deleted, its handler finds no run to
    // end.
    FReplacing.reset();
    delete FProgress.data();
}

void TEditorSearch::Open() {
    const TEkView* view = FHost.Page.EkView();
    if (!view || !FHost.SearchPanel)
        return;
    // A block within one line is what to look for, not where.
    const std::optional<TMarkedBlock> block = queries::MarkedBlock(*view->Editor);
    const bool inBlock = CursorInBlock(*view) && block->Range.Start.LineNum != block->Range.After.LineNum;
    FHost.SearchPanel->SearchPanelClose();
    TEnvironmentOptions& options = EnvironmentOptions();
    const TEdSearchFlags flags = options.GetSearchFlags();
    options.SetSearchFlags(WithScope(flags, inBlock));
    // `flags` was read before the options changed, so the panel gets the earlier scope: both flags
    // for a block, otherwise just sfWholeFile, the one that WithScope may have added.
    FHost.SearchPanel->ActivateSearchPane(false, inBlock ? flags & ScopeFlags : flags & sfWholeFile);
}

bool TEditorSearch::Find(const TEdSearchRec& search) {
    if (!FHost.Page.EkView())
        return false;
    // Tells after the search and the dialog whether this object is still there; it has to be
    // tested before any member is read.
    const TWeak self(this);
    const TEdSearchFlags flags = search.SearchFlags;
    const auto run = [this](const TEdSearchRec& step, bool wrapped) {
        const TSearchOutcome outcome = DoInternalSearch(*FHost.Page.EkView(), step);
        ReportMatchCount();
        ShowWrapAround(wrapped && outcome.Found);
        FHost.Page.Refresh();
        return outcome;
    };

    // After a change of direction the caret is on the wrong side of the last match.
    if (FHost.Page.EkView()->Match && flags.Has(sfFromCursor))
        ShowMatch(*FHost.Page.EkView(), !flags.Has(sfGoForward));
    // Worked out before the search, which can move the caret.
    const bool sawAll = SeesWholeScope(*FHost.Page.EkView(), flags);
    TSearchOutcome outcome = run(search, false);
    if (outcome.Found)
        return true;

    // Wrapping makes sense only if the search failed without an error, left some text unseen, and
    // the text has matches at all. `self` is tested first because the rest reads members.
    const bool mayWrap = self && FHost.Page.EkView() && outcome.Error == SearchOk && !sawAll &&
                         GetMatchCount(*FHost.Page.EkView()) != 0 && flags.HasAny({sfWholeFile, sfWrapAround});
    if (mayWrap) {
        // With sfWrapAround the search goes on without asking. A refusal ends it quietly, with no
        // message that nothing was found.
        if (!(flags.Has(sfWrapAround) || SearchWrapDialog(flags.Has(sfGoForward))) || !self || !FHost.Page.EkView())
            return false;
        TEdSearchRec fromEdge = search;
        // Without this flag the search starts at the edge of its scope instead of at the caret.
        fromEdge.SearchFlags -= sfFromCursor;
        outcome = run(fromEdge, true);
    }
    if (!outcome.Found)
        ShowSearchError(outcome.Error, search.SearchText);
    return outcome.Found;
}

void TEditorSearch::Repeat() {
    bool handled = false;
    // A listener can take over the repeat by setting `handled`.
    FHost.OnRepeatSearch.Send(handled);
    const TEnvironmentOptions& options = EnvironmentOptions();
    if (handled || options.LastSearch == lsNone)
        return;
    if (options.LastSearch == lsSearch) {
        // The stored flags may ask for a search from the edge, which would find the same first
        // match again; sfFromCursor makes the repeat move on.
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
    if (!FHost.Page.EkView())
        return 0;
    TEnvironmentOptions& options = EnvironmentOptions();
    const bool inBlock = CursorInBlock(*FHost.Page.EkView());
    const TEdSearchFlags flags = options.GetReplaceFlags();
    options.SetReplaceFlags(WithScope(flags, inBlock));
    // Runs on every way out, also when the dialog is cancelled. It captures locals and the shared
    // options but not this object, so it still works if the dialog's time has ended that.
    const TFinally putBack([&] {
        options.SetReplaceFlags(options.GetReplaceFlags() | (inBlock ? flags & ScopeFlags : flags & sfWholeFile));
        options.ReplaceOptions.SavePropValues();
    });

    const TWeak self(this);
    if (!ReplaceDialog() || !self)
        return 0;
    // Read while the dialog's choice of scope still stands, since putBack does not run until the
    // return.
    TEdSearchRec search = StoredReplacement();
    return Replace(search);
}

int TEditorSearch::Replace(TEdSearchRec& search) {
    if (!FHost.Page.EkView())
        return 0;
    // One run at a time: a new one starts from where the last stopped.
    if (FReplacing)
        FReplacing->End();
    FReplacing.reset();
    // The refresh comes before the question, so that the user sees the match being asked about.
    const TReplaceQuery query = [this](const std::string& text) {
        FHost.Page.Refresh();
        return ReplaceQuery(text, FHost.CaretOnScreen());
    };
    TSearchOutcome outcome;
    {
        // The inner block makes this refresh happen before any message or progress dialog below,
        // and also if the replacement throws.
        const TFinally show([this] { FHost.Page.Refresh(); });
        outcome = DoInternalReplace(*FHost.Page.EkView(), query, search, FReplacing);
    }
    // The replacement goes on in slices. The count returned is the one so far, and
    // ReplacingProgressed reports the final one.
    if (FReplacing) {
        ShowReplacing(search.SearchText);
        return search.ReplaceCount;
    }
    // A replacement of a single match that succeeds is not reported.
    if (!outcome.Found || outcome.Error != SearchOk)
        ShowSearchError(outcome.Error, search.SearchText);
    else if (search.ReplaceAll)
        ReportReplaced(search.ReplaceCount, false);
    return search.ReplaceCount;
}

// A finished run stays in FReplacing until the next replacement or the destructor, so a pointer
// alone does not mean that one is under way.
const TReplaceInSlices* TEditorSearch::Replacing() const {
    return FReplacing && !FReplacing->Finished() ? FReplacing.get() : nullptr;
}

void TEditorSearch::ShowReplacing(std::string_view searchText) {
    FReplacing->Progressed.Add(this, [this] { ReplacingProgressed(); });
    delete FProgress.data();
    // Over the window that the command came from, which the replace dialog has given back the keys to.
    FProgress = new TReplaceProgressDlg(searchText, QApplication::activeWindow());
    // The first slice may have replaced something before the dialog existed.
    FProgress->SetReplaced(FReplacing->Replaced());
    FProgress->Closed.Add(this, [this] {
        if (FReplacing)
            FReplacing->End();
    });
}

void TEditorSearch::ReplacingProgressed() {
    if (!FReplacing->Finished()) {
        if (FProgress)
            FProgress->SetReplaced(FReplacing->Replaced());
        return;
    }
    // Its own Cancel may be what ended the run.
    if (FProgress) {
        // Taken off before the dialog is hidden, so that its closing does not end the run a second
        // time.
        FProgress->Closed.Remove(this);
        FProgress->hide();
        if (QWidget* owner = FProgress->parentWidget())
            owner->activateWindow();
        // Not deleted at once, because the call may come from the dialog's own Closed signal.
        FProgress->deleteLater();
    }
    FHost.Page.Refresh();
    if (FReplacing->Error() != SearchOk)
        ShowSearchError(FReplacing->Error(), {});
    // Follows an error as well, since what was replaced until then still counts.
    ReportReplaced(FReplacing->Replaced(), FReplacing->Stopped());
}

void TEditorSearch::ReportReplaced(int count, bool stopped) {
    TCustomStatus* status = FHost.Status.Get();
    if (!status)
        return;
    const std::string replaced =
        count == 1 ? std::string("1 occurrence replaced") : Format("%d occurrences replaced", count);
    status->SetTempText(stopped ? "Replace All stopped: " + replaced : replaced);
}

int64_t TEditorSearch::MatchBegin() const {
    return PackedMatchEnd(FHost.Page.EkView(), &TCharRange::Start);
}

int64_t TEditorSearch::MatchAfter() const {
    return PackedMatchEnd(FHost.Page.EkView(), &TCharRange::After);
}

void TEditorSearch::StartIncremental() {
    IEditorKeyboard* keyboard = FHost.Keyboard();
    if (!FHost.Page.EkView() || !keyboard || keyboard->IsSearchingIncrementally(FHost.Control))
        return;
    if (FHost.SearchPanel)
        FHost.SearchPanel->SearchPanelClose();
    keyboard->StartIncrementalSearch(FHost.Control);
    TEnvironmentOptions& options = EnvironmentOptions();
    // Written to the shared options, and EndIncremental does not put these flags back.
    options.SetSearchFlags(options.GetSearchFlags() - TEdSearchFlags{sfCase, sfWord, sfRegExp});
    if (FHost.SearchPanel && !UseOldSearchUI())
        FHost.SearchPanel->ActivateSearchPane(true, {});
    if (TCustomStatus* status = FHost.Status.Get())
        status->SetSearching(true);
}

void TEditorSearch::EndIncremental() {
    if (IEditorKeyboard* keyboard = FHost.Keyboard()) {
        keyboard->StopIncrementalSearch(FHost.Control);
        // If the keyboard still searches after being told to stop, the status and the highlighting
        // stay as they are.
        if (keyboard->IsSearchingIncrementally(FHost.Control))
            return;
    }
    if (TCustomStatus* status = FHost.Status.Get(); status && status->Searching())
        status->SetSearching(false);
    if (TEkView* view = FHost.Page.EkView())
        EndSearchHighlighting(*view);
}

void TEditorSearch::ReportMatchCount() {
    if (FHost.SearchPanel && FHost.Page.EkView())
        FHost.SearchPanel->SetMatchCount(GetMatchCount(*FHost.Page.EkView()));
}

// Also called with false, which clears the sign left by an earlier search that wrapped.
void TEditorSearch::ShowWrapAround(bool wrapped) {
    TCustomStatus* status = FHost.Status.Get();
    if (!status)
        return;
    status->WrapAround = wrapped;
    status->UpdateWrapAround();
    status->UpdateSearchText();
}

}  // namespace tavrin
