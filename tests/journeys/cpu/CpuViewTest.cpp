#include <QApplication>
#include <QWheelEvent>

#include "controls/cpu/DisassemblerView.h"
#include "controls/cpu/DumpView.h"
#include "controls/cpu/RegisterView.h"
#include "debug-interface/KernelHolder.h"
#include "drossel/cpu/CPUPaneHost.h"
#include "drossel/cpu/DisView.h"
#include "drossel/cpu/DisViewEditView.h"
#include "drossel/cpu/DumpFrame.h"
#include "drossel/cpu/RegsFlagsFrame.h"
#include "drossel/cpu/StackFrame.h"
#include "drossel/cpu/VornDebugCmds.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Thread.h"
#include "drossel/engine/VornDebugOpts.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tests/journeys/debugging/CurrentDebugger.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Actions.h"
#include "ui/QtText.h"

namespace {

/// The registers of the stopped thread as the program has them now.
vorn::TContext Context() {
    drossel::TThread& thread = *CurrentDebugger().ProcessList().CurrentThread();
    thread.ResetContext();
    return thread.GetContext();
}

int LineOf(const std::string& fileName, std::string_view part) {
    const TStrings lines = SplitLines(ReadFile(fileName));
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos)
            return static_cast<int>(i) + 1;
    throw Exception(Format("%s has no \"%s\"", fileName, part));
}

/// A user who looks at the machine code of a stopped program and changes it as it runs.
struct CpuView : PascalProjects {
    /// Gives a command, a step named `what` of the stall meter's, and waits until the program pauses again, or ends.
    static void Await(std::string_view what, const std::function<void()>& command) {
        drossel::TDebugger& debugger = CurrentDebugger();
        bool paused = false;
        const auto handler = debugger.EvProcessStateChanged.Add(nullptr, [&](drossel::TProcess* process) {
            paused = paused || (process && drossel::IsPausedState(process->GetProcessState()));
        });
        const TFinally done([&] { debugger.EvProcessStateChanged.Remove(handler); });
        Call(what, command);
        WaitFor([&] { return paused || debugger.ProcessList().Items().empty(); });
        Settle();
    }
    /// The first address of a line's code.
    static uint64_t CodeOf(const std::string& fileName, int line) {
        drossel::TDebugger& debugger = CurrentDebugger();
        std::vector<vorn::TProcAddr> starts;
        const vorn::TCodePos pos = debugger.Frames().GetCodePos(fileName, line);
        vorn::CheckRetVal(debugger.ProcessList().Current()->VornProcess().GetLineCodes(pos, starts));
        if (starts.empty())
            throw Exception(Format("Line %d has no code", line));
        return vorn::GetFlatAddr(starts.front());
    }
    /// Whether the disassembly pane shows decoded instructions, among them the one at the address as the execution
    /// point, and no line that waits for a running program.
    static bool ShowsInstructionsAt(drossel::TDisViewFrame& frame, uint64_t address) {
        bool waiting = false, current = false;
        const auto& lines = frame.DisassemblerView1().Lines();
        for (const kiriv::TDisassemblyLine& line : lines) {
            if (line.Kind != kiriv::TDisassemblyLine::TKind::Instruction)
                continue;
            waiting = waiting || line.Text.ends_with("----");
            current = current || (line.Address == address && !line.Text.ends_with("----"));
        }
        return !lines.empty() && !waiting && current && frame.IsCurrentAddress(address);
    }
};

TEST_F(CpuView, StepsAnInstructionChangesARegisterWritesMemoryAndStopsAtAnAddress) {
    const std::string program =
        WriteProgram("cpu/Machine.spr", "  Value := 1;\n  Writeln(Value);\n  Writeln('between');\n  Writeln('done');",
                     {}, "var\n  Value: Integer;\n");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln(Value)"));
        Await("debugger.Run", [] { CurrentDebugger().Run(); });
        ASSERT_EQ(CurrentDebugger().GetProcessState(), TOTAProcessState::Stopped);

        // View CPU in the editor shows the code of the caret's line.
        const uint64_t done = CodeOf(program, LineOf(program, "Writeln('done')"));
        TEditBuffer& buffer = *Page().GetEditBuffer();
        ShowText(buffer, -1, static_cast<int>(buffer.GetText().find("Writeln('done')")));
        TAction* viewCPU = EditorActionLists().DebugActionList->Find("ecViewCPU");
        ASSERT_NE(viewCPU, nullptr);
        bool shown = false;
        Call("ecViewCPU", [&] { shown = viewCPU->Execute(); });
        ASSERT_TRUE(shown);
        auto& cpu = Get<drossel::TDisassemblyView>("CPU");
        WaitFor([&] { return cpu.isVisible() && !cpu.DisViewFrame().Disabled(); });
        EXPECT_EQ(cpu.DisViewFrame().GetDisassemblyViewAddress(), done);

        // The whole CPU view opens at the execution point.
        Menu("ViewCPUItem");
        EXPECT_EQ(cpu.DisViewFrame().GetDisassemblyViewAddress(), Context()[vorn::TRegister::RIP])
            << "the view opens at the execution point";
        Screenshot("cpu-view");

        // One instruction on.
        const uint64_t before = Context()[vorn::TRegister::RIP];
        Await("RunStepOverItem", [&] { Get<TAction>("RunStepOverItem").Execute(); });
        const uint64_t after = Context()[vorn::TRegister::RIP];
        EXPECT_NE(after, before);
        WaitFor([&] { return cpu.DisViewFrame().GetDisassemblyViewAddress() == after; });
        // The pane shows the instructions around the new execution point, decoded anew.
        WaitFor([&] { return ShowsInstructionsAt(cpu.DisViewFrame(), after); });

        // The stack pane selects the stack pointer, and stays where the user scrolls it when the windows hear of the
        // same thread again, as they do once the names its calls are declared with have come.
        auto& stack = cpu.StackViewFrame().DumpView();
        drossel::TThread& stopped = *CurrentDebugger().ProcessList().CurrentThread();
        uint64_t sp = 0;
        WaitFor([&] {
            sp = stopped.ContextReady(nullptr) ? stopped.GetContext()[vorn::TRegister::RSP] : 0;
            return sp != 0 && stack.SelectedOffset() == sp && !stack.RowAddresses().empty();
        });
        Settle();
        const TCpuAddress atStop = stack.TopOffset();
        const QPoint middle = stack.viewport()->rect().center();
        QWheelEvent turn(middle, stack.viewport()->mapToGlobal(middle), {}, {0, 120 * 40}, Qt::NoButton, {},
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(stack.viewport(), &turn);
        const TCpuAddress scrolled = stack.TopOffset();
        ASSERT_NE(scrolled, atStop);
        tavrin::DebugMgr->EvCurrentThreadChanged.Send(Ref<IOTAThread>(&stopped));
        Settle();
        EXPECT_EQ(stack.TopOffset(), scrolled) << "moved back by the same thread heard again";
        EXPECT_EQ(stack.SelectedOffset(), sp);

        // Search finds the bytes of a later line's code from the selected instruction on: memory is read aside, and
        // the view goes where they lie once the search has come to them.
        const std::string wanted = CurrentDebugger().ProcessList().Current()->ReadProcessMemory(done, 6);
        ASSERT_EQ(wanted.size(), 6u);
        TStrings typed;
        for (const char byte : wanted)
            typed.push_back(Format("$%.2x", static_cast<uint8_t>(byte)));
        const uint64_t searching = vorn::MainThreadWaits();
        ExpectDialog("Enter Search Bytes", [&](QWidget&) {
            Fill("LineInput", Join(typed, " "));
            Click("OKButton");
        });
        cpu.DisViewFrame().SearchBytes();
        WaitForDialogs();
        WaitFor([&] { return cpu.DisViewFrame().GetDisassemblyViewAddress() != after; });
        const uint64_t found = cpu.DisViewFrame().GetDisassemblyViewAddress();
        EXPECT_EQ(vorn::MainThreadWaits(), searching);
        EXPECT_GT(found, after);
        EXPECT_LE(found, done);
        EXPECT_EQ(CurrentDebugger().ProcessList().Current()->ReadProcessMemory(found, 6), wanted);

        // A register takes a typed value, which the pane shows once gdb has it; meanwhile the window waits for no
        // answer of gdb, and neither when it goes to an address, nor when a byte is typed into the dump.
        const uint64_t waits = vorn::MainThreadWaits();
        auto& registers = cpu.RegsFlagsViewFrame().RegisterView();
        registers.SetSelectedRegister(kiriv::TRegister::Rbx);
        ExpectDialog("Enter New Value", [](QWidget&) {
            Fill("LineInput", "4660");
            Click("OKButton");
        });
        cpu.RegsFlagsViewFrame().RegisterChangeProcedure({});
        WaitForDialogs();
        WaitFor([&] { return registers.Registers().Value(kiriv::TRegister::Rbx) == 4660; });

        // A byte typed into the dump goes into the variable.
        ExpectDialog("Enter Address to Position to", [](QWidget&) {
            Fill("LineInput", "@Value");
            Click("OKButton");
        });
        auto& dump = cpu.DumpViewFrame().DumpView();
        const TCpuAddress selected = dump.SelectedOffset();
        cpu.DumpViewFrame().DumpGotoAddress();
        WaitForDialogs();
        WaitFor([&] { return dump.SelectedOffset() != selected; });
        ExpectDialog("Enter New Value", [](QWidget&) {
            Fill("LineInput", "7");
            Click("OKButton");
        });
        cpu.DumpViewFrame().DumpChangeProcedure({});
        WaitForDialogs();
        WaitFor([&] { return dump.GetSelectedData().find(" 07 00 00 00 ") != std::string::npos; });
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        EXPECT_EQ(Context()[vorn::TRegister::RBX], 4660u);
        TOTAEvaluation value;
        WaitFor([&] {
            value = CurrentDebugger().Evaluate({.Expression = "Value"});
            return value.Result != TOTAEvaluateResult::Busy;
        });
        EXPECT_EQ(value.Text, "7");

        // The program stops at an address breakpoint. The dialog checks the address aside, and closes once the
        // evaluator has answered.
        const uint64_t target = done;
        const uint64_t adding = vorn::MainThreadWaits();
        ExpectDialog("Add Address Breakpoint", [&, target](QWidget& dialog) {
            Fill("AddressEdit", Format("$%x", target));
            Click("OKButton");
            WaitFor([&] { return !dialog.isVisible(); });
        });
        Menu("RunAddAddressBreakpointItem");
        WaitForDialogs();
        EXPECT_TRUE(tavrin::DebugMgr->FindBreakpoint(program, LineOf(program, "Writeln('done')")))
            << "the address starts a line, whose source breakpoint stands for it";
        EXPECT_EQ(vorn::MainThreadWaits(), adding);
        Await("debugger.Run", [] { CurrentDebugger().Run(); });
        ASSERT_EQ(CurrentDebugger().GetProcessState(), TOTAProcessState::Stopped);
        EXPECT_EQ(Context()[vorn::TRegister::RIP], target);

        // A memory window of its own, only the one asked for.
        Menu("ViewMemory3Item");
        ASSERT_NE(drossel::FindMemoryDumpWindow(3), nullptr);
        EXPECT_TRUE(drossel::FindMemoryDumpWindow(3)->isVisible());
        EXPECT_EQ(drossel::FindMemoryDumpWindow(1), nullptr);

        // The CPU page goes with the program.
        Call("debugger.Reset", [] { CurrentDebugger().Reset(); });
        WaitFor([] { return CurrentDebugger().ProcessList().Items().empty(); });
        WaitFor([] { return drossel::FindDisassemblyEditView() == nullptr; });
        EXPECT_THAT(FromQt(drossel::FindMemoryDumpWindow(3)->windowTitle()), HasSubstr("<disabled>"));
    });
}

TEST_F(CpuView, GoingToAnAddressInsideALineShowsThatLineInTheEditor) {
    // The line lies in a routine before the main program's code, which whatever the stop reads runs on into.
    const std::string program = WriteProgram("inside/Inside.spr", "  Writeln('one');\n  Later;", {},
                                             "procedure Later;\nbegin\n  Writeln('two');\nend;\n\n");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const int two = LineOf(program, "Writeln('two')");
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('one')"));
        Await("debugger.Run", [] { CurrentDebugger().Run(); });
        ASSERT_EQ(CurrentDebugger().GetProcessState(), TOTAProcessState::Stopped);

        // The second instruction of a line that nothing has read yet, as a caller's return address stands.
        const uint64_t start = CodeOf(program, two);
        std::string text;
        uint32_t size = 0;
        vorn::CheckRetVal(CurrentDebugger().ProcessList().Current()->VornProcess().Disassemble(
            vorn::GetNativeProcAddr(start), text, size));
        ASSERT_GT(size, 0u);
        EXPECT_NE(Page().EkView.Cursor.LineNum, two);
        ExpectDialog("Enter Address to Position to", [&](QWidget&) {
            Fill("LineInput", Format("$%x", start + size));
            Click("OKButton");
        });
        TAction* gotoAddress = EditorActionLists().DebugActionList->Find("ecGotoAddress");
        ASSERT_NE(gotoAddress, nullptr);
        bool asked = false;
        Call("ecGotoAddress", [&] { asked = gotoAddress->Execute(); });
        ASSERT_TRUE(asked);
        WaitForDialogs();
        WaitFor([&] {
            return drossel::FindDisassemblyEditView() ||
                   (FindTopEditView() && FindTopEditView()->EkView.Cursor.LineNum == two);
        });
        ASSERT_EQ(drossel::FindDisassemblyEditView(), nullptr) << "the line is shown, not its code";
        EXPECT_EQ(Page().EkView.Cursor.LineNum, two);
        Call("debugger.Reset", [] { CurrentDebugger().Reset(); });
        WaitFor([] { return CurrentDebugger().ProcessList().Items().empty(); });
    });
}

TEST_F(CpuView, WithTheStandaloneViewCodeGoesToTheDisassemblyWindowButEntireCPUToThePage) {
    const std::string program = WriteProgram("alone/Alone.spr", "  Writeln('one');\n  Writeln('two');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('one')"));
        Await("debugger.Run", [] { CurrentDebugger().Run(); });
        drossel::GlobalVornDebuggerOptions()->SetDisViewType(drossel::TDisassemblyViewType::dvtStandalone);

        Menu("ViewDisassemblyItem");
        drossel::TCPUDisassemblyView* window = drossel::FindDisassemblyWindow();
        ASSERT_NE(window, nullptr);
        WaitFor([&] { return window->isVisible() && !window->DisViewFrame().Disabled(); });
        EXPECT_EQ(window->DisViewFrame().GetDisassemblyViewAddress(), Context()[vorn::TRegister::RIP]);

        const uint64_t two = CodeOf(program, LineOf(program, "Writeln('two')"));
        drossel::ShowDisassemblyView(two, nullptr, drossel::TShowDisassemblyStyle::Explicit);
        EXPECT_EQ(window->DisViewFrame().GetDisassemblyViewAddress(), two);
        EXPECT_EQ(drossel::FindDisassemblyEditView(), nullptr);

        Menu("ViewCPUItem");
        EXPECT_NE(drossel::FindDisassemblyEditView(), nullptr);
        Call("debugger.Reset", [] { CurrentDebugger().Reset(); });
        WaitFor([] { return CurrentDebugger().ProcessList().Items().empty(); });
    });
}

TEST_F(CpuView, TheStackWindowShownAgainFollowsAStopThatCameWhileItWasHiddenAndElseStaysWhereTheUserLeftIt) {
    const std::string program = WriteProgram("hidden/Hidden.spr", "  Writeln('one');\n  Deeper;", {},
                                             "procedure Deeper;\nvar\n  Room: array[0..63] of Int64;\nbegin\n"
                                             "  Room[0] := 2;\n  Writeln(Room[0]);\nend;\n\n");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('one')"));
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln(Room[0])"));
        Await("debugger.Run", [] { CurrentDebugger().Run(); });
        ASSERT_EQ(CurrentDebugger().GetProcessState(), TOTAProcessState::Stopped);
        const uint64_t outer = Context()[vorn::TRegister::RSP];

        Menu("ViewStackItem");
        drossel::TCPUStackView* window = drossel::FindCPUStackWindow();
        ASSERT_NE(window, nullptr);
        const TDumpView& stack = window->StackViewFrame().DumpView();
        WaitFor([&] { return window->isVisible() && stack.SelectedOffset() == outer; });

        Call("close", [&] { window->close(); });
        Await("debugger.Run", [] { CurrentDebugger().Run(); });
        ASSERT_EQ(CurrentDebugger().GetProcessState(), TOTAProcessState::Stopped);
        const uint64_t inner = Context()[vorn::TRegister::RSP];
        ASSERT_NE(inner, outer);
        Menu("ViewStackItem");
        WaitFor([&] { return window->isVisible() && stack.SelectedOffset() == inner; });

        // With no stop since, the window comes back where the user moved it, two cells further.
        const uint64_t chosen = inner + 16;
        Call("select", [&] { window->StackViewFrame().DumpView().SetSelectedOffset(chosen); });
        Call("close", [&] { window->close(); });
        Menu("ViewStackItem");
        WaitFor([&] { return window->isVisible(); });
        Settle();
        EXPECT_EQ(stack.SelectedOffset(), chosen);

        Call("debugger.Reset", [] { CurrentDebugger().Reset(); });
        WaitFor([] { return CurrentDebugger().ProcessList().Items().empty(); });
    });
}

}  // namespace
