// The scripted kernel's names come first: the widgets' headers bring a second meaning of Ok.
#include "tests/drossel/engine/Engine.h"

#include "base/Process.h"
#include "controls/cpu/RegisterView.h"
#include "debug-interface/KernelHolder.h"
#include "drossel/cpu/CpuDebugger.h"
#include "drossel/cpu/DisFrame.h"
#include "drossel/cpu/RegsFlagsFrame.h"
#include "tests/support/Gui.h"

namespace drossel::test {
namespace {

/// A small program compiled by fpc and debugged by gdb, stopped at its first line.
struct TRealCpuTest : tavrin::TDebuggerTest {
    TRealCpuTest() {
        Debugger = New<TTestDebugger>();
        tavrin::DebugMgr->RegisterDebugger(Debugger);
        tavrin::DebugMgr->ActivateDebugger(Debugger);
    }
    ~TRealCpuTest() override {
        // The program runs to its end, and the kernel lets go of its objects as it reports that.
        if (Debugger->ProcessList().Current())
            Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
        EXPECT_TRUE(WaitUntil([this] { return Debugger->ProcessList().Items().empty(); }));
        tavrin::DebugMgr->UnregisterDebugger(Debugger);
        Debugger = nullptr;
    }

    bool Start() {
        const std::string source = Folder / "steps.pas";
        CopyFile(Format("%s/tests/drossel/cpu/steps.pas", LINTERA_SOURCE_DIR), source, TOverwrite::Yes);
        const auto compiled = RunProcess({{"fpc", "-g", "-O-", "-FU" + Folder.Path(), source}});
        if (compiled.ExitCode != 0) {
            ADD_FAILURE() << compiled.Output;
            return false;
        }
        Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {.ExeName = Folder / "steps"});
        return Stopped();
    }
    bool Stopped() {
        return WaitUntil(
            [this] {
                return Debugger->ProcessList().Current() && Debugger->GetProcessState() == TOTAProcessState::Stopped;
            },
            TMilliseconds(60'000));
    }

    Ref<TTestDebugger> Debugger;
};

TEST_F(TRealCpuTest, SteppingOneInstructionMovesTheMarkAndAChangedRegisterReachesTheProgram) {
    ASSERT_TRUE(Start());
    TDisViewFrame pane;
    TRegsFlagsViewFrame registers;
    TCpuDebugger* cpu = CpuDebuggerOf(Debugger.Get());
    pane.CurrentDebuggerChanged(cpu);
    registers.CurrentDebuggerChanged(cpu);
    pane.EditViewShown();

    // What the panes show is asked of gdb without waiting, and shows once it is there.
    const uint64_t waits = vorn::MainThreadWaits();
    const TCpuAddress before = pane.CurrentAddress();
    ASSERT_NE(before, 0u);
    EXPECT_EQ(pane.GetDisassemblyViewAddress(), before);
    TCpuAddress next = before;
    std::string text;
    // Until its bytes are read the line says so.
    EXPECT_TRUE(WaitUntil([&] {
        next = before;
        text = pane.Disassemble(next);
        return text.find("…") == std::string::npos;
    }));
    EXPECT_NE(text.find("mov"), std::string::npos) << text;  // i := 1
    EXPECT_EQ(pane.NextAddress(before), next);
    EXPECT_TRUE(WaitUntil([&] { return pane.PrevAddress(next) == before; }));
    registers.InternalUpdate(false);
    EXPECT_TRUE(WaitUntil([&] { return registers.RegisterView().Registers().Value(kiriv::TRegister::Rip) == before; }));
    EXPECT_EQ(vorn::MainThreadWaits(), waits);

    Debugger->RunControl().Run(nullptr, TOTARunMode::InstStepInto, {});
    ASSERT_TRUE(WaitUntil([&] { return Stopped() && pane.CurrentAddress() != before; }, TMilliseconds(60'000))) << text;
    pane.DebugUpdate(cpu);
    EXPECT_EQ(pane.CurrentAddress(), next) << FormatCpuAddress(before) << " " << text;
    EXPECT_EQ(pane.GetDisassemblyViewAddress(), next);
    EXPECT_TRUE(pane.IsCurrentAddress(next));

    // A change that the user types reaches the program without waiting, and the pane shows it once it has.
    registers.InternalUpdate(false);
    const uint64_t changing = vorn::MainThreadWaits();
    registers.InternalChangeRegValue(kiriv::TRegister::R12, TRegsFlagsViewFrame::TChangeRegType::Value, 0x1234);
    registers.InternalChangeRegValue(kiriv::TRegister::R12, TRegsFlagsViewFrame::TChangeRegType::Inc);
    EXPECT_TRUE(WaitUntil([&] { return registers.RegisterView().Registers().Value(kiriv::TRegister::R12) == 0x1235; }));
    EXPECT_EQ(vorn::MainThreadWaits(), changing);
    Debugger->ProcessList().CurrentThread()->ResetContext();
    EXPECT_EQ(Debugger->ProcessList().CurrentThread()->GetContext()[vorn::TRegister::R12], 0x1235u);
}

TEST_F(TRealCpuTest, ABreakpointToggledInThePaneStopsTheProgramThere) {
    ASSERT_TRUE(Start());
    TDisViewFrame pane;
    TCpuDebugger* cpu = CpuDebuggerOf(Debugger.Get());
    pane.CurrentDebuggerChanged(cpu);
    pane.EditViewShown();

    const auto first = pane.FindSourceLine(pane.CurrentAddress());
    ASSERT_TRUE(first);
    TCPUSourcePos writeln = first->Pos;
    writeln.Line += 2;  // writeln(i)
    const auto code = pane.FindLineCode(writeln);
    ASSERT_TRUE(code);
    const TCpuAddress target = code->first;
    pane.DisassemblerView1().SetSelectedAddress(target);
    pane.ToggleBreakpoint(false);
    const auto placed = [&] { return pane.FindBreakpoint(vorn::GetNativeProcAddr(target)); };
    ASSERT_TRUE(placed());
    EXPECT_EQ(placed()->GetLineNumber(), static_cast<int>(writeln.Line))
        << "where a line starts, the line's source breakpoint is the one toggled";

    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    ASSERT_TRUE(WaitUntil([&] { return Stopped() && pane.CurrentAddress() == target; }, TMilliseconds(60'000)))
        << FormatCpuAddress(pane.CurrentAddress()) << " " << FormatCpuAddress(target);
    pane.DebugUpdate(cpu);
    EXPECT_EQ(pane.GetDisassemblyViewAddress(), target);
    EXPECT_TRUE(pane.IsCurrentAddress(target));

    // Toggling it once more takes it away.
    pane.ToggleBreakpoint(false);
    EXPECT_FALSE(placed());
}

}  // namespace
}  // namespace drossel::test
