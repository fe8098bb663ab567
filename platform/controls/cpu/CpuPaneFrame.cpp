/*
 * Takes a CPU pane through the debugger's events and through the dialogs where the user types an
 * address, a value or search bytes. Stops and changes of debugger lead by default to
 * InternalUpdate, which disables the pane or has it read again. Typed text goes to the debugger,
 * and its answers return through callbacks that hold the pane in a QPointer, so that one arriving
 * after the pane's end is dropped. A search alternates ReadNextSlice and SliceRead until its
 * TMemorySearch has ended; the number of the run in FSearch decides whether an answer still
 * counts.
 */
#include "controls/cpu/CpuPaneFrame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "controls/HistoryManager.h"
#include "controls/PropControls.h"
#include "ui/Actions.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

inline namespace kiriv {

std::function<void(QWidget& sender)> OnCPUViewFPU;

namespace {

constexpr int GotoHelpContext = 5315, ChangeHelpContext = 5325, SearchHelpContext = 5320;

struct EFindError : Exception {
    using Exception::Exception;
};

/// Asks with the dialog; nothing when cancelled.
std::optional<std::string> Ask(THistoryManager* history, TGetAddress::TUse use) {
    TGetAddress dialog(history, std::move(use));
    if (!dialog.Execute())
        return {};
    return dialog.GetRawInput();
}

}  // namespace

TGetAddress::TGetAddress(THistoryManager* history, TUse use) : TDialog(use.Caption, use.HelpContext) {
    // The entry is tied to a history list only when there is both a history and a list name;
    // otherwise the box is a plain one.
    FInput = history && !use.HistoryList.empty() ? new THistoryPropComboBox("LineInput", *history, use.HistoryList)
                                                 : new THistoryPropComboBox("LineInput");
    FInput->SetText(use.Initial);
    SetBody(Column{Form{{"&Enter:", FInput}}, Buttons(Ok | Cancel | Help)});
    // A use without a help topic leaves HelpContext at 0 and shows no Help button.
    if (QPushButton* help = StandardButton(Help); help && use.HelpContext == 0)
        help->hide();
    // The minimum keeps the caret inside the text: "1F" puts it at 1, an empty proposal at 0.
    if (use.EndOfLine && FInput->lineEdit())
        FInput->lineEdit()->setCursorPosition(std::min<int>(1, static_cast<int>(use.Initial.size())));
    FocusControl(FInput);
    // The throw on a blank entry leaves the handler early, so that nothing blank gets into the
    // saved history.
    OnAccept([this, history] {
        if (GetRawInput().empty()) {
            ShowError("Input must not be blank");
            FocusControl(FInput);
            throw EAbort();
        }
        FInput->UpdateHistory();
        if (history)
            history->SaveHistory();
    });
}

std::string TGetAddress::GetRawInput() const { return Trim(FInput->Text()); }

void TGetAddress::GetValue(ICpuDebugger& debugger, std::function<void(TCpuAddress)> go) const {
    const std::string expression = GetRawInput();
    // The answer may come after the dialog is gone, as it is a local of GotoAddressDialog. The
    // callback therefore keeps its own copy of the expression and nothing of the dialog.
    debugger.EvaluateGotoAddress(expression, [expression, go = std::move(go)](const TGotoResult& result) {
        if (!result.Address)
            ShowError(Format("Unable to get address of '%s'.  %s", expression, result.Error));
        else if (!result.DefaultForm)
            ShowError("Unrecognized address format");
        else
            go(*result.Address);
    });
}

void GotoAddressDialog(ICpuDebugger& debugger, THistoryManager* history, std::function<void(TCpuAddress)> go,
                       std::string_view caption, std::string_view expression) {
    // A given expression skips the dialog and its history. An answer with neither an address nor
    // an error text shows nothing.
    if (!expression.empty()) {
        debugger.EvaluateGotoAddress(expression, [go = std::move(go)](const TGotoResult& result) {
            if (result.Address)
                go(*result.Address);
            else if (!result.Error.empty())
                ShowError(result.Error);
        });
        return;
    }
    TGetAddress::TUse use{.HistoryList = "hlBinGoto", .HelpContext = GotoHelpContext};
    if (!caption.empty())
        use.Caption = caption;
    TGetAddress dialog(history, std::move(use));
    if (dialog.Execute())
        dialog.GetValue(debugger, std::move(go));
}

// Until CurrentDebuggerChanged runs, LayoutProcType stays Unknown and the pane counts as enabled,
// even when a debugger is passed here.
TBaseCPUViewFrame::TBaseCPUViewFrame(std::string_view name, ICpuDebugger* debugger) : FDebugger(debugger) {
    setObjectName(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    resize(320, 240);
    // OnCPUViewFPU is read at each call and not copied, so a module that sets it after the pane
    // was built still gets its action shown.
    FViewFPU = new TAction(this, {.Name = "ViewFPUAction",
                                  .Caption = "View FP&U",
                                  .Execute = [this] { if (OnCPUViewFPU) OnCPUViewFPU(*this); },
                                  .Enabled = [this] {
                                      return FDebugger && Paused() && IsNativeProcess(FDebugger->ProcessType());
                                  },
                                  .Visible = [] { return static_cast<bool>(OnCPUViewFPU); }});
    FEditCopy = new TAction(this, {.Name = "EditCopyAction",
                                   .Caption = "Copy",
                                   .Execute = [this] { EditAction(); },
                                   .Enabled = [this] { return GetEditState(); }});
    addAction(FViewFPU);
    addAction(FEditCopy);
}

TBaseCPUViewFrame::~TBaseCPUViewFrame() = default;

// False without a debugger and also while the debugger has no process.
bool TBaseCPUViewFrame::Paused() const {
    const auto state = FDebugger ? FDebugger->ProcessState() : std::nullopt;
    return state && IsPaused(*state);
}

// A debugger without a process is bound as none, so a non-null FDebugger had a process when it was
// bound here. The process type is set before DoCurrentDebuggerChanged, so that a pane can lay
// itself out by it there.
void TBaseCPUViewFrame::CurrentDebuggerChanged(ICpuDebugger* current) {
    const bool withProcess = current && current->ProcessState();
    FDebugger = withProcess ? current : nullptr;
    FLayoutProcType = withProcess ? current->ProcessType() : TCpuProcessType::Unknown;
    DoCurrentDebuggerChanged();
    InternalUpdate(true);
    UpdateCaption();
}

void TBaseCPUViewFrame::ProcessCreated(ICpuDebugger* current) {
    // A debugger that became current before it had a process was bound as null, so it differs from
    // FDebugger here and is bound now. One already bound is left alone.
    if (current != FDebugger)
        CurrentDebuggerChanged(current);
}

void TBaseCPUViewFrame::DebugTerminate() {
    DoDebugTerminate();
    UpdateCaption();
}

// An event of another debugger does not reach the pane's hook, but the caption is refreshed all
// the same. DebugUpdate and RunDebugUpdate keep to this too.
void TBaseCPUViewFrame::ProcessChanged(ICpuDebugger* current) {
    if (current == FDebugger)
        DoProcessChanged();
    UpdateCaption();
}

void TBaseCPUViewFrame::DebugUpdate(ICpuDebugger* current) {
    if (current == FDebugger)
        DoDebugUpdate();
    UpdateCaption();
}

void TBaseCPUViewFrame::RunDebugUpdate(ICpuDebugger* current) {
    if (current == FDebugger)
        DoRunDebugUpdate();
    UpdateCaption();
}

void TBaseCPUViewFrame::BreakpointUpdate(ICpuDebugger* current) {
    if (current == FDebugger)
        DoBreakpointUpdate();
}

// With the default hook the flag becomes the `follow` of InternalUpdate.
void TBaseCPUViewFrame::MemChangedDebugUpdate(ICpuDebugger* current, bool flag) {
    if (current == FDebugger)
        DoMemChangedDebugUpdate(flag);
}

void TBaseCPUViewFrame::ThreadChanged() {
    DoThreadChanged();
    UpdateCaption();
}

void TBaseCPUViewFrame::OptionsChanged(const QFont& editorFont) {
    setFont(editorFont);
    DoOptionsChanged();
}

void TBaseCPUViewFrame::EditViewShown() {
    FShown = true;
    // Both marks are taken and cleared before anything is updated, so a missed event is made up
    // for once, and is forgotten when there is no debugger.
    const bool stopMissed = std::exchange(FStopMissed, false);
    const std::optional<bool> memoryChangeMissed = std::exchange(FMemoryChangeMissed, std::nullopt);
    if (!FDebugger) {
        InternalUpdate(false);
        return;
    }
    // What a pane keeps of the code and the memory it showed is read again; the stop, if one came, moves it.
    if (memoryChangeMissed)
        MemChangedDebugUpdate(FDebugger, *memoryChangeMissed && !stopMissed);
    if (stopMissed)
        DebugUpdate(FDebugger);
    else if (!memoryChangeMissed)
        InternalUpdate(false);
}

void TBaseCPUViewFrame::EditViewHidden() { FShown = false; }

// This can only disable. The pane is enabled again when InternalUpdate finds a state that can be
// read.
void TBaseCPUViewFrame::DoRunDebugUpdate() {
    if (!FDebugger || !FDebugger->InstructionStepping())
        SetDisabled(true);
}

void TBaseCPUViewFrame::InternalUpdate(bool follow) {
    const auto state = FDebugger ? FDebugger->ProcessState() : std::nullopt;
    // What remains enabled is Stopped, Fault, SecondFault and Exception, the same four that
    // IsPaused names. A state added to the enum would count as enabled here but not as paused
    // there, so both places need a look.
    const bool disabled = !state || *state == TCpuProcessState::None || *state == TCpuProcessState::Running ||
                          *state == TCpuProcessState::Stopping || *state == TCpuProcessState::Terminated;
    // DoSetDisabled runs before DoInternalUpdate, so a pane that was disabled is enabled by the
    // time it reads.
    SetDisabled(disabled);
    if (!disabled)
        DoInternalUpdate(follow);
}

void TBaseCPUViewFrame::SetDisabled(bool disabled) {
    // The hook hears changes only. FDisabled starts as false, so a first call with false does
    // nothing.
    if (disabled == FDisabled)
        return;
    FDisabled = disabled;
    DoSetDisabled(disabled);
    UpdateCaption();
}

void TBaseCPUViewFrame::UpdateCaption() {
    if (OnUpdateCaption)
        OnUpdateCaption();
}

void TBaseCPUViewFrame::GetGotoAddress(std::function<void(TCpuAddress)> go, std::string_view caption,
                                       std::string_view expression) {
    if (!FDebugger)
        return;
    GotoAddressDialog(
        *FDebugger, FHistory,
        [pane = QPointer(this), go = std::move(go)](TCpuAddress address) {
            if (pane)
                go(address);
        },
        caption, expression);
}

void TBaseCPUViewFrame::Change(std::string_view initial, TViewType type, TParseFlags flags,
                               std::function<void(std::vector<uint8_t>)> use) {
    if (!FDebugger)
        return;
    const auto input = Ask(FHistory, {.Caption = "Enter New Value",
                                      .HistoryList = "hlBinChange",
                                      .HelpContext = ChangeHelpContext,
                                      .EndOfLine = true,
                                      .Initial = std::string(initial)});
    if (!input)
        return;
    // The tokens are evaluated without waiting; the text is read once their answers have come.
    std::vector<std::string> tokens = CpuInputTokens(*input, flags);
    // The answers carry no names and are matched by position, so the callback keeps its own copy
    // of the tokens in the order they were sent.
    FDebugger->EvaluateTokens(tokens, [pane = QPointer(this), text = *input, tokens, type, flags,
                                       use = std::move(use)](const std::vector<TTokenAnswer>& answers) {
        if (!pane)
            return;
        const TParsedBytes parsed = ParseCpuInput(
            text,
            [&](std::string_view token) -> TTokenValue {
                // For tokens "eax" and "ebx", asking for "ebx" finds index 1 and so the second
                // answer. A token that occurs twice takes the answer of its first place, and one
                // not in the list gets an index past the end, which the size test turns into an
                // error.
                const auto found = std::find(tokens.begin(), tokens.end(), token);
                const size_t index = static_cast<size_t>(found - tokens.begin());
                if (index >= answers.size())
                    throw Exception(Format("Cannot evaluate '%s'", token));
                if (!answers[index].Value)
                    throw Exception(answers[index].Error);
                return *answers[index].Value;
            },
            type, flags);
        // Errors do not hold back the bytes: where the parser gives both, the errors are shown
        // first and the bytes are still used.
        for (const std::string& error : parsed.Errors)
            ShowError(error);
        if (!parsed.Bytes.empty())
            use(parsed.Bytes);
    });
}

namespace {

/// A small window beside the pane that shows how far a search has come; closing it gives the search up.
class TSearchProgress : public TForm {
public:
    TSearchProgress(QWidget& pane, std::function<void()> cancel) : TForm("Searching") {
        SetComponentName(this, "CpuSearchProgress");
        // Together with WA_ShowWithoutActivating this leaves the keyboard focus where it was when
        // the window appears during a search.
        setWindowFlags(Qt::Tool | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        auto* busy = Named<QProgressBar>("Animation");
        // An empty range makes Qt show a busy bar without a percentage.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        FLabel = Label("SearchedLabel");
        SetBody(Column{FLabel, Row{Stretch(busy), Button("CancelButton", "Cancel", [this] { close(); })}});
        FCancel = std::move(cancel);
        Closed.Add(this, [this] {
            // FCancel is emptied before it is called: cancelling drops the search, whose deleter
            // calls Finish and closes this window again, and that second pass must find nothing to
            // call.
            if (FCancel)
                std::exchange(FCancel, nullptr)();
        });
        if (QWidget* owner = pane.window()) {
            // A widget has no windowHandle before its native window exists, so that is created
            // first; the transient parent can then be set before the window is shown.
            createWinId();
            windowHandle()->setTransientParent(owner->windowHandle());
            move(owner->geometry().center() - rect().center());
        }
    }
    /// Closes the window without giving the search up.
    void Finish() {
        // Cleared before closing, or the Closed handler would take this for the user's cancel.
        FCancel = nullptr;
        close();
    }
    void ShowProgress(TCpuAddress at, uint64_t searched) {
        // Whole kilobytes, rounded down: 65536 bytes searched show as 64 KB.
        SetText(FLabel, Format("Searching at $%s, %d KB searched", FormatCpuAddress(at), searched / 1024));
        if (!isVisible())
            show();
    }

private:
    QLabel* FLabel;
    std::function<void()> FCancel;
};

}  // namespace

// All that one search needs between its slices. Dropping it ends the search and, where a progress
// window was made, closes that too.
struct TBaseCPUViewFrame::TSearchRun {
    uint64_t Number;
    TMemorySearch Search;
    TMemoryReaderLater Read;
    std::function<void(TCpuAddress)> Found;
    // The window is deleted from the event loop, not at once, because the search may be dropped
    // from within the window's own Closed handler.
    std::unique_ptr<TSearchProgress, void (*)(TSearchProgress*)> Progress{nullptr, [](TSearchProgress* window) {
                                                                               window->Finish();
                                                                               window->deleteLater();
                                                                           }};
};

void TBaseCPUViewFrame::Search(TCpuAddress start, TViewType type, bool again, TMemoryReaderLater read,
                               std::function<void(TCpuAddress)> found) {
    // The search under way ends before the dialog opens, so cancelling the dialog does not bring
    // it back.
    CancelSearch();
    if (again) {
        // The bytes are passed as a copy, so FLastSearch remains for further repeats. This path
        // asks the debugger nothing.
        StartSearch(start, FLastSearch, std::move(read), std::move(found));
        return;
    }
    if (!FDebugger)
        return;
    const auto input =
        Ask(FHistory, {.Caption = "Enter Search Bytes", .HistoryList = "hlBinSearch", .HelpContext = SearchHelpContext});
    if (!input)
        return;
    // The tokens are evaluated without waiting; the bytes are made once their answers have come.
    std::vector<std::string> tokens = CpuInputTokens(*input, TParseFlag::AlignmentSize);
    // The closure is mutable because it moves `read` and `found` on to StartSearch, so it serves
    // for one answer.
    FDebugger->EvaluateTokens(tokens, [pane = QPointer(this), text = *input, tokens, type, start,
                                       read = std::move(read),
                                       found = std::move(found)](const std::vector<TTokenAnswer>& answers) mutable {
        if (!pane)
            return;
        std::vector<uint8_t> pattern =
            ParseCpuInput(
                text,
                [&](std::string_view token) -> TTokenValue {
                    const size_t index = static_cast<size_t>(std::ranges::find(tokens, token) - tokens.begin());
                    if (index >= answers.size() || !answers[index].Value)
                        throw Exception(index < answers.size() ? answers[index].Error
                                                               : Format("Cannot evaluate '%s'", token));
                    return *answers[index].Value;
                },
                type, TParseFlag::AlignmentSize)
                .Bytes;
        pane->StartSearch(start, std::move(pattern), std::move(read), std::move(found));
    });
}

void TBaseCPUViewFrame::StartSearch(TCpuAddress start, std::vector<uint8_t> pattern, TMemoryReaderLater read,
                                    std::function<void(TCpuAddress)> found) {
    // Another search may have started while the tokens were being evaluated. It is given up here,
    // even if the new one has nothing to look for.
    CancelSearch();
    // An empty pattern also comes from repeating a search before one has succeeded, as FLastSearch
    // is filled by a hit alone.
    if (pattern.empty() || !read) {
        ShowError("Byte not found");
        return;
    }
    TMemorySearch search(start, std::move(pattern), SearchSliceSize);
    // Counting up first makes the first search number 1. When number 2 replaces it, an answer
    // still on its way for 1 no longer matches and is ignored.
    FSearch =
        std::make_unique<TSearchRun>(TSearchRun{++FSearches, std::move(search), std::move(read), std::move(found)});
    ReadNextSlice();
}

bool TBaseCPUViewFrame::Searching(uint64_t number) const {
    return FSearch && FSearch->Number == number;
}

// Needs a search under way, as FSearch is not checked: StartSearch has just set it, and the posted
// call in SliceRead asks Searching first.
void TBaseCPUViewFrame::ReadNextSlice() {
    TSearchRun& run = *FSearch;
    // The answer belongs to this search alone: a later one, or none, does not hear it.
    run.Read(run.Search.NextAddress(), run.Search.BlockSize(),
             [pane = QPointer(this), number = run.Number](std::vector<uint8_t> bytes) {
                 if (pane && pane->Searching(number))
                     pane->SliceRead(std::move(bytes));
             });
}

void TBaseCPUViewFrame::SliceRead(std::vector<uint8_t> bytes) {
    if (!Paused()) {
        // The program went on: what it holds now is not what the user searched.
        CancelSearch();
        return;
    }
    TSearchRun& run = *FSearch;
    run.Search.Take(bytes);
    if (!run.Search.Ended()) {
        // Made after the first slice that does not end the search, then kept for the later ones.
        // Its cancel names the run's number, so it cannot end a later search.
        if (!run.Progress)
            run.Progress.reset(new TSearchProgress(*this, [pane = QPointer(this), number = run.Number] {
                if (pane && pane->Searching(number))
                    pane->CancelSearch();
            }));
        run.Progress->ShowProgress(run.Search.NextAddress(), run.Search.Searched());
        // The next slice is asked for from the event loop, so that a reader that answers at once holds nothing.
        Post(this, [pane = QPointer(this), number = run.Number] {
            if (pane && pane->Searching(number))
                pane->ReadNextSlice();
        });
        return;
    }
    const std::optional<TCpuAddress> where = run.Search.Found();
    // Moved out before the reset below destroys the run that holds it.
    const auto found = std::move(run.Found);
    // A miss leaves the bytes of the last hit in place for the next repeat.
    if (where)
        FLastSearch = run.Search.Pattern();
    // Dropped before the message or the callback, so that the progress window is closed by then
    // and `found` can start a new search of its own.
    FSearch.reset();
    if (!where) {
        ShowError("Byte not found");
        return;
    }
    if (found)
        found(*where);
}

void TBaseCPUViewFrame::CancelSearch() {
    // Answers still on their way find no search with their number and do nothing.
    FSearch.reset();
}

}  // namespace kiriv
