#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <utility>
#include <vector>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "debug-interface/Kernel.h"
#include "debug-interface/Terminal.h"

namespace vorn {

/// A pattern in which "*" stands for any text and everything else for itself.
inline std::string Wildcard(std::string_view pattern) {
    std::string regex;
    for (const char c : pattern)
        regex += c == '*'                                                               ? std::string(".*")
                 : std::string_view("\\.[](){}+?^$|").find(c) != std::string_view::npos ? std::string{'\\', c}
                                                                                        : std::string(1, c);
    return regex;
}

/// The engine's side, as far as a test needs it: records what the kernel reports, and answers as told.
class TRecorder : public ISessionClient, public IProcClient, public IThreadClient, public IEvaluatorClient {
public:
    void ApiComplete(TErrInfo& info) override {
        Events.push_back("api complete");
        Completions.push_back(info);
    }
    Ref<IProcClient> ProcSpawn(const Ref<IVornProc>& proc) override { return OnSpawn ? OnSpawn(proc) : nullptr; }
    void ProcObjectDeleted(const Ref<IVornProc>&) override { Events.push_back("deleted"), Deleted = true; }
    void HostDisconnected(THostId) override {}
    void EventsPending() override {
        ++Wakes;
        Pending.Set();
    }
    uint32_t MsgBox(std::string_view, std::string_view, std::string_view, uint32_t) override { return 1; }

    void NtfyNewEventLogData() override {}
    void NtfyProcGone() override { Events.push_back("gone"), Gone = true; }
    void NtfyDebuggerDied(std::string_view reason) override { Events.push_back(Format("gdb died: %s", reason)); }
    void NtfyThreadGone(uint32_t id) override { Events.push_back(Format("thread %d gone", id)); }
    Ref<IThreadClient> NtfyNewThread(uint32_t id) override {
        Events.push_back(Format("thread %d", id));
        Threads.push_back(id);
        return this;
    }
    bool StopOnFirstAddr(const TProcAddr&, uint32_t) override {
        if (OnFirstAddr)
            OnFirstAddr();
        return StopAtStart;
    }
    Ref<IEvaluatorClient> NtfyEvaluatorDelta(uint32_t type, bool added) override {
        Events.push_back(Format("evaluator %d %s", type, added ? "added" : "removed"));
        return this;
    }
    int32_t NtfyModulePreLoad(std::string_view, std::string&) override { return SymbolsDefault; }

    void NtfyThread(TThreadReason reason) override {
        if (reason == TThreadReason::Stopped)
            ++Stops;
        if (reason == TThreadReason::Running)
            ++Runs;
    }
    bool Ntfy1stChanceException(const TExceptionInfo& info) override {
        Exceptions.push_back(info);
        return StopOnExceptions;
    }

    Ref<ILinkUnitClient> NtfyLinkUnitDelta(uint32_t id, bool created) override {
        Events.push_back(Format("unit %d %s", id, created ? "created" : "deleted"));
        return created && OnLinkUnit ? OnLinkUnit(id) : nullptr;
    }

    /// The callbacks of a process that a debugged program started, when the test debugs it.
    std::function<Ref<IProcClient>(const Ref<IVornProc>& proc)> OnSpawn;
    /// Called at the program's first stop, before the kernel hears whether to stop there.
    std::function<void()> OnFirstAddr;
    /// The callbacks of a link unit, when the test wants some.
    std::function<Ref<ILinkUnitClient>(uint32_t id)> OnLinkUnit;

    TSignal Pending;
    /// How often the kernel told that it has something for the engine's thread.
    std::atomic<int> Wakes = 0;
    TStrings Events;
    std::vector<uint32_t> Threads;
    std::vector<TExceptionInfo> Exceptions;
    std::vector<TErrInfo> Completions;
    int Stops = 0, Runs = 0;
    bool Gone = false, Deleted = false, StopOnExceptions = true, StopAtStart = true;
};

/// A breakpoint's callbacks: where it is, and what to answer on a hit.
class TBreakpointClient : public ISrcBkPtClient {
public:
    TBreakpointClient(std::string file, uint32_t line) : File(std::move(file)), Line(line) {}

    TBkptAction WhenOccurs(const TProcAddr&, const Ref<IVornThread>& thread) override {
        ++Hits;
        return OnHit ? OnHit(*thread) : TBkptAction::Stop;
    }
    void OnVerified(bool, bool failed) override {
        ++Answers;
        Verified = !failed;
        Refused = failed;
    }
    std::string GetFn() override { return File; }
    uint32_t GetLn() override { return Line; }

    std::string File;
    uint32_t Line;
    std::function<TBkptAction(IVornThread&)> OnHit;
    int Hits = 0;
    /// How often the kernel told how it placed the breakpoint.
    int Answers = 0;
    bool Verified = false, Refused = false;
};

/// A fixture program of this folder compiled with debug information, and a kernel session to debug it with.
class Debuggee : public testing::Test {
protected:
    Debuggee() { Session->RegisterClient(Client, 1); }
    ~Debuggee() override { Session->EndSession(); }

    /// The program, compiled into a folder whose name holds a blank and a quote.
    std::string Compile(std::string_view name, const TStrings& options = {"-g", "-O-"}) {
        const std::string source = Folder + Format("/%s.pas", name);
        ForceDirectories(Folder);
        CopyFile(Format("%s/tests/debug-kernel/%s.pas", LINTERA_SOURCE_DIR, name), source, TOverwrite::Yes);
        for (const char* include : {"poke.inc"})
            CopyFile(Format("%s/tests/debug-kernel/%s", LINTERA_SOURCE_DIR, include), Folder + "/" + include,
                     TOverwrite::Yes);
        TStrings command{"fpc"};
        command.insert(command.end(), options.begin(), options.end());
        command.insert(command.end(), {"-FU" + Folder, source});
        const auto result = RunProcess({command});
        EXPECT_EQ(result.ExitCode, 0) << result.Output;
        return Folder + "/" + std::string(name);
    }
    std::string Source(std::string_view name) const { return Folder + Format("/%s.pas", name); }

    /// Starts the program on the terminal and waits for its first stop (its own: the client may have seen others).
    Ref<IVornProc> Start(std::string_view name, std::string params = {}, std::optional<TStrings> env = {},
                         std::function<std::string(std::string_view)> declaredSpelling = nullptr) {
        TProcessStart start{.ExeName = Compile(name),
                            .Params = std::move(params),
                            .Env = std::move(env),
                            .Terminal = Terminal.SlaveName(),
                            .DeclaredSpelling = std::move(declaredSpelling)};
        uint32_t id = 0;
        const int stops = Client->Stops;
        EXPECT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, start))) << LastError();
        Ref<IVornProc> proc;
        Session->GetProcess(id, proc);
        EXPECT_TRUE(WaitFor([&] { return Client->Stops > stops; })) << Join(Client->Events, ", ");
        return proc;
    }

    /// Whether a start was taken: at once, or deferred until its completion, which comes while events are processed.
    bool Started(TResult result) {
        if (IsOk(result))
            return true;
        if (!IsDeferred(result))
            return false;
        const auto completions = std::ranges::count(Client->Events, "api complete");
        return WaitFor([&] { return std::ranges::count(Client->Events, "api complete") > completions; }) &&
               IsOk(Client->Completions.back().ErrVal) &&
               Client->Completions.back().ErrNum == DeferredApiNum(result);
    }

    /// Whether a walk has read what it was asked to: at once, or deferred until the completion of that reading, which
    /// comes while events are processed. Nothing is waited for on this thread meanwhile.
    bool Read(TResult answer, const Ref<IVornInspect>& walk) {
        if (!IsDeferred(answer))
            return IsOk(answer);
        const auto call = DeferredApiNum(answer);
        const auto completed = [&] {
            return std::ranges::any_of(Client->Completions, [call](const TErrInfo& info) {
                return info.Kind == TErrInfoKind::InspectResult && static_cast<uint16_t>(info.ErrNum) == call;
            });
        };
        return WaitFor(completed) && walk && !IsDeferred(walk->GetLastResult()) && IsOk(walk->GetLastResult());
    }

    /// Places a breakpoint at a line of the program's source and runs to it.
    Ref<TBreakpointClient> RunToLine(IVornProc& proc, std::string_view program, uint32_t line) {
        auto client = New<TBreakpointClient>(Source(program), line);
        Ref<IVornSrcBkPt> bkpt;
        EXPECT_TRUE(IsOk(proc.NewSourceBreakpoint(client, bkpt))) << LastError();
        RunToStop([&] { return proc.Run(); });
        EXPECT_EQ(client->Hits, 1);
        return client;
    }

    /// Places a breakpoint at the line whose hits run on, as one whose condition does not hold, and steps over a call
    /// that reaches it: the step goes on from the hit, which is counted once, and ends as a step.
    Ref<TBreakpointClient> StepOverPastAHitThatRunsOn(IVornProc& proc, IVornThread& thread, std::string_view program,
                                                      uint32_t line, Ref<IVornSrcBkPt>& bkpt) {
        auto client = New<TBreakpointClient>(Source(program), line);
        client->OnHit = [](IVornThread&) { return TBkptAction::Continue; };
        EXPECT_TRUE(IsOk(proc.NewSourceBreakpoint(client, bkpt))) << LastError();
        RunToStop([&] { return thread.StepOver(-1); });
        EXPECT_EQ(client->Hits, 1);
        EXPECT_EQ(thread.GetStopFlags(), stop::Stepped);
        return client;
    }

    /// Starts the program and runs it to a line of its source: the program, and its main thread stopped there.
    std::pair<Ref<IVornProc>, Ref<IVornThread>> StartAndRunToLine(std::string_view program, uint32_t line) {
        auto proc = Start(program);
        auto thread = MainThread(*proc);
        RunToLine(*proc, program, line);
        return {std::move(proc), std::move(thread)};
    }
    /// Once the events pending have been delivered, the program is still there to debug.
    void ExpectStillThere() {
        WaitFor([] { return true; });
        EXPECT_FALSE(Client->Gone) << Join(Client->Events, ", ");
    }

    /// Lets the kernel deliver its events until the condition holds; false after a long time without it.
    bool WaitFor(const std::function<bool()>& condition) {
        for (int round = 0; round < 600; ++round) {
            Client->Pending.Reset();
            Session->ProcessEvents();
            if (condition())
                return true;
            Client->Pending.Wait(TMilliseconds(100));
        }
        return false;
    }
    /// Resumes and waits for the next stop.
    void RunToStop(const std::function<TResult()>& resume) {
        // A stop told late, as of a call into the program that a write before made, is counted before this run's.
        Session->ProcessEvents();
        const int stops = Client->Stops;
        ASSERT_TRUE(IsOk(resume())) << LastError();
        ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops || Client->Gone; })) << Join(Client->Events, ", ");
    }

    std::string LastError() {
        TErrInfo info;
        Session->GetLastError(info);
        return info.Text;
    }
    /// What the expression reads in the thread's frame, or "error: " and why not.
    std::string Evaluate(IVornThread& thread, std::string_view expr, std::string_view formats = {},
                         TSideEffects sideEffects = TSideEffects::None) {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread.Evaluate(expr, formats, sideEffects, {}, result))) << LastError();
        return result.ReturnCode ? "error: " + result.Result : result.Result;
    }
    Ref<IVornThread> MainThread(IVornProc& proc) {
        Ref<IVornThread> thread;
        EXPECT_FALSE(Client->Threads.empty());
        if (!Client->Threads.empty())
            proc.GetThread(Client->Threads.front(), thread);
        return thread;
    }
    /// The thread of the stopped process other than `than`, the last one listed where it has several; null where it
    /// has no other.
    static Ref<IVornThread> OtherThread(IVornProc& proc, IVornThread& than) {
        std::vector<uint32_t> ids;
        EXPECT_TRUE(IsOk(proc.GetThreadIds(ids)));
        Ref<IVornThread> other;
        for (const uint32_t id : ids)
            if (Ref<IVornThread> thread; id != than.GetId() && IsOk(proc.GetThread(id, thread)))
                other = thread;
        return other;
    }
    /// "file:line" where the thread is.
    std::string Where(IVornProc& proc, IVornThread& thread, uint32_t frame = 1) {
        TProcAddr addr;
        TCodePos pos;
        thread.GetCallPos(frame, addr, pos);
        Ref<IVornLinkUnit> unit;
        std::string file;
        if (pos.FileIndex && IsOk(proc.GetLinkUnit(pos.SymtabNo, unit)))
            unit->GetFileName(pos.FileIndex, file);
        return Format("%s:%d", ExtractFileName(file), pos.LineNo);
    }
    bool WaitForOutput(std::string_view text) {
        for (int round = 0; round < 100 && Printed.find(text) == std::string::npos; ++round)
            if (auto chunk = Terminal.Read(TMilliseconds(100)))
                Printed += *chunk;
        return Printed.find(text) != std::string::npos;
    }

    TTempDirectory Temporary;
    const std::string Folder = Temporary / "Pascal's programs";
    Ref<TRecorder> Client = New<TRecorder>();
    Ref<IVornSession> Session = CreateKernelSession(KernelClassId(""));
    TPseudoTerminal Terminal;
    std::string Printed;
};

}  // namespace vorn
