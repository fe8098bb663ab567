#include "controls/VirtualTree.h"
#include "controls/cpu/DumpView.h"
#include "debug-interface/KernelHolder.h"
#include "drossel/cpu/DisView.h"
#include "drossel/cpu/StackFrame.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Thread.h"
#include "tavrin/debugger/views/CallStac.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tests/journeys/debugging/CurrentDebugger.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Actions.h"

namespace {

/// A program whose main thread stops at a breakpoint while its worker sleeps in the C library.
constexpr std::string_view PairProgram =
    "program Pair;\n{$mode objfpc}\nuses cthreads, classes, sysutils;\n\n"
    "var\n  Started: Integer = 0;\n\n"
    "function Work(Data: Pointer): PtrInt;\nbegin\n"
    "  InterLockedIncrement(Started);\n  while True do\n    Sleep(10);\n"
    "  Result := 0;\nend;\n\n"
    "begin\n  BeginThread(@Work);\n  while Started = 0 do\n    Sleep(1);\n"
    "  Writeln('both');\nend.\n";

/// A user who looks at where the threads of a stopped program stand.
struct ThreadPlaces : PascalProjects {
    /// The rows of the Call Stack window, once it has read them.
    static TStrings CallStackRows() {
        auto& tree = Get<TVirtualTree>("CallStackTree");
        WaitFor(
            [&] { return tree.RootNodeCount() > 0 && !Get<tavrin::TCallStackWindow>("CallStackWindow").Waiting(); });
        TStrings rows;
        for (int index = 0; index < static_cast<int>(tree.RootNodeCount()); ++index)
            rows.push_back(tree.OnGetText(*tree.Child(nullptr, index), 0));
        return rows;
    }
    /// The program stopped at its breakpoint, with the thread that stopped there and the worker.
    struct TStop {
        drossel::TProcess& Process;
        Ref<drossel::TThread> Stopped, Worker;
    };
    static TStop StopWithTheWorker(const std::string& program) {
        tavrin::DebugMgr->ToggleBreakpoint(program, 20);
        Menu("RunRunItem");
        WaitFor([] { return tavrin::DebugMgr->GetProcessState() == TOTAProcessState::Stopped; });
        Settle();
        drossel::TProcess& process = *CurrentDebugger().ProcessList().Current();
        WaitFor([&] { return process.GetThreads().size() == 2; });
        TStop stop{process, CurrentDebugger().ProcessList().CurrentThread(), nullptr};
        for (const auto& thread : process.GetThreads())
            if (thread.Get() != stop.Stopped.Get())
                stop.Worker = dynamic_cast<drossel::TThread*>(thread.Get());
        if (!stop.Stopped || !stop.Worker)
            throw Exception("The program's two threads were not there at its stop");
        return stop;
    }
    /// Where the thread stands, or another of its registers, as they read now.
    static uint64_t RegistersSay(drossel::TThread& thread, vorn::TRegister reg = vorn::TRegister::RIP) {
        thread.ResetContext();
        return thread.GetContext()[reg];
    }
    /// Whether the CPU view's stack pane selects the stack pointer and shows its row.
    static bool ShowsStackPointer(drossel::TDisassemblyView& cpu, uint64_t sp) {
        const TDumpView& stack = cpu.StackViewFrame().DumpView();
        const std::vector<TCpuAddress> rows = stack.RowAddresses();
        return stack.SelectedOffset() == sp && !rows.empty() && sp >= rows.back() &&
               sp < rows.front() + stack.BytesPerRow();
    }
};

TEST_F(ThreadPlaces, ChoosingAnotherThreadShowsWhereItStandsAndItsCallsWithoutWaitingForTheDebugger) {
    const std::string program = Write("pair/Pair.spr", PairProgram);
    Run({"-NS", program}, [&] {
        const TStop stop = StopWithTheWorker(program);
        drossel::TProcess& process = stop.Process;
        const Ref<drossel::TThread> stopped = stop.Stopped, other = stop.Worker;

        Menu("DebugCallStackCommand");
        EXPECT_THAT(CallStackRows(), testing::Contains(testing::HasSubstr("line 20")));
        Menu("ViewCPUItem");
        auto& cpu = Get<drossel::TDisassemblyView>("CPU");
        WaitFor([&] { return cpu.isVisible() && !cpu.DisViewFrame().Disabled(); });
        WaitFor([&] { return cpu.DisViewFrame().GetDisassemblyViewAddress() != 0; });
        const uint64_t atStop = cpu.DisViewFrame().GetDisassemblyViewAddress();
        const uint64_t stoppedSp = RegistersSay(*stopped, vorn::TRegister::RSP);
        WaitFor([&] { return ShowsStackPointer(cpu, stoppedSp); });
        // The user has scrolled the stack pane away from the stack pointer.
        TDumpView& stack = cpu.StackViewFrame().DumpView();
        stack.SetTopOffset(stoppedSp + 0x10000);

        // The worker is chosen through the process, as a list of the threads chooses one, and the CPU view goes where
        // it stands once gdb has told, asked aside.
        const uint64_t waits = vorn::MainThreadWaits();
        Call("SetCurrentThread", [&] { process.SetCurrentThread(Ref<IOTAThread>(other.Get())); });
        WaitFor([&] { return cpu.DisViewFrame().GetDisassemblyViewAddress() != atStop; });
        Settle();
        // The Call Stack window shows the worker's calls, read aside.
        const TStrings rows = CallStackRows();
        EXPECT_THAT(rows, testing::Contains(testing::HasSubstr("Work")));
        EXPECT_THAT(rows, testing::Not(testing::Contains(testing::HasSubstr("line 20"))));
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        const uint64_t shown = cpu.DisViewFrame().GetDisassemblyViewAddress();
        EXPECT_TRUE(cpu.DisViewFrame().IsCurrentAddress(shown));
        EXPECT_EQ(shown, RegistersSay(*other));
        // The stack pane goes to the worker's stack pointer, wherever the user had scrolled it.
        const uint64_t workerSp = RegistersSay(*other, vorn::TRegister::RSP);
        WaitFor([&] { return ShowsStackPointer(cpu, workerSp); });

        // And back to the thread that stopped, at the breakpoint's line.
        Call("SetCurrentThread", [&] { process.SetCurrentThread(Ref<IOTAThread>(stopped.Get())); });
        WaitFor([&] { return cpu.DisViewFrame().GetDisassemblyViewAddress() == atStop; });
        EXPECT_EQ(atStop, RegistersSay(*stopped));
        WaitFor([&] { return ShowsStackPointer(cpu, stoppedSp); });
        Menu("RunResetItem");
        WaitFor([] { return tavrin::DebugMgr->GetProcessCount() == 0; });
    });
}

TEST_F(ThreadPlaces, ShowExecutionPointOfAThreadInTheLibrariesShowsItsCodeWithoutWaitingForTheDebugger) {
    const std::string program = Write("pair/Pair.spr", PairProgram);
    Run({"-NS", program}, [&] {
        const TStop stop = StopWithTheWorker(program);
        drossel::TProcess& process = stop.Process;
        const Ref<drossel::TThread> other = stop.Worker;

        Menu("ViewCPUItem");
        auto& cpu = Get<drossel::TDisassemblyView>("CPU");
        WaitFor([&] { return cpu.isVisible() && cpu.DisViewFrame().GetDisassemblyViewAddress() != 0; });
        const uint64_t atStop = cpu.DisViewFrame().GetDisassemblyViewAddress();

        // The worker sleeps in the C library, where no line is: Show Execution Point, chosen before gdb has told where
        // the worker stands, shows its code in the CPU view once it has, and the window never waits for gdb meanwhile
        // for the worker's place, its code or its calls.
        const uint64_t waits = vorn::MainThreadWaits();
        Call("SetCurrentThread", [&] { process.SetCurrentThread(Ref<IOTAThread>(other.Get())); });
        Menu("RunShowExecutionPointItem");
        WaitFor([&] { return cpu.DisViewFrame().GetDisassemblyViewAddress() != atStop; });
        Settle();
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        EXPECT_TRUE(cpu.DisViewFrame().IsCurrentAddress(cpu.DisViewFrame().GetDisassemblyViewAddress()));
        EXPECT_EQ(cpu.DisViewFrame().GetDisassemblyViewAddress(), RegistersSay(*other));
        Menu("RunResetItem");
        WaitFor([] { return tavrin::DebugMgr->GetProcessCount() == 0; });
    });
}

TEST_F(ThreadPlaces, ViewCpuAtTheCaretWithTheWorkerChosenShowsTheLinesCodeWithoutWaitingForTheDebugger) {
    const std::string program = Write("pair/Pair.spr", PairProgram);
    Run({"-NS", program}, [&] {
        const TStop stop = StopWithTheWorker(program);
        TEditBuffer& buffer = *Page().GetEditBuffer();
        ShowText(buffer, -1, static_cast<int>(buffer.GetText().find("Writeln('both')")));
        TAction* viewCPU = tavrin::EditorActionLists().DebugActionList->Find("ecViewCPU");
        ASSERT_NE(viewCPU, nullptr);

        // The caret's line is looked for in the program's units without waiting for gdb to tell where the worker,
        // just chosen, stands.
        const uint64_t waits = vorn::MainThreadWaits();
        Call("SetCurrentThread", [&] { stop.Process.SetCurrentThread(Ref<IOTAThread>(stop.Worker.Get())); });
        Call("ecViewCPU", [&] { viewCPU->Execute(); });
        WaitFor([&] { return ShownCpuView() && ShownCpuView()->DisViewFrame().GetDisassemblyViewAddress() != 0; });
        Settle();
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        EXPECT_EQ(
            stop.Process
                .FindSourceLine(vorn::GetNativeProcAddr(ShownCpuView()->DisViewFrame().GetDisassemblyViewAddress()))
                .LineNo,
            20u);
        Menu("RunResetItem");
        WaitFor([] { return tavrin::DebugMgr->GetProcessCount() == 0; });
    });
}

}  // namespace
