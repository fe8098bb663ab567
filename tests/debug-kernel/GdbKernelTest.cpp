#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

#include "Debuggee.h"
#include "base/Environment.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "debug-interface/KernelHolder.h"
#include "debug-kernel/GdbLink.h"
#include "pellam/source-model/project/PropertyDeclReader.h"
#include "tests/support/ThreadsMade.h"
#include "tests/support/Undo.h"

namespace vorn {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

/// The parent of a process, from what the system tells of it.
uint32_t ParentOf(uint32_t pid) {
    std::ifstream status(Format("/proc/%d/status", pid));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("PPid:"))
            return static_cast<uint32_t>(StrToIntDef(TrimView(line.substr(5)), 0));
    return 0;
}

/// Holds a program's gdb stopped, so that what is asked meanwhile waits behind what gdb has not yet answered;
/// lets it go on at Resume or at the end of the scope.
class THeldGdb {
public:
    explicit THeldGdb(uint32_t program) : Gdb(static_cast<pid_t>(ParentOf(program))) {
        Held = Gdb > 1 && kill(Gdb, SIGSTOP) == 0;
    }
    ~THeldGdb() { Resume(); }
    THeldGdb(const THeldGdb&) = delete;
    THeldGdb& operator=(const THeldGdb&) = delete;
    bool IsHeld() const { return Held; }
    void Resume() {
        if (std::exchange(Held, false))
            kill(Gdb, SIGCONT);
    }

private:
    pid_t Gdb;
    bool Held = false;
};

/// The number at the start of a value: "0x47e310 <COUNTER>" gives 0x47e310.
std::optional<uint64_t> ParseNumberText(std::string_view text) {
    const auto end = text.find(' ');
    const auto value = TryStrToInt64(text.substr(0, end));
    return value ? std::optional(static_cast<uint64_t>(*value)) : std::nullopt;
}

bool IsTraced(uint32_t pid) {
    std::ifstream status(Format("/proc/%d/status", pid));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("TracerPid:"))
            return StrToIntDef(TrimView(line.substr(10)), 0) != 0;
    return false;
}

/// Whether the process waits in a read of the system's: a program that has written its question may not have reached
/// the read of its answer yet.
bool WaitsInRead(IVornProc& proc) {
    uint32_t pid = 0;
    TProcAddr base;
    proc.GetOsProcessInfo(pid, base);
    constexpr std::string_view ReadCall = "0 ";
    return pid && ReadFile(Format("/proc/%d/syscall", pid)).starts_with(ReadCall);
}

bool IsAlive(uint32_t pid) {
    std::ifstream status(Format("/proc/%d/status", pid));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("State:"))
            return line.find("zombie") == std::string::npos;
    return false;
}

class GdbKernel : public Debuggee {
protected:
    /// Where a call of the thread's stack stands, from 1 for the innermost.
    TCodePos PlaceOf(IVornThread& thread, uint32_t call) {
        TProcAddr addr;
        TCodePos place;
        EXPECT_TRUE(IsOk(thread.GetCallPos(call, addr, place))) << LastError();
        return place;
    }
    /// The value of the expression read in the frame of the place, or "error: " and why it has none.
    std::string EvaluateAt(IVornThread& thread, std::string_view expr, const TCodePos& place) {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread.Evaluate(expr, {}, TSideEffects::None, place, result))) << LastError();
        return result.ReturnCode ? "error: " + result.Result : result.Result;
    }
    /// Runs the program to a stop in a call: the stop comes with its details, the registers and the call stack read,
    /// and neither it nor asking for them waits for anything.
    void RunToAStopWithItsDetails(IVornProc& proc, IVornThread& thread) {
        const uint64_t waits = MainThreadWaits();
        RunToStop([&] { return proc.Run(); });
        TContext context;
        ASSERT_TRUE(IsOk(thread.GetContext(context)));
        EXPECT_NE(context[TRegister::RSP], 0u);
        EXPECT_GT(thread.GetCallCount(), 1u);
        EXPECT_EQ(MainThreadWaits(), waits);
    }

    /// A watch's call under way in "locked": its process and gdb's, and the completions told before the call.
    struct TCallUnderWay {
        Ref<IVornProc> Proc;
        Ref<IVornThread> Thread;
        uint32_t Pid = 0, Gdb = 0;
        size_t Before = 0;
    };
    /// Runs the program to where another of its threads holds a lock, and asks aside for a call that waits for it.
    void StartACallThatWaits(TCallUnderWay& call) {
        ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::CallTimeout, .Value = 60000})));
        std::tie(call.Proc, call.Thread) = StartAndRunToLine("locked", 61);
        TProcAddr base;
        call.Proc->GetOsProcessInfo(call.Pid, base);
        call.Gdb = ParentOf(call.Pid);
        ASSERT_NE(call.Gdb, 0u);
        TEvalResultInfo ignored;
        call.Before = Client->Completions.size();
        ASSERT_TRUE(IsDeferred(call.Thread->EvaluateAside("LockedCount()", {}, TSideEffects::Allowed, {}, ignored)))
            << LastError();
    }

    enum class TAfterAttach { Stay, RunOn };

    /// Attaches to the running program and waits for it to stop there; to run on from that stop, if asked.
    void Attach(uint32_t pid, Ref<IVornProc>& proc, TAfterAttach after = TAfterAttach::Stay) {
        uint32_t id = 0;
        ASSERT_TRUE(Started(Session->AttachProcess(id, Client, LocalHost, pid, 0))) << LastError();
        Session->GetProcess(id, proc);
        ASSERT_TRUE(WaitFor([&] { return Client->Stops > 0; }));
        if (after == TAfterAttach::RunOn) {
            ASSERT_TRUE(IsOk(proc->Run()));
            ASSERT_TRUE(WaitFor([&] { return Client->Runs > 0; }));
        }
    }
};

TEST_F(GdbKernel, StopsOnTheMainProgramsFirstLineThenStepsIntoOverAndOut) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->GetStopFlags() & stop::Initial, stop::Initial);
    EXPECT_EQ(Where(*proc, *thread), "values.pas:29");
    EXPECT_THAT(Join(Client->Events, ", "), HasSubstr("evaluator 1 added, unit 1 created"));

    const auto bump = New<TBreakpointClient>(Source("values"), 41);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(bump, bkpt))) << LastError();
    ASSERT_TRUE(WaitFor([&] { return bump->Verified; }));
    std::vector<TProcAddr> addrs;
    bkpt->GetAddresses(addrs);
    ASSERT_FALSE(addrs.empty());

    RunToStop([&] { return proc->Run(); });
    EXPECT_EQ(bump->Hits, 1);
    EXPECT_EQ(thread->GetStopFlags(), stop::Breakpoint);
    EXPECT_EQ(Where(*proc, *thread), "values.pas:41");

    RunToStop([&] { return thread->StepInto(-1); });
    EXPECT_EQ(thread->GetStopFlags(), stop::Stepped);
    EXPECT_EQ(Where(*proc, *thread), "values.pas:25");
    EXPECT_EQ(thread->GetCallCount(), 2u);
    std::string header;
    thread->GetCallHeader(1, header);
    EXPECT_EQ(header, "values.Bump(1), line 25");

    RunToStop([&] { return thread->RunUntilReturn(); });
    EXPECT_EQ(thread->GetCallCount(), 1u);
    EXPECT_EQ(Evaluate(*thread, "Counter"), "1");

    // Over the next call, with its breakpoint off: the loop comes round again.
    bkpt->Enable(false);
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "values.pas:41");
    RunToStop([&] { return thread->StepOver(-1); });
    {
        // The stop comes with its source line and that line's code read: asking where it is waits for nothing.
        const uint64_t waits = MainThreadWaits();
        TProcAddr current, lineStart;
        uint32_t lineSize = 0;
        TCodePos pos;
        ASSERT_TRUE(IsOk(thread->GetCurrentAddress(current)));
        ASSERT_TRUE(IsOk(proc->FindSourceLine(current, lineStart, lineSize, pos))) << LastError();
        EXPECT_EQ(pos.LineNo, 40u);
        EXPECT_GT(lineSize, 0u);
        EXPECT_EQ(MainThreadWaits(), waits);
    }
    EXPECT_EQ(Where(*proc, *thread), "values.pas:40");
    {
        // Where the step ended, as gdb reported it, is where the registers say.
        TProcAddr current, fromRegisters;
        TContext registers;
        ASSERT_TRUE(IsOk(thread->GetCurrentAddress(current)));
        ASSERT_TRUE(IsOk(thread->GetContext(registers)));
        EXPECT_EQ(current, registers.CurrAddr);
        TCodePos pos;
        thread->GetCallPos(1, fromRegisters, pos);
        EXPECT_EQ(current, fromRegisters);
    }
    EXPECT_EQ(Evaluate(*thread, "Counter"), "3");
    EXPECT_EQ(bump->Hits, 1);

    // To an address: the start of the writeln line.
    TCodePos line42;
    TProcAddr here;
    thread->GetCallPos(1, here, line42);
    line42.LineNo = 42;
    std::vector<TProcAddr> starts;
    ASSERT_TRUE(IsOk(proc->GetLineCodes(line42, starts)));
    ASSERT_FALSE(starts.empty());
    RunToStop([&] { return thread->RunToAddress(starts.front()); });
    EXPECT_EQ(Where(*proc, *thread), "values.pas:42");
    EXPECT_EQ(Evaluate(*thread, "Counter"), "15");

    proc->Terminate(-1);
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_TRUE(Client->Gone);
}

TEST_F(GdbKernel, AStepOverACallThatEndsItsLineEndsOnTheNextLineThoughABreakpointInTheCallDoesNotBreak) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    const auto call = New<TBreakpointClient>(Source("values"), 41);
    Ref<IVornSrcBkPt> callBkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(call, callBkpt))) << LastError();
    RunToStop([&] { return proc->Run(); });
    ASSERT_EQ(Where(*proc, *thread), "values.pas:41");
    callBkpt->Enable(false);
    // As one whose condition does not hold: each hit runs on.
    const auto inside = New<TBreakpointClient>(Source("values"), 25);
    inside->OnHit = [](IVornThread&) { return TBkptAction::Continue; };
    Ref<IVornSrcBkPt> insideBkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(inside, insideBkpt))) << LastError();

    // Bump(I) is the last code of its line: the call returns to where the loop's line begins, and the step ends there.
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(inside->Hits, 1);
    EXPECT_EQ(thread->GetStopFlags(), stop::Stepped);
    EXPECT_EQ(Where(*proc, *thread), "values.pas:40");
    EXPECT_EQ(Evaluate(*thread, "Counter"), "1");
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "values.pas:41");
    EXPECT_EQ(Evaluate(*thread, "I"), "2");
    // Out of the routine from its hit, the step over its end comes back to the same place.
    inside->OnHit = nullptr;
    RunToStop([&] { return thread->StepInto(-1); });
    ASSERT_EQ(Where(*proc, *thread), "values.pas:25");
    insideBkpt->Enable(false);
    RunToStop([&] { return thread->StepOver(-1); });
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "values.pas:40");
    EXPECT_EQ(Evaluate(*thread, "Counter"), "3");
}

TEST_F(GdbKernel, AStepOverAHandlersEndGoesOnThroughCCodeWithLineTablesAloneToThePascalThatCalledIt) {
    // The C code that calls the handler back has lines but no more, as a library built for checking has: gdb tells
    // the finish out of it without a reason.
    ForceDirectories(Folder);
    const auto built = RunProcess({{"clang-19", "-g1", "-O0", "-c", "-o", Folder + "/callback.o",
                                    LINTERA_SOURCE_DIR "/tests/debug-kernel/callback.c"}});
    ASSERT_EQ(built.ExitCode, 0) << built.Output;
    const auto proc = Start("handlers");
    const auto thread = MainThread(*proc);
    const auto handler = New<TBreakpointClient>(Source("handlers"), 14);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(handler, bkpt))) << LastError();
    RunToStop([&] { return proc->Run(); });
    ASSERT_EQ(Where(*proc, *thread), "handlers.pas:14");
    RunToStop([&] { return thread->StepOver(-1); });
    ASSERT_EQ(Where(*proc, *thread), "handlers.pas:15");
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(thread->GetStopFlags(), stop::Stepped);
    EXPECT_EQ(Where(*proc, *thread), "handlers.pas:19");
    EXPECT_EQ(Evaluate(*thread, "Total"), "2");
}

TEST_F(GdbKernel, ARunThatGdbRefusesIsToldAsItsOwnCompletionAndNothingWaitsForGdb) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    ASSERT_TRUE(thread);
    const uint64_t waits = MainThreadWaits();
    // The main program has nothing to return to: gdb refuses, after the call has answered.
    Client->Completions.clear();
    ASSERT_TRUE(IsOk(thread->RunUntilReturn())) << LastError();
    ASSERT_TRUE(WaitFor([&] { return !Client->Completions.empty(); }));
    EXPECT_EQ(Client->Completions.front().Kind, TErrInfoKind::RunRefused);
    EXPECT_TRUE(IsErr(Client->Completions.front().ErrVal));
    EXPECT_THAT(Client->Completions.front().Text, HasSubstr("outermost"));
    EXPECT_THAT(LastError(), HasSubstr("outermost"));
    EXPECT_EQ(Client->Runs, 0);
    EXPECT_EQ(MainThreadWaits(), waits);

    // The program is where it was, and steps on; taking the steps waits for nothing.
    EXPECT_EQ(Where(*proc, *thread), "values.pas:29");
    Client->Completions.clear();
    const uint64_t waitsBefore = MainThreadWaits();
    RunToStop([&] { return thread->StepOver(-1); });
    RunToStop([&] { return thread->StepInto(-1); });
    EXPECT_EQ(MainThreadWaits(), waitsBefore);
    // A second step asked before gdb has taken the first is refused at once.
    const int stops = Client->Stops;
    ASSERT_TRUE(IsOk(thread->StepOver(-1))) << LastError();
    EXPECT_EQ(ErrCode(thread->StepOver(-1)), static_cast<uint16_t>(TKernelError::AlreadyRunning));
    ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops; }));
    EXPECT_TRUE(Client->Completions.empty());
    EXPECT_EQ(MainThreadWaits(), waitsBefore);
}

TEST_F(GdbKernel, ACallStackAskedForAsTheProgramIsToldToRunOnIsLetGoAndReadAgainAtTheStopThatCounts) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    ASSERT_TRUE(thread);
    int asked = 0, heard = 0;
    const auto prepare = [&] {
        if (!thread->PrepareCallStack([&] { ++heard; }))
            ++asked;
    };
    const auto headers = [&] {
        prepare();
        EXPECT_TRUE(WaitFor([&] { return heard == asked; }));
        TStrings texts;
        for (uint32_t frame = 1; frame <= thread->GetCallCount(); ++frame) {
            std::string header;
            EXPECT_TRUE(IsOk(thread->GetCallHeader(frame, header))) << LastError();
            texts.push_back(header);
        }
        return Join(texts, " / ");
    };
    // gdb refuses the run: the stop stays, and its stack is read for whoever asks, those who asked before too.
    prepare();
    Client->Completions.clear();
    ASSERT_TRUE(IsOk(thread->RunUntilReturn())) << LastError();
    const uint64_t waits = MainThreadWaits();
    thread->GetCallCount();
    EXPECT_EQ(MainThreadWaits(), waits) << "a thread told to run on was asked for its stack";
    ASSERT_TRUE(WaitFor([&] { return !Client->Completions.empty(); }));
    EXPECT_TRUE(WaitFor([&] { return heard == asked; })) << "who asked before the refused run was not told";
    EXPECT_EQ(headers(), "values, line 29");

    // The program runs on, and then steps: the stack read is the new stop's.
    prepare();
    RunToLine(*proc, "values", 41);
    prepare();
    RunToStop([&] { return thread->StepInto(-1); });
    EXPECT_EQ(headers(), "values.Bump(1), line 25 / values, line 41");

    // A register written while the stack of a new stop is read: what was read of the stop is dropped, and the stack is
    // read anew after the write for those who asked before it.
    RunToStop([&] { return thread->StepOver(-1); });
    TContext context;
    ASSERT_TRUE(IsOk(thread->GetContext(context))) << LastError();
    const int before = asked;
    prepare();
    ASSERT_EQ(asked, before + 1);
    thread->PostSetContext([](TContext& context) { context[TRegister::R14] ^= 1; }, nullptr);
    EXPECT_TRUE(WaitFor([&] { return heard == asked; })) << "who asked before the write was not told";
    EXPECT_EQ(headers(), "values.Bump(1), line 26 / values, line 41");
}

// The symbols of a deep stack's frames are asked a batch at a time, each batch once the one before has been answered.
TEST_F(GdbKernel, ADeepCallStackIsReadWithoutWaitingAndNamesEveryFrame) {
    const auto [proc, thread] = StartAndRunToLine("deep", 8);
    const uint64_t waits = MainThreadWaits();
    bool prepared = thread->PrepareCallStack([&] { prepared = true; });
    ASSERT_TRUE(WaitFor([&] { return prepared; }));
    ASSERT_EQ(thread->GetCallCount(), 201u);
    for (const auto& [frame, header] : {std::pair(1u, "deep.Down(0), line 8"), std::pair(65u, "deep.Down(64), line 6"),
                                        std::pair(200u, "deep.Down(199), line 6"), std::pair(201u, "deep, line 12")}) {
        std::string text;
        EXPECT_TRUE(IsOk(thread->PeekCallHeader(frame, text, nullptr))) << LastError();
        EXPECT_EQ(text, header);
    }
    EXPECT_EQ(MainThreadWaits(), waits);
}

TEST_F(GdbKernel, ACallsOpenArrayShowsAsStillComingAndIsReadWithoutWaitingUntilTheProgramRunsOn) {
    const struct {
        const char* program;
        uint32_t line;
        const char* header;
    } cases[] = {
        // A dynamic array shows as its address in a header.
        {"dynarrays", 36, ", (10, 20, 30)), line 36"},
        {"consts", 11, "consts.Show(('short', 12.5, 42, 'wide', 7)), line 11"},
    };
    for (const auto& [program, line, header] : cases) {
        SCOPED_TRACE(program);
        const auto [proc, thread] = StartAndRunToLine(program, line);
        std::vector<uint32_t> read;
        const auto prepare = [&] {
            bool prepared = thread->PrepareCallStack([&] { prepared = true; });
            ASSERT_TRUE(WaitFor([&] { return prepared; }));
        };
        const auto peek = [&] {
            std::string text;
            EXPECT_TRUE(IsOk(thread->PeekCallHeader(1, text, [&](uint32_t frame) { read.push_back(frame); })))
                << LastError();
            return text;
        };
        prepare();
        const uint64_t waits = MainThreadWaits();
        EXPECT_THAT(peek(), HasSubstr(CallValueComing));
        ASSERT_TRUE(WaitFor([&] { return !read.empty(); }));
        EXPECT_THAT(read, ElementsAre(1u));
        EXPECT_THAT(peek(), EndsWith(header));
        EXPECT_EQ(MainThreadWaits(), waits);
        std::string waited;
        EXPECT_TRUE(IsOk(thread->GetCallHeader(1, waited)));
        EXPECT_THAT(waited, EndsWith(header));
    }

    // A step cuts the reading short: nothing that gdb answers for the stop before is taken for the next.
    const auto [proc, thread] = StartAndRunToLine("consts", 11);
    bool prepared = thread->PrepareCallStack([&] { prepared = true; });
    ASSERT_TRUE(WaitFor([&] { return prepared; }));
    int read = 0;
    std::string text;
    ASSERT_TRUE(IsOk(thread->PeekCallHeader(1, text, [&](uint32_t) { ++read; })));
    EXPECT_THAT(text, HasSubstr(CallValueComing));
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(read, 0);
    prepared = thread->PrepareCallStack([&] { prepared = true; });
    ASSERT_TRUE(WaitFor([&] { return prepared; }));
    ASSERT_TRUE(IsOk(thread->PeekCallHeader(1, text, [&](uint32_t) { ++read; })));
    EXPECT_THAT(text, HasSubstr(CallValueComing));
    ASSERT_TRUE(WaitFor([&] { return read == 1; }));
    ASSERT_TRUE(IsOk(thread->PeekCallHeader(1, text, nullptr)));
    EXPECT_EQ(text, "consts.Show(('short', 12.5, 42, 'wide', 7)), line 12");
}

// A run that gdb refuses leaves the stop as it was: the open arrays whose reading it cut short are read on, and who
// shows them hears once they have come.
TEST_F(GdbKernel, ACallsOpenArrayIsReadOnAfterARunThatGdbRefuses) {
    const auto [proc, main] = StartAndRunToLine("parked", 24);
    std::vector<uint32_t> ids;
    ASSERT_TRUE(IsOk(proc->GetThreadIds(ids)));
    Ref<IVornThread> worker;
    for (const uint32_t id : ids)
        if (Ref<IVornThread> thread; IsOk(proc->GetThread(id, thread)) && thread.Get() != main.Get())
            worker = thread;
    ASSERT_TRUE(worker);
    bool prepared = worker->PrepareCallStack([&] { prepared = true; });
    ASSERT_TRUE(WaitFor([&] { return prepared; }));
    int read = 0;
    uint32_t park = 0;
    std::string text;
    for (uint32_t frame = 1; frame <= worker->GetCallCount() && !park; ++frame)
        if (IsOk(worker->PeekCallHeader(frame, text, [&](uint32_t) { ++read; })) && text.starts_with("parked.Park("))
            park = frame;
    ASSERT_THAT(text, HasSubstr(CallValueComing));
    // The main program has nothing to return to.
    Client->Completions.clear();
    ASSERT_TRUE(IsOk(main->RunUntilReturn())) << LastError();
    ASSERT_TRUE(WaitFor([&] { return !Client->Completions.empty(); }));
    ASSERT_EQ(Client->Completions.front().Kind, TErrInfoKind::RunRefused) << Client->Completions.front().Text;
    EXPECT_TRUE(WaitFor([&] { return read > 0; })) << "the header stays " << text;
    ASSERT_TRUE(IsOk(worker->PeekCallHeader(park, text, nullptr)));
    EXPECT_THAT(text, HasSubstr("parked.Park((10, 20, 30)), line"));
}

TEST_F(GdbKernel, WhoWaitsForACallStackHearsOnceWhenTheProgramEndsBeforeItStopsAgain) {
    const struct {
        const char* how;
        bool reset;
    } cases[] = {{"runs to its end", false}, {"is reset as it runs", true}};
    for (const auto& [how, reset] : cases) {
        SCOPED_TRACE(how);
        Client = New<TRecorder>();
        Session->RegisterClient(Client, 1);
        const auto proc = Start("values");
        const auto thread = MainThread(*proc);
        ASSERT_TRUE(thread);
        int heard = 0;
        ASSERT_FALSE(thread->PrepareCallStack([&] { ++heard; }));
        // Told to run on before gdb has answered: the fetch is let go, and no stop follows.
        ASSERT_TRUE(IsOk(proc->Run())) << LastError();
        if (reset)
            ASSERT_TRUE(IsOk(proc->Terminate(-1))) << LastError();
        ASSERT_TRUE(WaitFor([&] { return Client->Gone; }));
        EXPECT_EQ(heard, 1);
        const uint64_t waits = MainThreadWaits();
        EXPECT_TRUE(thread->PrepareCallStack([&] { ++heard; }));
        EXPECT_EQ(thread->GetCallCount(), 0u);
        EXPECT_EQ(MainThreadWaits(), waits);
        EXPECT_EQ(heard, 1);
    }
}

TEST_F(GdbKernel, TheProgramFilesFunctionsAreReadAsideForCallersThatMustNotWait) {
    const auto proc = Start("values");
    Ref<IVornLinkUnit> unit;
    ASSERT_TRUE(IsOk(proc->GetLinkUnit(1, unit))) << LastError();
    // The file is read on a thread of its own, once; whoever asks meanwhile hears of it too, from the events.
    int heard = 0;
    EXPECT_FALSE(unit->PrepareFuncEntries([&] { ++heard; }));
    EXPECT_FALSE(unit->PrepareFuncEntries([&] { ++heard; }));
    EXPECT_EQ(heard, 0);
    ASSERT_TRUE(WaitFor([&] { return heard == 2; }));
    EXPECT_TRUE(unit->PrepareFuncEntries([&] { ++heard; }));
    std::vector<TFuncEntry> entries;
    ASSERT_TRUE(IsOk(unit->GetFuncEntries(entries)));
    EXPECT_TRUE(
        std::ranges::any_of(entries, [](const TFuncEntry& e) { return e.Name.find("BUMP") != std::string::npos; }));
    TProcAddr entry;
    ASSERT_TRUE(IsOk(unit->GetEntryPoint(entry)));
    EXPECT_TRUE(IsActualAddr(entry));
    EXPECT_EQ(heard, 2);
}

TEST_F(GdbKernel, EndingTheSessionLeavesNoProgramAndNoGdb) {
    const auto proc = Start("values");
    uint32_t pid = 0;
    TProcAddr base;
    proc->GetOsProcessInfo(pid, base);
    const uint32_t gdb = ParentOf(pid);
    ASSERT_TRUE(IsAlive(pid));
    ASSERT_TRUE(IsAlive(gdb));
    const uint64_t waits = MainThreadWaits();
    Session->EndSession();
    EXPECT_EQ(MainThreadWaits(), waits);
    // gdb ends on a thread of its own, which nobody waits for.
    for (int round = 0; round < 100 && (IsAlive(pid) || IsAlive(gdb)); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(IsAlive(pid));
    EXPECT_FALSE(IsAlive(gdb));
}

/// The gdb processes that this process has started, oldest first.
std::vector<uint32_t> GdbChildren() {
    std::vector<uint32_t> found;
    for (const TFileInfo& entry : ListDirectory("/proc")) {
        const uint32_t pid = static_cast<uint32_t>(StrToIntDef(entry.Name, 0));
        std::string name;
        if (pid != 0 && ParentOf(pid) == static_cast<uint32_t>(getpid()) &&
            std::getline(std::ifstream(Format("/proc/%d/comm", pid)), name) && name == "gdb" && IsAlive(pid))
            found.push_back(pid);
    }
    std::ranges::sort(found);
    return found;
}

/// The gdb processes started since `before`, once as many as expected run (gdb starts on its link's own thread, so
/// not at once), or after ten seconds.
std::vector<uint32_t> GdbChildrenSince(const std::vector<uint32_t>& before, size_t expected) {
    std::vector<uint32_t> since;
    for (int round = 0; round < 200; ++round) {
        since.clear();
        std::ranges::set_difference(GdbChildren(), before, std::back_inserter(since));
        if (since.size() >= expected)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return since;
}

TEST_F(GdbKernel, AStartMadeReadyRunsInTheGdbStartedAheadAndAnUnusedOneEndsWithTheSession) {
    const std::vector<uint32_t> before = GdbChildren();
    Session->PrepareStart();
    Session->PrepareStart();  // Once is enough.
    const std::vector<uint32_t> ahead = GdbChildrenSince(before, 1);
    ASSERT_EQ(ahead.size(), 1u);

    const auto proc = Start("values");
    uint32_t pid = 0;
    TProcAddr base;
    proc->GetOsProcessInfo(pid, base);
    EXPECT_EQ(ParentOf(pid), ahead.front());

    Session->PrepareStart();
    std::vector<uint32_t> spare = GdbChildrenSince(before, 2);
    std::erase(spare, ahead.front());
    ASSERT_EQ(spare.size(), 1u);
    Session->EndSession();
    for (int round = 0; round < 100 && (IsAlive(spare.front()) || IsAlive(ahead.front())); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(IsAlive(spare.front()));
    EXPECT_FALSE(IsAlive(ahead.front()));
}

TEST_F(GdbKernel, ASecondRunMakesNoThreadForItsStartNorForReadingItsUnitsInterfaces) {
    const int before = SettledThreadsMade();
    std::thread([] {}).join();
    ASSERT_EQ(SettledThreadsMade() - before, 1) << "threads are not counted";
    const auto run = [&] {
        // As the IDE does: the gdb of the run is started ahead, as its build begins.
        const std::vector<uint32_t> before = GdbChildren();
        Session->PrepareStart();
        EXPECT_EQ(GdbChildrenSince(before, 1).size(), 1u);
        std::atomic<bool> read = false;
        const int made = SettledThreadsMade();
        TProcessStart start{.ExeName = Compile("values"),
                            .Terminal = Terminal.SlaveName(),
                            .UnitFolders = {Folder},
                            .UnitInterfacesRead = [&] { read = true; }};
        uint32_t id = 0;
        const int stops = Client->Stops;
        EXPECT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, start))) << LastError();
        EXPECT_TRUE(WaitFor([&] { return Client->Stops > stops && read; })) << Join(Client->Events, ", ");
        const int madeByRun = SettledThreadsMade() - made;
        Ref<IVornProc> proc;
        Session->GetProcess(id, proc);
        Client->Gone = Client->Deleted = false;
        EXPECT_TRUE(IsOk(proc->Terminate(-1))) << LastError();
        EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
        return madeByRun;
    };
    // A run hands the start and the reading to kept threads, which make a thread only where every kept one is busy:
    // two at the most, however the pieces of the runs fall in time. A start that ends before the reading begins
    // leaves its thread to the reading, and a later run may then need the second.
    const int first = run();
    EXPECT_GE(first, 1);
    int made = first;
    for (int again = 0; again < 2; ++again)
        made += run();
    EXPECT_LE(made, 2) << "the start's and the reading's threads, kept for the next run";
}

TEST_F(GdbKernel, EvaluationsAsideAtAStopMakeNoThread) {
    const auto [proc, thread] = StartAndRunToLine("values", 42);
    const int made = SettledThreadsMade();
    TEvalResultInfo ignored;
    for (const char* expression : {"Counter + 1", "Counter + 2"}) {
        const size_t before = Client->Completions.size();
        EXPECT_TRUE(IsDeferred(thread->EvaluateAside(expression, "", TSideEffects::None, {}, ignored))) << LastError();
        EXPECT_TRUE(WaitFor([&] { return Client->Completions.size() > before; }));
        EXPECT_EQ(Client->Completions.back().EvalResult.ReturnCode, 0) << Client->Completions.back().EvalResult.Result;
    }
    EXPECT_EQ(SettledThreadsMade() - made, 0);
}

TEST_F(GdbKernel, EndingTheSessionLetsTheGdbThatEvaluatesWithoutAProgramEndWithoutWaitingForIt) {
    const std::vector<uint32_t> before = GdbChildren();
    bool ready = false;
    if (Session->PrepareEvaluator([&] { ready = true; }))
        ready = true;
    ASSERT_TRUE(WaitFor([&] { return ready; }));
    const std::vector<uint32_t> evaluator = GdbChildrenSince(before, 1);
    ASSERT_EQ(evaluator.size(), 1u);
    const uint64_t waits = MainThreadWaits();
    Session->EndSession();
    EXPECT_EQ(MainThreadWaits(), waits);
    for (int round = 0; round < 100 && IsAlive(evaluator.front()); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(IsAlive(evaluator.front()));
}

TEST_F(GdbKernel, AnEndedProgramLetsGoOfTheCallbacksThatHoldItsParts) {
    // As the engine's objects do, each holds the part of the kernel that it stands for.
    struct TUnitClient : ILinkUnitClient {
        uint32_t Id = 0;
        Ref<IVornLinkUnit> Unit;
    };
    struct THoldingBreakpoint : TBreakpointClient {
        using TBreakpointClient::TBreakpointClient;
        Ref<IVornSrcBkPt> Bkpt;
    };
    std::vector<TWeak<TUnitClient>> units;
    Client->OnLinkUnit = [&](uint32_t id) {
        auto unit = New<TUnitClient>();
        unit->Id = id;
        units.emplace_back(unit);
        return unit;
    };
    auto proc = Start("values");
    ASSERT_FALSE(units.empty());
    for (const auto& unit : units)
        ASSERT_TRUE(IsOk(proc->GetLinkUnit(unit->Id, unit->Unit)));
    auto breakpoint = New<THoldingBreakpoint>(Source("values"), 41);
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(breakpoint, breakpoint->Bkpt)));
    const TWeak<THoldingBreakpoint> heldBreakpoint = breakpoint;
    const TWeak<IVornProc> heldProc = proc;
    breakpoint = nullptr;

    proc->Terminate(-1);
    ASSERT_TRUE(WaitFor([&] { return Client->Deleted; }));
    proc = nullptr;
    for (const auto& unit : units)
        EXPECT_FALSE(unit);
    EXPECT_FALSE(heldBreakpoint);
    EXPECT_FALSE(heldProc);
}

TEST_F(GdbKernel, ShowsValuesAsPascalAndReadsMemoryAndRegisters) {
    const auto [proc, thread] = StartAndRunToLine("values", 42);

    const struct {
        std::string_view expr, formats, value;
    } cases[] = {
        {"Greeting", "", "'hello world'"},
        {"Done", "", "True"},
        {"Color", "", "Green"},
        {"Colors", "", "[Red, Blue]"},
        {"Point", "", "(X: 5; Name: 'corner')"},
        {"Numbers", "", "(7, 8, 9)"},
        {"Shape", "", "(Sides: 4; Title: 'square')"},
        {"Counter", "H", "$F"},
        {"Numbers[0]", "2", "(7, 8)"},  // a repeat count
        {"Numbers[1]", "2H", "($8, $9)"},
        {"1.0 / 3", "F4", "0.3333"},      // digits
        {"Counter", "M", "0F 00 00 00"},  // a memory dump, of as many values as a repeat count asks
        {"Numbers[1]", "2M", "08 00 00 00 09 00 00 00"},
        {"Counter\n+ 1", "", "16"},  // a line break is a blank
        {"Counter + $10", "", "31"},
        {"Counter := 3", "", "error: An expression that changes the program cannot be shown here"},
        {"Bump(1)", "",
         "error: An expression that calls a function cannot be shown here unless side effects and function calls are "
         "allowed"},
        {"NoSuchName", "", "error: No symbol \"NoSuchName\" in current context."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Evaluate(*thread, c.expr, c.formats), c.value) << c.expr;
    EXPECT_THAT(Evaluate(*thread, "Counter + 1", "M"), testing::StartsWith("error: "));  // no memory holds it

    std::string result;
    int32_t code = 0;
    ASSERT_TRUE(IsOk(thread->Modify("Counter", "20", {}, result, code)));
    EXPECT_EQ(code, 0) << result;
    EXPECT_EQ(Evaluate(*thread, "Counter"), "20");

    // The characters of the string, read from the program's memory.
    const auto variable = ParseNumberText(Evaluate(*thread, "@Greeting"));
    ASSERT_TRUE(variable);
    uint64_t chars = 0;
    uint32_t done = 0;
    ASSERT_TRUE(IsOk(proc->ReadMemory(GetNativeProcAddr(*variable), 8, reinterpret_cast<uint8_t*>(&chars), done)));
    uint8_t bytes[5];
    ASSERT_TRUE(IsOk(proc->ReadMemory(GetNativeProcAddr(chars), 5, bytes, done))) << LastError();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), done), "hello");
    const uint8_t jelly[] = {'j'};
    ASSERT_TRUE(IsOk(proc->WriteMemory(GetNativeProcAddr(chars), 1, jelly, done)));
    EXPECT_EQ(Evaluate(*thread, "Greeting"), "'jello world'");
    EXPECT_TRUE(IsErr(proc->ReadMemory(GetNativeProcAddr(8), 4, bytes, done)));
    // Read without waiting, as a search through memory does: the bytes come from the events, none where memory
    // cannot be read.
    {
        const uint64_t waits = MainThreadWaits();
        std::optional<std::vector<uint8_t>> later, nowhere;
        proc->ReadMemoryLater(GetNativeProcAddr(chars), 5, [&](std::vector<uint8_t> read) { later = read; });
        proc->ReadMemoryLater(GetNativeProcAddr(8), 4, [&](std::vector<uint8_t> read) { nowhere = read; });
        EXPECT_FALSE(later);
        ASSERT_TRUE(WaitFor([&] { return later && nowhere; }));
        EXPECT_EQ(std::string(later->begin(), later->end()), "jello");
        EXPECT_THAT(*nowhere, IsEmpty());
        EXPECT_EQ(MainThreadWaits(), waits);
    }

    TContext context;
    ASSERT_TRUE(IsOk(thread->GetContext(context))) << LastError();
    TProcAddr frameAddr;
    TCodePos pos;
    thread->GetCallPos(1, frameAddr, pos);
    EXPECT_EQ(context[TRegister::RIP], GetFlatAddr(frameAddr));
    EXPECT_EQ(context.CurrAddr, frameAddr);
    EXPECT_NE(context[TRegister::RSP], 0u);
    context[TRegister::R15] = 0x1122334455667788;
    ASSERT_TRUE(IsOk(thread->SetContext(context))) << LastError();
    TContext again;
    thread->GetContext(again);
    EXPECT_EQ(again[TRegister::R15], 0x1122334455667788u);
    EXPECT_EQ(Evaluate(*thread, "$r15", "H"), "$1122334455667788");

    std::string text;
    uint32_t size = 0;
    ASSERT_TRUE(IsOk(proc->Disassemble(frameAddr, text, size)));
    EXPECT_FALSE(text.empty());
    EXPECT_GT(size, 0u);
    Ref<IVornDisassembler> decoder;
    ASSERT_TRUE(IsOk(thread->GetDisassembler(decoder)));
    TInstruction instruction;
    ASSERT_TRUE(IsOk(decoder->Decode(frameAddr, instruction))) << LastError();
    EXPECT_EQ(instruction.Size, size);
    EXPECT_FALSE(instruction.Text.empty());
    TProcAddr lineStart;
    uint32_t lineSize = 0;
    ASSERT_TRUE(IsOk(proc->FindSourceLine(frameAddr, lineStart, lineSize, pos)));
    EXPECT_EQ(pos.LineNo, 42u);
    EXPECT_EQ(lineStart, frameAddr);
    EXPECT_GT(lineSize, size);
    std::vector<TProcAddr> starts;
    proc->GetLineCodes(pos, starts);
    EXPECT_EQ(starts, std::vector<TProcAddr>{lineStart});
    Ref<IVornLinkUnit> unit;
    ASSERT_TRUE(IsOk(proc->GetLinkUnit(pos.SymtabNo, unit)));
    std::string file;
    unit->GetFileName(pos.FileIndex, file);
    EXPECT_EQ(file, Source("values"));
    EXPECT_EQ(unit->GetFileIndex(Source("values")), pos.FileIndex);
    std::vector<TCompUnit> units;
    unit->GetCompUnits(units);
    EXPECT_TRUE(
        std::ranges::any_of(units, [&](const TCompUnit& u) { return u.Name == "values" && u.Index == pos.FileIndex; }));
    std::vector<TFuncEntry> entries;
    unit->GetFuncEntries(entries);
    EXPECT_TRUE(
        std::ranges::any_of(entries, [](const TFuncEntry& e) { return e.Name.find("BUMP") != std::string::npos; }));
    TProcAddr entry;
    unit->GetEntryPoint(entry);
    EXPECT_TRUE(IsActualAddr(entry));
    std::vector<uint32_t> lines;
    proc->GetSourceLines({pos.FileIndex, 40, pos.SymtabNo}, lines);
    EXPECT_EQ(lines, (std::vector<uint32_t>{40, 41, 42, 43}));
    std::string symbol;
    TSymbolKind kind;
    proc->GetSymbol(lineStart, symbol, kind);
    EXPECT_EQ(kind, TSymbolKind::WithOffset);
    EXPECT_THAT(symbol, HasSubstr("main+"));
}

TEST_F(GdbKernel, ANestedRoutineReadsAndChangesTheNamesOfTheRoutinesAroundItInTheirOwnFrames) {
    // Inner, nested in Middle, nested in Outer; Middle is called by its sibling, Outer by itself.
    const auto [proc, thread] = StartAndRunToLine("nested", 24);
    const auto placeOf = [&](uint32_t call) { return PlaceOf(*thread, call); };
    const auto evaluateAt = [&](std::string_view expr, const TCodePos& place) {
        return EvaluateAt(*thread, expr, place);
    };
    // The routine around is the one whose frame the hidden parent frame pointer names: the Outer of level 2, not
    // Middle's caller nor the Outer of level 1 further out.
    EXPECT_EQ(Evaluate(*thread, "Step"), "1020");
    EXPECT_EQ(Evaluate(*thread, "Level"), "2");
    EXPECT_EQ(Evaluate(*thread, "Depth + Level"), "104");
    // Names of different routines mix, each read in its routine's frame: Middle's Step, Outer's Level and Name.
    EXPECT_EQ(Evaluate(*thread, "Step + Level"), "1022");
    EXPECT_EQ(Evaluate(*thread, "Level * 1000 + Step - Depth"), "2918");
    EXPECT_EQ(Evaluate(*thread, "Name[Step - 1019]"), "'n'");
    EXPECT_EQ(evaluateAt("Step + Level", placeOf(2)), "1022");  // in Middle, its own name with Outer's
    EXPECT_EQ(evaluateAt("Step + Level", placeOf(5)), "error: No symbol \"Step\" in current context.");
    Ref<IVornInspect> mixed;
    ASSERT_TRUE(Read(thread->Inspect("Step + Level", {}, mixed), mixed));
    ASSERT_FALSE(mixed->GetError()) << mixed->GetErrorText();
    EXPECT_EQ(mixed->GetValue(), "1022");
    EXPECT_EQ(evaluateAt("Level", placeOf(2)), "2");  // in Middle, one level in
    EXPECT_EQ(evaluateAt("Level", placeOf(3)), "2");  // in Sibling
    EXPECT_EQ(evaluateAt("Level", placeOf(5)), "1");
    EXPECT_EQ(Evaluate(*thread, "NoSuchName"), "error: No symbol \"NoSuchName\" in current context.");
    // The program's global Depth is hidden by Outer's own, which gdb would read in its stead; the main program,
    // nested in nothing, reads the global.
    EXPECT_EQ(Evaluate(*thread, "Depth"), "102");
    EXPECT_EQ(evaluateAt("Depth", placeOf(2)), "102");
    EXPECT_EQ(evaluateAt("Depth", placeOf(6)), "5");

    Ref<IVornInspect> depth;
    ASSERT_TRUE(Read(thread->Inspect("Depth", {}, depth), depth));
    ASSERT_FALSE(depth->GetError()) << depth->GetErrorText();
    EXPECT_EQ(depth->GetValue(), "102");

    // Modify writes in the outer frame, that one alone.
    std::string result;
    int32_t code = 0;
    ASSERT_TRUE(IsOk(thread->Modify("Level", "7", {}, result, code)));
    EXPECT_EQ(code, 0) << result;
    EXPECT_EQ(result, "7");
    EXPECT_EQ(evaluateAt("Level", placeOf(4)), "7");
    EXPECT_EQ(evaluateAt("Level", placeOf(5)), "1");
    ASSERT_TRUE(IsOk(thread->Modify("Depth", "9", {}, result, code)));
    EXPECT_EQ(code, 0) << result;
    EXPECT_EQ(Evaluate(*thread, "Depth"), "9");
    EXPECT_EQ(evaluateAt("Depth", placeOf(6)), "5");
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Evaluate(*thread, "Step"), "1027");
    // A new value may mix them too.
    ASSERT_TRUE(IsOk(thread->Modify("Step", "Step + Level", {}, result, code)));
    EXPECT_EQ(code, 0) << result;
    EXPECT_EQ(result, "1034");
    EXPECT_EQ(evaluateAt("Step", placeOf(2)), "1034");
}

// Every kind of value takes its new value in the frame where its name is read: from a nested routine in the routine
// around it, and from a caller chosen on the call stack in that caller, the program going on with what was written.
TEST_F(GdbKernel, ModifyWritesStringsWhereTheirNamesAreReadInTheRoutineAroundOrACaller) {
    const auto [proc, thread] = StartAndRunToLine("nested", 24);
    const auto placeOf = [&](uint32_t call) { return PlaceOf(*thread, call); };
    const auto evaluateAt = [&](std::string_view expr, const TCodePos& place) {
        return EvaluateAt(*thread, expr, place);
    };
    const TCodePos here, outerTwo = placeOf(4), outerOne = placeOf(5);
    const struct {
        std::string_view target, value, shown;
        const TCodePos& place;
    } changes[] = {
        {"Name", "'changed'", "'changed'", here},  // longer: a new string, made by a call into the program
        {"Wide", "'wïde!'", "'wïde!'", here},
        {"Short", "'much longer'", "'much longer'", here},
        {"Tagged.Tag", "'tagtag'", "'tagtag'", here},
        {"Tagged.Count", "Depth", "102", here},
        {"Name", "'first'", "'first'", outerOne},
        {"Short", "Name", "'first'", outerOne},  // the text of the Name that this frame reads
        {"Tagged.Tag", "'one'", "'one'", outerOne},
    };
    for (const auto& c : changes) {
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(c.target, c.value, c.place, result, code))) << LastError();
        EXPECT_EQ(code, 0) << c.target << ": " << result;
        EXPECT_EQ(result, c.shown) << c.target;
        EXPECT_EQ(evaluateAt(c.target, c.place), c.shown) << c.target;
    }
    EXPECT_EQ(evaluateAt("Name", outerTwo), "'changed'");
    EXPECT_EQ(evaluateAt("Short", outerTwo), "'much longer'");
    EXPECT_EQ(evaluateAt("Tagged", outerTwo), "(Tag: 'tagtag'; Count: 102)");
    EXPECT_EQ(evaluateAt("Name", outerOne), "'first'");
    EXPECT_EQ(evaluateAt("Tagged", outerOne), "(Tag: 'one'; Count: 1)");
    // A string's characters count from 1 as the program reads them.
    const struct {
        std::string_view expr, shown;
        const TCodePos& place;
    } characters[] = {
        {"Name[1]", "'c'", here},
        {"Name[7]", "'d'", here},
        {"Wide[1]", "'w'", here},
        {"Short[1]", "'m'", here},
        {"Name[1]", "'f'", outerOne},
        {"Short[2]", "'i'", outerOne},
        // Rather than memory past the string.
        {"Name[8]", "error: Index 8 is out of range: the string holds 7 characters", here},
        {"Name[0]", "error: Index 0 is out of range: the string holds 7 characters", here},
        {"Wide[6]", "error: Index 6 is out of range: the string holds 5 characters", here},
        {"Name[Level]", "'f'", outerOne},
        {"Name[Depth]", "error: Index 101 is out of range: the string holds 5 characters", outerOne},
    };
    for (const auto& c : characters) {
        EXPECT_EQ(evaluateAt(c.expr, c.place), c.shown) << c.expr;
        if (&c.place != &here)
            continue;
        // A hint and a watch read it through the inspector.
        Ref<IVornInspect> walk;
        ASSERT_TRUE(Read(thread->Inspect(c.expr, {}, walk), walk)) << c.expr;
        const std::string shown = walk->GetError() ? "error: " + walk->GetErrorText() : walk->GetValue();
        EXPECT_EQ(shown, c.shown) << c.expr;
    }

    // A character takes its new value where its string is read, a constant in a copy of its own.
    const struct {
        std::string_view target, value, shown, string, text;
        const TCodePos& place;
    } letters[] = {
        {"Name[1]", "'Z'", "'Z'", "Name", "'Zhanged'", here},
        {"Short[1]", "'M'", "'M'", "Short", "'Much longer'", here},
        {"Name[2]", "'I'", "'I'", "Name", "'fIrst'", outerOne},
        {"Wide[1]", "'W'", "'W'", "Wide", "'Wide'", outerOne},
        {"Name[8]", "'x'", "Index 8 is out of range: the string holds 7 characters", "Name", "'Zhanged'", here},
    };
    for (const auto& c : letters) {
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(c.target, c.value, c.place, result, code))) << LastError();
        EXPECT_EQ(result, c.shown) << c.target;
        EXPECT_EQ(evaluateAt(c.string, c.place), c.text) << c.target;
    }
    EXPECT_EQ(evaluateAt("Wide", outerTwo), "'wïde!'");
    EXPECT_EQ(evaluateAt("Short", outerOne), "'first'");

    // The program reads what was written: 1022 + 7000 + 500 + 110 + 6.
    for (int line = 0; line < 3; ++line)
        RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Evaluate(*thread, "Step"), "8638");
    EXPECT_EQ(Evaluate(*thread, "Letter"), "'Z'");
    // View Locals shows the character as the program writes it too.
    std::string letter;
    for (uint32_t frame = 1; frame <= 2 && letter.empty(); ++frame) {
        Ref<IVornInspect> locals;
        ASSERT_TRUE(Read(thread->InspectLocals({}, frame, locals), locals));
        for (uint32_t i = 0; i < locals->GetMemberCount(TMemberList::Data); ++i) {
            TInspectMember member;
            ASSERT_TRUE(IsOk(locals->GetMember(TMemberList::Data, i, member)));
            if (member.Name == "Letter")
                letter = member.Value;
        }
    }
    EXPECT_EQ(letter, "'Z'");
    ExpectStillThere();
}

TEST_F(GdbKernel, AnEvaluationAsideAnswersLaterAndMeanwhileTheProcessRefusesRatherThanWaits) {
    const auto [proc, thread] = StartAndRunToLine("values", 42);
    const auto aside = [&](auto start) {
        const size_t before = Client->Completions.size();
        const TResult result = start();
        EXPECT_TRUE(IsDeferred(result)) << LastError();
        EXPECT_TRUE(proc->EvaluatorBusy());
        // Whoever waits for the work aside hears once it is over.
        bool over = false;
        EXPECT_FALSE(proc->WhenAsideDone([&] { over = !proc->EvaluatorBusy(); }));
        // Whatever else is asked meanwhile is refused at once; the stack is not kept as empty.
        uint32_t done = 0;
        uint8_t byte = 0;
        TProcAddr frameAddr;
        TCodePos pos;
        thread->GetCallPos(1, frameAddr, pos);
        proc->ReadMemory(frameAddr, 1, &byte, done);
        EXPECT_TRUE(WaitFor([&] { return Client->Completions.size() > before; })) << Join(Client->Events, ", ");
        EXPECT_FALSE(proc->EvaluatorBusy());
        EXPECT_TRUE(over);
        EXPECT_TRUE(proc->WhenAsideDone([] {}));
        EXPECT_EQ(static_cast<uint32_t>(Client->Completions.back().ErrNum), DeferredApiNum(result));
        return Client->Completions.back();
    };
    TEvalResultInfo ignored;
    TErrInfo answer = aside([&] { return thread->EvaluateAside("Counter + 1", "", TSideEffects::None, {}, ignored); });
    EXPECT_EQ(answer.Kind, TErrInfoKind::EvalResult);
    EXPECT_EQ(answer.EvalResult.ReturnCode, 0) << answer.EvalResult.Result;
    EXPECT_EQ(answer.EvalResult.Result, "16");
    answer = aside([&] { return thread->EvaluateAside("NoSuchName", "", TSideEffects::None, {}, ignored); });
    EXPECT_NE(answer.EvalResult.ReturnCode, 0);
    EXPECT_THAT(answer.EvalResult.Result, HasSubstr("NoSuchName"));
    std::string text;
    int32_t code = 1;
    answer = aside([&] { return thread->ModifyAside("Counter", "20", {}, text, code); });
    EXPECT_EQ(answer.Kind, TErrInfoKind::ModifyResult);
    EXPECT_EQ(answer.EvalResult.ReturnCode, 0) << answer.EvalResult.Result;
    EXPECT_EQ(Evaluate(*thread, "Counter"), "20");
    // The stack and the line read as before.
    EXPECT_EQ(Where(*proc, *thread), "values.pas:42");
    // A breakpoint asked for meanwhile is placed once the evaluation is over.
    const auto later = New<TBreakpointClient>(Source("values"), 43);
    Ref<IVornSrcBkPt> placed;
    aside([&] {
        const TResult result = thread->EvaluateAside("Counter", "", TSideEffects::None, {}, ignored);
        EXPECT_TRUE(IsOk(proc->PostSourceBreakpoint(later, placed))) << LastError();
        return result;
    });
    ASSERT_TRUE(WaitFor([&] { return placed->GetVerified(); })) << LastError();
    EXPECT_TRUE(later->Verified);

    // The CPU view's walk through the code, asked of gdb a range at a time, reads as one instruction at a time does.
    TProcAddr at;
    TCodePos pos;
    thread->GetCallPos(1, at, pos);
    {
        // Prepared without waiting, a range of code then reads at once: its instructions, their symbols and lines.
        int ready = 0;
        ASSERT_FALSE(proc->PrepareCode(at, [&] { ++ready; }));
        ASSERT_FALSE(proc->PrepareCode(GetNativeProcAddr(GetFlatAddr(at) + 1), [&] { ++ready; }));
        ASSERT_TRUE(WaitFor([&] { return ready == 2; }));
        const uint64_t waits = MainThreadWaits();
        TProcAddr next = at;
        for (int step = 0; step < 20; ++step) {
            ASSERT_TRUE(proc->PrepareCode(next, nullptr));
            uint32_t size = 0, lineSize = 0;
            ASSERT_TRUE(IsOk(proc->Disassemble(next, text, size))) << LastError();
            std::string symbol;
            TSymbolKind kind;
            ASSERT_TRUE(IsOk(proc->GetSymbol(next, symbol, kind)));
            EXPECT_FALSE(symbol.empty());
            TProcAddr lineStart;
            TCodePos line;
            ASSERT_TRUE(IsOk(proc->FindSourceLine(next, lineStart, lineSize, line))) << LastError();
            EXPECT_NE(line.LineNo, 0u);
            next = GetNativeProcAddr(GetFlatAddr(next) + size);
        }
        EXPECT_EQ(MainThreadWaits(), waits);
    }
    {
        // Where a range cannot be read, as at the end of the stack's mapping or where nothing is mapped, the
        // instruction is asked for alone, still without waiting; where there is none, that is known at once.
        TContext context;
        ASSERT_TRUE(IsOk(thread->GetContext(context)));
        uint32_t pid = 0;
        TProcAddr base;
        proc->GetOsProcessInfo(pid, base);
        uint64_t stackEnd = 0;
        for (const auto& line : SplitLines(ReadFile(Format("/proc/%d/maps", pid)))) {
            uint64_t from = 0, to = 0;
            if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2 && from <= context[TRegister::RSP] &&
                context[TRegister::RSP] < to)
                stackEnd = to;
        }
        ASSERT_NE(stackEnd, 0u);
        const uint64_t waits = MainThreadWaits();
        for (const uint64_t edge : {stackEnd - 4, uint64_t{0x10}}) {
            int asked = 0;
            while (!proc->PrepareCode(GetNativeProcAddr(edge), [&] { ++asked; })) {
                const int before = asked;
                ASSERT_TRUE(WaitFor([&] { return asked > before; }));
                ASSERT_LT(asked, 3) << Format("%x", edge);
            }
            uint32_t size = 0;
            EXPECT_EQ(IsOk(proc->Disassemble(GetNativeProcAddr(edge), text, size)), edge != 0x10) << Format("%x", edge);
        }
        EXPECT_EQ(MainThreadWaits(), waits);
    }
    Ref<IVornDisassembler> decoder;
    ASSERT_TRUE(IsOk(thread->GetDisassembler(decoder)));
    uint64_t covered = 0;
    for (int step = 0; step < 300 && covered < 700; ++step) {
        uint32_t size = 0;
        ASSERT_TRUE(IsOk(proc->Disassemble(at, text, size))) << LastError();
        ASSERT_GT(size, 0u);
        EXPECT_FALSE(text.empty());
        TInstruction instruction;
        ASSERT_TRUE(IsOk(decoder->Decode(at, instruction)));
        EXPECT_EQ(instruction.Size, size) << text;
        at = GetNativeProcAddr(GetFlatAddr(at) + size);
        covered += size;
    }
}

TEST_F(GdbKernel, MemoryAndRegistersAskedForWithoutWaitingReadAtOnceUntilTheProgramChangesThem) {
    const auto [proc, thread] = StartAndRunToLine("values", 42);
    const auto counter = ParseNumberText(Evaluate(*thread, "@Counter"));
    ASSERT_TRUE(counter);
    const auto readCounter = [&](int32_t& value) {
        uint32_t done = 0;
        return IsOk(proc->ReadMemory(GetNativeProcAddr(*counter), sizeof value, reinterpret_cast<uint8_t*>(&value),
                                     done)) &&
               done == sizeof value;
    };
    const uint64_t waits = MainThreadWaits();
    int ready = 0;
    ASSERT_FALSE(thread->PrepareContext([&] { ++ready; }));
    ASSERT_FALSE(proc->PrepareMemory(GetNativeProcAddr(*counter), 4, [&] { ++ready; }));
    // Bytes across two blocks, one of them asked for already; and memory that cannot be read, also at the very
    // end of the address space.
    ASSERT_FALSE(proc->PrepareMemory(GetNativeProcAddr(*counter - 1500), 2000, [&] { ++ready; }));
    const uint64_t top = ~uint64_t{0} - 15;
    for (const uint64_t nowhere : {uint64_t{0x10}, top})
        ASSERT_FALSE(proc->PrepareMemory(GetNativeProcAddr(nowhere), 16, [&] { ++ready; }));
    ASSERT_TRUE(WaitFor([&] { return ready == 5; }));
    EXPECT_TRUE(thread->PrepareContext(nullptr));
    EXPECT_TRUE(proc->PrepareMemory(GetNativeProcAddr(*counter - 1000), 1004, nullptr));
    TContext context;
    ASSERT_TRUE(IsOk(thread->GetContext(context)));
    EXPECT_NE(context[TRegister::RSP], 0u);
    int32_t value = 0;
    ASSERT_TRUE(readCounter(value));
    EXPECT_EQ(value, 15);
    uint8_t unreadable[8];
    uint32_t done = 0;
    for (const uint64_t nowhere : {uint64_t{0x10}, top}) {
        EXPECT_FALSE(IsOk(proc->ReadMemory(GetNativeProcAddr(nowhere), sizeof unreadable, unreadable, done)));
        EXPECT_EQ(done, 0u);
    }
    EXPECT_EQ(MainThreadWaits(), waits);

    // What the program's memory holds after a write, or after it ran, is read again.
    const int32_t written = 99;
    ASSERT_TRUE(IsOk(proc->WriteMemory(GetNativeProcAddr(*counter), sizeof written,
                                       reinterpret_cast<const uint8_t*>(&written), done)));
    ASSERT_TRUE(readCounter(value));
    EXPECT_EQ(value, 99);
    ASSERT_FALSE(proc->PrepareMemory(GetNativeProcAddr(*counter), 4, nullptr));
    ASSERT_TRUE(WaitFor([&] { return proc->PrepareMemory(GetNativeProcAddr(*counter), 4, nullptr); }));
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_FALSE(proc->PrepareMemory(GetNativeProcAddr(*counter), 4, nullptr));
    EXPECT_FALSE(thread->PrepareContext(nullptr));
}

TEST_F(GdbKernel, WhatTheUserChangesInTheProgramIsPostedAndWhatIsReadAfterwardsHasTheChange) {
    const auto [proc, thread] = StartAndRunToLine("values", 42);
    const auto counter = ParseNumberText(Evaluate(*thread, "@Counter"));
    ASSERT_TRUE(counter);
    TProcAddr stop;
    ASSERT_TRUE(IsOk(thread->GetCurrentAddress(stop)));
    const uint64_t waits = MainThreadWaits();

    // Registers not read yet are read first; two changes made one after the other both go in, in order, and the
    // second sees the first.
    std::vector<TResult> changed;
    thread->PostSetContext([](TContext& context) { context[TRegister::R14] = 0x1000; },
                           [&](TResult result) { changed.push_back(result); });
    thread->PostSetContext([](TContext& context) { context[TRegister::R14] += 0x22; },
                           [&](TResult result) { changed.push_back(result); });
    EXPECT_TRUE(changed.empty());
    // Memory: what is asked for before the answer comes is read after the write.
    const int32_t written = 4711;
    std::optional<std::pair<TResult, uint32_t>> wrote;
    proc->PostWriteMemory(
        GetNativeProcAddr(*counter),
        {reinterpret_cast<const uint8_t*>(&written), reinterpret_cast<const uint8_t*>(&written) + sizeof written},
        [&](TResult result, uint32_t count) { wrote.emplace(result, count); });
    EXPECT_FALSE(wrote);
    int ready = 0;
    ASSERT_FALSE(proc->PrepareMemory(GetNativeProcAddr(*counter), sizeof written, [&] { ++ready; }));
    ASSERT_TRUE(WaitFor([&] { return changed.size() == 2 && wrote && ready == 1; }));
    EXPECT_THAT(changed, ElementsAre(Ok, Ok));
    EXPECT_EQ(*wrote, std::make_pair(Ok, uint32_t{sizeof written}));
    int32_t value = 0;
    uint32_t done = 0;
    ASSERT_TRUE(
        IsOk(proc->ReadMemory(GetNativeProcAddr(*counter), sizeof value, reinterpret_cast<uint8_t*>(&value), done)));
    EXPECT_EQ(value, 4711);
    // The written memory may hold code, whose instructions are read again, but the line of the stop stays known.
    TProcAddr lineStart;
    uint32_t lineSize = 0;
    TCodePos line;
    EXPECT_TRUE(IsOk(proc->FindSourceLine(stop, lineStart, lineSize, line)));
    EXPECT_EQ(line.LineNo, 42u);
    // So is the place of the innermost frame, though the call stack is read again.
    TProcAddr innermost;
    TCodePos place;
    EXPECT_TRUE(IsOk(thread->GetCallPos(1, innermost, place)));
    EXPECT_TRUE(SameAddr(innermost, stop));
    EXPECT_EQ(place, line);
    EXPECT_EQ(MainThreadWaits(), waits);
    EXPECT_EQ(Evaluate(*thread, "$r14", "H"), "$1022");
    EXPECT_EQ(Evaluate(*thread, "Counter"), "4711");

    // A write that the program's memory refuses says so, and nothing else changes.
    wrote.reset();
    proc->PostWriteMemory(GetNativeProcAddr(0x10), {1, 2},
                          [&](TResult result, uint32_t count) { wrote.emplace(result, count); });
    ASSERT_TRUE(WaitFor([&] { return wrote.has_value(); }));
    EXPECT_TRUE(IsErr(wrote->first));
    EXPECT_EQ(wrote->second, 0u);
    EXPECT_THAT(LastError(), Not(IsEmpty()));
    EXPECT_EQ(Evaluate(*thread, "Counter"), "4711");
}

TEST_F(GdbKernel, AStoppedProgramEndedWhileAnEvaluationGoesOnAsideEndsOnceTheEvaluationHasAnswered) {
    const auto [proc, thread] = StartAndRunToLine("values", 42);
    uint32_t pid = 0;
    TProcAddr base;
    proc->GetOsProcessInfo(pid, base);
    // gdb is held until the end is asked, so that the evaluation is still under way when it is.
    THeldGdb held(pid);
    ASSERT_TRUE(held.IsHeld());
    TEvalResultInfo ignored;
    ASSERT_TRUE(IsDeferred(thread->EvaluateAside("Bump(1)", "", TSideEffects::Allowed, {}, ignored)));
    EXPECT_TRUE(IsOk(proc->Terminate(-1))) << LastError();
    held.Resume();
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; })) << Join(Client->Events, ", ");
    EXPECT_TRUE(Client->Gone);
    EXPECT_FALSE(IsAlive(pid));
}

// A call that returns on its own just before the signal that would stop it leaves the signal waiting for the thread:
// the next step, call or run that it stops at once goes on as asked, and the program never stops on it.
TEST_F(GdbKernel, ASignalThatCameAfterItsCallReturnedNeverStopsTheProgram) {
    const auto [proc, thread] = StartAndRunToLine("values", 41);
    SetCallStopsAfterAnswer(true);
    const TFinally early([] { SetCallStopsAfterAnswer(false); });
    const auto call = [&] {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread->Evaluate("Bump(100)", {}, TSideEffects::Allowed, {}, result))) << LastError();
        EXPECT_EQ(result.ReturnCode, 0) << result.Result;
    };
    const auto where = [&] { return Where(*proc, *thread); };
    call();
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(where(), "values.pas:40");
    call();
    call();  // the signal left by the one before stops this call, which is made again
    EXPECT_EQ(Evaluate(*thread, "Counter"), "301");
    call();
    RunToStop([&] { return thread->StepInto(-1); });
    EXPECT_EQ(where(), "values.pas:41");
    call();
    RunToStop([&] { return thread->StepInto(-1); });
    EXPECT_EQ(where(), "values.pas:25");
    call();
    RunToStop([&] { return thread->RunUntilReturn(); });
    EXPECT_EQ(where(), "values.pas:40");
    call();
    // The run goes on to the breakpoint where the program first stopped, in the loop's next round.
    RunToStop([&] { return proc->Run(); });
    EXPECT_EQ(where(), "values.pas:41");
    EXPECT_EQ(Evaluate(*thread, "I"), "3");
    EXPECT_EQ(Evaluate(*thread, "Counter"), "703");
    // An instruction's step takes one instruction, and the program stays in the loop's round.
    call();
    RunToStop([&] { return thread->InstructionStepOver(); });
    EXPECT_EQ(Evaluate(*thread, "I"), "3");
    EXPECT_EQ(Evaluate(*thread, "Counter"), "803");
    EXPECT_THAT(Join(Client->Events, ", "), testing::Not(HasSubstr("SIGINT")));
}

TEST_F(GdbKernel, EmptyValuesShowAsPascalDoes) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    EXPECT_EQ(Evaluate(*thread, "Greeting"), "''");
    EXPECT_EQ(Evaluate(*thread, "Shape"), "nil");
    EXPECT_EQ(Evaluate(*thread, "Numbers"), "()");
    EXPECT_EQ(Evaluate(*thread, "Done"), "False");
}

TEST_F(GdbKernel, ATypedPointerToARecordShowsWhatItPointsAtAndAnInterfaceItsObject) {
    const auto [proc, thread] = StartAndRunToLine("pointers", 33);
    EXPECT_EQ(Evaluate(*thread, "Shape"), "TSquare(FREFCOUNT: 1; FDESTROYCOUNT: 0; REFCOUNT: 1; Size: 7)");
    EXPECT_EQ(Evaluate(*thread, "NoShape"), "nil");
    EXPECT_EQ(Evaluate(*thread, "P"), "^(A: 1; B: 'x')");
    EXPECT_EQ(Evaluate(*thread, "Empty"), "nil");
    EXPECT_EQ(Evaluate(*thread, "Bad"), "$00000010 (cannot be read)");
    // An untyped pointer has nothing to show but its address, as Pascal writes it, at the width of an address.
    EXPECT_THAT(Evaluate(*thread, "Untyped"), testing::MatchesRegex("\\$([0-9A-F]{8}|[0-9A-F]{16})"));
}

TEST_F(GdbKernel, ReadsDynamicArraysOfEveryKindWithTheirBounds) {
    const auto proc = Start("dynarrays");
    const auto thread = MainThread(*proc);
    struct TCase {
        std::string_view expr, value;
    };
    const auto check = [&](std::initializer_list<TCase> cases) {
        for (const auto& c : cases)
            EXPECT_EQ(Evaluate(*thread, c.expr), c.value) << c.expr;
    };
    RunToLine(*proc, "dynarrays", 26);  // inside a function that returns one
    check({
        {"Result", "(0, 1, 4, 9)"},
        {"Result[Count - 1]", "9"},
        {"Local", "(4, 5)"},
        {"Local[1] + Result[2]", "9"},
        {"Length(Result)", "4"},
        {"High(Result)", "3"},
        {"Low(Result)", "0"},
        {"Length(Count)", "error: LENGTH needs a dynamic array, an open array or a string"},
    });
    // The compiler gives the result several names that differ only in case: the locals list it once.
    Ref<IVornInspect> functionLocals;
    ASSERT_TRUE(Read(thread->InspectLocals({}, 1, functionLocals), functionLocals));
    TStrings names;
    for (uint32_t index = 0; index < functionLocals->GetMemberCount(TMemberList::Data); ++index)
        if (TInspectMember local; IsOk(functionLocals->GetMember(TMemberList::Data, index, local)))
            names.push_back(local.Name);
    EXPECT_EQ(Join(names, " "), "Result Count Squares Local K");
    RunToLine(*proc, "dynarrays", 36);  // a var parameter and an open array
    check({
        {"Target", "(11, 21, 31)"},
        {"Target[K]", "31"},
        {"Source[1]", "20"},
        {"Length(Source)", "3"},
        {"High(Source)", "2"},
    });
    // An open array is named as the routine declares it, not as gdb's C does.
    Ref<IVornInspect> source;
    ASSERT_TRUE(Read(thread->Inspect("Source", {}, source), source));
    ASSERT_FALSE(source->GetError()) << source->GetErrorText();
    EXPECT_EQ(source->GetTypeName(), "array of LongInt");
    RunToLine(*proc, "dynarrays", 50);  // globals
    check({
        {"Numbers", "(11, 21, 31)"},
        {"Empty", "()"},
        {"Length(Empty)", "0"},
        {"High(Empty)", "-1"},
        {"Items", "((Key: 1; Name: 'one'), (Key: 2; Name: 'two'))"},
        {"Items[1]", "(Key: 2; Name: 'two')"},
        {"Items[1].Name", "'two'"},
        {"Items[I - 5].Key + 1", "2"},
        // In gdb's C "=" would assign: a comparison is never read there.
        {"Items[1].Key = 5", "error: Type TITEMS is not a structure or union type."},
        {"Items[1].Key", "2"},
        {"Grid", "((0, 1, 2), (3, 4, 5))"},
        {"Grid[1][2]", "5"},
        {"Grid[I - 4][0]", "3"},
        {"Length(Grid[1])", "3"},
        {"Length(Title)", "4"},
        {"High(Title)", "4"},
        {"Low(Title)", "1"},
        {"Length(\nNumbers)", "3"},  // a line break is a blank here too
        {"Length(Numbers) + 1", "error: No symbol \"Length\" in current context."},
    });

    // The inspector walks them element by element, down into arrays of arrays and records.
    Ref<IVornInspect> grid;
    ASSERT_TRUE(Read(thread->Inspect("Grid", {}, grid), grid));
    ASSERT_FALSE(grid->GetError()) << grid->GetErrorText();
    ASSERT_EQ(grid->GetMemberCount(TMemberList::Data), 2u);
    TInspectMember member;
    ASSERT_TRUE(IsOk(grid->GetMember(TMemberList::Data, 1, member)));
    EXPECT_EQ(member.Name + "=" + member.Value, "[1]=(3, 4, 5)");
    Ref<IVornInspect> row;
    ASSERT_TRUE(Read(grid->Inspect(TMemberList::Data, 1, row), row));
    ASSERT_EQ(row->GetMemberCount(TMemberList::Data), 3u);
    ASSERT_TRUE(IsOk(row->GetMember(TMemberList::Data, 2, member)));
    EXPECT_EQ(member.Name + "=" + member.Value, "[2]=5");
    Ref<IVornInspect> items;
    ASSERT_TRUE(Read(thread->Inspect("Items", {}, items), items));
    ASSERT_TRUE(IsOk(items->GetMember(TMemberList::Data, 0, member)));
    EXPECT_EQ(member.Name + "=" + member.Value, "[0]=(Key: 1; Name: 'one')");
    // A range of them, of records or of an array's own elements.
    for (const auto& [inspect, start, listed] :
         {std::tuple(items, 1, "[1]=(Key: 2; Name: 'two')"), std::tuple(row, 2, "[2]=5")}) {
        ASSERT_TRUE(Read(inspect->SetRange(start, 5), inspect)) << LastError();
        ASSERT_EQ(inspect->GetMemberCount(TMemberList::Data), 1u) << listed;
        ASSERT_TRUE(IsOk(inspect->GetMember(TMemberList::Data, 0, member)));
        EXPECT_EQ(member.Name + "=" + member.Value, listed);
    }
}

TEST_F(GdbKernel, TheInspectorWalksObjectsRecordsAndLocals) {
    const auto [proc, thread] = StartAndRunToLine("values", 25);
    // Each walk reads aside and answers when it has: this thread never waits for gdb.
    const uint64_t waits = MainThreadWaits();

    Ref<IVornInspect> shape;
    ASSERT_TRUE(Read(thread->Inspect("Shape", {}, shape), shape));
    EXPECT_FALSE(shape->GetError()) << shape->GetErrorText();
    EXPECT_EQ(shape->GetKind(), 0u);
    EXPECT_EQ(shape->GetValue(), "(Sides: 4; Title: 'square')");
    EXPECT_EQ(shape->GetTypeName(), "TShape");
    EXPECT_EQ(shape->GetAncestorCount(), 1u);
    ASSERT_EQ(shape->GetMemberCount(TMemberList::Data), 2u);
    TInspectMember member;
    ASSERT_TRUE(IsOk(shape->GetMember(TMemberList::Data, 1, member)));
    EXPECT_EQ(member.Name, "Title");
    EXPECT_EQ(member.Value, "'square'");
    EXPECT_EQ(member.Type, "AnsiString");
    EXPECT_EQ(member.Flags, 0x1u);

    Ref<IVornInspect> point;
    ASSERT_TRUE(Read(thread->Inspect("Point", {}, point), point));
    Ref<IVornInspect> name;
    ASSERT_TRUE(Read(point->Inspect(TMemberList::Data, 1, name), name));
    EXPECT_EQ(name->GetExpression(), "(Point).Name");
    EXPECT_EQ(name->GetValue(), "'corner'");
    EXPECT_EQ(name->GetKind(), 1u);
    EXPECT_FALSE(point->GetAddress().empty());
    // Sorted by name on request, in declaration order again without it.
    for (const auto& [flags, first] : {std::pair(0x40u, "Name"), std::pair(0u, "X")}) {
        point->SetDisplayFlags(flags);
        ASSERT_TRUE(IsOk(point->GetMember(TMemberList::Data, 0, member)));
        EXPECT_EQ(member.Name, first) << flags;
    }

    Ref<IVornInspect> locals;
    ASSERT_TRUE(Read(thread->InspectLocals({}, 1, locals), locals));
    ASSERT_EQ(locals->GetMemberCount(TMemberList::Data), 1u);
    ASSERT_TRUE(IsOk(locals->GetMember(TMemberList::Data, 0, member)));
    EXPECT_EQ(member.Name, "Step");
    EXPECT_EQ(member.Value, "1");

    Ref<IVornInspect> wrong;
    ASSERT_TRUE(Read(thread->Inspect("NoSuchName", {}, wrong), wrong));
    EXPECT_TRUE(wrong->GetError());
    EXPECT_EQ(wrong->GetKind(), 3u);
    Ref<IVornInspect> noFrame;
    EXPECT_FALSE(Read(thread->InspectLocals({}, 9, noFrame), noFrame));
    EXPECT_EQ(noFrame->GetErrorText(), "There is no call frame 9");
    EXPECT_EQ(MainThreadWaits(), waits);
}

TEST_F(GdbKernel, WalksAskedWhileAnEvaluationGoesOnAsideAreReadAfterItEachAnsweringAsItsOwnCall) {
    const auto [proc, thread] = StartAndRunToLine("values", 25);
    const uint64_t waits = MainThreadWaits();
    TEvalResultInfo ignored;
    const TResult evaluation = thread->EvaluateAside("Counter + Step", "", TSideEffects::None, {}, ignored);
    ASSERT_TRUE(IsDeferred(evaluation)) << LastError();
    Ref<IVornInspect> shape, locals;
    const TResult shapeRead = thread->Inspect("Shape", {}, shape);
    const TResult localsRead = thread->InspectLocals({}, 1, locals);
    ASSERT_TRUE(IsDeferred(shapeRead) && IsDeferred(localsRead));
    const std::set calls{DeferredApiNum(evaluation), DeferredApiNum(shapeRead), DeferredApiNum(localsRead)};
    EXPECT_EQ(calls.size(), 3u);
    // Until it has read, a walk shows nothing.
    EXPECT_EQ(shape->GetMemberCount(TMemberList::Data), 0u);
    EXPECT_EQ(shape->GetExpression(), "Shape");
    ASSERT_TRUE(Read(localsRead, locals));
    ASSERT_TRUE(Read(shapeRead, shape));
    std::vector<uint16_t> order;
    for (const auto& info : Client->Completions)
        if (calls.contains(static_cast<uint16_t>(info.ErrNum)))
            order.push_back(static_cast<uint16_t>(info.ErrNum));
    EXPECT_EQ(order, (std::vector{DeferredApiNum(evaluation), DeferredApiNum(shapeRead), DeferredApiNum(localsRead)}));
    EXPECT_EQ(shape->GetValue(), "(Sides: 4; Title: 'square')");
    TInspectMember member;
    ASSERT_TRUE(IsOk(locals->GetMember(TMemberList::Data, 0, member)));
    EXPECT_EQ(member.Name + "=" + member.Value, "Step=1");

    // A step asked while walks wait to be read lets them go, failed, and goes once the reading under way is over.
    // gdb is held until the step is asked, so that the evaluation is still under way and the walk still waits.
    uint32_t pid = 0;
    TProcAddr base;
    proc->GetOsProcessInfo(pid, base);
    THeldGdb held(pid);
    ASSERT_TRUE(held.IsHeld());
    ASSERT_TRUE(IsDeferred(thread->EvaluateAside("Counter", "", TSideEffects::None, {}, ignored)));
    Ref<IVornInspect> late;
    const TResult lateRead = thread->Inspect("Shape", {}, late);
    ASSERT_TRUE(IsDeferred(lateRead));
    RunToStop([&] {
        const TResult step = thread->StepOver(-1);
        held.Resume();
        return step;
    });
    EXPECT_FALSE(Read(lateRead, late));
    EXPECT_TRUE(late->GetError());
    EXPECT_EQ(MainThreadWaits(), waits);
    EXPECT_EQ(Where(*proc, *thread), "values.pas:26");
}

// An element of an array of const that holds a ShortString, a Currency or a Variant by its address shows the value
// there, as the program's own variables of those types show, where it showed the address.
TEST_F(GdbKernel, AnArrayOfConstShowsTheShortStringCurrencyAndVariantThatItHolds) {
    const auto [proc, thread] = StartAndRunToLine("consts", 11);
    for (const auto& [expr, value] : {
             std::pair("C", "('short', 12.5, 42, 'wide', 7)"),
             std::pair("C[0]", "'short'"),
             std::pair("C[1]", "12.5"),
             std::pair("C[2]", "42"),
             std::pair("C[3]", "'wide'"),
             std::pair("C[4]", "7"),
         })
        EXPECT_EQ(Evaluate(*thread, expr), value) << expr;
}

TEST_F(GdbKernel, TheInspectorListsARangeOfAnArraysElementsByTheirOwnIndex) {
    const auto [proc, thread] = StartAndRunToLine("ranges", 13);
    const auto names = [](IVornInspect& inspect) {
        std::vector<std::string> result;
        TInspectMember member;
        for (uint32_t i = 0; i < inspect.GetMemberCount(TMemberList::Data); ++i)
            if (IsOk(inspect.GetMember(TMemberList::Data, i, member)))
                result.push_back(member.Name + "=" + member.Value);
        return result;
    };
    const struct {
        const char* Expr;
        int32_t Low, Start;
        uint32_t Count;
        std::vector<std::string> Listed;
    } cases[] = {
        {"Fixed", 1, 250, 3, {"[250]=500", "[251]=502", "[252]=504"}},
        {"Fixed", 1, 299, 5, {"[299]=598", "[300]=600"}},  // never past the last element
        {"Grown", 0, 247, 9, {"[247]=247", "[248]=248", "[249]=249"}},
    };
    for (const auto& [expr, low, start, count, listed] : cases) {
        Ref<IVornInspect> inspect;
        ASSERT_TRUE(Read(thread->Inspect(expr, {}, inspect), inspect));
        ASSERT_FALSE(inspect->GetError()) << inspect->GetErrorText();
        EXPECT_EQ(inspect->GetStatus(), 0x2u) << expr;
        EXPECT_EQ(inspect->GetRangeStart(), low) << expr;
        TInspectMember first;
        ASSERT_TRUE(IsOk(inspect->GetMember(TMemberList::Data, 0, first)));
        EXPECT_EQ(first.Name, Format("[%d]", low)) << expr;

        ASSERT_TRUE(Read(inspect->SetRange(start, count), inspect)) << LastError();
        EXPECT_EQ(inspect->GetStatus(), 0x12u) << expr;
        EXPECT_EQ(inspect->GetRangeStart(), start);
        EXPECT_EQ(names(*inspect), listed) << expr;
        ASSERT_TRUE(Read(inspect->Refresh(), inspect));
        EXPECT_EQ(names(*inspect), listed) << expr;
        // An element is reached through its own index.
        Ref<IVornInspect> element;
        ASSERT_TRUE(Read(inspect->Inspect(TMemberList::Data, 0, element), element));
        EXPECT_EQ(element->GetValue(), listed.front().substr(listed.front().find('=') + 1)) << expr;
    }

    Ref<IVornInspect> fixed;
    ASSERT_TRUE(Read(thread->Inspect("Fixed", {}, fixed), fixed));
    ASSERT_TRUE(Read(fixed->SetRange(10, 2), fixed));
    // A start outside the array is refused and the range stays.
    EXPECT_FALSE(IsOk(fixed->SetRange(301, 2)));
    EXPECT_EQ(fixed->GetRangeStart(), 10);
    EXPECT_EQ(names(*fixed), (std::vector<std::string>{"[10]=20", "[11]=22"}));
    Ref<IVornInspect> plain;
    ASSERT_TRUE(Read(thread->Inspect("I", {}, plain), plain));
    EXPECT_EQ(plain->GetStatus(), 0x8u);
    EXPECT_FALSE(IsOk(plain->SetRange(0, 1)));

    // An array of fixed bounds is named as the program declares it, with its bounds, and so are its rows.
    EXPECT_EQ(fixed->GetTypeName(), "array[1..300] of LongInt");
    Ref<IVornInspect> board;
    ASSERT_TRUE(Read(thread->Inspect("Board", {}, board), board));
    ASSERT_FALSE(board->GetError()) << board->GetErrorText();
    EXPECT_EQ(board->GetTypeName(), "array[0..1] of array[5..6] of Byte");
    TInspectMember row;
    ASSERT_TRUE(IsOk(board->GetMember(TMemberList::Data, 1, row)));
    EXPECT_EQ(row.Name, "[1]");
    EXPECT_EQ(row.Type, "array[5..6] of Byte");
    // Bounds of characters and of enumerations are named as declared, not by their numbers.
    for (const auto& [name, type] :
         std::vector<std::pair<std::string, std::string>>{{"Letters", "array['a'..'c'] of Byte"},
                                                          {"Colors", "array[TColor] of Byte"},
                                                          {"Shades", "array[Green..Blue] of array[Boolean] of Byte"}}) {
        Ref<IVornInspect> named;
        ASSERT_TRUE(Read(thread->Inspect(name, {}, named), named)) << name;
        EXPECT_EQ(named->GetTypeName(), type);
    }
}

TEST_F(GdbKernel, WithoutAProgramConstantsAreStillEvaluated) {
    std::string result;
    bool canModify = true;
    TProcAddr addr;
    uint32_t size = 0;
    int32_t code = -1;
    // What evaluates is started without waiting for it; whoever asks meanwhile hears too.
    int ready = 0;
    ASSERT_FALSE(Session->PrepareEvaluator([&] { ++ready; }));
    ASSERT_FALSE(Session->PrepareEvaluator([&] { ++ready; }));
    ASSERT_TRUE(WaitFor([&] { return ready == 2; }));
    EXPECT_TRUE(Session->PrepareEvaluator([&] { ++ready; }));
    ASSERT_TRUE(IsOk(Session->Evaluate("$FF + 2 * 3", result, canModify, TSideEffects::None, "", addr, size, code)));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(result, "261");
    EXPECT_FALSE(canModify);
    Session->Evaluate("10 div 3", result, canModify, TSideEffects::None, "H", addr, size, code);
    EXPECT_EQ(result, "$3");
    Session->Evaluate("NoSuchName", result, canModify, TSideEffects::None, "", addr, size, code);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(result.empty());
}

TEST_F(GdbKernel, WithoutAProgramAnEvaluationAskedLaterStartsWhatEvaluatesAndAnswersFromTheEvents) {
    const uint64_t waits = MainThreadWaits();
    std::vector<IVornSession::TSessionValue> answers;
    const auto hear = [&](const IVornSession::TSessionValue& value) { answers.push_back(value); };
    // Asked before what evaluates has started, and again while it starts: both are answered, in order.
    Session->EvaluateLater("$FF + 2 * 3", "", hear);
    Session->EvaluateLater("10 div 3", "H", hear);
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(WaitFor([&] { return answers.size() == 2; }));
    Session->EvaluateLater("NoSuchName", "", hear);
    EXPECT_EQ(answers.size(), 2u);
    ASSERT_TRUE(WaitFor([&] { return answers.size() == 3; }));
    EXPECT_EQ(MainThreadWaits(), waits);
    EXPECT_TRUE(IsOk(answers[0].Result));
    EXPECT_EQ(answers[0].ReturnCode, 0);
    EXPECT_EQ(answers[0].Text, "261");
    EXPECT_EQ(answers[1].Text, "$3");
    EXPECT_EQ(answers[2].ReturnCode, 1);
    EXPECT_FALSE(answers[2].Text.empty());
}

TEST_F(GdbKernel, AConditionAtAHitIsReadAsideAndItsAnswerDecidesWhetherTheProgramRunsOn) {
    const auto proc = Start("values");
    const auto bump = New<TBreakpointClient>(Source("values"), 25);
    std::vector<TResult> asked;
    bump->OnHit = [&](IVornThread& thread) {
        std::string error;
        int32_t result = 0;
        asked.push_back(thread.EvaluateCondition("Step = 3", error, result));
        // As the engine does: the stop holds until the condition has answered.
        return TBkptAction::Stop;
    };
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(bump, bkpt)));
    const auto answer = [&](TResult deferred) -> std::optional<TEvalConditionResultInfo> {
        const auto call = DeferredApiNum(deferred);
        const auto found = [&] {
            return std::ranges::find_if(Client->Completions, [call](const TErrInfo& info) {
                return info.Kind == TErrInfoKind::EvalConditionResult && static_cast<uint16_t>(info.ErrNum) == call;
            });
        };
        if (!call || !WaitFor([&] { return found() != Client->Completions.end(); }))
            return std::nullopt;
        return found()->ConditionResult;
    };
    const uint64_t waits = MainThreadWaits();
    std::vector<int32_t> codes;
    for (int hit = 0; hit < 5 && (codes.empty() || codes.back() == 0); ++hit) {
        RunToStop([&] { return proc->Run(); });
        ASSERT_EQ(asked.size(), codes.size() + 1);
        const auto read = answer(asked.back());
        ASSERT_TRUE(read) << LastError();
        codes.push_back(read->ReturnCode);
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{0, 0, -1}));
    EXPECT_EQ(MainThreadWaits(), waits);
    EXPECT_EQ(Evaluate(*MainThread(*proc), "Counter"), "3");

    std::string error;
    int32_t result = 0;
    const auto wrong = answer(MainThread(*proc)->EvaluateCondition("Step +", error, result));
    ASSERT_TRUE(wrong);
    EXPECT_GT(wrong->ReturnCode, 0);
    EXPECT_FALSE(wrong->ErrStr.empty());
}

TEST_F(GdbKernel, ALanguageExceptionTellsItsClassMessageAndRaisingLine) {
    const auto proc = Start("raiser");
    const auto thread = MainThread(*proc);
    ASSERT_NO_FATAL_FAILURE(RunToAStopWithItsDetails(*proc, *thread));
    ASSERT_EQ(Client->Exceptions.size(), 1u);
    EXPECT_EQ(Client->Exceptions[0].ClassName, "EShapeError");
    EXPECT_EQ(Client->Exceptions[0].Message, "no corners");
    // The class that an expression can cast the object to, as the program's debug information names it.
    EXPECT_THAT(Client->Exceptions[0].TypedClass, testing::Optional(testing::StrCaseEq("EShapeError")));
    EXPECT_EQ(thread->GetStopFlags(), stop::Exception);
    TExceptionInfo info;
    ASSERT_TRUE(IsOk(thread->GetException(info)));
    TProcAddr lineStart;
    uint32_t size = 0;
    TCodePos pos;
    // The raising line came with the stop too.
    const uint64_t waits = MainThreadWaits();
    ASSERT_TRUE(IsOk(proc->FindSourceLine(info.Address, lineStart, size, pos)));
    EXPECT_EQ(MainThreadWaits(), waits);
    EXPECT_EQ(pos.LineNo, 8u);
    EXPECT_EQ(Where(*proc, *thread, 2), "raiser.pas:8");
}

// The compiler hands a constructor its class and a nested routine its caller's frame as arguments of their own: the
// call stack shows the arguments that the source declares, as the call passed them, and a nested routine under the
// routine around it, by name alone; View Locals shows the method's object as Self, and nothing of the compiler's own.
TEST_F(GdbKernel, ACallHeaderShowsNoArgumentThatTheCompilerAddsToConstructorsAndNestedRoutines) {
    const auto proc = Start("hidden");
    const auto thread = MainThread(*proc);
    for (const auto& [line, shown, locals] : {std::tuple(11u, "hidden.TThing.Create('made'), line 11", "Self AName"),
                                              std::tuple(17u, "hidden.Outer.Inner(6), line 17", "J")}) {
        RunToLine(*proc, "hidden", line);
        std::string header;
        ASSERT_TRUE(IsOk(thread->GetCallHeader(1, header))) << LastError();
        EXPECT_EQ(header, shown);
        // View Locals likewise.
        Ref<IVornInspect> inspect;
        ASSERT_TRUE(Read(thread->InspectLocals({}, 1, inspect), inspect));
        TStrings names;
        for (uint32_t index = 0; index < inspect->GetMemberCount(TMemberList::Data); ++index)
            if (TInspectMember member; IsOk(inspect->GetMember(TMemberList::Data, index, member)))
                names.push_back(member.Name);
        EXPECT_EQ(Join(names, " "), locals) << line;
        if (names.front() != "Self")
            continue;
        // Self reads as the object, and opens on its fields.
        TInspectMember self, field;
        ASSERT_TRUE(IsOk(inspect->GetMember(TMemberList::Data, 0, self)));
        // An empty string reads as one, and a nil pointer to a string as nil.
        EXPECT_EQ(self.Value, "(FName: ''; FText: nil)");
        Ref<IVornInspect> object;
        ASSERT_TRUE(Read(inspect->Inspect(TMemberList::Data, 0, object), object));
        ASSERT_TRUE(IsOk(object->GetMember(TMemberList::Data, 0, field)));
        EXPECT_EQ(field.Name, "FName");
    }
}

TEST_F(GdbKernel, CallsWithoutDebugInformationAreNamedAsTheLibrarySourcesDeclareThem) {
    const std::map<std::string, std::string, std::less<>> declared = {{"FPC_RAISEEXCEPTION", "fpc_RaiseException"},
                                                                      {"SYSUTILS", "SysUtils"}};
    const auto proc = Start("raiser", {}, {}, [&](std::string_view upper) {
        const auto found = declared.find(upper);
        return found == declared.end() ? std::string() : found->second;
    });
    const auto thread = MainThread(*proc);
    RunToStop([&] { return proc->Run(); });
    // The stack is asked for without waiting; whoever asks meanwhile hears too, and then it reads at once.
    int ready = 0;
    ASSERT_FALSE(thread->PrepareCallStack([&] { ++ready; }));
    ASSERT_FALSE(thread->PrepareCallStack([&] { ++ready; }));
    ASSERT_TRUE(WaitFor([&] { return ready == 2; }));
    EXPECT_TRUE(thread->PrepareCallStack([&] { ++ready; }));
    TStrings headers;
    for (uint32_t frame = 1; frame <= thread->GetCallCount(); ++frame) {
        std::string header;
        ASSERT_TRUE(IsOk(thread->GetCallHeader(frame, header)));
        headers.push_back(header);
    }
    EXPECT_EQ(headers.front().substr(0, 18), "fpc_RaiseException") << Join(headers, " / ");
    // Without a spelling, gdb's name stays; the program's own frame reads as its source names it.
    EXPECT_EQ(headers.back(), "raiser, line 8") << Join(headers, " / ");
}

TEST_F(GdbKernel, AUnitWithoutDebugInformationIsNamedAsItDeclaresItselfNotAsAFieldOfThatName) {
    // Another unit's field CUSTAPP is read before the unit CustApp.
    const std::map<std::string, std::string, std::less<>> declared = {
        {"CUSTAPP", "CUSTAPP"},
        {"CUSTAPP.CUSTAPP", "CustApp"},
        {"CUSTAPP.TCUSTOMAPPLICATION", "TCustomApplication"},
        {"CUSTAPP.RUN", "Run"}};
    const auto proc = Start("runner", {}, {}, [&](std::string_view upper) {
        const auto found = declared.find(upper);
        return found == declared.end() ? std::string() : found->second;
    });
    const auto thread = MainThread(*proc);
    RunToLine(*proc, "runner", 16);
    int ready = 0;
    if (!thread->PrepareCallStack([&] { ++ready; }))
        ASSERT_TRUE(WaitFor([&] { return ready == 1; }));
    TStrings headers;
    for (uint32_t frame = 1; frame <= thread->GetCallCount(); ++frame) {
        std::string header;
        ASSERT_TRUE(IsOk(thread->GetCallHeader(frame, header)));
        headers.push_back(header);
    }
    EXPECT_THAT(headers, Contains("CustApp.TCustomApplication.Run")) << Join(headers, " / ");
    EXPECT_THAT(Join(headers, " / "), Not(HasSubstr("CUSTAPP."))) << Join(headers, " / ");
}

TEST_F(GdbKernel, FieldsThatNoSourceOfTheProgramHoldsShowAsTheLibraryDeclaresThem) {
    const std::map<std::string, std::string, std::less<>> declared = {
        {"FREFCOUNT", "FRefCount"}, {"SIZE", "size"}, {"A", "a"}};
    const auto proc = Start("pointers", {}, {}, [&](std::string_view upper) {
        const auto found = declared.find(upper);
        return found == declared.end() ? std::string() : found->second;
    });
    const auto thread = MainThread(*proc);
    RunToLine(*proc, "pointers", 33);
    // The program's own spelling comes first; what neither declares stays as the compiler has it.
    EXPECT_EQ(Evaluate(*thread, "Shape"), "TSquare(FRefCount: 1; FDESTROYCOUNT: 0; REFCOUNT: 1; Size: 7)");
    // Also where the program spells it as the compiler does.
    EXPECT_EQ(Evaluate(*thread, "Pair"), "(A: 1; B: 'x')");
}

TEST_F(GdbKernel, TheEvaluatorKnowsWhatAClassDerivesFrom) {
    const auto proc = Start("raiser");
    Ref<IVornEvaluator> evaluator;
    ASSERT_TRUE(IsOk(MainThread(*proc)->GetEvaluator(evaluator)));
    const struct {
        std::string_view base, className;
        uint32_t expected;
    } cases[] = {
        {"Exception", "EShapeError", ClassDerived},
        {"tobject", "EShapeError", ClassDerived},  // two steps up, in the wrong case
        {"EShapeError", "Exception", ClassNotDerived},
        {"EShapeError", "NoSuchClass", ClassNotDerived},
    };
    for (const auto& [base, className, expected] : cases) {
        uint32_t answer = 0;
        ASSERT_TRUE(IsOk(evaluator->IsClassDerived(base, className, answer))) << className;
        EXPECT_EQ(answer, expected) << className << " from " << base;
    }
    uint32_t answer = 0;
    EXPECT_FALSE(IsOk(evaluator->IsClassDerived("TObject", "X\nkill", answer)));
}

TEST_F(GdbKernel, AnExceptionThatTheEngineLetsPassRunsOn) {
    const auto proc = Start("raiser");
    Client->StopOnExceptions = false;
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_EQ(Client->Exceptions.size(), 1u);
}

TEST_F(GdbKernel, TheLinesWithCodeOfAFileNotReadYetAreReadAsideAndAskingForThemThenWaitsForNothing) {
    const auto proc = Start("crash");
    const auto thread = MainThread(*proc);
    ASSERT_TRUE(thread);
    TProcAddr addr;
    TCodePos main;
    thread->GetCallPos(1, addr, main);
    Ref<IVornLinkUnit> unit;
    ASSERT_TRUE(IsOk(proc->GetLinkUnit(main.SymtabNo, unit)));
    // The stop read the table of the file where it stands, not that of the file it includes.
    const TCodePos inc{unit->GetFileIndex(Folder + "/poke.inc"), 1, main.SymtabNo};
    ASSERT_NE(inc.FileIndex, 0u);
    const uint64_t waits = MainThreadWaits();
    EXPECT_TRUE(proc->PrepareSourceLines(main, [] { ADD_FAILURE() << "a known table is not read again"; }));
    int arrived = 0;
    EXPECT_FALSE(proc->PrepareSourceLines(inc, [&] { ++arrived; }));
    // A second caller meanwhile waits for the same reading.
    EXPECT_FALSE(proc->PrepareSourceLines(inc, [&] { ++arrived; }));
    ASSERT_TRUE(WaitFor([&] { return arrived == 2; }));
    std::vector<uint32_t> lines;
    ASSERT_TRUE(IsOk(proc->GetSourceLines(inc, lines)));
    EXPECT_THAT(lines, Not(IsEmpty()));
    EXPECT_TRUE(proc->PrepareSourceLines(inc, [] { ADD_FAILURE() << "a known table is not read again"; }));
    EXPECT_EQ(MainThreadWaits(), waits);
    // A file the program does not have needs no reading.
    EXPECT_TRUE(proc->PrepareSourceLines({9999, 1, main.SymtabNo}, [] {}));
}

TEST_F(GdbKernel, AnAddressInsideALineReadsAsThatLineAloneOrAsTheStartOfARange) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    ASSERT_TRUE(thread);
    TProcAddr here;
    TCodePos file;
    thread->GetCallPos(1, here, file);
    Ref<IVornDisassembler> decoder;
    ASSERT_TRUE(IsOk(thread->GetDisassembler(decoder)));
    // The second instruction of a line, as a return address stands, where gdb has disassembled nothing of it yet.
    const auto inside = [&](uint32_t line) {
        std::vector<TProcAddr> starts;
        EXPECT_TRUE(IsOk(proc->GetLineCodes({file.FileIndex, line, file.SymtabNo}, starts)));
        TInstruction first;
        EXPECT_TRUE(!starts.empty() && IsOk(decoder->Decode(starts.front(), first))) << LastError();
        return std::pair{starts.empty() ? TProcAddr{} : starts.front(),
                         GetNativeProcAddr(starts.empty() ? 0 : GetFlatAddr(starts.front()) + first.Size)};
    };
    const auto expectLine = [&](const TProcAddr& at, uint32_t line, const TProcAddr& start) {
        TProcAddr lineStart;
        uint32_t lineSize = 0;
        TCodePos pos;
        ASSERT_TRUE(IsOk(proc->FindSourceLine(at, lineStart, lineSize, pos))) << LastError();
        EXPECT_EQ(pos.LineNo, line);
        EXPECT_EQ(lineStart, start);
    };
    // Asked for alone.
    const auto [start41, inside41] = inside(41);
    expectLine(inside41, 41, start41);
    // A range read from there, without waiting, comes with the lines.
    const auto [start42, inside42] = inside(42);
    int ready = 0;
    ASSERT_FALSE(proc->PrepareCode(inside42, [&] { ++ready; }));
    ASSERT_TRUE(WaitFor([&] { return ready == 1; }));
    const uint64_t waits = MainThreadWaits();
    expectLine(inside42, 42, start42);
    EXPECT_EQ(MainThreadWaits(), waits);
}

TEST_F(GdbKernel, ASegmentationFaultStopsAtItsLine) {
    const auto proc = Start("crash");
    const auto thread = MainThread(*proc);
    ASSERT_NO_FATAL_FAILURE(RunToAStopWithItsDetails(*proc, *thread));
    EXPECT_EQ(thread->GetStopFlags(), stop::Fault);
    EXPECT_EQ(Where(*proc, *thread), "poke.inc:3");
    EXPECT_EQ(Where(*proc, *thread, 2), "crash.pas:7");
    // The included file belongs to the program's own unit.
    TProcAddr addr;
    TCodePos inc, main;
    thread->GetCallPos(1, addr, inc);
    thread->GetCallPos(2, addr, main);
    Ref<IVornLinkUnit> unit;
    ASSERT_TRUE(IsOk(proc->GetLinkUnit(main.SymtabNo, unit)));
    std::vector<TCompUnit> units;
    unit->GetCompUnits(units);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].Name, "crash");
    EXPECT_EQ(units[0].Index, main.FileIndex);
    EXPECT_LE(units[0].FirstSourceFile, inc.FileIndex);
    EXPECT_GE(units[0].LastSourceFile, inc.FileIndex);
    TLogEvent event;
    std::string signal;
    while (proc->GetNextLogEvent(event))
        if (event.Type == TLogEventType::Signal)
            signal = event.Text;
    EXPECT_THAT(signal, HasSubstr("SIGSEGV"));
    // The fault says what happened: where, whether it read or wrote, and what it could not reach.
    TExceptionInfo fault;
    ASSERT_TRUE(IsOk(thread->GetException(fault)));
    TProcAddr pc;
    thread->GetCurrentAddress(pc);
    EXPECT_EQ(fault.Message, Format("Access violation at address %s: write of address $00000000", AddrToString(pc)));
}

TEST_F(GdbKernel, ADataBreakpointFiresWhenTheGlobalChanges) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    const auto address = ParseNumberText(Evaluate(*thread, "@Counter"));
    ASSERT_TRUE(address);
    const auto watch = New<TBreakpointClient>("", 0);
    Ref<IVornAddrBkPt> bkpt;
    ASSERT_TRUE(IsOk(proc->NewAddressBreakpoint(watch, GetNativeProcAddr(*address), 4, TAccessType::Write, bkpt)))
        << LastError();
    EXPECT_EQ(GetFlatAddr(bkpt->GetAddress()), *address);
    // Switched off and on again in the program's own language, as the engine does with every new breakpoint.
    ASSERT_TRUE(IsOk(bkpt->Enable(false)));
    ASSERT_TRUE(IsOk(bkpt->Enable(true)));
    RunToStop([&] { return proc->Run(); });
    EXPECT_EQ(watch->Hits, 1);
    EXPECT_EQ(thread->GetStopFlags(), stop::Breakpoint);
    EXPECT_EQ(Evaluate(*thread, "Counter"), "1");
    ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(bkpt)));
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(Client->Gone);
}

TEST_F(GdbKernel, ADataBreakpointSetAtTheFirstStopStopsOnceAtEachWriteThatChangesItAndRunsOnFromEach) {
    const auto proc = Start("tally");
    const auto thread = MainThread(*proc);
    ASSERT_TRUE(thread);
    EXPECT_EQ(Where(*proc, *thread), "tally.pas:5");
    const auto address = ParseNumberText(Evaluate(*thread, "@Total"));
    ASSERT_TRUE(address);
    const auto watch = New<TBreakpointClient>("", 0);
    Ref<IVornAddrBkPt> bkpt;
    ASSERT_TRUE(IsOk(proc->PostAddressBreakpoint(watch, GetNativeProcAddr(*address), 4, TAccessType::Write, bkpt)))
        << LastError();
    // Each run goes on from where the last stopped, and each write that changes the value stops it once.
    std::vector<std::string> stops;
    for (int run = 0; run < 4 && !Client->Gone; ++run) {
        RunToStop([&] { return proc->Run(); });
        if (!Client->Gone)
            stops.push_back(Evaluate(*thread, "Total"));
    }
    EXPECT_THAT(stops, ElementsAre("1", "3", "6"));
    EXPECT_EQ(watch->Hits, 3);
    EXPECT_TRUE(Client->Gone);
}

TEST_F(GdbKernel, TheProgramGetsItsParametersEnvironmentAndATerminal) {
    const auto proc =
        Start("echo", "one \"two words\" it\\'s $HOME", TStrings{"LinteraCase=Mixed Case", "PATH=/usr/bin"});
    ASSERT_TRUE(IsOk(proc->Run()));
    ASSERT_TRUE(WaitForOutput("env: Mixed Case\n"));
    EXPECT_THAT(Printed, HasSubstr("param 1: one\nparam 2: two words\nparam 3: it's\nparam 4: $HOME\n")) << Printed;
    Terminal.Write("typed line\n");
    EXPECT_TRUE(WaitForOutput("got: typed line"));
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
}

// The client sees the program run from the moment it asked for the run: a pause asked before gdb took the run, or
// while the kernel read a stop that it runs on from, as the first one, stops the program all the same.
TEST_F(GdbKernel, APauseAskedBeforeTheProgramRanStopsItAllTheSame) {
    const auto paused = [&](IVornProc& proc) {
        const auto thread = MainThread(proc);
        ASSERT_TRUE(thread);
        EXPECT_EQ(thread->GetStopFlags() & ~stop::Passive, stop::Plain);
        // It runs on from the pause as from any other.
        ASSERT_TRUE(IsOk(proc.Run())) << LastError();
        ASSERT_TRUE(WaitForOutput("shell: ")) << Printed;
        Terminal.Write("typed line\n");
        EXPECT_TRUE(WaitForOutput("got: typed line"));
        EXPECT_TRUE(WaitFor([&] { return Client->Gone; }));
    };
    {
        const auto proc = Start("echo");
        ASSERT_TRUE(IsOk(proc->Run())) << LastError();
        RunToStop([&] { return proc->Stop(); });
        paused(*proc);
    }
    Client->Gone = false;
    Printed.clear();
    TProcessStart start{.ExeName = Compile("echo"), .Terminal = Terminal.SlaveName()};
    uint32_t id = 0;
    TResult pause = ErrorResult(TKernelError::InvalidRequest);
    Client->StopAtStart = false;
    Client->OnFirstAddr = [&] {
        Ref<IVornProc> proc;
        Session->GetProcess(id, proc);
        if (proc)
            pause = proc->Stop();
    };
    const int stops = Client->Stops;
    ASSERT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, start))) << LastError();
    ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops || Client->Gone; })) << Join(Client->Events, ", ");
    EXPECT_TRUE(IsOk(pause)) << LastError();
    Ref<IVornProc> proc;
    Session->GetProcess(id, proc);
    ASSERT_TRUE(proc);
    paused(*proc);
}

// A breakpoint that does not break, hit in the routine that a step passes over: the kernel weighs, the program
// stopped, how the step goes on, and a pause asked meanwhile stops the program once the step runs on into Readln.
TEST_F(GdbKernel, APauseAskedWhileAStepGoesOnFromAHitThatDoesNotBreakStopsTheProgram) {
    const auto proc = Start("asker");
    const auto thread = MainThread(*proc);
    const auto call = New<TBreakpointClient>(Source("asker"), 13);
    Ref<IVornSrcBkPt> callBkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(call, callBkpt))) << LastError();
    RunToStop([&] { return proc->Run(); });
    ASSERT_EQ(Where(*proc, *thread), "asker.pas:13");
    const auto inside = New<TBreakpointClient>(Source("asker"), 7);
    TResult pause = ErrorResult(TKernelError::InvalidRequest);
    inside->OnHit = [&](IVornThread&) {
        pause = proc->Stop();
        return TBkptAction::Continue;
    };
    Ref<IVornSrcBkPt> insideBkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(inside, insideBkpt))) << LastError();

    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_TRUE(IsOk(pause)) << LastError();
    EXPECT_EQ(inside->Hits, 1);
    EXPECT_EQ(thread->GetStopFlags() & ~stop::Passive, stop::Plain);
    ASSERT_FALSE(Client->Gone);
    // It runs on from the pause, and no pause is left over for the run after it.
    const int stops = Client->Stops;
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    EXPECT_TRUE(WaitForOutput("name? ")) << Printed;
    Terminal.Write("Ada\n");
    EXPECT_TRUE(WaitForOutput("hello Ada"));
    EXPECT_TRUE(WaitFor([&] { return Client->Gone; }));
    EXPECT_EQ(Client->Stops, stops);
}

// gdb answers a run before it reports that the program runs, and on a busy machine the report reaches the kernel a
// round of its events later: a pause between the two stops the program, where it found the program stopped.
TEST_F(GdbKernel, APauseBetweenGdbsAnswerToARunAndItsReportStopsTheProgram) {
    const std::string gdb = Temporary / "gdb-that-reports-late";
    WriteFile(gdb, "#!/bin/sh\n'" + GdbProgram() +
                       "' \"$@\" | while IFS= read -r line; do\n"
                       "  printf '%s\\n' \"$line\"\n"
                       "  case $line in *^running*) runs=$((runs + 1)); [ $runs -eq 2 ] && sleep 1;; esac\n"
                       "done\n");
    chmod(gdb.c_str(), 0755);
    SetEnvironmentVariable("LINTERA_GDB", gdb);
    const auto proc = Start("asker");
    DeleteEnvironmentVariable("LINTERA_GDB");
    ASSERT_TRUE(proc);
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    ASSERT_TRUE(WaitForOutput("name? ")) << Printed;
    // The answer to the run after the start is in and run; the report is held back.
    const auto answered = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    WaitFor([&] { return std::chrono::steady_clock::now() > answered; });
    const int stops = Client->Stops;
    ASSERT_TRUE(IsOk(proc->Stop())) << LastError();
    ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops || Client->Gone; })) << Join(Client->Events, ", ");
    EXPECT_FALSE(Client->Gone);
    EXPECT_TRUE(IsOk(proc->Terminate(-1)));
    EXPECT_TRUE(WaitFor([&] { return Client->Gone; }));
}

// Paused while it waits in Readln, the program stands in the run-time library's read, whose frames gdb's walk
// cannot follow: the call stack goes on by the library's frame records to the program's own lines, and gdb, told the
// frames that the walk found, reads their values where they are: the locals, evaluations and inspections of the
// routine that reads, and the program's globals from there, as is the program when it runs on.
TEST_F(GdbKernel, APauseInReadlnShowsTheLinesThatCalledTheRead) {
    const auto proc = Start("asker");
    const auto thread = MainThread(*proc);
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    ASSERT_TRUE(WaitForOutput("name? ")) << Printed;
    ASSERT_TRUE(WaitFor([&] { return WaitsInRead(*proc); }));
    RunToStop([&] { return proc->Stop(); });
    TStrings headers;
    for (uint32_t frame = 1; frame <= thread->GetCallCount(); ++frame) {
        std::string header;
        EXPECT_TRUE(IsOk(thread->GetCallHeader(frame, header))) << LastError();
        headers.push_back(header);
    }
    ASSERT_GE(headers.size(), 3u) << Join(headers, "\n");
    EXPECT_TRUE(headers.front().starts_with("System.")) << Join(headers, "\n");
    EXPECT_EQ(headers[headers.size() - 2], "asker.Ask, line 8") << Join(headers, "\n");
    EXPECT_EQ(headers.back(), "asker, line 13") << Join(headers, "\n");
    for (const auto& header : headers)
        EXPECT_FALSE(header.starts_with("$")) << Join(headers, "\n");
    // The program's frame is one to go to: its place is its line's.
    const auto count = static_cast<uint32_t>(headers.size());
    TProcAddr addr;
    TCodePos pos;
    ASSERT_TRUE(IsOk(thread->GetCallPos(count, addr, pos))) << LastError();
    EXPECT_EQ(pos.LineNo, 13u);

    Ref<IVornInspect> locals;
    ASSERT_TRUE(Read(thread->InspectLocals({}, count - 1, locals), locals));
    EXPECT_EQ(locals->GetErrorText(), "");
    TInspectMember member;
    ASSERT_EQ(locals->GetMemberCount(TMemberList::Data), 1u);
    ASSERT_TRUE(IsOk(locals->GetMember(TMemberList::Data, 0, member)));
    EXPECT_EQ(member.Name, "Tries");
    EXPECT_EQ(member.Value, "3");
    // At a place of the routine, as a tooltip or Evaluate/Modify reads: its local, and a global.
    ASSERT_TRUE(IsOk(thread->GetCallPos(count - 1, addr, pos))) << LastError();
    for (const auto& [expr, value] : {std::pair("Tries", "3"), std::pair("Name", "''")}) {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread->Evaluate(expr, {}, TSideEffects::None, pos, result))) << LastError();
        EXPECT_EQ(result.ReturnCode, 0) << expr;
        EXPECT_EQ(result.Result, value) << expr;
        Ref<IVornInspect> inspect;
        EXPECT_TRUE(Read(thread->Inspect(expr, pos, inspect), inspect)) << expr;
        ASSERT_TRUE(inspect);
        EXPECT_EQ(inspect->GetErrorText(), "") << expr;
        EXPECT_EQ(inspect->GetValue(), value) << expr;
    }
    // The innermost frame's values are read as ever.
    TEvalResultInfo inner;
    EXPECT_TRUE(IsOk(thread->Evaluate("Name", {}, TSideEffects::None, {}, inner))) << LastError();
    EXPECT_EQ(inner.ReturnCode, 0) << inner.Result;
    EXPECT_EQ(inner.Result, "''");

    // A return from the innermost frame stops in its caller once the read has its line: the frame that gdb was told
    // the caller of is the same frame to it once the program has run on.
    const int stops = Client->Stops;
    ASSERT_TRUE(IsOk(thread->RunUntilReturn())) << LastError();
    Terminal.Write("Ada\n");
    ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops || Client->Gone; }));
    ASSERT_FALSE(Client->Gone) << "the return ran the program to its end";
    EXPECT_EQ(thread->GetCallCount(), count - 1);
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    EXPECT_TRUE(WaitForOutput("hello Ada"));
    EXPECT_TRUE(WaitFor([&] { return Client->Gone; }));
}

// Where gdb has no Python to take the walk's frames, it numbers none of the frames that the walk went on to, and
// reads another frame, or none, at their numbers: their locals, evaluations and inspections say that the frame's
// values cannot be read, and the innermost frame's are read as before, as is the program when it runs on.
TEST_F(GdbKernel, WithoutPythonTheFramesThatTheWalkWentOnToSayTheirValuesCannotBeRead) {
    const std::string gdb = Temporary / "gdb-without-python";
    WriteFile(gdb, "#!/bin/sh\nsed -u 's/console \"python /console \"no-python /' | '" + GdbProgram() + "' \"$@\"\n");
    chmod(gdb.c_str(), 0755);
    SetEnvironmentVariable("LINTERA_GDB", gdb);
    const auto proc = Start("asker");
    DeleteEnvironmentVariable("LINTERA_GDB");
    ASSERT_TRUE(proc);
    const auto thread = MainThread(*proc);
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    ASSERT_TRUE(WaitForOutput("name? ")) << Printed;
    ASSERT_TRUE(WaitFor([&] { return WaitsInRead(*proc); }));
    RunToStop([&] { return proc->Stop(); });
    const uint32_t count = thread->GetCallCount();
    ASSERT_GE(count, 3u);
    std::string header;
    ASSERT_TRUE(IsOk(thread->GetCallHeader(count - 1, header)));
    ASSERT_EQ(header, "asker.Ask, line 8");
    const std::string unreadable = "The values of this frame cannot be read: gdb's walk of the stack does not reach it";

    Ref<IVornInspect> locals;
    EXPECT_FALSE(Read(thread->InspectLocals({}, count - 1, locals), locals));
    ASSERT_TRUE(locals);
    EXPECT_EQ(locals->GetErrorText(), unreadable);
    EXPECT_EQ(locals->GetMemberCount(TMemberList::Data), 0u);

    // At a place of the routine: its local, and a global, which gdb would read in a frame of the library.
    TProcAddr addr;
    TCodePos pos;
    ASSERT_TRUE(IsOk(thread->GetCallPos(count - 1, addr, pos))) << LastError();
    for (const char* expr : {"Tries", "Name"}) {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread->Evaluate(expr, {}, TSideEffects::None, pos, result))) << LastError();
        EXPECT_EQ(result.ReturnCode, 1) << expr;
        EXPECT_EQ(result.Result, unreadable) << expr;
        Ref<IVornInspect> inspect;
        EXPECT_FALSE(Read(thread->Inspect(expr, pos, inspect), inspect)) << expr;
        ASSERT_TRUE(inspect);
        EXPECT_EQ(inspect->GetErrorText(), unreadable) << expr;
    }
    TEvalResultInfo inner;
    EXPECT_TRUE(IsOk(thread->Evaluate("Name", {}, TSideEffects::None, {}, inner))) << LastError();
    EXPECT_EQ(inner.ReturnCode, 0) << inner.Result;
    EXPECT_EQ(inner.Result, "''");

    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    Terminal.Write("Ada\n");
    EXPECT_TRUE(WaitForOutput("hello Ada"));
    EXPECT_TRUE(WaitFor([&] { return Client->Gone; }));
}

TEST_F(GdbKernel, TheProgramGetsTheEnvironmentGivenWhateverTheIdeHoldsOfItsOwn) {
    // gdb starts from the IDE's environment: what is given holds over it, and what is not given is not passed on.
    struct TCase {
        std::optional<std::string_view> Ide, Given;
        std::string_view Printed;
    };
    for (const TCase& test :
         {TCase{"Inherited", std::nullopt, "env: \n"}, TCase{"Same Value", "Same Value", "env: Same Value\n"},
          TCase{"Inherited", "Given", "env: Given\n"}, TCase{std::nullopt, "Given", "env: Given\n"}}) {
        SCOPED_TRACE(std::string(test.Ide.value_or("-")) + " / " + std::string(test.Given.value_or("-")));
        const TScopedEnvironmentVariable ide("LinteraCase", test.Ide);
        TStrings env{"PATH=/usr/bin"};
        if (test.Given)
            env.push_back("LinteraCase=" + std::string(*test.Given));
        Printed.clear();
        Client->Deleted = false;
        const auto proc = Start("echo", "", env);
        ASSERT_TRUE(IsOk(proc->Run())) << LastError();
        ASSERT_TRUE(WaitForOutput("shell: ")) << Printed;
        EXPECT_THAT(Printed, HasSubstr(test.Printed));
        Terminal.Write("typed line\n");
        EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    }
}

TEST_F(GdbKernel, AVariableThatSpansLinesIsLeftOutOfTheEnvironmentAndTheEventLogNamesIt) {
    // As the shell exports its functions; the rest of the environment still reaches the program.
    const auto proc = Start("echo", "",
                            TStrings{"BASH_FUNC_which%%=() {  ( alias;\n eval ${which_declare} ) \n}",
                                     "LinteraCase=Mixed Case", "PATH=/usr/bin"});
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    ASSERT_TRUE(WaitForOutput("env: Mixed Case\n")) << Printed;
    TLogEvent event;
    std::vector<std::string> notes;
    while (proc->GetNextLogEvent(event))
        if (event.Type == TLogEventType::DebugOutput)
            notes.push_back(event.Text);
    EXPECT_THAT(notes, ElementsAre("BASH_FUNC_which%% was left out of the program's environment: its value spans "
                                   "several lines"));
    Terminal.Write("typed line\n");
    EXPECT_TRUE(WaitForOutput("got: typed line"));
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
}

TEST_F(GdbKernel, AProgramWithoutASymbolTableStartsAndRunsAsARelease) {
    // Built as a release is: no debug information, and stripped, so that gdb knows of no main program to stop at.
    TProcessStart start{.ExeName = Compile("echo", {"-O2", "-Xs"}), .Params = "one", .Terminal = Terminal.SlaveName()};
    uint32_t id = 0;
    const int stops = Client->Stops;
    ASSERT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, start))) << LastError();
    Ref<IVornProc> proc;
    Session->GetProcess(id, proc);
    ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops; })) << Join(Client->Events, ", ");
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    ASSERT_TRUE(WaitForOutput("param 1: one\n")) << Printed;
    Terminal.Write("typed line\n");
    EXPECT_TRUE(WaitForOutput("got: typed line"));
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
}

TEST_F(GdbKernel, TheProgramSeesTheUsersShellThoughGdbStartsItWithTheSystemsOne) {
    // A shell of the user's that starts nothing: gdb must not start the program with it, nor keep it from the program.
    const std::string shell = Temporary / "nosh";
    WriteFile(shell, "#!/bin/sh\nexit 3\n");
    chmod(shell.c_str(), 0755);
    const std::string before = GetEnvironmentVariable("SHELL");
    SetEnvironmentVariable("SHELL", shell);
    const auto proc = Start("echo", "'it'\\''s' \"two words\"");
    SetEnvironmentVariable("SHELL", before);
    ASSERT_TRUE(IsOk(proc->Run()));
    ASSERT_TRUE(WaitForOutput("shell: " + shell + "\n")) << Printed;
    EXPECT_THAT(Printed, HasSubstr("param 1: it's\nparam 2: two words\n"));
    Terminal.Write("\n");
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
}

TEST_F(GdbKernel, ABreakpointThatGdbCannotPlaceIsRefusedWithItsReasonAndRunsGoOn) {
    const auto proc = Start("values");
    const auto pastTheCode = New<TBreakpointClient>(Source("values"), 9999);
    Ref<IVornSrcBkPt> source;
    EXPECT_EQ(ErrCode(proc->NewSourceBreakpoint(pastTheCode, source)),
              static_cast<uint16_t>(TKernelError::InvalidRequest));
    EXPECT_THAT(LastError(), HasSubstr("No line 9999"));
    // gdb would move one on a blank line to the next line with code, where the user set none.
    const auto blank = New<TBreakpointClient>(Source("values"), 27);
    EXPECT_EQ(ErrCode(proc->NewSourceBreakpoint(blank, source)), static_cast<uint16_t>(TKernelError::InvalidRequest));
    EXPECT_THAT(LastError(), HasSubstr("No code at line 27"));
    Ref<IVornAddrBkPt> address;
    EXPECT_EQ(ErrCode(proc->NewAddressBreakpoint(New<TBreakpointClient>("", 0), GetNativeProcAddr(1), 1,
                                                 TAccessType::Execute, address)),
              static_cast<uint16_t>(TKernelError::InvalidRequest));
    EXPECT_THAT(LastError(), HasSubstr("Cannot access memory at address 0x1"));
    // A file that the program lacks may yet come with a library: that breakpoint waits for it.
    Ref<IVornSrcBkPt> waiting;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(New<TBreakpointClient>(Folder + "/later.pas", 3), waiting)));
    EXPECT_FALSE(waiting->GetVerified());
    // Neither refused breakpoint stays behind in gdb to fail the next run.
    RunToLine(*proc, "values", 41);
    EXPECT_FALSE(Client->Gone);
}

TEST_F(GdbKernel, APostedBreakpointComesAtOnceAndGdbsAnswerVerifiesRefusesOrDeletesIt) {
    const auto proc = Start("values");
    // Each comes back before gdb has answered for it.
    const auto placed = New<TBreakpointClient>(Source("values"), 42);
    const auto refused = New<TBreakpointClient>(Source("values"), 9999);
    const auto dropped = New<TBreakpointClient>(Source("values"), 41);
    const auto blank = New<TBreakpointClient>(Source("values"), 27);
    // One in a file that the program lacks is answered too, though gdb keeps it waiting for a library.
    const auto waits = New<TBreakpointClient>(Folder + "/later.pas", 3);
    Ref<IVornSrcBkPt> first, second, third, fourth, pending;
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(placed, first))) << LastError();
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(waits, pending))) << LastError();
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(blank, fourth))) << LastError();
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(refused, second))) << LastError();
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(dropped, third))) << LastError();
    EXPECT_FALSE(first->GetVerified());
    for (const auto& posted : {first, second, fourth}) {
        EXPECT_TRUE(posted->GetPlacing());
        EXPECT_EQ(posted->GetError(), 0u);
    }
    // Switched off and deleted before the answer came: it stays so, and goes from gdb.
    EXPECT_TRUE(IsOk(third->Enable(false)));
    EXPECT_TRUE(IsOk(proc->DeleteBreakpoint(third)));
    third = nullptr;
    ASSERT_TRUE(WaitFor([&] { return first->GetVerified() && second->GetError() != 0 && fourth->GetError() != 0; }));
    EXPECT_FALSE(fourth->GetVerified());
    for (const auto& answered : {first, second, fourth, pending})
        EXPECT_FALSE(answered->GetPlacing());
    EXPECT_EQ(waits->Answers, 1);
    EXPECT_FALSE(waits->Refused);
    EXPECT_FALSE(pending->GetVerified());
    EXPECT_EQ(pending->GetError(), 0u);
    EXPECT_TRUE(placed->Verified);
    EXPECT_FALSE(refused->Verified);
    EXPECT_FALSE(second->GetVerified());
    EXPECT_THAT(LastError(), HasSubstr("No line 9999"));
    std::vector<TProcAddr> addresses;
    first->GetAddresses(addresses);
    EXPECT_EQ(addresses.size(), 1u);
    // The run passes the blank line and line 41 and stops at 42 only.
    RunToStop([&] { return proc->Run(); });
    EXPECT_EQ(dropped->Hits, 0);
    EXPECT_EQ(placed->Hits, 1) << Where(*proc, *MainThread(*proc)) << Join(Client->Events, ", ");
    EXPECT_FALSE(Client->Gone);
}

TEST_F(GdbKernel, AHitThatGdbNamesByABreakpointDeletedWhileItPlacedItIsTheHitOfTheOneStillThere) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    // A line's breakpoint placed anew, as when the line moves, and the run asked before gdb has answered for either:
    // the first one's deletion reaches gdb after the run, and gdb names it alone at the stop.
    const auto moved = New<TBreakpointClient>(Source("values"), 42);
    const auto placedAgain = New<TBreakpointClient>(Source("values"), 42);
    Ref<IVornSrcBkPt> first, second;
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(moved, first))) << LastError();
    ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(first)));
    first = nullptr;
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(placedAgain, second))) << LastError();
    RunToStop([&] { return proc->Run(); });
    ASSERT_FALSE(Client->Gone);
    EXPECT_EQ(Where(*proc, *thread), "values.pas:42");
    EXPECT_EQ(thread->GetStopFlags(), stop::Breakpoint);
    EXPECT_EQ(moved->Hits, 0);
    EXPECT_EQ(placedAgain->Hits, 1);
}

TEST_F(GdbKernel, ABreakpointPlacedAnewTwiceBeforeGdbAnswersIsNeverRefusedForTheOneDeletedBetween) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    const auto placed = New<TBreakpointClient>(Source("values"), 42);
    Ref<IVornSrcBkPt> first;
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(placed, first))) << LastError();
    ASSERT_TRUE(WaitFor([&] { return first->GetVerified(); }));
    // Its line moves twice before gdb answers: the one between is deleted while gdb places it.
    const auto between = New<TBreakpointClient>(Source("values"), 42);
    const auto last = New<TBreakpointClient>(Source("values"), 42);
    Ref<IVornSrcBkPt> second, third;
    ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(first)));
    first = nullptr;
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(between, second))) << LastError();
    ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(second)));
    second = nullptr;
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(last, third))) << LastError();
    EXPECT_FALSE(last->Refused);
    EXPECT_EQ(third->GetError(), 0u);
    ASSERT_TRUE(WaitFor([&] { return third->GetVerified(); }));
    EXPECT_FALSE(between->Refused);
    EXPECT_FALSE(between->Verified);
    EXPECT_FALSE(last->Refused);
    EXPECT_TRUE(last->Verified);
    EXPECT_EQ(third->GetError(), 0u);
    RunToStop([&] { return proc->Run(); });
    ASSERT_FALSE(Client->Gone);
    EXPECT_EQ(Where(*proc, *thread), "values.pas:42");
    EXPECT_EQ(between->Hits, 0);
    EXPECT_EQ(last->Hits, 1);
    EXPECT_FALSE(last->Refused);
}

TEST_F(GdbKernel, PostedAddressBreakpointsAndSwitchesComeAtOnceAndGdbsAnswerSettlesThem) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    const auto counter = ParseNumberText(Evaluate(*thread, "@Counter"));
    ASSERT_TRUE(counter);
    // Memory that cannot be written is refused with gdb's answer, and says why.
    const auto nowhere = New<TBreakpointClient>("", 0);
    Ref<IVornAddrBkPt> refused;
    ASSERT_TRUE(IsOk(proc->PostAddressBreakpoint(nowhere, GetNativeProcAddr(1), 1, TAccessType::Execute, refused)));
    // A data breakpoint switched off and on before gdb answered for it ends on.
    const auto watch = New<TBreakpointClient>("", 0);
    Ref<IVornAddrBkPt> data;
    ASSERT_TRUE(IsOk(proc->PostAddressBreakpoint(watch, GetNativeProcAddr(*counter), 4, TAccessType::Write, data)));
    EXPECT_TRUE(IsOk(data->PostEnable(false)));
    EXPECT_TRUE(IsOk(data->PostEnable(true)));
    ASSERT_TRUE(WaitFor([&] { return nowhere->Refused && watch->Verified; }));
    EXPECT_NE(refused->GetError(), 0u);
    EXPECT_THAT(LastError(), HasSubstr("Cannot access memory at address 0x1"));
    RunToStop([&] { return proc->Run(); });
    EXPECT_EQ(watch->Hits, 1);
    EXPECT_EQ(Evaluate(*thread, "Counter"), "1");
    ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(data)));

    // At the code of a line, switched on, off, on and off again before gdb has answered: it ends off.
    Ref<IVornSrcBkPt> line;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(New<TBreakpointClient>(Source("values"), 41), line)));
    std::vector<TProcAddr> addresses;
    line->GetAddresses(addresses);
    ASSERT_EQ(addresses.size(), 1u);
    ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(line)));
    const auto code = New<TBreakpointClient>("", 0);
    Ref<IVornAddrBkPt> at;
    ASSERT_TRUE(IsOk(proc->PostAddressBreakpoint(code, addresses.front(), 1, TAccessType::Execute, at)));
    ASSERT_TRUE(WaitFor([&] { return code->Verified; }));
    for (const bool on : {false, true, false})
        EXPECT_TRUE(IsOk(at->PostEnable(on)));
    RunToStop([&] { return proc->Run(); });
    EXPECT_EQ(code->Hits, 0);
    EXPECT_TRUE(Client->Gone);
    EXPECT_FALSE(code->Refused);
}

TEST_F(GdbKernel, AProgramWithoutATerminalReadsNothingOfGdbs) {
    Client->StopAtStart = false;  // and runs on from its first stop
    uint32_t id = 0;
    ASSERT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, {.ExeName = Compile("echo")}))) << LastError();
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_EQ(Client->Stops, 0);
}

TEST_F(GdbKernel, AttachesPausesAndDetachesAndTheProgramRunsOn) {
    const std::string program = Compile("workers");
    TChildProcess child({.Arguments = {program}});
    const auto pid = static_cast<uint32_t>(child.Id());

    std::vector<TOsProcInfo> running;
    ASSERT_TRUE(IsOk(Session->GetRunningProcesses(LocalHost, running)));
    EXPECT_TRUE(std::ranges::any_of(
        running, [&](const auto& info) { return info.ProcessId == pid && info.ExePath == program; }));
    // The debugger's own process is there as well, for the list to show as one that cannot be attached to.
    EXPECT_TRUE(std::ranges::any_of(
        running, [](const auto& info) { return info.ProcessId == static_cast<uint32_t>(getpid()); }));

    Ref<IVornProc> proc;
    ASSERT_NO_FATAL_FAILURE(Attach(pid, proc));
    EXPECT_TRUE(WaitFor([&] { return Client->Threads.size() == 2; })) << Join(Client->Events, ", ");
    EXPECT_TRUE(IsTraced(pid));
    // The system's C library came with the threads, and is reported as loaded.
    TLogEvent event;
    TStrings modules;
    while (proc->GetNextLogEvent(event))
        if (event.Type == TLogEventType::ModuleLoad)
            modules.push_back(ExtractFileName(event.Text));
    EXPECT_THAT(modules, testing::Contains(testing::StartsWith("libc.so")));
    EXPECT_THAT(Join(Client->Events, ", "), HasSubstr("unit 2 created"));

    ASSERT_TRUE(IsOk(proc->Run()));
    ASSERT_TRUE(WaitFor([&] { return Client->Runs > 0; }));
    RunToStop([&] { return proc->Stop(); });
    uint32_t flags = 0;
    for (const uint32_t threadId : Client->Threads) {
        Ref<IVornThread> thread;
        proc->GetThread(threadId, thread);
        flags |= thread->GetStopFlags();
        TProcAddr current, lineStart;
        uint32_t lineSize = 0;
        TCodePos line;
        if (!(thread->GetStopFlags() & stop::Plain) || !IsOk(thread->GetCurrentAddress(current)) ||
            IsOk(proc->FindSourceLine(current, lineStart, lineSize, line)))
            continue;
        // The pause stopped it in the libraries, where the place to show is its innermost frame's: the call stack
        // came with the stop, and nothing waits for gdb to tell it.
        const uint64_t waits = MainThreadWaits();
        TProcAddr addr;
        TCodePos pos;
        EXPECT_GT(thread->GetCallCount(), 1u);
        EXPECT_TRUE(IsOk(thread->GetCallPos(1, addr, pos)));
        EXPECT_TRUE(SameAddr(addr, current));
        EXPECT_EQ(MainThreadWaits(), waits);
    }
    EXPECT_EQ(flags & ~stop::Passive, stop::Plain);

    // Nobody waits for gdb to let it go.
    const uint64_t waits = MainThreadWaits();
    ASSERT_TRUE(IsOk(proc->Detach())) << LastError();
    EXPECT_EQ(MainThreadWaits(), waits);
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_TRUE(IsAlive(pid));
    EXPECT_FALSE(IsTraced(pid));
    EXPECT_FALSE(child.Wait(TMilliseconds(0)));
}

TEST_F(GdbKernel, AProgramThatTheProgramStartsIsDebuggedByAGdbOfItsOwnWhereTheOptionAsks) {
    // `late`: the option changes once the program has started.
    const auto followed = [&](bool follow, bool late) {
        const auto setOption = [&](bool on) {
            ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::MonitorSpawnedProcs, .Value = on ? -1 : 0})));
        };
        setOption(late ? !follow : follow);
        Ref<IVornProc> child;
        const auto childClient = New<TRecorder>();
        Client->OnSpawn = [&](const Ref<IVornProc>& proc) -> Ref<IProcClient> {
            child = proc;
            return childClient;
        };
        Printed.clear();
        const auto proc = Start("spawner");
        if (late)
            setOption(follow);
        ASSERT_TRUE(IsOk(proc->Run()));
        if (!follow) {
            EXPECT_TRUE(WaitForOutput("child ended with 3"));
            EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
            EXPECT_FALSE(child);
            return;
        }
        ASSERT_TRUE(WaitFor([&] { return child && childClient->Stops > 0; })) << Join(Client->Events, ", ");
        TProcessType type{};
        THowCreated how{};
        uint32_t debugAs = 0;
        child->GetProcessInfo(type, how, debugAs);
        EXPECT_EQ(how, THowCreated::Spawned);
        uint32_t childPid = 0, parentPid = 0;
        TProcAddr base;
        child->GetOsProcessInfo(childPid, base);
        proc->GetOsProcessInfo(parentPid, base);
        EXPECT_EQ(ParentOf(childPid), parentPid);

        // It runs on into its own program, and stops there at a breakpoint of its own; its parent waits meanwhile.
        auto breakpoint = New<TBreakpointClient>(Source("spawner"), 10);
        Ref<IVornSrcBkPt> bkpt;
        ASSERT_TRUE(IsOk(child->NewSourceBreakpoint(breakpoint, bkpt))) << LastError();
        const int stops = childClient->Stops;
        ASSERT_TRUE(IsOk(child->Run())) << LastError();
        ASSERT_TRUE(WaitFor([&] { return childClient->Stops > stops; })) << Join(childClient->Events, ", ");
        EXPECT_EQ(breakpoint->Hits, 1);
        EXPECT_FALSE(Client->Gone);
        EXPECT_THAT(Printed, Not(HasSubstr("child here")));
        ASSERT_TRUE(IsOk(child->Run()));
        EXPECT_TRUE(WaitForOutput("child ended with 3")) << Printed;
        EXPECT_TRUE(WaitFor([&] { return childClient->Gone && Client->Deleted; }));
    };
    for (const auto [follow, late] : {std::pair(true, false), {false, false}, {true, true}, {false, true}}) {
        Client = New<TRecorder>();
        Session->RegisterClient(Client, 1);
        followed(follow, late);
    }
}

TEST_F(GdbKernel, ASpawnedChildIsNeverLeftHeldByItsStopSignal) {
    ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::MonitorSpawnedProcs, .Value = -1})));
    // Each child is told of as its gdb begins to attach to it, which takes a while.
    const auto spawnedPid = [&](bool debugged) {
        bool spawned = false;
        Client->OnSpawn = [&](const Ref<IVornProc>&) -> Ref<IProcClient> {
            spawned = true;
            return debugged ? New<TRecorder>() : nullptr;
        };
        Printed.clear();
        const auto proc = Start("spawner");
        uint32_t parent = 0;
        TProcAddr base;
        proc->GetOsProcessInfo(parent, base);
        EXPECT_TRUE(IsOk(proc->Run())) << LastError();
        EXPECT_TRUE(WaitFor([&] { return spawned; })) << Join(Client->Events, ", ");
        std::ifstream children(Format("/proc/%d/task/%d/children", parent, parent));
        uint32_t child = 0;
        children >> child;
        return child;
    };

    // Nobody debugs it: it runs on to its end, and so does its parent.
    spawnedPid(false);
    EXPECT_TRUE(WaitForOutput("child ended with 3")) << Printed;

    // The session ends while its gdb still attaches: it ends with the session, as its parent does.
    const uint32_t pid = spawnedPid(true);
    ASSERT_NE(pid, 0u);
    Session->EndSession();
    for (int round = 0; round < 100 && IsAlive(pid); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(IsAlive(pid));
}

TEST_F(GdbKernel, ASpawnedChildThatRunsAnotherProgramStopsInThatProgramsSource) {
    ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::MonitorSpawnedProcs, .Value = -1})));
    const std::string other = Compile("echo");
    Ref<IVornProc> child;
    const auto childClient = New<TRecorder>();
    Client->OnSpawn = [&](const Ref<IVornProc>& proc) -> Ref<IProcClient> {
        child = proc;
        return childClient;
    };
    const auto proc = Start("spawner", "\"" + other + "\"");
    ASSERT_TRUE(IsOk(proc->Run()));
    ASSERT_TRUE(WaitFor([&] { return child && childClient->Stops > 0; })) << Join(Client->Events, ", ");
    auto breakpoint = New<TBreakpointClient>(Source("echo"), 9);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_TRUE(IsOk(child->NewSourceBreakpoint(breakpoint, bkpt))) << LastError();
    const int stops = childClient->Stops;
    ASSERT_TRUE(IsOk(child->Run())) << LastError();
    ASSERT_TRUE(WaitFor([&] { return childClient->Stops > stops; })) << Join(childClient->Events, ", ");
    EXPECT_EQ(breakpoint->Hits, 1);
    // The program's units are the new program's, and the stop is in its source.
    TStrings programs;
    for (uint32_t id = 1; id <= 8; ++id) {
        Ref<IVornLinkUnit> unit;
        std::string path;
        int64_t age = 0;
        if (IsOk(child->GetLinkUnit(id, unit)) && unit && IsOk(unit->GetPathName(path, age)))
            programs.push_back(ExtractFileName(path));
    }
    EXPECT_THAT(programs, Contains("echo"));
    EXPECT_THAT(programs, Not(Contains("spawner")));
    EXPECT_THAT(Join(childClient->Events, ", "), HasSubstr("unit 1 deleted"));
    Ref<IVornThread> thread;
    ASSERT_TRUE(IsOk(child->GetThread(childClient->Threads.front(), thread)));
    EXPECT_EQ(Where(*child, *thread), "echo.pas:9");
    EXPECT_TRUE(WaitForOutput("param 1: from spawner")) << Printed;
    ASSERT_TRUE(IsOk(child->Run()));
    Terminal.Write("line\n");
    EXPECT_TRUE(WaitForOutput("other ended with 0")) << Printed;
}

TEST_F(GdbKernel, AProgramThatALauncherStartsStopsAtItsBreakpointWithoutTheOptionToFollowChildren) {
    ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::MonitorSpawnedProcs, .Value = 0})));
    const std::string program = Compile("echo");
    const std::string launcher = Folder + "/run it";
    const struct {
        const char* name;
        std::string script;
        /// The script is the host that the program is started as, rather than the launcher of the program.
        bool host;
        /// The script becomes the program, else the program is its child.
        bool inPlace;
    } cases[] = {
        {"as a child", "#!/bin/sh\necho launching\n\"$@\"\necho launched $?\n", false, false},
        {"in place", "#!/bin/sh\nexec \"$@\"\n", false, true},
        {"a script host", "#!/bin/sh\n\"" + program + "\" \"$@\" last\necho launched $?\n", true, false},
    };
    for (const auto& [name, script, host, inPlace] : cases) {
        SCOPED_TRACE(name);
        Client = New<TRecorder>();
        Session->RegisterClient(Client, 1);
        Printed.clear();
        WriteFile(launcher, script);
        chmod(launcher.c_str(), 0755);
        Ref<IVornProc> child;
        const auto childClient = New<TRecorder>();
        Client->OnSpawn = [&](const Ref<IVornProc>& proc) -> Ref<IProcClient> {
            child = proc;
            return childClient;
        };
        // As the kernel holder hands a launcher on: in quotes, with those inside kept.
        const TProcessStart start{.ExeName = host ? launcher : program,
                                  .Launcher = host ? "" : "\"\"" + launcher + "\" %debuggee% last\"",
                                  .Params = "first",
                                  .Terminal = Terminal.SlaveName()};
        uint32_t id = 0;
        ASSERT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, start))) << LastError();
        Ref<IVornProc> proc;
        Session->GetProcess(id, proc);
        ASSERT_TRUE(WaitFor([&] { return Client->Stops > 0; })) << Join(Client->Events, ", ");
        // The breakpoint waits in the process that the program's code will run in, placed at its first stop.
        const auto breakpoint = New<TBreakpointClient>(Source("echo"), 9);
        Ref<IVornSrcBkPt> bkpt;
        Ref<IVornProc> target = proc;
        Ref<TRecorder> targetClient = Client;
        if (!inPlace) {
            ASSERT_TRUE(IsOk(proc->Run())) << LastError();
            ASSERT_TRUE(WaitFor([&] { return child && childClient->Stops > 0; })) << Join(Client->Events, ", ");
            target = child;
            targetClient = childClient;
        }
        ASSERT_TRUE(IsOk(target->NewSourceBreakpoint(breakpoint, bkpt))) << LastError();
        ASSERT_TRUE(IsOk(target->Run())) << LastError();
        ASSERT_TRUE(WaitFor([&] { return breakpoint->Hits > 0 && targetClient->Stops > 1; }))
            << Join(targetClient->Events, ", ");
        Ref<IVornThread> thread;
        ASSERT_TRUE(IsOk(target->GetThread(targetClient->Threads.front(), thread)));
        EXPECT_EQ(Where(*target, *thread), "echo.pas:9");
        EXPECT_TRUE(WaitForOutput("param 2: last")) << Printed;
        EXPECT_THAT(Printed, HasSubstr("param 1: first"));
        ASSERT_TRUE(IsOk(target->Run()));
        Terminal.Write("line\n");
        EXPECT_TRUE(WaitForOutput(inPlace ? "got: line" : "launched 0")) << Printed;
        EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    }
}

TEST_F(GdbKernel, ALauncherThatCannotBeRunIsRefusedByName) {
    const std::string program = Compile("echo");
    uint32_t id = 0;
    const TResult result = Session->CreateProcess(id, Client, LocalHost,
                                                  {.ExeName = program, .Launcher = "\"no-such-launcher %debuggee%\""});
    EXPECT_EQ(ErrCode(result), static_cast<uint16_t>(TKernelError::SpawnLauncher));
    EXPECT_EQ(LastError(), "Unable to spawn 'no-such-launcher'");
}

// A program names its threads as they start: each stop tells the names that the system has for them, read again once
// a thread has begun. A thread with the program's own name has none of its own.
TEST_F(GdbKernel, ThreadsHaveTheNamesThatTheProgramGaveThemOnceAThreadHasBegun) {
    const auto proc = Start("namer");
    const auto main = MainThread(*proc);
    std::vector<Ref<TBreakpointClient>> breakpoints;
    for (const uint32_t line : {25, 29, 34}) {
        breakpoints.push_back(New<TBreakpointClient>(Source("namer"), line));
        Ref<IVornSrcBkPt> bkpt;
        ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(breakpoints.back(), bkpt))) << LastError();
    }
    const auto names = [&] {
        std::vector<uint32_t> ids;
        proc->GetThreadIds(ids);
        TStrings names;
        for (const uint32_t id : ids) {
            Ref<IVornThread> thread;
            TThreadOsInfo info;
            if (IsOk(proc->GetThread(id, thread)) && IsOk(thread->GetOsInfo(info)))
                names.push_back(info.Name);
        }
        std::ranges::sort(names);
        return names;
    };
    // Other stops may come between, as the threads start: each is run on from.
    const auto runTo = [&](uint32_t line) {
        for (int stop = 0; stop < 20 && !Client->Gone && Where(*proc, *main) != Format("namer.pas:%d", line); ++stop)
            RunToStop([&] { return proc->Run(); });
        ASSERT_EQ(Where(*proc, *main), Format("namer.pas:%d", line)) << Join(Client->Events, ", ");
    };
    // A thread that began while the program ran is known to the system by the time the stop is told.
    runTo(25);
    EXPECT_THAT(names(), ElementsAre(""));
    runTo(29);
    EXPECT_THAT(names(), ElementsAre("", "First"));
    // The main thread took a name before the second thread began.
    runTo(34);
    EXPECT_THAT(names(), ElementsAre("Boss", "First", "Second"));
}

TEST_F(GdbKernel, ARunningProcessIsDetachedAtOnceAndGoesWhenItHasStopped) {
    const std::string program = Compile("workers");
    TChildProcess child({.Arguments = {program}});
    const auto pid = static_cast<uint32_t>(child.Id());
    Ref<IVornProc> proc;
    ASSERT_NO_FATAL_FAILURE(Attach(pid, proc, TAfterAttach::RunOn));

    ASSERT_TRUE(IsOk(proc->Detach())) << LastError();
    EXPECT_FALSE(Client->Deleted) << "the answer waits for no stop";
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_TRUE(IsAlive(pid));
    EXPECT_FALSE(IsTraced(pid));
    EXPECT_FALSE(child.Wait(TMilliseconds(0)));
}

TEST_F(GdbKernel, TheSessionsEndLetsARunningProgramGoWithoutWaitingForItsStop) {
    const std::string program = Compile("workers");
    TChildProcess child({.Arguments = {program}});
    const auto pid = static_cast<uint32_t>(child.Id());
    Ref<IVornProc> proc;
    ASSERT_NO_FATAL_FAILURE(Attach(pid, proc, TAfterAttach::RunOn));

    const uint64_t waits = MainThreadWaits();
    ASSERT_TRUE(IsOk(proc->Detach())) << LastError();
    Session->EndSession();
    EXPECT_EQ(MainThreadWaits(), waits);
    // It goes once it has stopped, elsewhere.
    for (int round = 0; round < 100 && IsTraced(pid); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(IsTraced(pid));
    EXPECT_TRUE(IsAlive(pid));
    EXPECT_FALSE(child.Wait(TMilliseconds(0)));
}

TEST_F(GdbKernel, ARefusedAttachSaysWhy) {
    uint32_t id = 0;
    // Attaching goes on in the background: its completion says why it failed.
    const TResult result = Session->AttachProcess(id, Client, LocalHost, 0x7FFFFFF0, 0);
    ASSERT_TRUE(IsDeferred(result));
    ASSERT_TRUE(WaitFor([&] { return !Client->Completions.empty(); }));
    EXPECT_EQ(Client->Completions.back().ErrNum, DeferredApiNum(result));
    EXPECT_EQ(ErrCode(Client->Completions.back().ErrVal), static_cast<uint16_t>(TKernelError::AttachRefused));
    EXPECT_THAT(LastError(), HasSubstr("No such process"));
}

// The event log names each thread that began by the system's id, as the threads of a program linked with the threads
// library are known to gdb as "Thread 0x... (LWP 123)": the main thread by the process's own.
TEST_F(GdbKernel, TheEventLogNamesEachThreadThatBeganByTheSystemsId) {
    const auto proc = Start("namer");
    const auto main = MainThread(*proc);
    const auto breakpoint = New<TBreakpointClient>(Source("namer"), 29);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(breakpoint, bkpt))) << LastError();
    for (int stop = 0; stop < 20 && !Client->Gone && Where(*proc, *main) != "namer.pas:29"; ++stop)
        RunToStop([&] { return proc->Run(); });
    ASSERT_EQ(Where(*proc, *main), "namer.pas:29") << Join(Client->Events, ", ");

    uint32_t pid = 0;
    TProcAddr base;
    ASSERT_TRUE(IsOk(proc->GetOsProcessInfo(pid, base)));
    std::vector<uint32_t> started;
    TLogEvent event;
    // Each is told once the system's id has come, which may be after the stop.
    EXPECT_TRUE(WaitFor([&] {
        while (proc->GetNextLogEvent(event))
            if (event.Type == TLogEventType::ThreadStart)
                started.push_back(event.ThreadId);
        return started.size() >= 2;
    }));
    EXPECT_THAT(started, testing::Contains(pid));
    EXPECT_THAT(started, testing::Each(testing::Ne(0u)));
}

TEST_F(GdbKernel, AProgramRebuiltWhileItRunsIsListedByItsNameAndAttachedToWithItsOwnSymbols) {
    const std::string program = Compile("workers");
    TChildProcess child({.Arguments = {program}});
    const auto pid = static_cast<uint32_t>(child.Id());
    // Rebuilt into something else: the running program's file is no longer at its path.
    const std::string exe = Format("/proc/%d/exe", pid);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::read_symlink(exe) == program; }));
    std::filesystem::remove(program);
    WriteFile(program, "not the program");

    // And a program run from memory, which has no file of a folder at all.
    const int memory = memfd_create("sealed", MFD_CLOEXEC);
    ASSERT_GE(memory, 0);
    const std::string sleeper = ReadFile("/bin/sleep");
    ASSERT_EQ(write(memory, sleeper.data(), sleeper.size()), static_cast<ssize_t>(sleeper.size()));
    const pid_t fromMemory = fork();
    if (fromMemory == 0) {
        const char* arguments[] = {"sleep", "30", nullptr};
        fexecve(memory, const_cast<char**>(arguments), environ);
        _exit(127);
    }
    close(memory);
    const TFinally ended([&] {
        kill(fromMemory, SIGKILL);
        waitpid(fromMemory, nullptr, 0);
    });
    ASSERT_TRUE(WaitFor([&] {
        return std::filesystem::read_symlink(Format("/proc/%d/exe", fromMemory)).string().starts_with("/memfd:sealed");
    }));

    std::vector<TOsProcInfo> running;
    ASSERT_TRUE(IsOk(Session->GetRunningProcesses(LocalHost, running)));
    EXPECT_EQ(std::ranges::find(running, static_cast<uint32_t>(fromMemory), &TOsProcInfo::ProcessId), running.end());
    const auto listed = std::ranges::find(running, pid, &TOsProcInfo::ProcessId);
    ASSERT_NE(listed, running.end());
    EXPECT_EQ(listed->ExePath, program);
    EXPECT_TRUE(listed->Attachable);

    Ref<IVornProc> proc;
    ASSERT_NO_FATAL_FAILURE(Attach(pid, proc));
    // Named by its own path, as the user knows it, though read from where the system still holds it.
    TLogEvent event;
    TStrings named;
    while (proc->GetNextLogEvent(event))
        if (event.Type == TLogEventType::ProcessStart ||
            (event.Type == TLogEventType::ModuleLoad && !ContainsStr(event.Text, ".so")))
            named.push_back(event.Text);
    EXPECT_THAT(named, testing::AllOf(testing::Not(testing::IsEmpty()), testing::Each(program)));
    TStrings units;
    Ref<IVornLinkUnit> unit;
    for (uint32_t id = 1; IsOk(proc->GetLinkUnit(id, unit)) && unit; ++id) {
        std::string path;
        int64_t age = 0;
        unit->GetPathName(path, age);
        units.push_back(path);
    }
    EXPECT_THAT(units, testing::Contains(program));
    EXPECT_THAT(units, testing::Each(testing::Not(testing::StartsWith("/proc/"))));
    // Its lines are its own: a breakpoint in its source is placed and hit.
    const auto work = New<TBreakpointClient>(Source("workers"), 11);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(work, bkpt))) << LastError();
    ASSERT_TRUE(WaitFor([&] { return work->Verified || work->Refused; }));
    ASSERT_TRUE(work->Verified) << LastError();
    RunToStop([&] { return proc->Run(); });
    EXPECT_EQ(work->Hits, 1);
    ASSERT_TRUE(IsOk(proc->Detach())) << LastError();
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_TRUE(IsAlive(pid));
}

TEST_F(GdbKernel, ALineBreakInAFileNameNeverBecomesACommand) {
    const auto proc = Start("values");
    const auto odd = New<TBreakpointClient>(Source("values") + "\n-gdb-exit\n-gdb-exit", 25);
    Ref<IVornSrcBkPt> bkpt;
    proc->NewSourceBreakpoint(odd, bkpt);
    EXPECT_EQ(ErrCode(proc->ReloadLinkUnit(1, "symbols\n-gdb-exit")),
              static_cast<uint16_t>(TKernelError::InvalidRequest));
    EXPECT_THAT(LastError(), HasSubstr("line break"));
    EXPECT_TRUE(IsOk(proc->ReloadLinkUnit(1, Folder + "/values"))) << LastError();
    EXPECT_EQ(Evaluate(*MainThread(*proc), "Counter"), "0");
    EXPECT_FALSE(Client->Gone);
    if (bkpt)
        EXPECT_FALSE(bkpt->GetVerified());
}

TEST_F(GdbKernel, ADeadGdbEndsItsProcessAndTheNextOneWorks) {
    const auto proc = Start("values");
    uint32_t pid = 0;
    TProcAddr base;
    proc->GetOsProcessInfo(pid, base);
    ASSERT_NE(pid, 0u);
    const uint32_t gdb = ParentOf(pid);
    ASSERT_NE(gdb, 0u);
    kill(static_cast<pid_t>(gdb), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_TRUE(Client->Gone);
    EXPECT_TRUE(WaitFor([&] { return !IsAlive(pid); }));
    EXPECT_EQ(ErrCode(proc->Run()), static_cast<uint16_t>(TKernelError::KernelGone));
    EXPECT_THAT(LastError(), HasSubstr("ended unexpectedly"));

    Client->Stops = 0;
    Client->Threads.clear();
    const auto next = Start("values");
    EXPECT_EQ(Evaluate(*MainThread(*next), "Counter"), "0");
}

// A call stopped while it waited for an event says that the program may miss a wake-up there or hang freeing it, as
// gdb's unwinding leaves the C library counting the waiter; one stopped while it waited for a lock says nothing more.
TEST_F(GdbKernel, ACallStoppedWhileItWaitedForAnEventSaysWhatThatMayLeaveBehind) {
    ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::CallTimeout, .Value = 500})));
    const auto [proc, thread] = StartAndRunToLine("waiting", 33);
    const auto read = [&](std::string_view expr) {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread->Evaluate(expr, {}, TSideEffects::Allowed, {}, result))) << LastError();
        return result.ReturnCode ? "error: " + result.Result : result.Result;
    };
    const std::string stopped = "did not return within 500 ms and was stopped", woken = "waited to be woken";
    const std::string event = read("AwaitReady()");
    EXPECT_THAT(event, HasSubstr(stopped));
    EXPECT_THAT(event, HasSubstr(woken));
    const std::string lock = read("AwaitLock()");
    EXPECT_THAT(lock, HasSubstr(stopped));
    EXPECT_THAT(lock, Not(HasSubstr(woken)));
    EXPECT_EQ(Where(*proc, *thread), "waiting.pas:33");
}

// Where the stopped thread stands is told with the stop; where another one stands, and one whose place a write of its
// registers let go, is asked for without waiting: either way, the address that its registers read.
TEST_F(GdbKernel, AThreadsPlaceIsKnownAtAStopOrAskedForWithoutWaitingForGdb) {
    const auto [proc, main] = StartAndRunToLine("waiting", 33);
    ASSERT_EQ(Client->Threads.size(), 2u) << Join(Client->Events, ", ");
    Ref<IVornThread> other;
    ASSERT_TRUE(IsOk(proc->GetThread(Client->Threads.back(), other)) && other);
    const auto placeWithoutWaiting = [&](IVornThread& thread) {
        const uint64_t waits = MainThreadWaits();
        bool ready = false;
        if (!thread.PrepareCurrentAddress([&] { ready = true; }))
            EXPECT_TRUE(WaitFor([&] { return ready; }));
        EXPECT_TRUE(thread.PrepareCurrentAddress(nullptr));
        TProcAddr addr;
        EXPECT_TRUE(IsOk(thread.GetCurrentAddress(addr))) << LastError();
        EXPECT_EQ(MainThreadWaits(), waits);
        return addr;
    };
    const auto registersSay = [&](IVornThread& thread) {
        TContext context;
        EXPECT_TRUE(IsOk(thread.GetContext(context))) << LastError();
        return context.CurrAddr;
    };
    EXPECT_TRUE(main->PrepareCurrentAddress(nullptr)) << "the stop tells where it stands";
    const TProcAddr stopped = placeWithoutWaiting(*main), waiting = placeWithoutWaiting(*other);
    EXPECT_NE(waiting.Off, 0u);
    // The other thread waits in the C library, away from the stopped one.
    EXPECT_FALSE(SameAddr(stopped, waiting));
    EXPECT_TRUE(SameAddr(stopped, registersSay(*main)));
    EXPECT_TRUE(SameAddr(waiting, registersSay(*other)));

    // Writing its registers as they are lets go of what was read of the thread.
    TContext context;
    ASSERT_TRUE(IsOk(other->GetContext(context)));
    ASSERT_TRUE(IsOk(other->SetContext(context)));
    EXPECT_FALSE(other->PrepareCurrentAddress(nullptr));
    EXPECT_TRUE(SameAddr(placeWithoutWaiting(*other), context.CurrAddr));
}

// Whether the program's main thread sleeps, as one waiting for a lock does.
bool MainThreadSleeps(uint32_t pid) {
    std::ifstream status(Format("/proc/%d/task/%d/status", pid, pid));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("State:"))
            return line.find("sleeping") != std::string::npos;
    return false;
}

// gdb that dies while a watch's call waits in the program: the watch hears that the program ended, and whoever waits
// for the evaluations to be over is not called on the process that has gone, whose end it hears instead.
TEST_F(GdbKernel, AGdbThatDiesDuringAWatchsCallEndsTheWatchAndNoWaiterIsCalledOnTheGoneProcess) {
    TCallUnderWay call;
    ASSERT_NO_FATAL_FAILURE(StartACallThatWaits(call));
    const auto& [proc, thread, pid, gdb, before] = call;
    // A watch read after it waits for it.
    TEvalResultInfo queued;
    ASSERT_TRUE(IsDeferred(thread->EvaluateAside("Held", {}, TSideEffects::None, {}, queued))) << LastError();
    int waiterCalls = 0;
    EXPECT_FALSE(proc->WhenAsideDone([&] { ++waiterCalls; }));
    // The call runs: the program's thread waits for the lock that the other one holds, no longer held by gdb.
    ASSERT_TRUE(WaitFor([&] { return MainThreadSleeps(pid); }));
    kill(static_cast<pid_t>(gdb), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return Client->Gone && Client->Completions.size() >= before + 2; }))
        << Join(Client->Events, ", ");
    for (size_t watch = before; watch < before + 2; ++watch) {
        EXPECT_NE(Client->Completions[watch].EvalResult.ReturnCode, 0);
        EXPECT_THAT(Client->Completions[watch].EvalResult.Result, HasSubstr("The debugger ended unexpectedly"));
    }
    ASSERT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_EQ(waiterCalls, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsAlive(pid); }));
}

// A watch let go of because the program was told to go on while a call went on aside still hears so when gdb dies
// before that is told.
TEST_F(GdbKernel, AWatchLetGoOfByARunHearsOnceWhenGdbDiesBeforeItIsTold) {
    TCallUnderWay call;
    ASSERT_NO_FATAL_FAILURE(StartACallThatWaits(call));
    const auto& [proc, thread, pid, gdb, before] = call;
    TEvalResultInfo queued;
    const TResult held = thread->EvaluateAside("Held", {}, TSideEffects::None, {}, queued);
    ASSERT_TRUE(IsDeferred(held)) << LastError();
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    ASSERT_TRUE(WaitFor([&] { return MainThreadSleeps(pid); }));
    kill(static_cast<pid_t>(gdb), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return Client->Deleted; })) << Join(Client->Events, ", ");
    const auto heard =
        std::ranges::count_if(std::ranges::subrange(Client->Completions.begin() + before, Client->Completions.end()),
                              [&](const TErrInfo& info) { return info.ErrNum == DeferredApiNum(held); });
    EXPECT_EQ(heard, 1) << Join(Client->Events, ", ");
}

TEST_F(GdbKernel, AStartAnswersBeforeGdbHasTheProgramAndAFailureComesWithItsCompletion) {
    // A file that is no program: gdb says so only once it has started and tried to read it.
    const std::string text = Folder + "/notes.txt";
    ForceDirectories(Folder);
    WriteFile(text, "not a program\n");
    uint32_t id = 0;
    const TResult result = Session->CreateProcess(id, Client, LocalHost, {.ExeName = text});
    ASSERT_TRUE(IsDeferred(result)) << LastError();
    Ref<IVornProc> proc;
    EXPECT_TRUE(IsOk(Session->GetProcess(id, proc)));
    ASSERT_TRUE(WaitFor([&] { return Client->Deleted; })) << Join(Client->Events, ", ");
    ASSERT_EQ(Client->Completions.size(), 1u);
    const TErrInfo& completion = Client->Completions.front();
    EXPECT_EQ(completion.ErrNum, DeferredApiNum(result));
    EXPECT_EQ(ErrCode(completion.ErrVal), static_cast<uint16_t>(TKernelError::UnsupportedExecutable));
    EXPECT_THAT(completion.Text, HasSubstr("format"));
    EXPECT_FALSE(Client->Gone);  // it never ran, so it has no end to report
    EXPECT_FALSE(IsOk(Session->GetProcess(id, proc)));

    // Ended while gdb still starts it: no gdb stays behind, and the next start works.
    Client->Deleted = false;
    ASSERT_TRUE(IsDeferred(Session->CreateProcess(id, Client, LocalHost, {.ExeName = Compile("values")})));
    Session->GetProcess(id, proc);
    EXPECT_TRUE(IsOk(proc->Terminate(-1)));
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_EQ(Client->Completions.size(), 1u);
    const auto proc2 = Start("values");
    EXPECT_TRUE(MainThread(*proc2));
}

TEST_F(GdbKernel, AMissingGdbIsAClearErrorAndTheNextStartWorks) {
    SetEnvironmentVariable("LINTERA_GDB", "/nonexistent/gdb");
    uint32_t id = 0;
    const TResult result =
        Session->CreateProcess(id, Client, LocalHost, {.ExeName = Compile("values"), .Terminal = Terminal.SlaveName()});
    DeleteEnvironmentVariable("LINTERA_GDB");
    EXPECT_EQ(ErrCode(result), static_cast<uint16_t>(TKernelError::CreateProcess));
    EXPECT_THAT(LastError(), HasSubstr("gdb is not installed"));
    EXPECT_EQ(ErrCode(Session->CreateProcess(id, Client, LocalHost, {.ExeName = Folder + "/missing"})),
              static_cast<uint16_t>(TKernelError::ProgramNotFound));
    const auto proc = Start("values");
    EXPECT_TRUE(MainThread(*proc));
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

class GdbKernelValues : public Debuggee {
protected:
    /// Evaluating and inspecting the expression both show the value, a pattern as Wildcard reads it.
    void ExpectReadsAs(IVornThread& thread, std::string_view expr, std::string_view value) {
        EXPECT_THAT(Evaluate(thread, expr), testing::MatchesRegex(Wildcard(value))) << expr;
        Ref<IVornInspect> inspect;
        ASSERT_TRUE(Read(thread.Inspect(expr, {}, inspect), inspect)) << expr << ": " << LastError();
        EXPECT_FALSE(inspect->GetError()) << expr << ": " << inspect->GetErrorText();
        EXPECT_THAT(inspect->GetValue(), testing::MatchesRegex(Wildcard(value))) << expr;
    }
};

// Every kind of value that a program with classes holds, read in a method of a class: gdb must not die, and each
// value reads as the program would write it.
TEST_F(GdbKernelValues, ReadsEveryKindOfValueInAMethodWithoutEndingTheSession) {
    // As where a user allows core files.
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    const rlimit before = core;
    core.rlim_cur = core.rlim_max;
    setrlimit(RLIMIT_CORE, &core);
    const auto proc = Start("books");
    setrlimit(RLIMIT_CORE, &before);
    const auto thread = MainThread(*proc);
    RunToLine(*proc, "books", 45);

    // The calls read as the source names them: unit, class and routine in their declared case, then the arguments.
    std::string header;
    ASSERT_TRUE(IsOk(thread->GetCallHeader(1, header)));
    EXPECT_EQ(header, "books.TLedger.Add(312.45, 'rent'), line 45");
    ASSERT_TRUE(IsOk(thread->GetCallHeader(thread->GetCallCount(), header)));
    EXPECT_EQ(header, "books, line 62");
    ASSERT_TRUE(IsOk(proc->SetOption({TOptionCode::QualifyMethods, 0, {}})));
    thread->GetCallHeader(1, header);
    EXPECT_EQ(header, "TLedger.Add(312.45, 'rent'), line 45");

    const struct {
        std::string_view expr, value;
    } cases[] = {
        {"Self", "(FEntries: ((Amount: 312.45; Note: 'rent')); FTitle: 'Books'; FTotal: 0)"},
        {"Ledger", "(FEntries: ((Amount: 312.45; Note: 'rent')); FTitle: 'Books'; FTotal: 0)"},
        {"FTitle", "'Books'"},
        {"Self.FEntries", "((Amount: 312.45; Note: 'rent'))"},
        {"FEntries", "((Amount: 312.45; Note: 'rent'))"},
        {"FEntries[0]", "(Amount: 312.45; Note: 'rent')"},
        // An interface shows the object behind it, with its class.
        {"Square", "TSquare(FREFCOUNT: 1; *)"},
        {"Counter", "(Total: 2)"},
        {"Entry", "(Amount: 1.5; Note: 'first')"},
        {"Entries", "((Amount: 0; Note: ''), (Amount: 0; Note: ''))"},
        {"Colors", "[Red, Blue]"},
        {"Color", "Green"},
        {"Anything", "42"},
        {"Cursor", "$*"},
        {"Short", "'short'"},
        {"Wide", "'wide'"},
        {"Uni", "'uni'"},
        {"Chars", "'chars'"},
        {"Empty", "''"},
        {"Notify", "*"},
        {"Price", "312.45"},
        {"Amount", "312.45"},
        {"Note", "'rent'"},
    };
    for (const auto& c : cases)
        ExpectReadsAs(*thread, c.expr, c.value);

    // New values in Pascal's own terms: strings of each kind, and fields of elements of dynamic arrays.
    const struct {
        std::string_view target, value, shown;
    } changes[] = {
        {"Built", "'it''s'#33", "'it''s!'"},
        {"Built", "''", "''"},
        {"Short", "'longer than it was'", "'longer than it was'"},
        {"FEntries[0].Amount", "7.25", "7.25"},
        {"Entries[1].Amount", "FTotal + 1", "1"},
    };
    for (const auto& c : changes) {
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(c.target, c.value, {}, result, code))) << LastError();
        EXPECT_EQ(code, 0) << c.target << ": " << result;
        EXPECT_EQ(result, c.shown) << c.target;
        EXPECT_EQ(Evaluate(*thread, c.target), c.shown) << c.target;
    }
    EXPECT_EQ(Evaluate(*thread, "Entries"), "((Amount: 0; Note: ''), (Amount: 1; Note: ''))");

    ExpectStillThere();

    // Should gdb or the program crash after all, neither leaves a core file behind.
    uint32_t pid = 0;
    TProcAddr base;
    ASSERT_TRUE(IsOk(proc->GetOsProcessInfo(pid, base)));
    for (const uint32_t process : {pid, ParentOf(pid)}) {
        std::ifstream limits(Format("/proc/%d/limits", process));
        std::string line;
        while (std::getline(limits, line) && !line.starts_with("Max core file size")) {
        }
        EXPECT_THAT(line, testing::MatchesRegex("Max core file size +0 .*")) << process;
    }
}

// Values whose bytes gdb prints unlike the program: texts past ASCII, routines held in variables, Booleans of other
// sizes, Currency, class references and Variants that hold strings.
TEST_F(GdbKernelValues, ValuesThatGdbPrintsRawReadAsTheProgramHoldsThem) {
    const auto [proc, thread] = StartAndRunToLine("kinds", 58);
    const struct {
        std::string_view expr, value;
    } cases[] = {
        {"Greek", "'ünter'#9'x'"},
        {"Smile", "'😀ok'"},
        {"Blank", "''"},
        {"Accent", "'été'"},
        {"Utf", "'ünter'"},
        {"Letters", "['a'..'c', 'x']"},
        {"Digit", "7"},
        {"Flag", "True"},
        {"NoFlag", "False"},
        {"WFlag", "True"},
        {"LFlag", "True"},
        {"Money", "12.3456"},
        {"Debt", "-7.5"},
        {"Least", "-9223372036854775808"},
        {"Most", "18446744073709551615"},
        {"Notify", "kinds.Announce"},
        {"NoNotify", "nil"},
        {"OnEvent", "(Proc: kinds.TButton.Clicked; Self: $*)"},
        {"NoEvent", "nil"},
        {"Kind", "TButton"},
        {"Button", "(OnClick: (Proc: kinds.TButton.Clicked; Self: $*); Handler: kinds.Announce; Price: 1.25)"},
        {"Hooks", "(Before: nil; After: kinds.Announce; Count: 1; Paid: 2.5; Done: True)"},
        // A string that ends in a backslash ends there: the fields after it are read as the program holds them too. An
        // array of characters is one field, though gdb writes its repeats apart.
        {"Tagged", R"((Tag: 'end\'; Paid: 2.5; After: kinds.Announce; Code: 'ab', #0 <repeats 11 times>))"},
        {"Text", "'hello'"},
        {"Wide", "'wïde'"},
        {"Cash", "12.3456"},
    };
    for (const auto& c : cases)
        ExpectReadsAs(*thread, c.expr, c.value);
    ExpectStillThere();
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

using GdbKernelTexts = Debuggee;

// A new text goes into a string's own memory only where that memory is the variable's alone, on the heap and long
// enough; a constant or a string that another variable holds keeps its text, whatever else becomes of the change.
TEST_F(GdbKernelTexts, ANewTextNeverOverwritesAConstantOrAnotherVariablesString) {
    const auto [proc, thread] = StartAndRunToLine("texts", 22);
    // A dynamic array inside an object shows its elements, as it does alone.
    EXPECT_EQ(Evaluate(*thread, "Self"), "(FEntries: ((Name: 'rent'; Amount: 0)))");
    const struct {
        std::string_view target, value, shown;
        /// Else it takes a new string, which needs a call into the program.
        bool inPlace;
    } changes[] = {
        {"FEntries[0].Name", "'XY'", "'XY'", false},  // the constant 'rent', which AName holds too
        {"Own", "'sh'", "'sh'", true},
        {"Own", "'longer'", "'longer'", false},
        {"Own", "''", "''", true},
        {"Shared", "'st'", "'st'", false},  // Sharer holds it too
        {"Short", "'longer than it was'", "'longer than it was'", true},
        {"Short", "Sharer", "'shortest'", true},
        {"Tiny", "'ab'", "'ab'", true},
        {"UniOwn", "'uñí'", "'uñí'", true},
        {"Uni", "'u'", "'u'", false},  // a constant, which UniAlias holds too
        {"WideOwn", "'wïde'", "'wïde'", true},
        {"Wide", "'w'", "'w'", false},
    };
    for (const auto& c : changes) {
        const std::string before = Evaluate(*thread, c.target);
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(c.target, c.value, {}, result, code))) << LastError();
        // gdb calls into the program here, so the string that is not written in place is made by the program.
        EXPECT_EQ(code, 0) << c.target << " (" << (c.inPlace ? "in place" : "a new string") << "): " << result;
        EXPECT_EQ(result, c.shown) << c.target;
        EXPECT_EQ(Evaluate(*thread, c.target), c.shown) << c.target << ", before " << before;
    }
    // What the others hold is as it was.
    for (const auto& [expr, value] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"AName", "'rent'"}, {"Sharer", "'shortest'"}, {"UniAlias", "'uni'"}}) {
        EXPECT_EQ(Evaluate(*thread, expr), value) << expr;
    }

    std::string result;
    int32_t code = 0;
    for (const auto& [target, value, error] :
         std::initializer_list<std::tuple<std::string_view, std::string_view, std::string_view>>{
             {"Tiny", "'abcd'", "Tiny holds at most 3 characters"},
             {"Own", "Ledger", "Own takes a text"},
         }) {
        ASSERT_TRUE(IsOk(thread->Modify(target, value, {}, result, code)));
        EXPECT_EQ(code, 1) << target;
        EXPECT_THAT(result, HasSubstr(error)) << target;
    }
    EXPECT_EQ(Evaluate(*thread, "Tiny"), "'ab'");
    ExpectStillThere();
}

// A character of a string is written as the program writes one: in place where the string is the variable's alone or
// a ShortString, else in a copy that the program's run-time library makes the variable's own first, so that a
// constant and another variable's string keep their text.
TEST_F(GdbKernelTexts, ACharacterIsWrittenInTheVariablesOwnStringAndNeverInOneThatOthersHold) {
    const auto [proc, thread] = StartAndRunToLine("texts", 22);
    const struct {
        std::string_view target, value, character, string, shown;
    } changes[] = {
        {"Own[1]", "'S'", "'S'", "Own", "'Shorter'"},         // its own: in place
        {"Shared[2]", "'H'", "'H'", "Shared", "'sHortest'"},  // Sharer holds it too
        {"Uni[1]", "'U'", "'U'", "Uni", "'Uni'"},             // a constant, which UniAlias holds too
        {"UniOwn[2]", "'ñ'", "'ñ'", "UniOwn", "'uñicode'"},
        {"Wide[1]", "#87", "'W'", "Wide", "'Wide'"},
        {"Short[1]", "'S'", "'S'", "Short", "'Short'"},
        {"Tiny[2]", "#9", "#9", "Tiny", "'a'#9'c'"},                          // a control character
        {"Tiny[3]", "Own[1]", "'S'", "Tiny", "'a'#9'S'"},                     // another character's value
        {"FEntries[0].Name[1]", "'R'", "'R'", "FEntries[0].Name", "'Rent'"},  // the constant that AName holds
    };
    for (const auto& c : changes) {
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(c.target, c.value, {}, result, code))) << LastError();
        EXPECT_EQ(code, 0) << c.target << ": " << result;
        EXPECT_EQ(result, c.character) << c.target;
        EXPECT_EQ(Evaluate(*thread, c.string), c.shown) << c.target;
    }
    for (const auto& [expr, value] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"AName", "'rent'"}, {"Sharer", "'shortest'"}, {"UniAlias", "'uni'"}}) {
        EXPECT_EQ(Evaluate(*thread, expr), value) << expr;
    }
    const struct {
        std::string_view target, value, error;
    } refusals[] = {
        {"Own[8]", "'x'", "Index 8 is out of range: the string holds 7 characters"},
        {"Own[0]", "'x'", "Index 0 is out of range: the string holds 7 characters"},
        {"Short[6]", "'x'", "Index 6 is out of range: the string holds 5 characters"},
        {"Own[1]", "'ab'", "Own[1] takes a single character of one byte, and 'ab' is not one"},
        {"Own[1]", "'ï'", "Own[1] takes a single character of one byte, and 'ï' is not one"},
        {"UniOwn[1]", "'ab'", "UniOwn[1] takes a single character, and 'ab' is not one"},
        {"UniOwn[1]", "'😀'", "UniOwn[1] takes a single character, and '😀' is not one"},  // two UTF-16 units
        {"Own[1]", "Ledger", "Own[1] takes a single character"},
    };
    for (const auto& r : refusals) {
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(r.target, r.value, {}, result, code))) << LastError();
        EXPECT_EQ(code, 1) << r.target << " := " << r.value;
        EXPECT_THAT(result, HasSubstr(r.error)) << r.target << " := " << r.value;
    }
    EXPECT_EQ(Evaluate(*thread, "Own"), "'Shorter'");
    // A ShortString whose length byte claims more than it can hold (6 in a string[2]) is written within its own
    // buffer alone, and its length byte, index 0, takes a length that fits.
    const struct {
        std::string_view target, value;
        int32_t code;
        std::string_view result;
    } lengths[] = {
        {"Cramped.Text[5]", "'Z'", 1, "Index 5 is out of range: the string holds 2 characters"},
        {"Cramped.Text[0]", "#3", 1, "Cramped.Text holds at most 2 characters"},
        {"Cramped.Text[0]", "#1", 0, "1"},
    };
    for (const auto& l : lengths) {
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(l.target, l.value, {}, result, code))) << LastError();
        EXPECT_EQ(code, l.code) << l.target << " := " << l.value << ": " << result;
        EXPECT_THAT(result, HasSubstr(l.result)) << l.target << " := " << l.value;
    }
    EXPECT_EQ(Evaluate(*thread, "Cramped.After"), "7");
    EXPECT_EQ(Evaluate(*thread, "Cramped.Text"), "'a'");
    // The program reads what was written.
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("Shorter sHortest shortest Short a\tS Uni uni")) << Printed;
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

/// A property's declaration is read as the Pascal personality, which installs its reader of sources, reads it.
class GdbKernelProperties : public Debuggee {
protected:
    GdbKernelProperties() { pellam::InitPropertyDeclReader(); }
    ~GdbKernelProperties() override { pellam::DonePropertyDeclReader(); }
};

// gdb knows no properties. One that a field stands behind reads the field; one that a method reads calls it, only
// where side effects are allowed: the object's own class's override, with the index that the declaration gives.
TEST_F(GdbKernelProperties, APropertyReadsItsFieldOrCallsItsMethodWhereCallsAreAllowed) {
    const auto [proc, thread] = StartAndRunToLine("props", 59);
    const auto evaluate = [&](std::string_view expr, TSideEffects sideEffects) {
        return Evaluate(*thread, expr, {}, sideEffects);
    };
    const struct {
        std::string expr, value;
    } cases[] = {
        {"Part.Name", "'wheel'"},
        {"Part.Count", "3"},
        {"Part.Text", "'named ''wheel'''"},
        {"part.text", "'named ''wheel'''"},
        {"Part.Next.Text", "'part axle'"},
        {"Part.Next.Name", "'axle'"},
        {"Part.Next", evaluate("Part.FNext", TSideEffects::None)},
        {"Part.Next.Next.Text", "error: Part.Next.Next is nil, so it has no Text"},
        {"Part.Next.Next", "nil"},
        {"Part.Shape", "shSquare"},
        {"Part.Done", "True"},
        {"Part.Wide", "'wïde wheel'"},
        {"Part.First", "'label 1'"},
        {"Part.Second", "'label 2'"},
        {"Part.ClassName", "'TNamedPart'"},
        {"Part.Next.ClassName", "'TPart'"},
        {"Part.Next.ClassParent.ClassName", "'TObject'"},
    };
    // Without side effects nothing is called; a field still reads.
    EXPECT_EQ(evaluate("Part.Name", TSideEffects::None), "'wheel'");
    EXPECT_THAT(evaluate("Part.Text", TSideEffects::None),
                testing::AllOf(testing::HasSubstr("Part.Text is read by calling TNamedPart.GetText"),
                               testing::HasSubstr("side effects and function calls are allowed")));
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(c.expr, TSideEffects::Allowed), c.value) << c.expr;
    // What was called at this stop shows again where nothing may be called.
    EXPECT_EQ(evaluate("Part.Text", TSideEffects::None), "'named ''wheel'''");
    EXPECT_EQ(evaluate("Empty.Text", TSideEffects::Allowed), "error: Empty is nil, so it has no Text");
    EXPECT_THAT(evaluate("Part.Missing", TSideEffects::Allowed), testing::StartsWith("error: "));
    // The calls changed nothing and leaked no string.
    EXPECT_EQ(evaluate("Part.Text", TSideEffects::Allowed), "'named ''wheel'''");
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("named 'wheel' part axleTRUE")) << Printed;
    EXPECT_FALSE(Client->Gone && Client->Events.empty());
}

// In a method the object's members read without naming Self, a property as it does through Self.
TEST_F(GdbKernelProperties, InAMethodSelfsPropertiesReadByTheirNamesAlone) {
    const auto [proc, thread] = StartAndRunToLine("props", 47);
    const auto evaluate = [&](std::string_view expr, TSideEffects sideEffects) {
        return Evaluate(*thread, expr, {}, sideEffects);
    };
    EXPECT_EQ(evaluate("FName", TSideEffects::None), "'wheel'");
    EXPECT_EQ(evaluate("Name", TSideEffects::None), "'wheel'");
    EXPECT_EQ(evaluate("count", TSideEffects::None), "3");
    EXPECT_THAT(evaluate("Text", TSideEffects::None),
                testing::AllOf(testing::HasSubstr("Text is read by calling TNamedPart.GetText"),
                               testing::HasSubstr("side effects and function calls are allowed")));
    EXPECT_EQ(evaluate("Text", TSideEffects::Allowed), "'named ''wheel'''");
    EXPECT_EQ(evaluate("Next.Name", TSideEffects::Allowed), "'axle'");
    EXPECT_THAT(evaluate("Missing", TSideEffects::Allowed), testing::StartsWith("error: "));
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput(" wheel")) << Printed;
}

// Without the personality's reader a property of a class whose source is there says why it is not read; a field still
// reads.
TEST_F(GdbKernelProperties, WithoutAReaderOfSourcesAPropertySaysWhyItIsNotRead) {
    pellam::DonePropertyDeclReader();
    const auto [proc, thread] = StartAndRunToLine("props", 59);
    TEvalResultInfo result;
    EXPECT_TRUE(IsOk(thread->Evaluate("Part.Text", {}, TSideEffects::Allowed, {}, result))) << LastError();
    EXPECT_NE(result.ReturnCode, 0);
    EXPECT_EQ(result.Result,
              "Part.Text: no reader of Pascal sources is installed, so the declaration of TNamedPart in "
              "its source cannot be read");
    result = {};
    EXPECT_TRUE(IsOk(thread->Evaluate("Part.FName", {}, TSideEffects::None, {}, result))) << LastError();
    EXPECT_EQ(result.Result, "'wheel'");
    RunToStop([&] { return proc->Run(); });
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// An object's class functions read from its class's table, without calling the program: its class's name, its class
// and its parent as class references, which read on in turn, and its size; a class reference answers the same.
TEST_F(Debuggee, AnObjectsClassFunctionsReadFromItsClassWithoutACall) {
    const auto [proc, thread] = StartAndRunToLine("classes", 36);
    const auto evaluate = [&](std::string_view expr) { return Evaluate(*thread, expr); };
    const struct {
        std::string expr, value;
    } cases[] = {
        {"Obj.ClassName", "'TDerived'"},
        {"obj.classname", "'TDerived'"},
        {"Obj.ClassType", "TDerived"},
        {"Obj.ClassParent", "TBase"},
        {"Obj.ClassParent.ClassName", "'TBase'"},
        {"Obj.ClassType.ClassParent.ClassName", "'TBase'"},
        {"Obj.ClassParent.ClassParent.ClassName", "'TObject'"},
        {"Obj.ClassParent.ClassParent.ClassParent", "nil"},
        {"Obj.InstanceSize", "32"},
        {"Obj.ClassParent.InstanceSize", "16"},
        {"Kind.ClassName", "'TDerived'"},
        {"Kind.ClassParent.ClassName", "'TBase'"},
        {"Empty.ClassName", "error: Empty is nil, so it has no ClassName"},
        {"Obj.ClassParent.ClassParent.ClassParent.ClassName",
         "error: Obj.ClassParent.ClassParent.ClassParent is nil, so it has no ClassName"},
        {"Obj.FTag", "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(c.expr), c.value) << c.expr;
    EXPECT_THAT(evaluate("Obj.NoSuchName"), testing::StartsWith("error: "));
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("TDerived TDerived TRUE")) << Printed;
}

// In a handler the object that sent the event names its class, though the parameter is declared a TObject; in a
// method the class functions read of Self without naming it.
TEST_F(Debuggee, ASendersClassNameIsItsObjectsClassAndSelfsNeedsNoName) {
    const auto [proc, thread] = StartAndRunToLine("classes", 21);
    const auto evaluate = [&](std::string_view expr) { return Evaluate(*thread, expr); };
    EXPECT_EQ(evaluate("Sender.ClassName"), "'TDerived'");
    RunToLine(*proc, "classes", 16);
    EXPECT_EQ(evaluate("ClassName"), "'TDerived'");
    EXPECT_EQ(evaluate("ClassParent.ClassName"), "'TBase'");
    EXPECT_EQ(evaluate("Self.InstanceSize"), "32");
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("shown")) << Printed;
}

}  // namespace
}  // namespace vorn
