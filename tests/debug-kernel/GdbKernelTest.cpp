#include <sys/stat.h>
#include <unistd.h>

#include "GdbKernel.h"
#include "base/Environment.h"
#include "base/Scope.h"
#include "debug-kernel/GdbLink.h"

namespace vorn {
namespace {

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
    // Bump(I) is the last code of its line: the call returns to where the loop's line begins, and the step ends there.
    Ref<IVornSrcBkPt> insideBkpt;
    const auto inside = StepOverPastAHitThatRunsOn(*proc, *thread, "values", 25, insideBkpt);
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

/// A step over asker's call of Ask, or out of Ask, begun where no breakpoint could cut it short, so that it asks gdb
/// nothing first: while the program waits in Ask's read, a breakpoint is placed at Ask's end whose hit runs on, as
/// one whose condition does not hold, and the read is answered.
class GdbKernelPlacedWhileStepping : public GdbKernel {
protected:
    void StepPastAHitPlacedWhileItRuns(bool fromInside, const std::function<TResult(IVornThread&)>& step) {
        const auto call = New<TBreakpointClient>(Source("asker"), 13);
        Ref<IVornSrcBkPt> callBkpt;
        ASSERT_TRUE(IsOk(Proc->NewSourceBreakpoint(call, callBkpt))) << LastError();
        RunToStop([&] { return Proc->Run(); });
        ASSERT_EQ(Where(*Proc, *Thread), "asker.pas:13");
        ASSERT_TRUE(IsOk(Proc->DeleteBreakpoint(callBkpt)));
        if (fromInside) {
            RunToStop([&] { return Thread->StepInto(-1); });
            ASSERT_EQ(Where(*Proc, *Thread), "asker.pas:7");
        }
        const int stops = Client->Stops;
        ASSERT_TRUE(IsOk(step(*Thread))) << LastError();
        ASSERT_TRUE(WaitForOutput("name? ")) << Printed;
        Inside->OnHit = [](IVornThread&) { return TBkptAction::Continue; };
        Ref<IVornSrcBkPt> insideBkpt;
        ASSERT_TRUE(IsOk(Proc->PostSourceBreakpoint(Inside, insideBkpt))) << LastError();
        ASSERT_TRUE(WaitFor([&] { return Inside->Answers > 0; }));
        ASSERT_TRUE(Inside->Verified);
        Terminal.Write("Ada\n");
        ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops || Client->Gone; })) << Join(Client->Events, ", ");
        EXPECT_EQ(Inside->Hits, 1);
        EXPECT_EQ(Thread->GetStopFlags(), stop::Stepped);
    }

    const Ref<IVornProc> Proc = Start("asker");
    const Ref<IVornThread> Thread = MainThread(*Proc);
    const Ref<TBreakpointClient> Inside = New<TBreakpointClient>(Source("asker"), 9);
};

TEST_F(GdbKernelPlacedWhileStepping, AStepOverTheCallEndsOnTheNextLine) {
    StepPastAHitPlacedWhileItRuns(false, [](IVornThread& thread) { return thread.StepOver(-1); });
    EXPECT_EQ(Where(*Proc, *Thread), "asker.pas:14");
}

TEST_F(GdbKernelPlacedWhileStepping, AStepOutOfTheCalledRoutineEndsInItsCaller) {
    StepPastAHitPlacedWhileItRuns(true, [](IVornThread& thread) { return thread.RunUntilReturn(); });
    EXPECT_EQ(Thread->GetCallCount(), 1u);
    // The call is the last code of its line: it returns to where the next line begins.
    EXPECT_EQ(Where(*Proc, *Thread), "asker.pas:14");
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
// round of its events later: a pause between the two stops the program, where it found the program stopped. Here
// the report is held back until the pause has been asked.
TEST_F(GdbKernel, APauseBetweenGdbsAnswerToARunAndItsReportStopsTheProgram) {
    const std::string gdb = Temporary / "gdb-that-reports-late", answered = Temporary / "answered",
                      released = Temporary / "released";
    WriteFile(gdb, Format("#!/bin/sh\n"
                          "'%s' \"$@\" | while IFS= read -r line; do\n"
                          "  printf '%%s\\n' \"$line\"\n"
                          "  case $line in *^running*) runs=$((runs + 1))\n"
                          "    if [ $runs -eq 2 ]; then\n"
                          "      : >'%s'\n"
                          "      until [ -e '%s' ]; do sleep 0.01; done\n"
                          "    fi;;\n"
                          "  esac\n"
                          "done\n",
                          GdbProgram(), answered, released));
    chmod(gdb.c_str(), 0755);
    SetEnvironmentVariable("LINTERA_GDB", gdb);
    const auto proc = Start("asker");
    DeleteEnvironmentVariable("LINTERA_GDB");
    // The report goes on however the test ends.
    TFinally release([&] { WriteFile(released, ""); });
    ASSERT_TRUE(proc);
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    ASSERT_TRUE(WaitForOutput("name? ")) << Printed;
    // gdb has written its answer to the run after the start, and a round of the kernel's events has gone by since,
    // which takes it; the report is held back. An answer later still would find the pause on its way to gdb.
    ASSERT_TRUE(WaitFor([&] { return FileExists(answered); }));
    WaitFor([] { return true; });
    const int stops = Client->Stops;
    ASSERT_TRUE(IsOk(proc->Stop())) << LastError();
    release.Dismiss();
    WriteFile(released, "");
    ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops || Client->Gone; })) << Join(Client->Events, ", ");
    EXPECT_FALSE(Client->Gone);
    EXPECT_TRUE(IsOk(proc->Terminate(-1)));
    EXPECT_TRUE(WaitFor([&] { return Client->Gone; }));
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

TEST_F(GdbKernel, AnExceptionThatTheEngineLetsPassRunsOn) {
    const auto proc = Start("raiser");
    Client->StopOnExceptions = false;
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_EQ(Client->Exceptions.size(), 1u);
}

// An exception that the engine lets pass, raised and handled in a call that a step passes over, lets the step end
// on the next line, where the breakpoint that stops the program at each exception would have run it on to its end.
TEST_F(GdbKernel, AStepOverACallThatRaisesAnExceptionThatTheEngineLetsPassEndsOnTheNextLine) {
    const auto proc = Start("catcher");
    const auto thread = MainThread(*proc);
    Client->StopOnExceptions = false;
    for (int line = 15; line < 17; ++line) {
        RunToStop([&] { return thread->StepOver(-1); });
        ASSERT_EQ(Where(*proc, *thread), Format("catcher.pas:%d", line + 1));
    }
    EXPECT_EQ(Client->Exceptions.size(), 1u);
    EXPECT_EQ(thread->GetStopFlags(), stop::Stepped);
    EXPECT_EQ(Evaluate(*thread, "Caught"), "1");
}

// An exception that the engine lets pass, raised under a step and handled outside the call that the step passes over:
// the step ends where the program goes on, at the first line of the handler in the frame that handles it, the
// stepping routine's own or a caller's, an except block or a finally block.
TEST_F(GdbKernel, AStepWhoseExceptionIsHandledOutsideTheCallEndsInTheHandler) {
    const auto [proc, thread] = StartAndRunToLine("unwinder", 13);
    Client->StopOnExceptions = false;
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "unwinder.pas:16");
    EXPECT_EQ(thread->GetStopFlags(), stop::Stepped);

    RunToLine(*proc, "unwinder", 21);
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "unwinder.pas:37");

    // Into the raising routine, then into the raise, which the finally block of the caller's caller catches.
    RunToStop([&] { return proc->Run(); });
    ASSERT_EQ(Where(*proc, *thread), "unwinder.pas:21");
    RunToStop([&] { return thread->StepInto(-1); });
    ASSERT_EQ(Where(*proc, *thread), "unwinder.pas:8");
    RunToStop([&] { return thread->StepInto(-1); });
    EXPECT_EQ(Where(*proc, *thread), "unwinder.pas:29");
    EXPECT_EQ(thread->GetStopFlags(), stop::Stepped);
    EXPECT_EQ(Client->Exceptions.size(), 3u);
    EXPECT_EQ(Evaluate(*thread, "Caught"), "3");

    // Through the finally block's end, where the exception goes on to the main program's handler.
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "unwinder.pas:42");
    EXPECT_EQ(Evaluate(*thread, "Caught"), "103");
    EXPECT_EQ(Client->Exceptions.size(), 3u);
    // Run on from there, the program ends as it would have.
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitFor([&] { return Client->Gone; }));
}

// A step that ended in a handler leaves nothing behind once the program is run: the re-raise at a finally block's end
// that comes later, with no step under way, neither stops the program nor runs it again.
TEST_F(GdbKernel, ARunAfterAStepThatEndedInAHandlerPassesALaterReraiseUnstopped) {
    const auto [proc, thread] = StartAndRunToLine("unwinder", 13);
    Client->StopOnExceptions = false;
    RunToStop([&] { return thread->StepOver(-1); });
    ASSERT_EQ(Where(*proc, *thread), "unwinder.pas:16");
    const int runs = Client->Runs, stops = Client->Stops;
    const size_t exceptions = Client->Exceptions.size();
    RunToStop([&] { return proc->Run(); });
    ASSERT_TRUE(WaitFor([&] { return Client->Gone; }));
    EXPECT_EQ(Client->Stops, stops);
    // The run asked for, and one on from each raise that the engine let pass.
    ASSERT_EQ(Client->Exceptions.size() - exceptions, 2u);
    EXPECT_EQ(Client->Runs - runs, 3);
}

// Another thread raises again and again while an exception unwinds the stepping one, through a finally block that waits
// for them: the other thread's exceptions pass, and the step still ends in the handler that takes its own up.
TEST_F(GdbKernel, AStepThatAnExceptionUnwindsEndsInItsHandlerThoughAnotherThreadRaisesMeanwhile) {
    Client->StopOnExceptions = false;
    const auto [proc, thread] = StartAndRunToLine("crossfire", 33);
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "crossfire.pas:36");
    EXPECT_EQ(thread->GetStopFlags(), stop::Stepped);
    EXPECT_EQ(Evaluate(*thread, "Thrown"), "5");
    EXPECT_EQ(Client->Exceptions.size(), 6u);
}

// The stepping thread's exception has landed in a handler deeper than the step's frame, which returns normally, when
// another thread raises one: that exception passes, and the step still ends on the next line of its own frame.
TEST_F(GdbKernel, AStepWhoseExceptionAHandlerInTheCallTookUpEndsOnTheNextLineThoughAnotherThreadRaisesMeanwhile) {
    Client->StopOnExceptions = false;
    const auto [proc, thread] = StartAndRunToLine("handback", 37);
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "handback.pas:38");
    EXPECT_EQ(thread->GetStopFlags(), stop::Stepped);
    EXPECT_EQ(Evaluate(*thread, "Caught"), "11");
    EXPECT_EQ(Evaluate(*thread, "Thrown"), "1");
    EXPECT_EQ(Client->Exceptions.size(), 2u);
}

// Once a step has ended in a handler, a step over a call whose exception goes through a finally block and is handled
// inside the call still ends on the next line, each time.
TEST_F(GdbKernel, AStepOverACallThatHandlesItsOwnReraisedExceptionEndsOnTheNextLineAfterAHandler) {
    const auto [proc, thread] = StartAndRunToLine("inside", 24);
    Client->StopOnExceptions = false;
    RunToStop([&] { return thread->StepOver(-1); });
    ASSERT_EQ(Where(*proc, *thread), "inside.pas:26");
    while (Where(*proc, *thread) != "inside.pas:28" && !Client->Gone)
        RunToStop([&] { return thread->StepOver(-1); });
    for (const auto& [line, caught] : {std::pair{"inside.pas:29", "111"}, {"inside.pas:30", "221"}}) {
        RunToStop([&] { return thread->StepOver(-1); });
        EXPECT_EQ(Where(*proc, *thread), line);
        EXPECT_EQ(Evaluate(*thread, "Caught"), caught);
    }
}

// A step out of the raising routine ends in its caller's except block, which handles the exception.
TEST_F(GdbKernel, AStepOutOfARoutineWhoseExceptionItsCallerHandlesEndsInTheCallersHandler) {
    const auto [proc, thread] = StartAndRunToLine("unwinder", 8);
    Client->StopOnExceptions = false;
    ASSERT_EQ(Where(*proc, *thread, 2), "unwinder.pas:13");
    RunToStop([&] { return thread->RunUntilReturn(); });
    EXPECT_EQ(Where(*proc, *thread), "unwinder.pas:16");
    EXPECT_EQ(thread->GetStopFlags(), stop::Stepped);
}

// A routine that steps over a call to itself, which raises an exception that a deeper activation handles: the step
// ends on the next line of the same activation, where the deeper ones stood at the line that it left as well.
TEST_F(GdbKernel, AStepOverARecursiveCallEndsInTheSameActivation) {
    const auto proc = Start("recurs");
    const auto thread = MainThread(*proc);
    Client->StopOnExceptions = false;
    // No breakpoint is placed: the first call lets an exception pass, and the steps after it are in its program.
    RunToStop([&] { return thread->StepOver(-1); });
    ASSERT_EQ(Where(*proc, *thread), "recurs.pas:19");
    RunToStop([&] { return thread->StepInto(-1); });
    ASSERT_EQ(Where(*proc, *thread), "recurs.pas:8");
    while (Where(*proc, *thread) != "recurs.pas:11" && !Client->Gone)
        RunToStop([&] { return thread->StepOver(-1); });
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "recurs.pas:15");
    EXPECT_EQ(Evaluate(*thread, "Depth"), "3");
    EXPECT_EQ(Evaluate(*thread, "Calls"), "32");
    EXPECT_EQ(Client->Exceptions.size(), 2u);
}

// The same step where nothing could cut it short as it began: no breakpoint stands and no exception has been let pass
// yet. Its exception, the first let pass, is handled in a deeper activation that stands at the line that it left: the
// step still ends on the next line of its own.
TEST_F(GdbKernel, AStepOverARecursiveCallWhoseExceptionIsTheFirstLetPassEndsInTheSameActivation) {
    const auto proc = Start("recurs");
    const auto thread = MainThread(*proc);
    // The first call's exception stops the program, and the breakpoint that reached the second call is gone.
    RunToStop([&] { return proc->Run(); });
    ASSERT_EQ(Client->Exceptions.size(), 1u);
    const auto client = New<TBreakpointClient>(Source("recurs"), 19);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(client, bkpt))) << LastError();
    RunToStop([&] { return proc->Run(); });
    ASSERT_EQ(client->Hits, 1);
    ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(bkpt)));
    RunToStop([&] { return thread->StepInto(-1); });
    ASSERT_EQ(Where(*proc, *thread), "recurs.pas:8");
    while (Where(*proc, *thread) != "recurs.pas:11" && !Client->Gone)
        RunToStop([&] { return thread->StepOver(-1); });
    Client->StopOnExceptions = false;
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "recurs.pas:15");
    EXPECT_EQ(thread->GetStopFlags(), stop::Stepped);
    EXPECT_EQ(Evaluate(*thread, "Depth"), "3");
    EXPECT_EQ(Evaluate(*thread, "Calls"), "32");
    EXPECT_EQ(Client->Exceptions.size(), 2u);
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

// gdb answers that the program runs, reports that it runs and then that it stopped: the engine's thread is woken once
// for them all when the stop follows soon, as a step's does, and still hears that the program runs when it goes on.
TEST_F(GdbKernel, AStepWakesTheEngineOnceForAllThatGdbReportsOfIt) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    ASSERT_TRUE(thread);
    EXPECT_EQ(Where(*proc, *thread), "values.pas:29");
    constexpr int Steps = 8;
    const int wakes = Client->Wakes, runs = Client->Runs;
    for (int step = 0; step < Steps; ++step)
        RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "values.pas:37");
    EXPECT_EQ(Client->Runs - runs, Steps);
    // A step that takes longer than the hold is told twice; one told on each line of gdb's was three times.
    EXPECT_LE(Client->Wakes - wakes, 2 * Steps);
}

}  // namespace
}  // namespace vorn
