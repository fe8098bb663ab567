/*
 * Follows a plug-in's viewer window through the life of a debugged program. The fixture wires a
 * scripted thread, a process and a debugger together, and the updater logs each call it gets.
 * Enter reports a new process state to the manager; the refresh that follows a stop is posted, so
 * a test must run ProcessPostedCalls before it reads the log.
 */
#include "tavrin/debugger/ExternalViewers.h"
#include "tests/tavrin/debugger/Debuggers.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

// Answers each evaluation with Next, whatever the expression, so a test sets the outcome by
// changing Next before the following stop.
struct TScriptedThread : TFakeThread {
    Ref<IOTAProcess> GetOwningProcess() override { return Process.Lock(); }
    TOTAEvaluation Evaluate(const TOTAEvaluateRequest&) override { return Next; }

    // Weak, since the process holds its threads strongly and the two would otherwise keep each
    // other alive.
    TWeak<IOTAProcess> Process;
    TOTAEvaluation Next{.Result = TOTAEvaluateResult::Ok, .Text = "42", .TypeName = "TDate"};
};

struct TThreadedProcess : TFakeProcess {
    using TFakeProcess::TFakeProcess;
    std::vector<Ref<IOTAThread>> GetThreads() override { return Threads; }
    Ref<IOTAThread> GetCurrentThread() override { return Threads.empty() ? nullptr : Threads.front(); }
    std::vector<Ref<IOTAThread>> Threads;
};

/// Notes what the IDE tells the window.
struct TUpdater : IOTADebuggerVisualizerExternalViewerUpdater {
    explicit TUpdater(TStrings& log) : Log(log) {}
    // Closed is the IDE's callback. Calling it here reports the window as gone whether the IDE or
    // the test closed it.
    void CloseVisualizer() override {
        Log.push_back("close");
        if (Closed)
            Closed();
    }
    void MarkUnavailable(TOTAVisualizerUnavailableReason reason) override {
        Log.push_back(reason == TOTAVisualizerUnavailableReason::ProcessRunning ? "running" : "out of scope");
    }
    void RefreshVisualizer(const TOTAVisualizedValue& value) override { Log.push_back("show " + value.EvalResult); }
    void SetClosedCallback(std::function<void()> closed) override { Closed = std::move(closed); }
    TStrings& Log;
    std::function<void()> Closed;
};

struct TViewer : IOTADebuggerVisualizerExternalViewer {
    explicit TViewer(TStrings& log) : Log(log) {}
    std::string GetVisualizerIdentifier() override { return "viewer"; }
    std::string GetVisualizerName() override { return "viewer"; }
    std::string GetVisualizerDescription() override { return {}; }
    std::vector<TOTAVisualizedType> GetSupportedTypes() override { return {{"TDate"}}; }
    std::string GetMenuText() override { return "Show date"; }
    // Each Show makes a new updater, so Updater refers to the window opened last.
    Ref<IOTADebuggerVisualizerExternalViewerUpdater> Show(const TOTAVisualizedValue&, int, int) override {
        return Updater = New<TUpdater>(Log);
    }
    TStrings& Log;
    Ref<TUpdater> Updater;
};

// Sets up by hand what Start would do, because Start makes a plain TFakeProcess that has no
// threads. The thread must be in place before ProcessCreated announces the process.
struct ExternalViewers : TDebuggerTest {
    ExternalViewers() {
        debugger = Register("a");
        DebugMgr->ActivateDebugger(debugger);
        Process = New<TThreadedProcess>(*debugger, 1);
        Thread->Process = Process;
        Process->Threads = {Thread};
        debugger->Processes = {Process};
        debugger->Current = Process;
        debugger->Manager->ProcessCreated(Process);
    }
    void Enter(TOTAProcessState state) {
        Process->State = state;
        debugger->Manager->ProcessStateChanged(Process);
    }
    // The value is opened as "41" while the thread answers "42", so "show 42" in the log proves a
    // fresh evaluation.
    void Show() { ShowExternalViewer(Viewer, {{"d", "TDate", "41"}}); }

    Ref<TFakeDebugger> debugger;
    Ref<TThreadedProcess> Process;
    Ref<TScriptedThread> Thread = New<TScriptedThread>();
    Ref<TViewer> Viewer = New<TViewer>(Log);
};

TEST_F(ExternalViewers, FollowTheProgramUntilTheirThreadEnds) {
    Show();
    Enter(TOTAProcessState::Running);
    Enter(TOTAProcessState::Stopped);
    ProcessPostedCalls();
    Thread->Next.TypeName = "Integer";  // the name now stands for something else
    Enter(TOTAProcessState::Stopped);
    ProcessPostedCalls();
    // With its thread gone from the list, the viewer is closed rather than marked unavailable; the
    // event alone triggers this, without a change of state.
    Process->Threads.clear();
    DebugMgr->EvThreadListChanged.Send(Process);
    ProcessPostedCalls();
    EXPECT_THAT(TakeLog(), ElementsAre("running", "show 42", "out of scope", "close"));
    EXPECT_EQ(OpenExternalViewerCount(), 0u);
}

TEST_F(ExternalViewers, AViewerClosedBeforeItsRefreshIsNotRefreshed) {
    Show();
    Enter(TOTAProcessState::Stopped);
    // The stop has already posted a refresh. By the time it runs the viewer is closed, so the log
    // must hold "close" and no "show 42".
    Viewer->Updater->CloseVisualizer();
    ProcessPostedCalls();
    EXPECT_THAT(TakeLog(), ElementsAre("close"));
    EXPECT_EQ(OpenExternalViewerCount(), 0u);
}

TEST_F(ExternalViewers, AViewerOpenedAfterTheOthersWereClosedStaysOpen) {
    Show();
    CloseExternalViewers();
    // Work left over from the closed viewer must not hit the new one, even if it occupies the same
    // address; the count of 1 after the posted calls shows that.
    Show();  // likely where the closed one was
    ProcessPostedCalls();
    EXPECT_EQ(OpenExternalViewerCount(), 1u);
    Enter(TOTAProcessState::Stopped);
    ProcessPostedCalls();
    EXPECT_THAT(TakeLog(), ElementsAre("close", "show 42"));
}

TEST_F(ExternalViewers, WithoutAThreadTheValueIsUnavailable) {
    Process->Threads.clear();
    Show();
    Enter(TOTAProcessState::Stopped);
    ProcessPostedCalls();
    EXPECT_THAT(TakeLog(), ElementsAre("out of scope", "out of scope"));
}

}  // namespace
}  // namespace tavrin
