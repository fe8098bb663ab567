#pragma once

// The scripted kernel's names come first: the widgets' headers bring a second meaning of Ok.
#include "tests/drossel/engine/Engine.h"
#include "drossel/cpu/CpuDebugger.h"

namespace drossel::test {

/// A started program, stopped at its entry, with a pane of type T bound to its debugger.
template <class T>
struct TCpuPaneTest : TEngineTest {

    /// Starts the program and binds the pane.
    T& Bind() {
        Start();
        if (State() != TOTAProcessState::Stopped) {
            Debugger->Pause();
            Kernel.Session->Queue.push_back([this] { Proc().StopThread(1, vorn::stop::Plain, Entry); });
            Pump();
        }
        Cpu = CpuDebuggerOf(Debugger.Get());
        Pane.CurrentDebuggerChanged(Cpu);
        return Pane;
    }
    TScriptedThread& Thread() { return *Proc().Threads.at(1); }

    TCpuDebugger* Cpu = nullptr;
    T Pane;
};

}  // namespace drossel::test
