#pragma once

// The scripted kernel's names come first: the widgets' headers bring a second meaning of Ok.
#include "tests/drossel/engine/Engine.h"
#include "controls/cpu/CpuPaneFrame.h"

namespace drossel::test {

/// The CPU view's debugger over the engine's test debugger: tokens are taken as numbers.
class TEngineCpuDebugger : public ICpuDebugger {
public:
    explicit TEngineCpuDebugger(TDebugger& debugger) : FDebugger(debugger) {}

    std::optional<TCpuProcessState> ProcessState() const override {
        if (!FDebugger.CurrentProcess())
            return std::nullopt;
        return static_cast<TCpuProcessState>(FDebugger.GetProcessState());
    }
    TCpuProcessType ProcessType() const override { return TCpuProcessType::Linux; }
    bool InstructionStepping() const override { return false; }
    TGotoResult EvaluateGotoAddress(std::string_view expression) override {
        std::string error;
        const auto address = FDebugger.EvaluateGotoAddress(expression, error);
        if (!address)
            return {.Error = error};
        return {.Address = vorn::GetFlatAddr(*address)};
    }
    TTokenValue EvaluateToken(std::string_view token) override { return {.Text = std::string(token)}; }
    std::vector<uint8_t> ReadMemory(TCpuAddress address, size_t size) override {
        const std::string bytes = FDebugger.CurrentProcess()->ReadProcessMemory(address, size);
        return {bytes.begin(), bytes.end()};
    }

private:
    TDebugger& FDebugger;
};

/// A started program, stopped at its entry, with a pane of type T bound to its debugger.
template <class T>
struct TCpuPaneTest : TEngineTest {
    TCpuPaneTest() { Cpu = std::make_unique<TEngineCpuDebugger>(*Debugger); }

    /// Starts the program and binds the pane.
    T& Bind() {
        Start();
        if (State() != TOTAProcessState::Stopped) {
            Debugger->Pause();
            Kernel.Session->Queue.push_back([this] { Proc().StopThread(1, vorn::stop::Plain, Entry); });
            Pump();
        }
        Pane.CurrentDebuggerChanged(Cpu.get());
        return Pane;
    }
    TScriptedThread& Thread() { return *Proc().Threads.at(1); }

    std::unique_ptr<TEngineCpuDebugger> Cpu;
    T Pane;
};

}  // namespace drossel::test
