#include "tests/drossel/engine/Engine.h"

namespace drossel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Threads = TEngineTest;

TEST_F(Threads, AClassDerivesAsTheEvaluatorSaysAndItsAnswersAreKeptOnlyWhenAsked) {
    TThread& thread = *Start().CurrentThread();
    TScriptedEvaluator& evaluator = *Proc().Evaluator;
    evaluator.Parents = {{"EShape", "Exception"}, {"Exception", "TObject"}};
    const struct {
        std::string_view className, baseName;
        bool expected;
    } cases[] = {
        {"EShape", "Exception", true},
        {"EShape", "TObject", true},
        {"Exception", "EShape", false},
        {"eshape", "EShape", true},  // Pascal's names ignore case
        {"", "TObject", false},
        {"EShape", "", false},
    };
    for (const auto& [className, baseName, expected] : cases)
        EXPECT_EQ(thread.IsDescendantOf(className, baseName), expected) << className << " from " << baseName;

    const int asked = evaluator.Asked;
    thread.IsDescendantOf("EShape", "TObject");
    thread.IsDescendantOf("EShape", "TObject");
    EXPECT_EQ(evaluator.Asked, asked + 2);

    thread.Process()->DebugOptions().SetIsClassDerivedCaching(true);
    EXPECT_TRUE(thread.IsDescendantOf("EShape", "TObject"));
    EXPECT_TRUE(thread.IsDescendantOf("eshape", "tobject"));
    EXPECT_EQ(evaluator.Asked, asked + 3);

    // A symbol table that goes may take the classes with it.
    evaluator.Parents.clear();
    Proc().EvaluatorClient->NtfyLinkUnitDelta(Proc().Unit->Id, false);
    EXPECT_FALSE(thread.IsDescendantOf("EShape", "TObject"));
}

TEST_F(Threads, AnExceptionRaisedInTheLibrariesShowsTheFirstFrameWithSourceReadOnceAStop) {
    Start();
    TScriptedThread& thread = *Proc().Threads.at(1);
    // Raised inside the libraries, which have no source: their frames name none, and the third is line 5's.
    constexpr uint64_t Library = 0x7f0000001000;
    thread.Frames = {"fpc_raiseexception", "SYSUTILS_$$_STRTOINT", "main"};
    thread.FramePcs = {Library, Library + 0x40, Line5};
    Proc().StopThread(1, vorn::stop::Exception, Library);
    ASSERT_EQ(State(), TOTAProcessState::Exception);

    // The frames tell their own places: only the exception's address is looked up, which the kernel read with the
    // stop; each further look-up would ask gdb while the window waits.
    const int lookups = Proc().LineLookups;
    TOTASourceLocation place = Debugger->GetCurrentSourceLocation();
    EXPECT_EQ(place.FileName, Source);
    EXPECT_EQ(place.Line, 5);
    EXPECT_EQ(Proc().LineLookups - lookups, 1);

    // Memory written at the stop changes neither the raising line nor the frames, which are not asked again, though
    // the kernel would read them anew.
    const int reads = thread.StackReads;
    Debugger->ProcessMemoryChanged(false);
    place = Debugger->GetCurrentSourceLocation();
    EXPECT_EQ(place.FileName, Source);
    EXPECT_EQ(place.Line, 5);
    EXPECT_EQ(Debugger->Frames().EvaluationScope().LineNo, 5u);
    EXPECT_EQ(thread.StackReads, reads);
    EXPECT_EQ(Proc().LineLookups - lookups, 1);

    // The next stop looks again.
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    thread.FramePcs = {Library, Line6};
    thread.Frames = {"fpc_raiseexception", "main"};
    Proc().StopThread(1, vorn::stop::Exception, Library);
    ASSERT_EQ(State(), TOTAProcessState::Exception);
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 6);
}

TEST_F(Threads, AChosenFramesPlaceIsReadOnceAStopThoughMemoryIsWrittenThere) {
    Start();
    TScriptedThread& thread = *Proc().Threads.at(1);
    thread.Frames = {"inner", "main"};
    thread.FramePcs = {Line4, Line6};
    Proc().StopThread(1, vorn::stop::Breakpoint, Line4);
    ASSERT_EQ(State(), TOTAProcessState::Stopped);

    // Watches, hover and Evaluate read in the chosen frame; a write of memory, as Evaluate/Modify's, leaves it where
    // it was, and its place is not asked again.
    Debugger->Frames().ChooseFrame(2);
    const int reads = thread.StackReads;
    EXPECT_EQ(Debugger->Frames().EvaluationScope().LineNo, 6u);
    Debugger->ProcessMemoryChanged(false);
    EXPECT_EQ(Debugger->Frames().EvaluationScope().LineNo, 6u);
    EXPECT_EQ(thread.StackReads - reads, 1);

    // Another frame chosen, or the next stop, reads the place anew.
    Debugger->Frames().ChooseFrame(1);
    EXPECT_EQ(Debugger->Frames().EvaluationScope().LineNo, 4u);
    Debugger->Frames().ChooseFrame(2);
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    thread.FramePcs = {Line4, Line5};
    Proc().StopThread(1, vorn::stop::Breakpoint, Line4);
    Debugger->Frames().ChooseFrame(2);
    EXPECT_EQ(Debugger->Frames().EvaluationScope().LineNo, 5u);
}

// A caller picked in one thread's stack goes when another thread is made current, as the Call Stack then shows that
// thread's stack with nothing picked: the values are read at that thread's innermost call, in its kernel as in the
// engine, until a caller is picked there.
TEST_F(Threads, TheThreadMadeCurrentIsReadAtItsOwnStopUntilACallerIsPickedInIt) {
    TProcess& process = Start();
    TScriptedThread& main = *Proc().Threads.at(1);
    TScriptedThread& worker = Proc().AddThread(2, "worker");
    main.Frames = worker.Frames = {"inner", "main"};
    main.FramePcs = {Line4, Line6};
    worker.FramePcs = {Line5, Line6};
    Proc().StopThread(1, vorn::stop::Breakpoint, Line4);
    ASSERT_EQ(State(), TOTAProcessState::Stopped);

    Debugger->Frames().ChooseFrame(2);
    EXPECT_EQ(main.ChosenFrame, 2u);
    process.SetCurrentThread(&process.GetThreadFromId(2));
    EXPECT_EQ(Debugger->Frames().EvaluationScope().LineNo, 0u) << "the worker is read where it stopped";
    EXPECT_EQ(worker.ChosenFrame, 0u);
    EXPECT_EQ(main.ChosenFrame, 0u) << "the thread left holds no pick that it would read once chosen anew";
    Debugger->Frames().ChooseFrame(2);
    EXPECT_EQ(worker.ChosenFrame, 2u);
    EXPECT_EQ(Debugger->Frames().EvaluationScope().LineNo, 6u);
    process.SetCurrentThread(&process.GetThreadFromId(1));
    EXPECT_EQ(Debugger->Frames().EvaluationScope().LineNo, 0u);
    EXPECT_EQ(main.ChosenFrame, 0u);
    EXPECT_EQ(worker.ChosenFrame, 0u);
}

TEST_F(Threads, AStopAtTheExceptionBreakpointIsTheUsersAndTakesItAway) {
    TThread& thread = *Start().CurrentThread();
    thread.SetExceptionBreakpoint(vorn::GetNativeProcAddr(Line5));
    ASSERT_EQ(Proc().Breakpoints.size(), 1u);
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    Reach(Line5);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_THAT(Log("Non-user Breakpoint"), IsEmpty());
    EXPECT_THAT(Proc().Breakpoints, IsEmpty());
    EXPECT_FALSE(thread.ExceptionBreakpointTriggered());

    // Once it is gone, a stop there is nobody's.
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    Proc().StopThread(1, vorn::stop::Breakpoint, Line5);
    EXPECT_THAT(Log("Non-user Breakpoint at "), ElementsAre("Non-user Breakpoint at $00401120."));
}

TEST_F(Threads, VectorRegistersAreReadAndWrittenThroughTheContext) {
    TThread& thread = *Start().CurrentThread();
    Proc().Threads.at(1)->Xmm[3][0] = 0x7f;
    Proc().Threads.at(1)->Mxcsr = 0x1f80;
    TXMMRegisters registers;
    ASSERT_TRUE(thread.GetOTAXMMRegisters(registers));
    EXPECT_EQ(registers.Xmm[3][0], 0x7f);
    EXPECT_EQ(registers.Mxcsr, 0x1f80u);

    registers.Xmm[15].fill(0xaa);
    registers.Mxcsr = 0x1f81;
    thread.SetOTAXMMRegisters(registers);
    EXPECT_EQ(Proc().Threads.at(1)->Xmm[15][7], 0xaa);
    EXPECT_EQ(Proc().Threads.at(1)->Xmm[3][0], 0x7f);
    EXPECT_EQ(Proc().Threads.at(1)->Mxcsr, 0x1f81u);
    EXPECT_EQ(Proc().Threads.at(1)->Pc, Entry);  // the other registers stay
}

TEST_F(Threads, TheKernelHearsTheOptionsAtTheStartAndThenOnlyWhatChanged) {
    // The kernel's own trace bits survive ours.
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {.ExeName = Folder / "app"});
    TScriptedProc& proc = Proc();
    EXPECT_EQ(proc.Options[vorn::TOptionCode::DisasmHexPrefix].Text, "$");
    EXPECT_EQ(proc.Options[vorn::TOptionCode::TracedEvents].Value, 0);
    proc.Options[vorn::TOptionCode::TracedEvents].Value = 0x1;
    proc.Unit->Files = {Source};
    Kernel.Session->Queue.push_back([&proc] { proc.Begin(Entry); });
    Pump();

    TVornDebugOptions& options = Debugger->ProcessList().Current()->DebugOptions();
    const size_t sent = proc.OptionsSet.size();
    options.SetLogWindowMessages(true);
    EXPECT_EQ(proc.Options[vorn::TOptionCode::TracedEvents].Value, 0x1 | vorn::TraceWindowMessages);
    options.SetStopOnLanguageExceptions(!options.StopOnLanguageExceptions());
    EXPECT_EQ(proc.OptionsSet.size(), sent + 1);  // nothing new for the kernel's own options
    options.SetLogWindowMessages(false);
    EXPECT_EQ(proc.Options[vorn::TOptionCode::TracedEvents].Value, 0x1);
    const auto hexPrefixes = std::ranges::count_if(
        proc.OptionsSet, [](const vorn::TOption& option) { return option.Code == vorn::TOptionCode::DisasmHexPrefix; });
    EXPECT_EQ(hexPrefixes, 1);
}

TEST_F(Threads, AModuleListsItsUnitsWithTheirOwnFilesAndItsEntryPointsInTheOrderAsked) {
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {.ExeName = Folder / "app"});
    TScriptedProc& proc = Proc();
    proc.Unit->Files = {"/src/Zeta.pas", "/src/zeta.inc", "/src/app.pas", "/src/gone.pas"};
    proc.Unit->CompUnits = {{"Zeta", 0, 1, 2}, {"app", 0, 3, 3}, {"Lost", 0, 4, 4}};
    proc.Unit->Functions = {{"Run", vorn::GetNativeProcAddr(0x401200)}, {"alpha", vorn::GetNativeProcAddr(0x401300)},
                            {"Main", vorn::GetNativeProcAddr(0x401100)}};
    Kernel.Session->Queue.push_back([&proc] { proc.Begin(Entry); });
    Pump();
    ASSERT_EQ(Debugger->ProcessList().Current()->Modules().size(), 1u);
    TProcessModule& module = *Debugger->ProcessList().Current()->Modules()[0];

    ASSERT_EQ(module.GetCompUnitCount(), 3);
    EXPECT_EQ(module.GetCompUnit(0), "app");
    EXPECT_EQ(module.GetCompUnitFileCount(0), 0);
    EXPECT_EQ(module.GetCompUnit(1), "Lost");
    EXPECT_EQ(module.GetCompUnitFileName(1, 0), "/src/gone.pas");  // none of its files is its own
    EXPECT_EQ(module.GetCompUnit(2), "Zeta");
    EXPECT_EQ(module.GetCompUnitFileCount(2), 1);
    EXPECT_EQ(module.GetCompUnitFileName(2, 0), "/src/zeta.inc");
    EXPECT_THROW(module.GetCompUnit(3), EListError);
    EXPECT_THROW(module.GetCompUnitFileName(0, 0), EListError);
    EXPECT_TRUE(module.ContainsSourceFile("/src/app.pas"));

    const auto names = [&] {
        TStrings list;
        for (int i = 0; i < module.GetModuleEntryPointCount(); ++i)
            list.push_back(module.GetModuleEntryPoint(i));
        return list;
    };
    module.SortEntryPoints(0, 0);  // not read yet: nothing to sort
    EXPECT_THAT(names(), ElementsAre("Run", "alpha", "Main"));
    module.SortEntryPoints(0, 0);
    EXPECT_THAT(names(), ElementsAre("alpha", "Main", "Run"));
    module.SortEntryPoints(1, 1);
    EXPECT_THAT(names(), ElementsAre("alpha", "Run", "Main"));
    EXPECT_EQ(module.GetModuleEntryPointAddress(2), 0x401100u);
}

TEST_F(Threads, RunToMainGoesToThePascalMainProgramOrElseWhereTheProgramIsEntered) {
    for (const bool pascal : {true, false}) {
        Debugger->RunControl().Run(nullptr, TOTARunMode::RunToMain, {.ExeName = Folder / "app"});
        TScriptedProc& proc = Proc();
        if (!pascal)
            proc.Evaluator = nullptr;
        proc.Unit->Files = {Source};
        proc.Unit->Functions = {{"PASCALMAIN", vorn::GetNativeProcAddr(Line3)}};
        proc.Lines = {{Source, 3, Line3}, {Source, 4, Line4}};
        proc.Unit->Entry = Line4;
        Kernel.Session->Queue.push_back([&proc] { proc.Begin(Entry); });
        Pump();
        EXPECT_EQ(Debugger->ProcessList().CurrentThread()->GetEvaluatorType(),
                  pascal ? vorn::PascalEvaluator : TThread::NoEvaluator);
        ASSERT_TRUE(Debugger->ProcessList().Current()->FTempBreakpoint) << pascal;
        EXPECT_EQ(Debugger->ProcessList().Current()->FTempBreakpoint->GetLineNumber(), pascal ? 3 : 4);
        EXPECT_THAT(proc.Calls, ElementsAre("run"));
        Debugger->Reset();
        Pump();
    }
}

}  // namespace
}  // namespace drossel::test
