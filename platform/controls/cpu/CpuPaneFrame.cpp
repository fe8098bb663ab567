#include "controls/cpu/CpuPaneFrame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "controls/HistoryManager.h"
#include "controls/PropControls.h"
#include "ui/Actions.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"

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
    FInput = history && !use.HistoryList.empty() ? new THistoryPropComboBox("LineInput", *history, use.HistoryList)
                                                 : new THistoryPropComboBox("LineInput");
    FInput->SetText(use.Initial);
    SetBody(Column{Form{{"&Enter:", FInput}}, Buttons(Ok | Cancel | Help)});
    if (QPushButton* help = StandardButton(Help); help && use.HelpContext == 0)
        help->hide();
    if (use.EndOfLine && FInput->lineEdit())
        FInput->lineEdit()->setCursorPosition(std::min<int>(1, static_cast<int>(use.Initial.size())));
    FocusControl(FInput);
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

TBaseCPUViewFrame::TBaseCPUViewFrame(std::string_view name, ICpuDebugger* debugger) : FDebugger(debugger) {
    setObjectName(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    resize(320, 240);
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

bool TBaseCPUViewFrame::Paused() const {
    const auto state = FDebugger ? FDebugger->ProcessState() : std::nullopt;
    return state && IsPaused(*state);
}

void TBaseCPUViewFrame::CurrentDebuggerChanged(ICpuDebugger* current) {
    const bool withProcess = current && current->ProcessState();
    FDebugger = withProcess ? current : nullptr;
    FLayoutProcType = withProcess ? current->ProcessType() : TCpuProcessType::Unknown;
    DoCurrentDebuggerChanged();
    InternalUpdate(true);
    UpdateCaption();
}

void TBaseCPUViewFrame::ProcessCreated(ICpuDebugger* current) {
    if (current != FDebugger)
        CurrentDebuggerChanged(current);
}

void TBaseCPUViewFrame::DebugTerminate() {
    DoDebugTerminate();
    UpdateCaption();
}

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
    InternalUpdate(false);
}

void TBaseCPUViewFrame::EditViewHidden() { FShown = false; }

void TBaseCPUViewFrame::DoRunDebugUpdate() {
    if (!FDebugger || !FDebugger->InstructionStepping())
        SetDisabled(true);
}

void TBaseCPUViewFrame::InternalUpdate(bool follow) {
    const auto state = FDebugger ? FDebugger->ProcessState() : std::nullopt;
    const bool disabled = !state || *state == TCpuProcessState::None || *state == TCpuProcessState::Running ||
                          *state == TCpuProcessState::Stopping || *state == TCpuProcessState::Terminated;
    SetDisabled(disabled);
    if (!disabled)
        DoInternalUpdate(follow);
}

void TBaseCPUViewFrame::SetDisabled(bool disabled) {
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
    FDebugger->EvaluateTokens(tokens, [pane = QPointer(this), text = *input, tokens, type, flags,
                                       use = std::move(use)](const std::vector<TTokenAnswer>& answers) {
        if (!pane)
            return;
        const TParsedBytes parsed = ParseCpuInput(
            text,
            [&](std::string_view token) -> TTokenValue {
                const auto found = std::find(tokens.begin(), tokens.end(), token);
                const size_t index = static_cast<size_t>(found - tokens.begin());
                if (index >= answers.size())
                    throw Exception(Format("Cannot evaluate '%s'", token));
                if (!answers[index].Value)
                    throw Exception(answers[index].Error);
                return *answers[index].Value;
            },
            type, flags);
        for (const std::string& error : parsed.Errors)
            ShowError(error);
        if (!parsed.Bytes.empty())
            use(parsed.Bytes);
    });
}

std::optional<TCpuAddress> TBaseCPUViewFrame::Search(TCpuAddress start, TViewType type, bool again,
                                                     const TMemoryReader& read) {
    std::vector<uint8_t> pattern = FLastSearch;
    if (!again) {
        if (!FDebugger)
            return {};
        const auto input =
            Ask(FHistory, {.Caption = "Enter Search Bytes", .HistoryList = "hlBinSearch", .HelpContext = SearchHelpContext});
        if (!input)
            return {};
        ICpuDebugger& debugger = *FDebugger;
        pattern = ParseCpuInput(
                      *input, [&](std::string_view token) { return debugger.EvaluateToken(token); }, type,
                      TParseFlag::AlignmentSize)
                      .Bytes;
    }
    const auto found = SearchMemory(read, start, pattern);
    if (!found) {
        ShowError("Byte not found");
        return {};
    }
    FLastSearch = std::move(pattern);
    return found;
}

}  // namespace kiriv
