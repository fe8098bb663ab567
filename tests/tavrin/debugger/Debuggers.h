/*
 * Supplies the fakes and the fixture that the debugger tests build on. The fixture starts project
 * group changes and the debugger manager, and Register hands the manager a fake debugger. The
 * manager passes its notifier to that debugger, which then reports processes through it and writes
 * the calls it receives into the fixture's log. Processes and threads answer with fixed or empty
 * values, so a test derives from them and overrides just the answers it depends on.
 */
#pragma once

#include <gmock/gmock.h>

#include "base/Settings.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/projects/groups/GroupEvents.h"
#include "tests/tavrin/editor-core/Buffers.h"

namespace tavrin {

/// A thread that stands stopped, with no calls, and evaluates nothing; a test overrides what it asks of it.
struct TFakeThread : IOTAThread {
    int AddNotifier(Ref<IOTAThreadNotifier>) override { return 0; }
    void RemoveNotifier(int) override {}
    Ref<IOTAProcess> GetOwningProcess() override { return nullptr; }
    int GetOSThreadID() override { return 5; }
    std::string GetThreadName() override { return {}; }
    TOTAThreadState GetState() override { return TOTAThreadState::Stopped; }
    TOTASourceLocation GetCurrentLocation() override { return {}; }
    TOTACallStackState StartCallStackAccess() override { return TOTACallStackState::Accessible; }
    void EndCallStackAccess() override {}
    int GetCallCount() override { return 0; }
    std::string GetCallHeader(int) override { return {}; }
    std::string GetSimpleCallHeader(int) override { return {}; }
    TOTASourceLocation GetCallPos(int) override { return {}; }
    TOTAEvaluation Evaluate(const TOTAEvaluateRequest&) override { return {}; }
    TOTAEvaluation Modify(std::string_view) override { return {}; }
    bool IsDescendantOf(std::string_view, std::string_view) override { return false; }
};

// Holds a state and an owner but runs nothing: Run, Pause and Terminate have no effect, and both
// process ids are the one given at construction.
struct TFakeProcess : IOTAProcess, IOTAInternalProcess {
    TFakeProcess(IOTADebugger& owner, int id) : Owner(&owner), Id(id) {}

    int AddNotifier(Ref<IOTAProcessNotifier> notifier) override { return Notifiers.Add(notifier); }
    void RemoveNotifier(int index) override { Notifiers.Remove(index); }
    Ref<IOTADebugger> GetOwningDebugger() override { return Owner.Lock(); }
    int GetProcessId() override { return Id; }
    int GetOSProcessId() override { return Id; }
    std::string GetExeName() override { return "/bin/app"; }
    TOTAProcessState GetProcessState() override { return State; }
    // Stores the state without telling anyone. A test that wants the manager to react must also
    // call ProcessStateChanged on the debugger's notifier.
    void SetProcessState(TOTAProcessState state) override { State = state; }

    std::vector<Ref<IOTAThread>> GetThreads() override { return {}; }
    Ref<IOTAThread> GetCurrentThread() override { return {}; }
    void SetCurrentThread(const Ref<IOTAThread>&) override {}
    std::vector<Ref<IOTAProcessModule>> GetProcessModules() override { return {}; }
    void Run(TOTARunMode) override {}
    void Pause() override {}
    void Terminate() override {}
    void Detach() override {}
    std::string ReadProcessMemory(TOTAAddress, size_t) override { return {}; }
    size_t WriteProcessMemory(TOTAAddress, std::string_view) override { return 0; }
    bool GetSourceIsDebuggable(std::string_view) override { return false; }
    std::vector<int> GetSourceLines(std::string_view) override { return {}; }
    TOTASourceLocation SourceLocationFromAddress(TOTAAddress) override { return {}; }
    bool BreakpointIsValid(const Ref<IOTASourceBreakpoint>&) override { return false; }

    // Weak because the debugger already holds its processes strongly; a strong reference back
    // would keep both alive for good.
    TWeak<IOTADebugger> Owner;
    int Id;
    TOTAProcessState State = TOTAProcessState::Running;
    TNotifierList<IOTAProcessNotifier> Notifiers;
};

/// Writes what it is told into a log.
struct TFakeDebugger : IOTADebugger {
    using TBreakpoint = Ref<IOTASourceBreakpoint>;

    TFakeDebugger(std::string name, TStrings& log) : Name(std::move(name)), Log(log) {}

    // The process is listed and made current before the manager hears of it, so a manager that
    // asks the debugger during ProcessCreated finds it there. Manager must be set by then, as it
    // is used without a check.
    Ref<TFakeProcess> Start(int id) {
        const auto process = New<TFakeProcess>(*this, id);
        Processes.push_back(process);
        Current = process;
        Manager->ProcessCreated(process);
        return process;
    }
    // The manager is told while the process is still listed; the entry goes afterwards. Current is
    // not touched.
    void End(const Ref<IOTAProcess>& process) {
        Manager->ProcessDestroyed(process);
        std::erase(Processes, process);
    }

    // Keeps a single notifier: a second call replaces the first, and the index is 0 each time,
    // which is why RemoveNotifier can ignore its argument.
    int AddNotifier(Ref<IOTADebuggerNotifier> notifier) override { return Manager = notifier, 0; }
    void RemoveNotifier(int) override { Manager = nullptr; }
    std::string GetDebuggerName() override { return Name; }
    std::vector<Ref<IOTAProcess>> GetProcesses() override { return Processes; }
    Ref<IOTAProcess> GetCurrentProcess() override { return Current; }
    void SetCurrentProcess(const Ref<IOTAProcess>& process) override { Current = process; }
    void ProcessMemoryChanged(bool eipChanged) override { Manager->ProcessMemoryChanged(eipChanged); }

    // Joins name and number, so message 5 sent to debugger "a" is logged as "a5". This tells apart
    // several debuggers that share one log.
    void HandleDebugMessage(int message, const std::any&) override { Log.push_back(Name + std::to_string(message)); }
    void SourceBreakpointAdded(const TBreakpoint&) override { Log.push_back("added"); }
    void SourceBreakpointChanged(const TBreakpoint&) override { Log.push_back("changed"); }
    void SourceBreakpointDeleted(const TBreakpoint&) override { Log.push_back("deleted"); }

    std::string Name;
    // A reference to the caller's list, which must outlive this debugger.
    TStrings& Log;
    Ref<IOTADebuggerNotifier> Manager;
    std::vector<Ref<IOTAProcess>> Processes;
    Ref<IOTAProcess> Current;
};

struct TDebuggerTest : TBufferTest {
    // The manager follows the active project through the groups' changes, as in the IDE.
    TDebuggerTest() {
        InitProjectGroupChanges();
        InitDebug();
    }
    // Shuts down in the reverse order of the constructor. The body runs before the members are
    // destroyed, so Log still exists while the manager lets go of debuggers that write to it.
    ~TDebuggerTest() override {
        DoneDebug();
        DoneProjectGroupChanges();
    }

    Ref<TFakeDebugger> Register(std::string name) {
        const auto debugger = New<TFakeDebugger>(std::move(name), Log);
        DebugMgr->RegisterDebugger(debugger);
        return debugger;
    }
    // Empties the log as it returns it, so the next call yields just the entries made since.
    TStrings TakeLog() { return std::exchange(Log, {}); }

    TStrings Log;
};

}  // namespace tavrin
