#include <sys/stat.h>

#include <ranges>

#include "GdbKernel.h"
#include "base/Environment.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/GdbLink.h"
#include "debug-kernel/HardwareProbe.h"

namespace vorn {
namespace {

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

TEST_F(GdbKernel, ARefusedBreakpointInAUnitOfASubfolderNamesTheFileAsTheIdeDoes) {
    // fpc names a unit that it found through a unit path after the folder it was compiled in, which ends in "/", and
    // gdb joins the two as they stand.
    const std::string unit = Folder + "/Con/Shapes.pas";
    ForceDirectories(Folder + "/Con");
    CopyFile(Format("%s/tests/debug-kernel/shapes.pas", LINTERA_SOURCE_DIR), unit, TOverwrite::Yes);
    TProcessStart start{.ExeName = Compile("shaper", {"-g", "-O-", "-Fu" + Folder + "/Con/"}),
                        .Terminal = Terminal.SlaveName()};
    uint32_t id = 0;
    const int stops = Client->Stops;
    ASSERT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, start))) << LastError();
    Ref<IVornProc> proc;
    Session->GetProcess(id, proc);
    ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops; })) << Join(Client->Events, ", ");
    for (const uint32_t line : {12u, 9999u}) {
        Ref<IVornSrcBkPt> waited, posted;
        EXPECT_EQ(ErrCode(proc->NewSourceBreakpoint(New<TBreakpointClient>(unit, line), waited)),
                  static_cast<uint16_t>(TKernelError::InvalidRequest));
        EXPECT_THAT(LastError(), HasSubstr(Format("line %d in file \"%s\"", line, unit)));
        EXPECT_THAT(LastError(), Not(HasSubstr("//")));
        ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(New<TBreakpointClient>(unit, line), posted))) << LastError();
        ASSERT_TRUE(WaitFor([&] { return posted->GetError() != 0; }));
        EXPECT_THAT(LastError(), HasSubstr(Format("line %d in file \"%s\"", line, unit)));
        EXPECT_THAT(LastError(), Not(HasSubstr("//")));
    }
    // The stop in the unit and the call stack under it are told by the same names.
    const auto inArea = New<TBreakpointClient>(unit, 13);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(inArea, bkpt))) << LastError();
    RunToStop([&] { return proc->Run(); });
    EXPECT_EQ(inArea->Hits, 1);
    const auto thread = MainThread(*proc);
    ASSERT_TRUE(thread);
    TStrings files;
    for (const uint32_t frame : {1u, 2u}) {
        TProcAddr addr;
        TCodePos pos;
        thread->GetCallPos(frame, addr, pos);
        Ref<IVornLinkUnit> linkUnit;
        std::string file;
        if (pos.FileIndex && IsOk(proc->GetLinkUnit(pos.SymtabNo, linkUnit)))
            linkUnit->GetFileName(pos.FileIndex, file);
        files.push_back(Format("%s:%d", file, pos.LineNo));
    }
    EXPECT_THAT(files, ElementsAre(unit + ":13", Source("shaper") + ":7"));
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

/// The program debugged with a gdb that takes its deletions of breakpoints late, as a busy machine may, so that what
/// was asked before a deletion's command went meets the breakpoint on its way.
class GdbKernelDeletingLate : public GdbKernel {
protected:
    /// With `tellingRunWithDeletion`, gdb's report of the first run after a source breakpoint is placed, and all it
    /// says until it answers the next command, reach the kernel at once: the answers come first to it, before the
    /// run's report. With `tellingRunWithTable`, that lasts until gdb answers for its table of breakpoints, as it
    /// does last when one is switched on or off, and all its answers meanwhile come before its reports, as they are
    /// read when they come in one turn of the events.
    Ref<IVornProc> StartDeletingLate(std::string_view program, bool tellingRunWithDeletion = false,
                                     bool tellingRunWithTable = false) {
        const std::string gdb = Temporary / "gdb-that-deletes-late";
        const std::string released = tellingRunWithTable ? "[0-9]*'^done,BreakpointTable='*" : "[0-9]*'^done'*";
        const std::string keeping = tellingRunWithTable ? R"(case $out in [0-9]*) answers="$answers$out
";; *) kept="$kept$out
";; esac)"
                                                        : R"(kept="$kept$out
")";
        const std::string holding = !tellingRunWithDeletion ? "" : R"( | while IFS= read -r out; do
  case $out in
    [0-9]*'^done,bkpt='*'original-location="-source'*) placed=1;;
    [0-9]*'^running'*) if [ -n "$placed" ]; then placed=; held=1; fi;;
  esac
  if [ -z "$held" ]; then printf '%s\n' "$out"; continue; fi
  )" + keeping + R"(
  case $out in )" + released + R"() printf '%s' "$answers$kept"; held=;; esac
done)";
        WriteFile(gdb,
                  "#!/bin/sh\nwhile IFS= read -r line; do\n"
                  "  case $line in *-break-delete*|*-break-disable*) sleep 1;; esac\n"
                  "  printf '%s\\n' \"$line\"\n"
                  "done | '" +
                      GdbProgram() + "' \"$@\"" + holding + "\n");
        chmod(gdb.c_str(), 0755);
        SetEnvironmentVariable("LINTERA_GDB", gdb);
        auto proc = Start(program);
        DeleteEnvironmentVariable("LINTERA_GDB");
        return proc;
    }
    /// Resumes before any of gdb's answers is read, and waits for the next stop. Read first, gdb's answers to the
    /// placings would send what waits for them, a deletion or a switching, ahead of the run, which would then never
    /// meet the breakpoint, and gdb's reports, held for an answer after the run's, would never come.
    void RunToStopBeforeAnswers(const std::function<TResult()>& resume) {
        const int stops = Client->Stops;
        ASSERT_TRUE(IsOk(resume())) << LastError();
        ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops || Client->Gone; })) << Join(Client->Events, ", ");
    }
    /// Places a breakpoint on the call at line 41 through the call that waits for gdb's answer, and runs to it.
    void StopAtTheCall(IVornProc& proc, const Ref<TBreakpointClient>& call, Ref<IVornSrcBkPt>& bkpt) {
        ASSERT_TRUE(IsOk(proc.NewSourceBreakpoint(call, bkpt))) << LastError();
        RunToStop([&] { return proc.Run(); });
        ASSERT_EQ(Where(proc, *MainThread(proc)), "values.pas:41");
    }
    /// The next run stops at the call's breakpoint again, in the loop's next round, and counts its second hit.
    void ExpectTheRunStopsAtTheCallAgain(IVornProc& proc, IVornThread& thread, const TBreakpointClient& call) {
        RunToStop([&] { return proc.Run(); });
        ASSERT_FALSE(Client->Gone) << "the run went past the breakpoint";
        EXPECT_EQ(Where(proc, thread), "values.pas:41");
        EXPECT_EQ(Evaluate(thread, "Counter"), "1");
        EXPECT_EQ(call.Hits, 2);
    }
    /// Whether the process's breakpoint table still holds a breakpoint as deleted, whose late hit would go on.
    static bool AnyHeldAsDeleted(IVornProc& proc) {
        auto& table = dynamic_cast<gdb::TProc&>(proc).Breakpoints();
        // gdb numbers its breakpoints from 1 and never twice in a session.
        return std::ranges::any_of(std::views::iota(1, 64), [&](int number) { return table.Dropped(number); });
    }
};

// A breakpoint deleted before gdb has answered for it goes from gdb once that answer has come, after what was asked
// meanwhile, whose hits of it run on; once gdb has deleted it and the program has run on, nothing holds it any more.
TEST_F(GdbKernelDeletingLate, ABreakpointDeletedWhileGdbPlacedItIsForgottenOnceGdbHasDeletedItAndTheProgramRunsOn) {
    const auto proc = StartDeletingLate("values");
    ASSERT_TRUE(proc);
    const auto thread = MainThread(*proc);
    RunToLine(*proc, "values", 41);
    for (const std::string counter : {"1", "3", "6"}) {
        const auto inside = New<TBreakpointClient>(Source("values"), 25);
        Ref<IVornSrcBkPt> bkpt;
        ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(inside, bkpt))) << LastError();
        ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(bkpt)));
        bkpt = nullptr;
        RunToStop([&] { return proc->Run(); });
        ASSERT_FALSE(Client->Gone);
        EXPECT_EQ(Where(*proc, *thread), "values.pas:41");
        EXPECT_EQ(Evaluate(*thread, "Counter"), counter);
        EXPECT_EQ(inside->Hits, 0);
        EXPECT_FALSE(AnyHeldAsDeleted(*proc));
    }
}

// A breakpoint switched off and deleted before gdb has answered for it, and a run asked meanwhile: gdb meets it
// before the deletion reaches gdb, and the answers to the run and to the deletion are read before gdb's report of the
// run and of the stop. The stop is still known as the deleted one's, and the run goes on to the next breakpoint.
TEST_F(GdbKernelDeletingLate,
       ARunThatMeetsABreakpointDeletedWhilePlacedRunsOnThoughGdbsAnswersAreReadBeforeItsReports) {
    const auto proc = StartDeletingLate("values", true);
    ASSERT_TRUE(proc);
    const auto dropped = New<TBreakpointClient>(Source("values"), 41);
    const auto placed = New<TBreakpointClient>(Source("values"), 42);
    Ref<IVornSrcBkPt> first, second;
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(placed, second))) << LastError();
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(dropped, first))) << LastError();
    EXPECT_TRUE(IsOk(first->Enable(false)));
    EXPECT_TRUE(IsOk(proc->DeleteBreakpoint(first)));
    first = nullptr;
    RunToStopBeforeAnswers([&] { return proc->Run(); });
    ASSERT_FALSE(Client->Gone);
    EXPECT_EQ(Where(*proc, *MainThread(*proc)), "values.pas:42") << Join(Client->Events, ", ");
    EXPECT_EQ(dropped->Hits, 0);
    EXPECT_EQ(placed->Hits, 1);
}

// A breakpoint only switched off before gdb has answered for it, and a run asked meanwhile: its switching off reaches
// gdb after the run, which meets it first, and gdb's report of that hit, which tells the breakpoint on, is read with
// the answers to the switching. The hit is not the user's, the run goes on to the next breakpoint, and the breakpoint
// stays off.
TEST_F(GdbKernelDeletingLate, ARunThatMeetsABreakpointSwitchedOffWhilePlacedRunsOnToTheNextBreakpoint) {
    const auto proc = StartDeletingLate("values", true, true);
    ASSERT_TRUE(proc);
    const auto thread = MainThread(*proc);
    const auto off = New<TBreakpointClient>(Source("values"), 41);
    const auto inside = New<TBreakpointClient>(Source("values"), 25);
    Ref<IVornSrcBkPt> first, second;
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(inside, second))) << LastError();
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(off, first))) << LastError();
    EXPECT_TRUE(IsOk(first->PostEnable(false)));
    RunToStopBeforeAnswers([&] { return proc->Run(); });
    ASSERT_FALSE(Client->Gone);
    EXPECT_EQ(Where(*proc, *thread), "values.pas:25") << Join(Client->Events, ", ");
    EXPECT_EQ(Evaluate(*thread, "Counter"), "0");
    EXPECT_EQ(off->Hits, 0);
    EXPECT_FALSE(dynamic_cast<gdb::TBreakpoint&>(*first).FEnabled) << "the hit's report switched it back on";
    // The loop's next round passes it again.
    RunToStop([&] { return proc->Run(); });
    ASSERT_FALSE(Client->Gone);
    EXPECT_EQ(Where(*proc, *thread), "values.pas:25");
    EXPECT_EQ(Evaluate(*thread, "Counter"), "1");
    EXPECT_EQ(off->Hits, 0);
    EXPECT_EQ(inside->Hits, 2);
}

// A breakpoint switched off and, before gdb has answered for that, on again: a hit that gdb tells meanwhile is the
// user's, who has it on, and the program stops there.
TEST_F(GdbKernelDeletingLate, ARunThatMeetsABreakpointSwitchedOffAndOnAgainWhileGdbTookTheSwitchingStopsThere) {
    const auto proc = StartDeletingLate("values", true);
    ASSERT_TRUE(proc);
    const auto thread = MainThread(*proc);
    const auto again = New<TBreakpointClient>(Source("values"), 41);
    const auto inside = New<TBreakpointClient>(Source("values"), 25);
    Ref<IVornSrcBkPt> first, second;
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(inside, second))) << LastError();
    ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(again, first))) << LastError();
    EXPECT_TRUE(IsOk(first->PostEnable(false)));
    RunToStopBeforeAnswers([&] {
        const TResult run = proc->Run();
        // Switched on again once its switching off is on its way to gdb, which meets it first.
        EXPECT_TRUE(WaitFor([&] { return dynamic_cast<gdb::TBreakpoint&>(*first).FSwitching; }));
        EXPECT_TRUE(IsOk(first->PostEnable(true)));
        return run;
    });
    ASSERT_FALSE(Client->Gone);
    EXPECT_EQ(Where(*proc, *thread), "values.pas:41") << Join(Client->Events, ", ");
    EXPECT_EQ(again->Hits, 1);
    EXPECT_EQ(inside->Hits, 0);
    ASSERT_TRUE(WaitFor([&] { return !dynamic_cast<gdb::TBreakpoint&>(*first).FSwitching; }));
    EXPECT_TRUE(dynamic_cast<gdb::TBreakpoint&>(*first).FEnabled);
}

// A breakpoint switched off, and on again through the call that waits for gdb's answer before gdb has answered for
// the switching off, as a plug-in may: it is on, as gdb has it, and the next run stops there.
TEST_F(GdbKernelDeletingLate, ABreakpointSwitchedOnByTheWaitingCallWhileItsSwitchingOffIsOnItsWayStaysOn) {
    const auto proc = StartDeletingLate("values");
    ASSERT_TRUE(proc);
    const auto thread = MainThread(*proc);
    const auto call = New<TBreakpointClient>(Source("values"), 41);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_NO_FATAL_FAILURE(StopAtTheCall(*proc, call, bkpt));
    ASSERT_TRUE(IsOk(bkpt->PostEnable(false)));
    ASSERT_TRUE(IsOk(bkpt->Enable(true))) << LastError();
    ASSERT_NO_FATAL_FAILURE(ExpectTheRunStopsAtTheCallAgain(*proc, *thread, *call));
    EXPECT_TRUE(dynamic_cast<gdb::TBreakpoint&>(*bkpt).FEnabled);
}

// A breakpoint switched off and at once on again, and a run asked then: gdb has it on again before it runs, and the
// run stops there.
TEST_F(GdbKernelDeletingLate, ARunAskedRightAfterABreakpointIsSwitchedOffAndOnAgainStopsThere) {
    const auto proc = StartDeletingLate("values");
    ASSERT_TRUE(proc);
    const auto thread = MainThread(*proc);
    const auto call = New<TBreakpointClient>(Source("values"), 41);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_NO_FATAL_FAILURE(StopAtTheCall(*proc, call, bkpt));
    ASSERT_TRUE(IsOk(bkpt->PostEnable(false)));
    ASSERT_TRUE(IsOk(bkpt->PostEnable(true)));
    ASSERT_NO_FATAL_FAILURE(ExpectTheRunStopsAtTheCallAgain(*proc, *thread, *call));
    ASSERT_TRUE(WaitFor([&] { return !dynamic_cast<gdb::TBreakpoint&>(*bkpt).FSwitching; }));
    EXPECT_TRUE(dynamic_cast<gdb::TBreakpoint&>(*bkpt).FEnabled);
}

// A breakpoint switched off and on again, and deleted before gdb has answered for either: the late answers find it
// gone, and the run goes past its place to the program's end.
TEST_F(GdbKernelDeletingLate, ABreakpointDeletedWhileItsSwitchingsAreUnansweredIsGoneAndTheRunGoesPastIt) {
    const auto proc = StartDeletingLate("values");
    ASSERT_TRUE(proc);
    const auto call = New<TBreakpointClient>(Source("values"), 41);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_NO_FATAL_FAILURE(StopAtTheCall(*proc, call, bkpt));
    ASSERT_TRUE(IsOk(bkpt->PostEnable(false)));
    ASSERT_TRUE(IsOk(bkpt->PostEnable(true)));
    ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(bkpt)));
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(Client->Gone) << Join(Client->Events, ", ");
    EXPECT_EQ(call->Hits, 1);
    EXPECT_FALSE(call->Refused);
}

// A step that meets such a breakpoint on its way, or one switched off likewise, with no other breakpoint at its place,
// goes on as from a hit that does not break, and ends where it would have: F8 over a call does not become a run.
TEST_F(GdbKernelDeletingLate,
       AStepOverACallWhoseBreakpointWasDeletedOrSwitchedOffWhileGdbPlacedItEndsWhereTheStepEnds) {
    const auto proc = StartDeletingLate("values");
    ASSERT_TRUE(proc);
    const auto thread = MainThread(*proc);
    {
        const auto call = New<TBreakpointClient>(Source("values"), 41);
        Ref<IVornSrcBkPt> callBkpt;
        ASSERT_NO_FATAL_FAILURE(StopAtTheCall(*proc, call, callBkpt));
        ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(callBkpt)));
    }
    struct TLetGo {
        std::string Counter;
        bool Deleted;
    };
    for (const auto& [counter, deleted] : {TLetGo{"1", true}, TLetGo{"3", true}, TLetGo{"6", false}}) {
        // Placed in the call and deleted, or switched off, before gdb has answered, and the step over the call asked
        // at once.
        const auto inside = New<TBreakpointClient>(Source("values"), 25);
        Ref<IVornSrcBkPt> bkpt;
        ASSERT_TRUE(IsOk(proc->PostSourceBreakpoint(inside, bkpt))) << LastError();
        if (deleted) {
            ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(bkpt)));
            bkpt = nullptr;
        } else
            ASSERT_TRUE(IsOk(bkpt->PostEnable(false)));
        RunToStop([&] { return thread->StepOver(-1); });
        ASSERT_FALSE(Client->Gone) << "the step ran the program to its end";
        EXPECT_EQ(Where(*proc, *thread), "values.pas:40");
        EXPECT_EQ(thread->GetStopFlags(), stop::Stepped);
        EXPECT_EQ(Evaluate(*thread, "Counter"), counter);
        EXPECT_EQ(inside->Hits, 0);
        RunToStop([&] { return thread->StepOver(-1); });
        ASSERT_EQ(Where(*proc, *thread), "values.pas:41");
    }
}

// A breakpoint that gdb has placed, deleted as the program runs on: a hit that gdb tells before the deletion reaches
// it is no stop of the user's. A run runs on to the next breakpoint, a step ends where it would have, and once gdb has
// answered the deletion and the program has run on, nothing holds the breakpoint any more.
TEST_F(GdbKernelDeletingLate, AHitOfAPlacedBreakpointDeletedWhileTheProgramRunsGoesOnAsTheProgramWent) {
    const auto proc = StartDeletingLate("values");
    ASSERT_TRUE(proc);
    const auto thread = MainThread(*proc);
    RunToLine(*proc, "values", 41);
    struct TGoing {
        std::function<TResult()> Resume;
        std::string Where, Counter;
        uint32_t Flags;
    };
    const std::vector<TGoing> goings = {
        {[&] { return proc->Run(); }, "values.pas:41", "1", stop::Breakpoint},
        {[&] { return thread->StepOver(-1); }, "values.pas:40", "3", stop::Stepped},
    };
    for (const auto& going : goings) {
        if (Where(*proc, *thread) != "values.pas:41")
            RunToStop([&] { return proc->Run(); });
        ASSERT_EQ(Where(*proc, *thread), "values.pas:41");
        const auto inside = New<TBreakpointClient>(Source("values"), 25);
        Ref<IVornSrcBkPt> bkpt;
        ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(inside, bkpt))) << LastError();
        ASSERT_TRUE(bkpt->GetVerified());
        RunToStop([&] {
            const TResult resumed = going.Resume();
            EXPECT_TRUE(IsOk(proc->DeleteBreakpoint(bkpt)));
            return resumed;
        });
        bkpt = nullptr;
        ASSERT_FALSE(Client->Gone);
        EXPECT_EQ(Where(*proc, *thread), going.Where) << Join(Client->Events, ", ");
        EXPECT_EQ(thread->GetStopFlags(), going.Flags);
        EXPECT_EQ(Evaluate(*thread, "Counter"), going.Counter);
        EXPECT_EQ(inside->Hits, 0);
        EXPECT_FALSE(AnyHeldAsDeleted(*proc));
    }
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

// A breakpoint at the code of a line, switched off and at once on again, and a run asked then: gdb has it on before
// the run reaches gdb, though its memory is read first, and the run stops there.
TEST_F(GdbKernel, ARunAskedRightAfterAnAddressBreakpointIsSwitchedOffAndOnAgainStopsThere) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    Ref<IVornSrcBkPt> line;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(New<TBreakpointClient>(Source("values"), 41), line)));
    std::vector<TProcAddr> addresses;
    line->GetAddresses(addresses);
    ASSERT_EQ(addresses.size(), 1u);
    ASSERT_TRUE(IsOk(proc->DeleteBreakpoint(line)));
    const auto code = New<TBreakpointClient>("", 0);
    Ref<IVornAddrBkPt> at;
    ASSERT_TRUE(IsOk(proc->NewAddressBreakpoint(code, addresses.front(), 1, TAccessType::Execute, at)));
    RunToStop([&] { return proc->Run(); });
    ASSERT_EQ(Where(*proc, *thread), "values.pas:41");
    ASSERT_TRUE(IsOk(at->PostEnable(false)));
    ASSERT_TRUE(IsOk(at->PostEnable(true)));
    RunToStop([&] { return proc->Run(); });
    ASSERT_FALSE(Client->Gone) << "the run went past the breakpoint";
    EXPECT_EQ(Where(*proc, *thread), "values.pas:41");
    EXPECT_EQ(Evaluate(*thread, "Counter"), "1");
    EXPECT_EQ(code->Hits, 2);
    EXPECT_FALSE(code->Refused);
}

// A breakpoint at code whose memory has gone since it was switched off, switched on again with a run asked at once:
// it goes off again and says why, and the run goes on without it, as it would once the breakpoint had been refused.
TEST_F(GdbKernel, AnAddressBreakpointSwitchedOnWhereItsMemoryHasGoneGoesOffAndARunAskedRightAfterGoesOn) {
    const auto proc = Start("unmapped");
    const auto thread = MainThread(*proc);
    RunToLine(*proc, "unmapped", 9);
    // A pointer reads as "$" and its hexadecimal digits.
    const std::string page = Evaluate(*thread, "Page");
    ASSERT_TRUE(page.starts_with("$")) << page;
    const uint64_t address = std::stoull(page.substr(1), nullptr, 16);
    const auto code = New<TBreakpointClient>("", 0);
    Ref<IVornAddrBkPt> at;
    ASSERT_TRUE(IsOk(proc->NewAddressBreakpoint(code, GetNativeProcAddr(address), 1, TAccessType::Execute, at)))
        << LastError();
    ASSERT_TRUE(IsOk(at->Enable(false))) << LastError();
    RunToLine(*proc, "unmapped", 11);
    ASSERT_TRUE(IsOk(at->PostEnable(true)));
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(Client->Gone) << Join(Client->Events, ", ");
    EXPECT_TRUE(code->Refused);
    EXPECT_FALSE(dynamic_cast<gdb::TBreakpoint&>(*at).FEnabled);
    EXPECT_EQ(code->Hits, 0);
}

// One data breakpoint more than the debug registers hold: gdb takes the run, then fails it as it cannot place the last
// one. The run is refused with why, that breakpoint goes off and is told refused, and the program stands where it
// stood, told stopped there; the next run goes without it.
TEST_F(GdbKernel, ARunThatGdbFailsAfterTakingItIsRefusedAndTheProgramIsToldStoppedWhereItStood) {
    const auto proc = Start("watches");
    const auto thread = MainThread(*proc);
    RunToLine(*proc, "watches", 6);
    // Data breakpoints are hardware ones once the probe of the debug registers has answered that they report.
    ASSERT_TRUE(WaitFor([] { return HardwareWatchpointsFire().has_value(); }));
    if (!*HardwareWatchpointsFire())
        GTEST_SKIP() << "the debug registers do not report here";
    std::vector<Ref<TBreakpointClient>> clients;
    std::vector<Ref<IVornAddrBkPt>> watched;
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        const auto address = ParseNumberText(Evaluate(*thread, Format("@%s", name)));
        ASSERT_TRUE(address) << name;
        clients.push_back(New<TBreakpointClient>("", 0));
        Ref<IVornAddrBkPt> bkpt;
        ASSERT_TRUE(
            IsOk(proc->NewAddressBreakpoint(clients.back(), GetNativeProcAddr(*address), 8, TAccessType::Write, bkpt)))
            << LastError();
        watched.push_back(bkpt);
    }
    Client->Completions.clear();
    const uint64_t waits = MainThreadWaits();
    RunToStop([&] { return proc->Run(); });
    ASSERT_FALSE(Client->Completions.empty()) << Join(Client->Events, ", ");
    EXPECT_EQ(Client->Completions.front().Kind, TErrInfoKind::RunRefused);
    EXPECT_TRUE(IsErr(Client->Completions.front().ErrVal));
    EXPECT_THAT(Client->Completions.front().Text, HasSubstr("Could not insert hardware watchpoint"));
    EXPECT_THAT(LastError(), HasSubstr("Could not insert hardware watchpoint"));
    EXPECT_EQ(MainThreadWaits(), waits);
    EXPECT_EQ(Where(*proc, *thread), "watches.pas:6");
    EXPECT_EQ(thread->GetState(), TThreadState::Stopped);
    EXPECT_TRUE(clients.back()->Refused);
    EXPECT_FALSE(dynamic_cast<gdb::TBreakpoint&>(*watched.back()).FEnabled);
    EXPECT_FALSE(clients.front()->Refused);

    // The others still watch: the next run stops at the first write.
    RunToStop([&] { return proc->Run(); });
    EXPECT_EQ(clients[1]->Hits, 1) << Join(Client->Events, ", ");
    EXPECT_EQ(clients.back()->Hits, 0);
}

}  // namespace
}  // namespace vorn
