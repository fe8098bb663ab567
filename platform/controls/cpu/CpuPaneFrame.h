#pragma once

#include <QFont>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/cpu/CpuValues.h"
#include "ui/Forms.h"

inline namespace tessel {
class TAction;
}

inline namespace kiriv {

class THistoryManager;
class THistoryPropComboBox;

/// The states of a debugged process, in the order that debugger interfaces number them.
enum class TCpuProcessState { None, Running, Stopping, Stopped, Fault, SecondFault, Terminated, Exception };
/// The kinds of debugged process, in the order that debugger interfaces number them.
enum class TCpuProcessType { Unknown, Win32Native, Java, OrbTrace, Linux, Win32Managed, MacOSX };

/// Stopped, on a fault or on an exception: memory, registers and code can be read and changed.
constexpr bool IsPaused(TCpuProcessState state) {
    return state == TCpuProcessState::Stopped || state == TCpuProcessState::Fault ||
           state == TCpuProcessState::SecondFault || state == TCpuProcessState::Exception;
}
/// Code that runs on this machine, as opposed to managed code.
constexpr bool IsNativeProcess(TCpuProcessType type) {
    return type == TCpuProcessType::Win32Native || type == TCpuProcessType::Linux || type == TCpuProcessType::MacOSX;
}

/// Where an address that the user typed points.
struct TGotoResult {
    std::optional<TCpuAddress> Address;
    /// The evaluator's reason when there is no address.
    std::string Error;
    /// False for an address of managed code where a native one was asked for.
    bool DefaultForm = true;
};

/// What a CPU pane needs of the debugger it shows.
class ICpuDebugger {
public:
    virtual ~ICpuDebugger() = default;
    /// Nothing while the debugger has no process.
    virtual std::optional<TCpuProcessState> ProcessState() const = 0;
    virtual TCpuProcessType ProcessType() const = 0;
    /// A single instruction is being stepped, so the panes stay live while the process runs.
    virtual bool InstructionStepping() const = 0;
    /// Evaluates without waiting: `done` hears where the expression points, at once or once the evaluator has
    /// answered.
    virtual void EvaluateGotoAddress(std::string_view expression, std::function<void(TGotoResult)> done) = 0;
    /// Evaluates each token without waiting: `done` hears the answers in the tokens' order, a value or the
    /// evaluator's message, at once or once the evaluator has answered them all.
    virtual void EvaluateTokens(std::vector<std::string> tokens, std::function<void(std::vector<TTokenAnswer>)> done) = 0;
    virtual std::vector<uint8_t> ReadMemory(TCpuAddress address, size_t size) = 0;
    /// As ReadMemory, without waiting: `done` hears the bytes, at once or once they have come. One that cannot
    /// answers at once.
    virtual void ReadMemoryLater(TCpuAddress address, size_t size, std::function<void(std::vector<uint8_t>)> done) {
        done(ReadMemory(address, size));
    }
};

/// Set by a module that offers a view of the floating-point registers; called with the pane that asks for it.
extern std::function<void(QWidget& sender)> OnCPUViewFPU;

/// The dialog that asks for an address, a value or search bytes, with the entry's typing history.
class TGetAddress : public TDialog {
public:
    struct TUse {
        std::string Caption = "Enter Address to Position to";
        std::string HistoryList;
        int HelpContext = 0;
        /// The caret stands after the first character of the proposed text.
        bool EndOfLine = false;
        std::string Initial;
    };

    TGetAddress(THistoryManager* history, TUse use);
    /// The entry without leading and trailing blanks.
    std::string GetRawInput() const;
    /// Has the debugger make an address of the entry, without waiting; `go` hears it. Where it makes none, that is
    /// shown as an error, as "Unrecognized address format" is for an address of managed code.
    void GetValue(ICpuDebugger& debugger, std::function<void(TCpuAddress)> go) const;

private:
    THistoryPropComboBox* FInput;
};

/// Where the user goes to an address: with an expression, that one is evaluated; without, the dialog asks for one.
/// `go` hears the address once the debugger has made it; errors are shown.
void GotoAddressDialog(ICpuDebugger& debugger, THistoryManager* history, std::function<void(TCpuAddress)> go,
                       std::string_view caption = {}, std::string_view expression = {});

/// The base of the CPU view's panes: it shows one debugger, is disabled while that debugger's process cannot be
/// read, tells its host when the caption may have changed, and asks for addresses, values and search bytes.
/// The debugger's events reach it through the handlers below, each with the debugger that is current when it fires.
class TBaseCPUViewFrame : public TFrame {
public:
    explicit TBaseCPUViewFrame(std::string_view name, ICpuDebugger* debugger = nullptr);
    ~TBaseCPUViewFrame() override;

    ICpuDebugger* Debugger() const { return FDebugger; }
    TCpuProcessType LayoutProcType() const { return FLayoutProcType; }
    bool Disabled() const { return FDisabled; }
    bool Paused() const;
    void SetHistory(THistoryManager* history) { FHistory = history; }

    /// Binds the pane to the debugger that is now current, or to none.
    void CurrentDebuggerChanged(ICpuDebugger* current);
    void ProcessCreated(ICpuDebugger* current);
    void DebugTerminate();
    void ProcessChanged(ICpuDebugger* current);
    /// A module of a process came or went.
    void ModuleListChanged(ICpuDebugger* current) { ProcessChanged(current); }
    void DebugUpdate(ICpuDebugger* current);
    void RunDebugUpdate(ICpuDebugger* current);
    void BreakpointUpdate(ICpuDebugger* current);
    void MemChangedDebugUpdate(ICpuDebugger* current, bool flag);
    void ThreadChanged();
    void OptionsChanged(const QFont& editorFont);

    /// The host shows or hides the pane; only a shown pane follows the process. A pane shown again after a stop that
    /// came while it was hidden follows that stop as it would have then, and one shown after memory or registers were
    /// changed, or another frame was chosen, reads them again as it would have then; else it stays where the user left
    /// it.
    void EditViewShown();
    void EditViewHidden();
    bool Shown() const { return FShown; }
    /// The process stopped while the pane was hidden.
    void StoppedWhileHidden() { FStopMissed = true; }
    /// The memory or the registers changed while the pane was hidden; `flag` as for MemChangedDebugUpdate.
    void MemoryChangedWhileHidden(bool flag) { FMemoryChangeMissed = FMemoryChangeMissed.value_or(false) || flag; }

    void InternalUpdate(bool follow);
    void SetDisabled(bool disabled);
    void UpdateCaption();
    std::function<void()> OnUpdateCaption;

    /// Copying, the one edit action that panes know.
    bool EditAction() { return DoEditAction(); }
    /// Whether the pane can copy now.
    bool GetEditState() const { return DoGetEditState(); }
    TAction& ViewFPUAction() const { return *FViewFPU; }
    TAction& EditCopyAction() const { return *FEditCopy; }

    /// Asks for an address, or evaluates `expression` where given; `go` hears it once the debugger has made it, while
    /// the pane is there.
    void GetGotoAddress(std::function<void(TCpuAddress)> go, std::string_view caption = {},
                        std::string_view expression = {});
    /// Asks for a new value, proposing `initial`; `use` hears its bytes once the debugger has evaluated what was
    /// typed, while the pane is there, and not when cancelled or when it gives no byte.
    void Change(std::string_view initial, TViewType type, TParseFlags flags,
                std::function<void(std::vector<uint8_t>)> use);
    /// Searches forward from `start`, without waiting; `again` searches for the last bytes found without asking.
    /// What is typed is evaluated, then memory is read a slice at a time, a small window showing how far the search
    /// has come, with Cancel, once it takes more than one slice. `found` hears where the bytes lie, while the pane is
    /// there; "Byte not found" shows when there is no match. A new search, the program going on or the pane's end
    /// give up the one under way.
    void Search(TCpuAddress start, TViewType type, bool again, TMemoryReaderLater read,
                std::function<void(TCpuAddress)> found);
    bool Searching() const { return FSearch != nullptr; }
    /// Gives up the search under way, saying nothing.
    void CancelSearch();
    /// How many bytes one reading of a search asks for.
    static constexpr size_t SearchSliceSize = 64 * 1024;

protected:
    virtual void DoInternalUpdate(bool) {}
    virtual bool DoEditAction() { return false; }
    virtual bool DoGetEditState() const { return true; }
    virtual void DoOptionsChanged() {}
    virtual void DoMemChangedDebugUpdate(bool flag) { InternalUpdate(flag); }
    virtual void DoDebugUpdate() { InternalUpdate(true); }
    virtual void DoThreadChanged() {}
    virtual void DoProcessChanged() {
        if (isVisible())
            InternalUpdate(true);
    }
    virtual void DoBreakpointUpdate() {}
    virtual void DoRunDebugUpdate();
    virtual void DoCurrentDebuggerChanged() {}
    virtual void DoSetDisabled(bool) {}
    virtual void DoDebugTerminate() {}

private:
    ICpuDebugger* FDebugger = nullptr;
    TCpuProcessType FLayoutProcType = TCpuProcessType::Unknown;
    bool FDisabled = false;
    bool FShown = false;
    bool FStopMissed = false;
    /// Set while hidden by a change of memory or registers, to whether one of them moved the execution point.
    std::optional<bool> FMemoryChangeMissed;
    THistoryManager* FHistory = nullptr;
    std::vector<uint8_t> FLastSearch;
    /// The search under way.
    struct TSearchRun;
    std::unique_ptr<TSearchRun> FSearch;
    /// Each search's own number, which its answers name.
    uint64_t FSearches = 0;
    bool Searching(uint64_t number) const;
    void StartSearch(TCpuAddress start, std::vector<uint8_t> pattern, TMemoryReaderLater read,
                     std::function<void(TCpuAddress)> found);
    void ReadNextSlice();
    void SliceRead(std::vector<uint8_t> bytes);
    TAction* FViewFPU;
    TAction* FEditCopy;
};

}  // namespace kiriv
