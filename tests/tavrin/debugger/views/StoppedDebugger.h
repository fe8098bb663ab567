/*
 * Fakes for tests of the debugger's views: a thread, a process and a debugger that answer from
 * public fields which the test fills, and record what they were asked. TStoppedTest registers and
 * activates the debugger, StartStopped then creates the process with its thread, and only after
 * that may Thread() be used. Deferred and busy answers are settled by the test through Complete
 * and Free, so it decides what happens in between.
 */
#pragma once

#include <map>

#include "plugin-api/DebuggerAbilities.h"
#include "tavrin/debugger/views/WatchItems.h"
#include "tests/tavrin/debugger/Debuggers.h"

namespace tavrin {

/// A thread that stands still with the frames and values that the test gives it.
struct TStoppedThread : IOTAThread, IOTAThreadEvaluatorFree {
    struct TFrame {
        std::string Header;
        TOTASourceLocation Location;
    };

    // The index returned is what RemoveNotifier takes. Tests look at Notifiers.Empty() to see
    // whether a view still waits for an answer.
    int AddNotifier(Ref<IOTAThreadNotifier> notifier) override { return Notifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { Notifiers.Remove(index); }
    Ref<IOTAProcess> GetOwningProcess() override { return nullptr; }
    int GetOSThreadID() override { return 1; }
    std::string GetThreadName() override { return "main"; }
    TOTAThreadState GetState() override { return TOTAThreadState::Stopped; }
    TOTASourceLocation GetCurrentLocation() override { return {}; }

    TOTACallStackState StartCallStackAccess() override { return StackState; }
    void EndCallStackAccess() override {}
    int GetCallCount() override { return static_cast<int>(Frames.size()); }
    // Frames count from 1, so frame 1 is Frames[0]. A number outside 1 to GetCallCount() throws
    // from at(), after it has been noted in Fetched.
    std::string GetCallHeader(int frame) override {
        Fetched.push_back(frame);
        return Frames.at(frame - 1).Header;
    }
    // Goes through GetCallHeader, so it is noted in Fetched too.
    std::string GetSimpleCallHeader(int frame) override { return "simple " + GetCallHeader(frame); }
    TOTASourceLocation GetCallPos(int frame) override {
        ++PlacesAsked;
        return Frames.at(frame - 1).Location;
    }

    // Every request is recorded, known or not, and becomes the target of the next Modify. An
    // expression missing from Values is answered with the error "unknown".
    TOTAEvaluation Evaluate(const TOTAEvaluateRequest& request) override {
        Evaluated.push_back(request.Expression);
        LastExpression = request.Expression;
        const auto found = Values.find(request.Expression);
        return found != Values.end() ? found->second
                                     : TOTAEvaluation{.Result = TOTAEvaluateResult::Error, .Text = "unknown"};
    }
    // Writes to the expression evaluated last. When busy, nothing is stored. Otherwise the value
    // is stored first, even where ModifyResult then replaces the answer.
    TOTAEvaluation Modify(std::string_view value) override {
        if (Busy)
            return {.Result = TOTAEvaluateResult::Busy};
        Values[LastExpression] = {.Result = TOTAEvaluateResult::Ok, .Text = std::string(value), .CanModify = true};
        return ModifyResult ? *ModifyResult : Values[LastExpression];
    }
    bool IsDescendantOf(std::string_view, std::string_view) override { return false; }

    // True means free now, and the callback is neither kept nor called: the caller goes on by
    // itself. False means it is kept until Free().
    bool WhenEvaluatorFree(std::function<void()> ready) override {
        if (!Busy)
            return true;
        FreeWaiters.push_back(std::move(ready));
        return false;
    }
    /// The thread is free again: those that waited for it hear.
    void Free() {
        // Cleared before the callbacks run, so that a Modify made from one of them is accepted.
        Busy = false;
        // The list is emptied before it is walked, so a callback that has to wait again joins a
        // new list instead of changing this one.
        for (const auto& ready : std::exchange(FreeWaiters, {}))
            ready();
    }

    /// Hands a deferred result to those that wait for one.
    void Complete(const std::string& expression, const TOTAEvaluation& result) {
        // Values is not touched and no expression is matched here: each notifier gets the
        // expression and judges for itself whether it is the one awaited.
        for (const auto& notifier : Notifiers.Items())
            notifier->EvaluateComplete(expression, result);
    }

    std::vector<TFrame> Frames;
    TOTACallStackState StackState = TOTACallStackState::Accessible;
    std::vector<int> Fetched;
    /// A debugger that cannot find a frame's source asks the user where it lies.
    int PlacesAsked = 0;
    std::map<std::string, TOTAEvaluation> Values;
    std::optional<TOTAEvaluation> ModifyResult;
    /// While set, a new value is answered that the thread is busy.
    bool Busy = false;
    std::vector<std::function<void()>> FreeWaiters;
    TStrings Evaluated;
    // Empty until the first Evaluate.
    std::string LastExpression;
    TNotifierList<IOTAThreadNotifier> Notifiers;
};

struct TStoppedProcess : TFakeProcess {
    using TFakeProcess::TFakeProcess;
    Ref<IOTAThread> GetCurrentThread() override { return Thread; }
    // Created along with the process, so it is there as soon as the process is announced.
    Ref<TStoppedThread> Thread = New<TStoppedThread>();
};

/// A debugger whose one process is stopped, and which keeps breakpoints on frames.
struct TStoppedDebugger : TFakeDebugger {
    using TFakeDebugger::TFakeDebugger;

    // State, the process list and Current are set before the manager is told, so that listeners
    // find a complete, stopped process.
    Ref<TStoppedProcess> StartStopped() {
        Process = New<TStoppedProcess>(*this, 1);
        Process->State = TOTAProcessState::Stopped;
        Processes.push_back(Process);
        Current = Process;
        Manager->ProcessCreated(Process);
        return Process;
    }
    // Stores the state and then announces it. A test that writes Process->State directly changes
    // it without telling anyone.
    void SetState(TOTAProcessState state) {
        Process->State = state;
        Manager->ProcessStateChanged(Process);
    }

    TWatchFormats GetSupportedWatchFormats() override { return AllWatchFormats; }
    // The top frame, number 1, takes no breakpoint; frame 2 and those above it in number do.
    bool CanToggleBreakpointOnFrame(int frame) override { return frame > 1; }
    void ToggleBreakpointOnFrame(int frame) override { Toggled.push_back(frame); }
    // While an evaluation holds the stack, its frames answer nothing, as a real debugger's cannot be read then.
    Ref<IOTABreakpoint> GetFrameBreakpoint(int frame) override {
        // Looks with contains first, as operator[] alone would insert an empty entry for a frame
        // without a breakpoint.
        return !StackHeld() && FrameBreakpoints.contains(frame) ? FrameBreakpoints[frame] : nullptr;
    }
    bool FrameHasDebugInfo(int) override { return !StackHeld(); }
    // Before StartStopped there is no process, and the stack counts as not held.
    bool StackHeld() const { return Process && Process->Thread->StackState != TOTACallStackState::Accessible; }

    Ref<TStoppedProcess> Process;
    std::vector<int> Toggled;
    std::map<int, Ref<IOTABreakpoint>> FrameBreakpoints;
};

struct TStoppedTest : TDebuggerTest {
    // No process exists yet after this, so a test or derived fixture must call StartStopped before
    // using Thread().
    TStoppedTest() {
        Debugger = New<TStoppedDebugger>("test", Log);
        DebugMgr->RegisterDebugger(Debugger);
        DebugMgr->ActivateDebugger(Debugger);
    }
    TStoppedThread& Thread() { return *Debugger->Process->Thread; }

    Ref<TStoppedDebugger> Debugger;
};

}  // namespace tavrin
