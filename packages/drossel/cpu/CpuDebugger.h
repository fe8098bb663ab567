#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Object.h"
#include "controls/cpu/CpuPaneFrame.h"

namespace vorn {
struct TProcAddr;
}

namespace drossel {

class TDebugger;
class TProcess;
class TThread;

/// What the CPU panes see of one engine debugger: its current process and thread, their memory and the evaluator.
/// There is one for each debugger (CpuDebuggerOf), so a pane can tell whether the current debugger is still the one
/// that it shows by comparing pointers. Nothing here throws into a pane but the evaluator's refusal of a token.
class TCpuDebugger final : public ICpuDebugger {
public:
    explicit TCpuDebugger(TDebugger& debugger);

    /// The debugger, while it lives.
    TDebugger* Engine() const { return FDebugger.Get(); }
    TProcess* Process() const;
    TThread* Thread() const;

    std::optional<TCpuProcessState> ProcessState() const override;
    TCpuProcessType ProcessType() const override;
    bool InstructionStepping() const override;
    void EvaluateGotoAddress(std::string_view expression, std::function<void(TGotoResult)> done) override;
    /// One after the other, each aside.
    void EvaluateTokens(std::vector<std::string> tokens, std::function<void(std::vector<TTokenAnswer>)> done) override;
    /// The bytes that could be read from the start, none where memory cannot be read or the process is managed.
    std::vector<uint8_t> ReadMemory(TCpuAddress address, size_t size) override;
    /// Asked of the kernel, which keeps nothing of it for the panes.
    void ReadMemoryLater(TCpuAddress address, size_t size, std::function<void(std::vector<uint8_t>)> done) override;
    /// Writes without waiting for the kernel: `written` hears how many bytes from the start went in, 0 when the
    /// process refused them.
    void WriteMemory(TCpuAddress address, std::vector<uint8_t> bytes, std::function<void(size_t)> written);
    /// Whether ReadMemory answers these bytes without waiting for the kernel; if not, they are asked for and `ready`
    /// hears once they are there.
    bool MemoryReady(TCpuAddress address, size_t size, std::function<void()> ready);
    /// Whether the current thread's registers read without waiting; if not, as MemoryReady.
    bool ContextReady(std::function<void()> ready);
    /// The stack pointer of the current thread; nothing without a thread that stands still, or while its registers
    /// are being read.
    std::optional<TCpuAddress> StackPointer() const;
    /// Tells the other panes and the debugger's listeners that the process's memory changed.
    void MemoryChanged();

private:
    TWeak<TDebugger> FDebugger;
    /// Tokens evaluated one after the other, each once the one before has answered.
    struct TTokenWalk : std::enable_shared_from_this<TTokenWalk> {
        TWeak<TDebugger> Debugger;
        std::vector<std::string> Tokens;
        std::vector<TTokenAnswer> Answers;
        std::function<void(std::vector<TTokenAnswer>)> Done;
        void Next();
    };
};

/// The adapter of a debugger, made on first use; none for none.
TCpuDebugger* CpuDebuggerOf(TDebugger* debugger);
/// The adapter of the debugger manager's current debugger, when that is an engine debugger.
TCpuDebugger* CurrentCpuDebugger();
/// The engine's current debugger, when it has a current process.
TDebugger* CurrentVornDebugger();

/// Keeps a pane informed of the debugger manager's events from now on, for as long as the pane lives: the process,
/// module and debugger events always, the run-state, thread, memory and breakpoint events while the pane is shown.
/// The pane is first bound to the current debugger.
void ConnectCpuPane(TBaseCPUViewFrame& pane);

}  // namespace drossel
