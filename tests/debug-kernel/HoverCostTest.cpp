#include <chrono>
#include <limits>
#include <thread>

#include "base/Scope.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/GdbLink.h"
#include "pellam/source-model/project/PropertyDeclReader.h"
#include "tests/debug-kernel/Debuggee.h"
#include "tests/debug-kernel/GdbKernel.h"
#include "tests/support/CountedGdb.h"

namespace vorn {
namespace {

/// Counts what the session sends gdb, from before it starts its first.
class GdbKernelHover : protected TCountedGdb, public Debuggee {
protected:
    /// What a hint does: the value, and the walk that gives it its expand button.
    std::pair<std::string, TStrings> Hover(IVornThread& thread, std::string_view expr) {
        const std::string value = Evaluate(thread, expr);
        Ref<IVornInspect> inspect;
        EXPECT_TRUE(Read(thread.Inspect(expr, {}, inspect), inspect)) << expr << ": " << LastError();
        TStrings members;
        if (inspect) {
            inspect->SetDisplayFlags(0);
            for (uint32_t i = 0; i < inspect->GetMemberCount(TMemberList::Data); ++i) {
                TInspectMember member;
                inspect->GetMember(TMemberList::Data, i, member);
                members.push_back(Format("%s: %s = %s", member.Name, member.Type, member.Value));
            }
        }
        return {value, members};
    }
};

// A hint on an object in a handler shows its value, and its expand button its members, from a few commands: what
// gdb tells once a stop (the classes' fields and their types, a value read without side effects) is not asked again,
// and a change of gdb's language is sent only where the next command needs it. What the program changes shows.
TEST_F(GdbKernelHover, AHintOnAnObjectCostsAFewCommandsAndShowsWhatTheProgramChanged) {
    const auto [proc, thread] = StartAndRunToLine("handler", 41);
    const struct {
        std::string_view expr, value;
        size_t most;
        TStrings members;
    } hovers[] = {
        {"Sender", "$*", 20, {}},
        // An empty string that a class above declares shows as one, as the value's own would, and a routine held
        // there as the routine or nil; a nil object, class or pointer stays nil.
        {"Self",
         "(FOBSERVERS: nil; FOWNER: nil; FNAME: ''; *; FVCLCOMOBJECT: nil; *; FCaption: 'Form1'; FLeft: 0; *; "
         "FOnClick: nil; FParent: nil; FHint: ''; *; Button1: $*; "
         "Label1: $*; FClicks: 0; FCounts: (0, 0, 0); FTitle: 'Title')",
         30,
         {"FOWNER: TComponent = nil", "FNAME: AnsiString = ''", "FCOMPONENTSTATE: TCOMPONENTSTATE = []",
          "FCaption: AnsiString = 'Form1'", "FVisible: Boolean = False", "FParent: TControl = nil",
          "FHint: AnsiString = ''", "FScale: Double = 0", "Button1: TButton = $*",
          "FCounts: array of LongInt = (0, 0, 0)", "FTitle: AnsiString = 'Title'"}},
        // The classes that it shares with Self have been read; the routine that its OnClick holds is looked up.
        {"Button1",
         "(FOBSERVERS: nil; FOWNER: $*; FNAME: 'Button1'; *; FCaption: 'OK'; *; FOnClick: (Proc: *Button1Click; Self: "
         "$*); FParent: $*; FHint: ''; *; FModalResult: 0)",
         22,
         {"FNAME: AnsiString = 'Button1'", "FParent: TControl = $*", "FHint: AnsiString = ''",
          "FModalResult: LongInt = 0"}},
        {"Label1",
         "(FOBSERVERS: nil; *; FNAME: ''; *; FCaption: ''; *; FWordWrap: False)",
         18,
         {"FCaption: AnsiString = ''", "FOnClick: TNotifyEvent = nil", "FParent: TControl = nil", "FText: * = ''",
          "FNote: * = ''", "FLink: * = nil"}},
        {"FTitle", "'Title'", 12, {}},
        // Read once a stop.
        {"Self", "(FOBSERVERS: nil; *; FClicks: 0; *)", 0, {"FClicks: LongInt = 0"}},
        {"Sender", "$*", 0, {}},
    };
    for (const auto& hover : hovers) {
        const size_t before = CommandsSent();
        const auto [value, members] = Hover(*thread, hover.expr);
        EXPECT_THAT(value, testing::MatchesRegex(Wildcard(hover.value))) << hover.expr;
        EXPECT_LE(CommandsSent() - before, hover.most) << hover.expr;
        for (const auto& member : hover.members)
            EXPECT_THAT(members, testing::Contains(testing::MatchesRegex(Wildcard(member)))) << hover.expr;
    }
    // A change that the user makes, and a step of the program, show at once.
    std::string result;
    int32_t code = 0;
    ASSERT_TRUE(IsOk(thread->Modify("FTitle", "'Changed'", {}, result, code))) << LastError();
    EXPECT_THAT(Hover(*thread, "Self").first, testing::HasSubstr("FTitle: 'Changed'"));
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_THAT(Hover(*thread, "Self").first, testing::HasSubstr("FClicks: 1;"));
    EXPECT_THAT(Hover(*thread, "Self").second, testing::Contains("FClicks: LongInt = 1"));
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("1")) << Printed;
}

// A watch's type, the symbol at its address and whether its routine is nested are asked once for its routine: the next
// step in the same routine reads the watches' values and addresses and little else. A local of the same name in the
// routine stepped into, of another type, shows in its own type, and the caller's in its own once the step returns.
TEST_F(GdbKernelHover, AWatchsTypeIsAskedOnceForItsRoutineAndANameOfAnotherRoutineShowsInItsOwnType) {
    const auto [proc, thread] = StartAndRunToLine("scopes", 21);
    const auto watches = [&] {
        TStrings shown;
        for (const std::string_view expr : {"Count", "Total"}) {
            Ref<IVornInspect> watch;
            EXPECT_TRUE(Read(thread->Inspect(expr, {}, watch), watch)) << expr << ": " << LastError();
            shown.push_back(watch ? watch->GetValue() + ": " + watch->GetTypeName() : std::string());
        }
        return Join(shown, ", ");
    };
    const auto read = [&](std::string_view shown) {
        const size_t before = CommandsSent();
        EXPECT_EQ(watches(), shown);
        return CommandsSent() - before;
    };
    const auto over = [&] { return thread->StepOver(-1); };
    RunToStop(over);
    const size_t first = read("7: Currency, 0: Int64");
    RunToStop(over);
    EXPECT_LE(read("7: Currency, 1: Int64"), std::min<size_t>(8, first / 2)) << first;
    RunToStop([&] { return thread->StepInto(-1); });
    RunToStop(over);
    read("70000: Int64, 1: Int64");
    RunToStop(over);
    EXPECT_LE(read("70000: Int64, 70001: Int64"), std::min<size_t>(8, first / 2)) << first;
    RunToLine(*proc, "scopes", 24);
    read("7: Currency, 70001: Int64");
    RunToStop(over);
    read("7: Currency, 70003: Int64");
    // An open array's bounds come with each call of its routine.
    const auto hits = RunToLine(*proc, "scopes", 31);
    for (const auto& [hit, elements] : {std::pair(1, 2u), std::pair(2, 3u)}) {
        if (hit > 1)
            RunToStop([&] { return proc->Run(); });
        EXPECT_EQ(hits->Hits, hit);
        Ref<IVornInspect> items;
        ASSERT_TRUE(Read(thread->Inspect("Items", {}, items), items)) << hit << ": " << LastError();
        EXPECT_EQ(items->GetMemberCount(TMemberList::Data), elements) << items->GetValue();
    }
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("70008")) << Printed;
}

// gdb is told to read in C only for the commands that need it: whatever a hint, a walk or a change that fails left
// waiting is sent before the program runs on, so that no step or run is ever sent while gdb reads in C, which would
// read the program's watched expressions and breakpoint conditions in C.
TEST_F(GdbKernelHover, NoRunIsSentWhileGdbReadsInC) {
    const auto [proc, thread] = StartAndRunToLine("handler", 41);
    const auto hovers = [&] {
        for (const std::string_view expr : {"Self", "Button1", "FCounts", "Sender"})
            Hover(*thread, expr);
    };
    hovers();
    std::string result;
    int32_t code = 0;
    ASSERT_TRUE(IsOk(thread->Modify("FCounts[1]", "'text'", {}, result, code))) << LastError();
    EXPECT_EQ(code, 1) << result;
    Hover(*thread, "Self");
    RunToStop([&] { return thread->StepOver(-1); });
    hovers();
    ASSERT_TRUE(IsOk(thread->Modify("Self.FTitle", "'Changed'", {}, result, code))) << LastError();
    EXPECT_EQ(code, 0) << result;
    Hover(*thread, "FCounts");
    // An object's value ends with a look at its classes in C: the switch back waits for the run.
    EXPECT_THAT(Evaluate(*thread, "Label1"), testing::StartsWith("(FOBSERVERS: nil; FOWNER: $"));
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("1")) << Printed;
    bool inC = false;
    size_t runs = 0;
    for (const auto& line : Split(ReadFile(Sent), "\n")) {
        if (line.find("-gdb-set language ") != std::string::npos)
            inC = line.ends_with("language c");
        else if (line.find("-exec-") != std::string::npos) {
            ++runs;
            EXPECT_FALSE(inC) << line;
        }
    }
    EXPECT_GE(runs, 3u);
}
}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

class GdbKernelKeptValues : protected TCountedGdb, public Debuggee {
protected:
    /// Lets the work aside end on its thread without letting the events in, so that its answer stays untold.
    void AwaitAsideUntold(const gdb::TWorkAside& aside) {
        for (int round = 0; round < 600 && !aside.Done(); ++round) {
            Client->Pending.Reset();
            if (!aside.Done())
                Client->Pending.Wait(TMilliseconds(100));
        }
        ASSERT_TRUE(aside.Done());
    }
    /// Asks for a value aside and lets the work end with its answer untold.
    void EvaluateAsideUntold(IVornProc& proc, IVornThread& thread) {
        TEvalResultInfo asked;
        ASSERT_TRUE(IsDeferred(thread.EvaluateAside("Counter + 1", "", TSideEffects::None, {}, asked))) << LastError();
        AwaitAsideUntold(dynamic_cast<gdb::TProc&>(proc).WorkAside());
    }
    /// A write in that gap, which is refused as one while the work goes on.
    void ExpectWriteRefused(IVornThread& thread) {
        std::string written;
        int32_t code = 0;
        const TResult modify = thread.Modify("Counter", "5", {}, written, code);
        EXPECT_TRUE(!IsOk(modify) || code != 0) << written;
        EXPECT_EQ(written, "The debugger is evaluating an expression");
    }
};

// Once the program has been told to run, what was read at the stop before is not shown as its value: a hint that
// comes before gdb has reported the run is asked of gdb again.
TEST_F(GdbKernelKeptValues, AValueReadAtAStopIsNotShownOnceTheProgramIsToldToRun) {
    const auto [proc, thread] = StartAndRunToLine("handler", 41);
    EXPECT_EQ(Evaluate(*thread, "FClicks"), "0");
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    TEvalResultInfo result;
    thread->Evaluate("FClicks", {}, TSideEffects::None, {}, result);
    EXPECT_FALSE(result.ReturnCode == 0 && result.Result == "0") << result.Result;
    EXPECT_TRUE(WaitForOutput("1")) << Printed;
}

// What a hint or a watch read at a stop is read again wherever the program may have changed it: a change that the
// user makes to an element, through a pointer, into memory or a register, a call that an expression makes, and every
// step, run to a line, breakpoint hit and return. Each name is read twice, the second from what was kept.
TEST_F(GdbKernelKeptValues, AValueKeptAtAStopIsReadAgainWhereverTheProgramMayHaveChangedIt) {
    const auto [proc, thread] = StartAndRunToLine("kept", 45);
    const auto read = [&](std::string_view expr, TSideEffects sideEffects = TSideEffects::None) {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread->Evaluate(expr, {}, sideEffects, {}, result))) << LastError();
        return result.ReturnCode ? "error: " + result.Result : result.Result;
    };
    const auto twice = [&](std::string_view expr) {
        const std::string first = read(expr);
        EXPECT_EQ(read(expr), first) << expr;
        return first;
    };
    std::string result;
    int32_t code = 0;
    EXPECT_EQ(twice("I"), "1");
    EXPECT_EQ(twice("Cells"), "(0, 0, 0)");
    ASSERT_TRUE(IsOk(thread->Modify("Cells[1]", "7", {}, result, code))) << LastError();
    EXPECT_EQ(twice("Cells"), "(7, 0, 0)");
    EXPECT_EQ(twice("Point"), "(X: 1; Y: 2)");
    ASSERT_TRUE(IsOk(thread->Modify("Where^.X", "5", {}, result, code))) << LastError();
    EXPECT_EQ(twice("Point"), "(X: 5; Y: 2)");
    EXPECT_EQ(twice("Where^.X"), "5");

    // A call in a watch.
    EXPECT_EQ(twice("Counter"), "0");
    EXPECT_EQ(read("Next()", TSideEffects::Allowed), "1");
    EXPECT_EQ(twice("Counter"), "1");

    // Memory, written at once and without waiting, and a register.
    const auto address = TryStrToInt64("0x" + read("@Counter").substr(1));
    ASSERT_TRUE(address);
    const int32_t nine = 9;
    uint32_t done = 0;
    ASSERT_TRUE(IsOk(proc->WriteMemory(GetNativeProcAddr(*address), 4, reinterpret_cast<const uint8_t*>(&nine), done)));
    EXPECT_EQ(twice("Counter"), "9");
    std::optional<TResult> posted;
    proc->PostWriteMemory(GetNativeProcAddr(*address), {11, 0, 0, 0},
                          [&](TResult outcome, uint32_t) { posted = outcome; });
    EXPECT_EQ(twice("Counter"), "11");
    ASSERT_TRUE(WaitFor([&] { return posted.has_value(); }));
    EXPECT_TRUE(IsOk(*posted));
    const std::string rbx = twice("$rbx");
    TContext context;
    ASSERT_TRUE(IsOk(thread->GetContext(context)));
    context[TRegister::RBX] ^= 1;
    ASSERT_TRUE(IsOk(thread->SetContext(context)));
    EXPECT_NE(twice("$rbx"), rbx);
    context[TRegister::RBX] ^= 1;
    ASSERT_TRUE(IsOk(thread->SetContext(context)));
    EXPECT_EQ(twice("$rbx"), rbx);

    // The breakpoint hit again, a step, a run to a line, a return.
    RunToStop([&] { return proc->Run(); });
    EXPECT_EQ(twice("I"), "2");
    RunToStop([&] { return thread->StepOver(-1); });
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(twice("I"), "3");
    RunToLine(*proc, "kept", 28);
    RunToStop([&] { return thread->RunUntilReturn(); });
    EXPECT_EQ(twice("Level"), "22");
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(twice("Level"), "122");
    // The same name in the frame of the call before, as the call stack shows it.
    const auto inCall = [&](uint32_t call, std::string_view expr) {
        TProcAddr addr;
        TCodePos pos;
        EXPECT_TRUE(IsOk(thread->GetCallPos(call, addr, pos))) << LastError();
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread->Evaluate(expr, {}, TSideEffects::None, pos, result))) << LastError();
        return result.Result;
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(inCall(1, "Level"), "122");
        EXPECT_EQ(inCall(2, "Level"), "10");
        EXPECT_EQ(inCall(2, "Depth"), "1");
    }
    RunToStop([&] { return thread->RunUntilReturn(); });
    EXPECT_EQ(twice("Level"), "10");
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("11 5 1 3")) << Printed;
}

// A pause during a run reads what the program has done since the pause before, in every thread, and a new run of the
// program after a reset reads it from its start: nothing read before is kept across runs.
TEST_F(GdbKernelKeptValues, APauseAndANewRunReadWhatTheProgramHasDoneSince) {
    const auto read = [&](IVornThread& thread, std::string_view expr) {
        const std::string first = Evaluate(thread, expr);
        EXPECT_EQ(Evaluate(thread, expr), first) << expr;
        return first;
    };
    for (int run = 0; run < 2; ++run) {
        const auto proc = Start("workers");
        const auto thread = MainThread(*proc);
        EXPECT_EQ(read(*thread, "Ticks"), "0") << run;
        int64_t ticks = 0;
        for (int pause = 0; pause < 2; ++pause) {
            // A call that ran the main thread alone leaves the others held no longer than until the run.
            TEvalResultInfo called;
            ASSERT_TRUE(IsOk(thread->Evaluate("Ticks + 0", {}, TSideEffects::Allowed, {}, called)));
            ASSERT_TRUE(IsOk(proc->Run())) << LastError();
            // Until the other thread has counted.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            WaitFor([&] { return std::chrono::steady_clock::now() > until; });
            RunToStop([&] { return proc->Stop(); });
            const auto now = TryStrToInt64(read(*thread, "Ticks"));
            ASSERT_TRUE(now);
            EXPECT_GT(*now, ticks) << run << " " << pause;
            ticks = *now;
            std::vector<uint32_t> ids;
            ASSERT_TRUE(IsOk(proc->GetThreadIds(ids)));
            for (const uint32_t id : ids) {
                Ref<IVornThread> each;
                ASSERT_TRUE(IsOk(proc->GetThread(id, each)));
                EXPECT_EQ(read(*each, "Ticks"), Format("%d", ticks)) << id;
            }
        }
        ASSERT_TRUE(IsOk(proc->Terminate(-1))) << LastError();
        ASSERT_TRUE(WaitFor([&] { return Client->Deleted; }));
        Client->Gone = Client->Deleted = false;
    }
}

// What is asked while an evaluation goes on aside is refused, and leaves what was read at the stop as it was: the
// work aside may be keeping a value of its own meanwhile, and the value read before is still read at once afterwards.
TEST_F(GdbKernelKeptValues, WhatIsAskedWhileAnEvaluationGoesOnAsideLeavesWhatWasReadAsItWas) {
    const auto [proc, thread] = StartAndRunToLine("kept", 45);
    EXPECT_EQ(Evaluate(*thread, "Cells"), "(0, 0, 0)");
    TEvalResultInfo aside, meanwhile;
    const size_t completions = Client->Completions.size();
    ASSERT_TRUE(IsDeferred(thread->EvaluateAside("Counter + 1", "", TSideEffects::None, {}, aside))) << LastError();
    ASSERT_TRUE(proc->EvaluatorBusy());
    ASSERT_TRUE(IsOk(thread->Evaluate("Point", {}, TSideEffects::None, {}, meanwhile)));
    EXPECT_NE(meanwhile.ReturnCode, 0) << meanwhile.Result;
    ASSERT_TRUE(WaitFor([&] { return Client->Completions.size() > completions; }));
    EXPECT_EQ(Client->Completions.back().EvalResult.Result, "1");
    const size_t before = CommandsSent();
    EXPECT_EQ(Evaluate(*thread, "Cells"), "(0, 0, 0)");
    EXPECT_EQ(Evaluate(*thread, "Counter + 1"), "1");
    EXPECT_EQ(CommandsSent(), before);
}

// Once the work aside has ended on its thread, its answer is told by the next round of events; what else is asked in
// between does not reach gdb either: a write is refused and leaves the variable as it was, code, its symbols and
// source lines not read at the stop are not read, and a breakpoint posted waits; once it is told, they read as before.
TEST_F(GdbKernelKeptValues, WhatElseIsAskedOnceTheWorkAsideHasEndedAndBeforeItsAnswerIsToldDoesNotReachGdb) {
    const auto [proc, thread] = StartAndRunToLine("kept", 45);
    const auto routine = ParseNumberText(Evaluate(*thread, "@Next"));
    ASSERT_TRUE(routine);
    const TProcAddr code = GetNativeProcAddr(*routine);
    const size_t completions = Client->Completions.size();
    ASSERT_NO_FATAL_FAILURE(EvaluateAsideUntold(*proc, *thread));
    const size_t before = CommandsSent();
    ExpectWriteRefused(*thread);
    std::string text, name;
    uint32_t size = 0, lineSize = 0;
    TSymbolKind kind{};
    TProcAddr lineStart;
    TCodePos line;
    EXPECT_FALSE(IsOk(proc->Disassemble(code, text, size))) << text;
    proc->GetSymbol(code, name, kind);
    EXPECT_EQ(name, "");
    EXPECT_FALSE(IsOk(proc->FindSourceLine(code, lineStart, lineSize, line)));
    // A breakpoint posted meanwhile waits, and is placed once the answer is told.
    const auto placed = New<TBreakpointClient>(Source("kept"), 17);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(placed, bkpt))) << LastError();
    EXPECT_EQ(CommandsSent(), before);
    ASSERT_TRUE(WaitFor([&] { return Client->Completions.size() > completions && placed->Answers; }));
    EXPECT_EQ(Client->Completions.back().EvalResult.Result, "1");
    EXPECT_TRUE(placed->Verified);
    EXPECT_EQ(Evaluate(*thread, "Counter"), "0");
    ASSERT_TRUE(IsOk(proc->Disassemble(code, text, size))) << LastError();
    proc->GetSymbol(code, name, kind);
    EXPECT_THAT(name, testing::HasSubstr("NEXT"));
}

// A write refused in that gap leaves what was read at the stop as it was: the values, the call stack and the stop's
// line read again afterwards cost gdb nothing. The stop's own frame and line are told in the gap itself, from what
// was read.
TEST_F(GdbKernelKeptValues, AWriteRefusedOnceTheWorkAsideHasEndedLeavesWhatWasReadAsItWas) {
    const auto [proc, thread] = StartAndRunToLine("kept", 45);
    EXPECT_EQ(Evaluate(*thread, "Cells"), "(0, 0, 0)");
    const uint32_t calls = thread->GetCallCount();
    ASSERT_GE(calls, 1u);
    TProcAddr stop, lineStart;
    TCodePos here, line;
    uint32_t lineSize = 0;
    ASSERT_TRUE(IsOk(thread->GetCallPos(1, stop, here))) << LastError();
    ASSERT_TRUE(IsOk(proc->FindSourceLine(stop, lineStart, lineSize, line))) << LastError();
    const size_t completions = Client->Completions.size();
    ASSERT_NO_FATAL_FAILURE(EvaluateAsideUntold(*proc, *thread));
    const size_t before = CommandsSent();
    ExpectWriteRefused(*thread);
    TProcAddr addr;
    TCodePos pos, again;
    ASSERT_TRUE(IsOk(thread->GetCallPos(1, addr, pos))) << LastError();
    EXPECT_EQ(GetFlatAddr(addr), GetFlatAddr(stop));
    EXPECT_EQ(pos.LineNo, here.LineNo);
    ASSERT_TRUE(IsOk(proc->FindSourceLine(stop, lineStart, lineSize, again))) << LastError();
    EXPECT_EQ(again.LineNo, 45u);
    EXPECT_EQ(CommandsSent(), before);
    ASSERT_TRUE(WaitFor([&] { return Client->Completions.size() > completions; }));
    EXPECT_EQ(Client->Completions.back().EvalResult.Result, "1");
    const size_t told = CommandsSent();
    EXPECT_EQ(Evaluate(*thread, "Cells"), "(0, 0, 0)");
    EXPECT_EQ(Evaluate(*thread, "Counter + 1"), "1");
    EXPECT_EQ(thread->GetCallCount(), calls);
    EXPECT_EQ(CommandsSent(), told);
}

// A step asked once the work aside has ended and before its answer is told is taken once the answer is told; a
// reset in that gap ends the program, and the work's own caller hears its value, or why it never comes, once.
TEST_F(GdbKernelKeptValues, AStepOrAResetAskedOnceTheWorkAsideHasEndedAndBeforeItsAnswerIsToldIsTaken) {
    for (const bool reset : {false, true}) {
        const auto [proc, thread] = StartAndRunToLine("kept", 42);
        const size_t completions = Client->Completions.size();
        const int stops = Client->Stops;
        ASSERT_NO_FATAL_FAILURE(EvaluateAsideUntold(*proc, *thread));
        if (reset) {
            ASSERT_TRUE(IsOk(proc->Terminate(-1))) << LastError();
            ASSERT_TRUE(WaitFor([&] { return Client->Gone && Client->Completions.size() > completions; }))
                << Join(Client->Events, ", ");
            // Its value, read before the end, or why it never comes.
            const TEvalResultInfo& told = Client->Completions[completions].EvalResult;
            EXPECT_TRUE(told.ReturnCode == 0 ? told.Result == "1" : !told.Result.empty()) << told.Result;
            EXPECT_EQ(Client->Completions.size(), completions + 1);
            ASSERT_TRUE(WaitFor([&] { return Client->Deleted; }));
        } else {
            ASSERT_TRUE(IsOk(thread->StepOver(-1))) << LastError();
            ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops; })) << Join(Client->Events, ", ");
            ASSERT_GT(Client->Completions.size(), completions);
            EXPECT_EQ(Client->Completions[completions].EvalResult.Result, "1");
            EXPECT_EQ(Where(*proc, *thread), "kept.pas:43");
            ASSERT_TRUE(IsOk(proc->Terminate(-1))) << LastError();
            ASSERT_TRUE(WaitFor([&] { return Client->Deleted; }));
        }
        Client->Gone = Client->Deleted = false;
    }
}

// A value evaluated aside when the session ends is told to its caller as never read, so that whoever holds the
// debugger for it, as a hint or the watches do, lets go.
TEST_F(GdbKernelKeptValues, AValueEvaluatedAsideWhenTheSessionEndsIsToldAsNeverRead) {
    const auto [proc, thread] = StartAndRunToLine("kept", 45);
    const size_t completions = Client->Completions.size();
    TEvalResultInfo asked;
    ASSERT_TRUE(IsDeferred(thread->EvaluateAside("Counter + 1", "", TSideEffects::None, {}, asked))) << LastError();
    ASSERT_TRUE(proc->EvaluatorBusy());
    Session->EndSession();
    ASSERT_EQ(Client->Completions.size(), completions + 1);
    const TErrInfo& told = Client->Completions.back();
    EXPECT_EQ(told.Kind, TErrInfoKind::EvalResult);
    EXPECT_EQ(told.EvalResult.ReturnCode, 1);
    EXPECT_EQ(told.EvalResult.Result, "The debug session ended before the value was read");
}

class GdbKernelSharedProperties : public Debuggee {
protected:
    GdbKernelSharedProperties() { pellam::InitPropertyDeclReader(); }
    ~GdbKernelSharedProperties() override { pellam::DonePropertyDeclReader(); }
};

// A property that a method reads, read in another thread, runs that thread alone: the program stays where it stopped
// rather than running on to its end behind the hint. A change made from one thread then shows in what the other reads.
TEST_F(GdbKernelSharedProperties, APropertyReadInAnotherThreadRunsThatThreadAloneAndShowsAChangeMadeFromTheFirst) {
    const auto [proc, thread] = StartAndRunToLine("sharing", 33);
    const Ref<IVornThread> other = OtherThread(*proc, *thread);
    ASSERT_TRUE(other);
    // The other thread's frame in the program's own source.
    TCodePos work;
    for (uint32_t call = 1; call <= other->GetCallCount() && !work.FileIndex; ++call) {
        TProcAddr addr;
        other->GetCallPos(call, addr, work);
    }
    ASSERT_TRUE(work.FileIndex);
    const auto read = [&](IVornThread& from, const TCodePos& pos, TSideEffects sideEffects) {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(from.Evaluate("Part.Text", {}, sideEffects, pos, result))) << LastError();
        return result.ReturnCode ? "error: " + result.Result : result.Result;
    };
    EXPECT_EQ(read(*other, work, TSideEffects::Allowed), "'part wheel'");
    // The call ran no other thread: the program stands where it stopped.
    ExpectStillThere();
    EXPECT_EQ(Where(*proc, *thread), "sharing.pas:33");
    EXPECT_EQ(read(*other, work, TSideEffects::None), "'part wheel'");
    std::string result;
    int32_t code = 0;
    ASSERT_TRUE(IsOk(thread->Modify("Part.FName", "'axle'", {}, result, code))) << LastError();
    ASSERT_EQ(code, 0) << result;
    EXPECT_NE(read(*other, work, TSideEffects::None), "'part wheel'");
    EXPECT_EQ(read(*other, work, TSideEffects::Allowed), "'part axle'");
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("part axle")) << Printed;
}

// A routine that the expression calls and that waits for a lock which a held thread keeps is stopped once the
// session's time for calls is up: the expression says so, gdb is not given up for gone, the program stands where it
// stopped, and it steps and runs on. A routine that returns is read as before.
TEST_F(GdbKernelSharedProperties, ACallThatDoesNotReturnIsStoppedAndTheProgramStepsOn) {
    ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::CallTimeout, .Value = 1000})));
    const auto [proc, thread] = StartAndRunToLine("locked", 61);
    const auto read = [&](std::string_view expr) {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread->Evaluate(expr, {}, TSideEffects::Allowed, {}, result))) << LastError();
        return result.ReturnCode ? "error: " + result.Result : result.Result;
    };
    const std::string stopped = "did not return within 1 s and was stopped";
    EXPECT_THAT(read("Store.Count"), testing::HasSubstr(stopped));
    EXPECT_THAT(read("LockedCount()"), testing::HasSubstr(stopped));
    EXPECT_EQ(read("Store.Plain"), "42");
    // Modify, whose value calls, writes nothing.
    std::string result;
    int32_t code = 0;
    ASSERT_TRUE(IsOk(thread->Modify("Store.FCount", "LockedCount()", {}, result, code))) << LastError();
    EXPECT_EQ(code, 1);
    EXPECT_THAT(result, testing::HasSubstr(stopped));
    EXPECT_EQ(read("Store.FCount"), "41");
    // As a watch reads it, aside.
    TEvalResultInfo ignored;
    const size_t before = Client->Completions.size();
    const TResult aside = thread->EvaluateAside("Store.Count", {}, TSideEffects::Allowed, {}, ignored);
    ASSERT_TRUE(IsDeferred(aside)) << LastError();
    ASSERT_TRUE(WaitFor([&] { return Client->Completions.size() > before; }));
    EXPECT_NE(Client->Completions.back().EvalResult.ReturnCode, 0);
    EXPECT_THAT(Client->Completions.back().EvalResult.Result, testing::HasSubstr(stopped));
    ExpectStillThere();
    EXPECT_EQ(Where(*proc, *thread), "locked.pas:61");
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "locked.pas:62");
    EXPECT_EQ(read("Store.Plain"), "43");
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("43")) << Printed;
}

// The time for calls as the settings give it: none or one below 1 ms is the default, a huge one lets a slow routine
// return, and one below a second is told in milliseconds.
TEST_F(GdbKernelSharedProperties, TheTimeForCallsIsTakenAsSetWhateverItsSize) {
    const auto [proc, thread] = StartAndRunToLine("locked", 61);
    const auto read = [&](int64_t limit, std::string_view expr) {
        EXPECT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::CallTimeout, .Value = limit})));
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread->Evaluate(expr, {}, TSideEffects::Allowed, {}, result))) << LastError();
        return result.ReturnCode ? "error: " + result.Result : result.Result;
    };
    EXPECT_EQ(read(std::numeric_limits<int64_t>::max(), "Slow()"), "7");
    EXPECT_EQ(read(1000, "Slow()"), "7");
    EXPECT_THAT(read(250, "Store.Count"), testing::HasSubstr("did not return within 250 ms and was stopped"));
    EXPECT_THAT(read(-1, "Store.Count"), testing::HasSubstr("did not return within 3 s and was stopped"));
    EXPECT_THAT(read(1050, "Store.Count"), testing::HasSubstr("did not return within 1.05 s and was stopped"));
    // A thread that keeps the signal blocked is stopped all the same.
    EXPECT_THAT(read(1000, "Masked()"), testing::HasSubstr("did not return within 1 s and was stopped"));
    EXPECT_EQ(read(1000, "Slow()"), "7");
    for (const int64_t limit : {int64_t{0}, int64_t{-1}}) {
        ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::CallTimeout, .Value = limit})));
        TOption option{.Code = TOptionCode::CallTimeout};
        ASSERT_TRUE(IsOk(Session->GetOption(option)));
        EXPECT_EQ(option.Value, DefaultCallTimeout.count()) << limit;
    }
    ExpectStillThere();
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "locked.pas:62");
}

// A thread that keeps SIGINT blocked is sent SIGSTOP to stop its call; where the call returned on its own just before,
// that signal waits for the thread's next run as SIGINT would: the step, call or run that it stops goes on as asked.
TEST_F(GdbKernelSharedProperties, AStopSignalThatCameAfterItsCallReturnedNeverStopsTheProgram) {
    const auto [proc, thread] = StartAndRunToLine("locked", 61);
    ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::CallTimeout, .Value = 1000})));
    const auto read = [&](std::string_view expr) {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread->Evaluate(expr, {}, TSideEffects::Allowed, {}, result))) << LastError();
        return result.ReturnCode ? "error: " + result.Result : result.Result;
    };
    // Masked leaves the calling thread with SIGINT blocked from then on.
    EXPECT_THAT(read("Masked()"), testing::HasSubstr("was stopped"));
    SetCallStopsAfterAnswer(true);
    const TFinally early([] { SetCallStopsAfterAnswer(false); });
    EXPECT_EQ(read("Slow()"), "7");
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "locked.pas:62");
    EXPECT_EQ(read("Slow()"), "7");
    EXPECT_EQ(read("Store.Plain"), "43");  // the signal left by the call before stops this one, which is made again
    EXPECT_EQ(read("Slow()"), "7");
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("43")) << Printed;
    EXPECT_THAT(Join(Client->Events, ", "), testing::Not(testing::HasSubstr("SIGSTOP")));
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

class GdbKernelCallStackAsks : protected TCountedGdb, public Debuggee {
protected:
    /// Whether gdb has been sent the command, told without the kernel taking any answer meanwhile.
    bool SentMeanwhile(std::string_view command) {
        for (int round = 0; round < 300; ++round) {
            if (ReadFile(Sent).find(command) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

// The frames' arguments are asked with the last of their symbols, as gdb answers in order: a stop's call stack takes
// gdb no more round trips than before its symbols were asked a batch at a time, and a step in the window no longer.
TEST_F(GdbKernelCallStackAsks, TheArgumentsOfTheFramesGoWithTheLastOfTheirSymbols) {
    const auto [proc, thread] = StartAndRunToLine("values", 25);
    bool prepared = thread->PrepareCallStack([&] { prepared = true; });
    ASSERT_FALSE(prepared);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Sent).find("info symbol") != std::string::npos; }));
    EXPECT_TRUE(SentMeanwhile("-stack-list-arguments")) << ReadFile(Sent);
    ASSERT_TRUE(WaitFor([&] { return prepared; }));
    std::string text;
    ASSERT_TRUE(IsOk(thread->PeekCallHeader(1, text, nullptr))) << LastError();
    EXPECT_EQ(text, "values.Bump(1), line 25");
}

/// gdb whose list of a thread tells no address of its frame: where the thread stands, its registers tell. Once the
/// test holds them, their values are answered only once it lets them go.
class GdbKernelPlaceFromRegisters : protected TCountedGdb, public Debuggee {
protected:
    GdbKernelPlaceFromRegisters() {
        DeleteEnvironmentVariable("LINTERA_GDB");
        const std::string gdb = GdbProgram();
        SetEnvironmentVariable("LINTERA_GDB", Script);
        WriteFile(Script, Format("#!/bin/sh\ntee -a '%s' | '%s' \"$@\" | sed -u "
                                 "'/threads=\\[{/s/\\(frame={level=\"0\",\\)addr=\"[^\"]*\",/\\1/' |\n"
                                 "while IFS= read -r line; do\n"
                                 "  case \"$line\" in *register-values=*)\n"
                                 "    if [ -e '%s' ]; then while [ ! -e '%s' ]; do sleep 0.01; done; fi;;\n"
                                 "  esac\n"
                                 "  printf '%%s\\n' \"$line\"\n"
                                 "done\n",
                                 Sent, gdb, Held, LetGo));
    }
    bool RegistersAsked() { return ReadFile(Sent).find("-data-list-register-values") != std::string::npos; }

    const std::string Held = TCountedGdb::Folder / "held", LetGo = TCountedGdb::Folder / "let-go";
};

// A caller asking where a thread stands while its registers, asked because gdb listed no address of it, are still
// being read waits for them with the first, rather than being told the place is known and reading them at once.
TEST_F(GdbKernelPlaceFromRegisters, ACallerWhileTheRegistersAreReadWaitsForThem) {
    const auto [proc, main] = StartAndRunToLine("waiting", 33);
    ASSERT_EQ(Client->Threads.size(), 2u) << Join(Client->Events, ", ");
    Ref<IVornThread> other;
    ASSERT_TRUE(IsOk(proc->GetThread(Client->Threads.back(), other)) && other);
    ASSERT_FALSE(RegistersAsked());
    WriteFile(Held, "");
    bool first = false, second = false;
    ASSERT_FALSE(other->PrepareCurrentAddress([&] { first = true; }));
    ASSERT_TRUE(WaitFor([&] { return RegistersAsked(); })) << ReadFile(Sent);
    EXPECT_FALSE(other->PrepareCurrentAddress([&] { second = true; }));
    EXPECT_FALSE(first);
    WriteFile(LetGo, "");
    ASSERT_TRUE(WaitFor([&] { return first; }));
    EXPECT_TRUE(second);
    EXPECT_TRUE(other->PrepareCurrentAddress(nullptr));
    TProcAddr addr;
    EXPECT_TRUE(IsOk(other->GetCurrentAddress(addr))) << LastError();
    EXPECT_NE(addr.Off, 0u);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

class GdbKernelStepCost : protected TCountedGdb, public Debuggee {
protected:
    /// The commands sent to gdb so far, in order, without their tokens.
    TStrings Commands() const {
        TStrings commands;
        for (const auto& line : Split(ReadFile(Sent), "\n"))
            commands.push_back(line.substr(std::min(line.find_first_not_of("0123456789"), line.size())));
        return commands;
    }
    /// From the first command that starts with `first` on: as many commands as `count`, each cut to its first word.
    TStrings CommandsFrom(const TStrings& commands, std::string_view first, size_t count) {
        TStrings words;
        auto at = std::ranges::find_if(commands, [&](const std::string& each) { return each.starts_with(first); });
        for (; at != commands.end() && words.size() < count; ++at)
            words.push_back(at->substr(0, at->find(' ')));
        return words;
    }
};

// Where no breakpoint can cut a step short, a step sends gdb its command alone, as stepping by hand does, and nothing
// after its stop: how deep the thread stands is asked only once a breakpoint may stop the step on its way, and a step
// over a call that such a breakpoint stops in without breaking still ends on the next line.
TEST_F(GdbKernelStepCost, AStepSendsItsCommandAloneWhereNoBreakpointCanCutItShort) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    ASSERT_EQ(Where(*proc, *thread), "values.pas:29");
    for (const std::string_view line : {"values.pas:30", "values.pas:31", "values.pas:32"}) {
        RunToStop([&] { return thread->StepOver(-1); });
        EXPECT_EQ(Where(*proc, *thread), line);
    }
    const auto loop = New<TBreakpointClient>(Source("values"), 41);
    Ref<IVornSrcBkPt> loopBkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(loop, loopBkpt))) << LastError();
    RunToStop([&] { return proc->Run(); });
    ASSERT_EQ(Where(*proc, *thread), "values.pas:41");
    ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(loopBkpt)));
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Where(*proc, *thread), "values.pas:40");
    RunToStop([&] { return thread->StepOver(-1); });
    ASSERT_EQ(Where(*proc, *thread), "values.pas:41");

    // Placed at this stop, which asked nothing: the step asks how deep it begins before it goes.
    Ref<IVornSrcBkPt> insideBkpt;
    StepOverPastAHitThatRunsOn(*proc, *thread, "values", 25, insideBkpt);
    EXPECT_EQ(Where(*proc, *thread), "values.pas:40");
    EXPECT_EQ(Evaluate(*thread, "Counter"), "3");

    const TStrings commands = Commands();
    EXPECT_THAT(CommandsFrom(commands, "-exec-next", 4),
                testing::ElementsAre("-exec-next", "-exec-next", "-exec-next", "-break-insert"));
    EXPECT_THAT(
        CommandsFrom(commands, "-break-delete", 5),
        testing::ElementsAre("-break-delete", "-exec-next", "-exec-next", "-break-insert", "-stack-info-depth"));
}

// A stop in a routine, which may recur, asks how deep the thread stands as it is told, while the user looks at it, so
// that a step over from there sends gdb its command alone.
TEST_F(GdbKernelStepCost, AStopInARoutineAsksItsDepthBeforeTheNextStepBegins) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    const auto inside = New<TBreakpointClient>(Source("values"), 25);
    Ref<IVornSrcBkPt> insideBkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(inside, insideBkpt))) << LastError();
    RunToStop([&] { return proc->Run(); });
    ASSERT_EQ(Where(*proc, *thread), "values.pas:25");
    ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(insideBkpt)));
    RunToStop([&] { return thread->StepOver(-1); });
    ASSERT_EQ(Where(*proc, *thread), "values.pas:26");
    EXPECT_TRUE(WaitFor([&] {
        const TStrings words = CommandsFrom(Commands(), "-break-delete", 3);
        return words.size() == 3 && !words.back().empty();
    })) << Join(Commands(), ", ");
    EXPECT_THAT(CommandsFrom(Commands(), "-break-delete", 3),
                testing::ElementsAre("-break-delete", "-exec-next", "-stack-info-depth"));
}

}  // namespace
}  // namespace vorn
