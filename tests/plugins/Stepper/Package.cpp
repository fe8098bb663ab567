/*
 * Registers a debugger that has no process and merely switches between idle and running. One flag
 * decides which commands are enabled, and Run and Reset flip it while StepOver leaves it alone.
 * Registration waits for the main form, and the unit's closing function undoes whatever part of it
 * took place.
 */
#include "base/Packages.h"
#include "plugin-api/DebugManager.h"
#include "plugin-api/Platforms.h"
#include "tavrin/services/IDEIntf.h"
#include "tests/plugins/Trace.h"

namespace {

/// A debugger without a program: it notes each command, logs each start, and offers stepping and reset only while it runs.
/// It serves the platform that new projects have.
class TStepper : public IOTADebugger, public IOTADebuggerPlatform {
public:
    std::string GetPlatform() override { return cWin32Platform; }
    int AddNotifier(Ref<IOTADebuggerNotifier>) override { return 0; }
    void RemoveNotifier(int) override {}
    std::string GetDebuggerName() override { return "Stepper"; }
    std::vector<Ref<IOTAProcess>> GetProcesses() override { return {}; }
    Ref<IOTAProcess> GetCurrentProcess() override { return nullptr; }
    void SetCurrentProcess(const Ref<IOTAProcess>&) override {}

    TDebugCommands GetSupportedDebugCommands() override {
        using enum TDebugCommand;
        // The using enum above is needed: without it, Run, StepOver and Reset would name this
        // class's own methods.
        return {Run, RunNoDebug, StepOver, Reset};
    }
    TDebugCommands GetEnabledDebugCommands(const Ref<IOTAProcess>&) override {
        using enum TDebugCommand;
        // Idle offers the two ways to start; running offers stepping and reset. After Run, for
        // instance, Run itself is disabled until Reset.
        return FRunning ? TDebugCommands{StepOver, Reset} : TDebugCommands{Run, RunNoDebug};
    }
    void Run() override {
        FRunning = true;
        DebuggerManagerServices->AddLogStr("Started", TLogItemType::ProcessStart, {}, {});
        // The integrated debugging option tells the two kinds of start apart: "run" with it,
        // "run-bare" without.
        Trace(DebuggerManagerServices->GetIntegratedDebuggingOption() ? "run" : "run-bare");
    }
    void StepOver() override { Trace("step"); }
    void Reset() override {
        FRunning = false;
        Trace("reset");
    }

private:
    bool FRunning = false;
};

Ref<IOTADebugger> Stepper;
TEventBase::THandlerId Registering;

/// The debugger manager is there once the main form is made.
void RegisterStepper() {
    Stepper = New<TStepper>();
    DebuggerManagerServices->RegisterDebugger(Stepper);
    DebuggerManagerServices->ActivateDebugger(Stepper);
}

void RegisterWithMainForm() {
    Registering = tavrin::MainFormCreated().Add(RegisterStepper);
}

// The handler goes first, so that a main form made later can't register the debugger again.
// Stepper is still null if no main form was ever made, and then there is nothing to unregister.
void UnregisterStepper() {
    tavrin::MainFormCreated().Remove(Registering);
    if (DebuggerManagerServices && Stepper)
        DebuggerManagerServices->UnregisterDebugger(Stepper);
    Stepper = nullptr;
}

}  // namespace

constexpr TUnit Units[] = {{"Stepper", nullptr, UnregisterStepper, RegisterWithMainForm}};

LINTERA_PACKAGE(Units, "Description=A debugger that only notes its commands\n")
