#include "controls/cpu/CpuPaneFrame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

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

std::optional<TCpuAddress> TGetAddress::GetValue(ICpuDebugger& debugger) const {
    const std::string expression = GetRawInput();
    const TGotoResult result = debugger.EvaluateGotoAddress(expression);
    if (!result.Address) {
        ShowError(Format("Unable to get address of '%s'.  %s", expression, result.Error));
        return {};
    }
    if (!result.DefaultForm)
        throw EFindError("Unrecognized address format");
    return result.Address;
}

std::optional<TCpuAddress> GotoAddressDialog(ICpuDebugger& debugger, THistoryManager* history,
                                             std::string_view caption, std::string_view expression) {
    if (!expression.empty()) {
        const TGotoResult result = debugger.EvaluateGotoAddress(expression);
        if (!result.Address && !result.Error.empty())
            ShowError(result.Error);
        return result.Address;
    }
    TGetAddress::TUse use{.HistoryList = "hlBinGoto", .HelpContext = GotoHelpContext};
    if (!caption.empty())
        use.Caption = caption;
    TGetAddress dialog(history, std::move(use));
    return dialog.Execute() ? dialog.GetValue(debugger) : std::nullopt;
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

std::optional<TCpuAddress> TBaseCPUViewFrame::GetGotoAddress(std::string_view caption, std::string_view expression) {
    if (!FDebugger)
        return {};
    return GotoAddressDialog(*FDebugger, FHistory, caption, expression);
}

std::optional<std::vector<uint8_t>> TBaseCPUViewFrame::Change(std::string_view initial, TViewType type,
                                                               TParseFlags flags) {
    if (!FDebugger)
        return {};
    const auto input = Ask(FHistory, {.Caption = "Enter New Value",
                                      .HistoryList = "hlBinChange",
                                      .HelpContext = ChangeHelpContext,
                                      .EndOfLine = true,
                                      .Initial = std::string(initial)});
    if (!input)
        return {};
    ICpuDebugger& debugger = *FDebugger;
    const TParsedBytes parsed = ParseCpuInput(
        *input, [&](std::string_view token) { return debugger.EvaluateToken(token); }, type, flags);
    for (const std::string& error : parsed.Errors)
        ShowError(error);
    if (parsed.Bytes.empty())
        return {};
    return parsed.Bytes;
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
