/*
 * Tests the disassembly pane on a few instructions laid out by hand in a scripted process, whose
 * code, symbols, memory and thread state the tests change directly. Code() starts the program,
 * binds the pane and adds the instructions; the tests then call the pane's methods or trigger its
 * menu items, and compare lines, selection, breakpoints and thread with what they expect. Some
 * tests hold back the code or the thread's place, to check what the pane shows until the answer
 * comes and that it catches up afterwards.
 */
#include <QTest>

#include "tests/drossel/cpu/CpuPanes.h"
#include "controls/cpu/AddressStatus.h"
#include "drossel/cpu/DisFrame.h"
#include "drossel/engine/VornDebugOpts.h"
#include "ui/Menus.h"

namespace drossel::test {
namespace {

using testing::ElementsAre;
using testing::Optional;

/// push rbp; mov rbp,rsp; jz back to the push, with a run of one-byte instructions before them.
struct TDisassemblyTest : TCpuPaneTest<TDisViewFrame> {
    // The gaps are the instruction lengths: push takes one byte, mov three and jz two, so they
    // start at 0x401000, 0x401001, 0x401004 and 0x401006. Changing the bytes in Code() means
    // changing these too.
    static constexpr uint64_t Push = Entry, Mov = Entry + 1, Jz = Entry + 4, Ret = Entry + 6;

    TDisViewFrame& Code() {
        TDisViewFrame& pane = Bind();
        // Forty bytes of one-byte instructions, so that decoding from any address in the run
        // arrives exactly at Push. The search for a previous instruction depends on that.
        for (uint64_t address = Entry - 40; address < Entry; ++address)
            Proc().AddCode(address, "nop", {0x90});
        Proc().AddCode(Push, "push rbp", {0x55});
        Proc().AddCode(Mov, "mov rbp,rsp", {0x48, 0x89, 0xe5});
        // The displacement 0xfa is -6, counted from the end of the two-byte jump: 0x401006 - 6 =
        // 0x401000, the address of Push.
        vorn::TInstruction& jz = Proc().AddCode(Jz, "jz 0x401000", {0x74, 0xfa});
        // Operand and BranchTarget start out equal but are used apart: the branch mark test
        // changes the target alone, the status line test the operand of another instruction.
        jz.Operand = jz.BranchTarget = vorn::GetNativeProcAddr(Push);
        jz.Conditional = true;
        Proc().AddCode(Ret, "ret", {0xc3});
        return pane;
    }
    // Moves the address on to the next line, so callers pass a variable and can check where it
    // ended.
    std::string Line(TCpuAddress& address) { return Pane.Disassemble(address); }
    // Updates the menu before handing it out, because what its items show depends on the pane's
    // state at that moment. Items should be looked up through this again after a change.
    TMenu& Menu() {
        Pane.CPUPaneMenu().Update();
        return Pane.CPUPaneMenu();
    }
    bool Shows(std::string_view item) { return FindMenuItem(&Menu(), item)->isVisible(); }
};

TEST_F(TDisassemblyTest, LinesShowTheColumnsAskedForAndWhatCannotBeRead) {
    Code();
    const struct {
        bool address;
        TDisassemblyShowOpcode opcodes;
        uint64_t at;
        std::string text;
        uint64_t next;
    } cases[] = {
        {true, TDisassemblyShowOpcode::Always, Push, "00401000 55" + std::string(14, ' ') + " push rbp", Mov},  // eight cells
        {true, TDisassemblyShowOpcode::Always, Mov, "00401001 4889E5           mov rbp,rsp", Jz},
        {true, TDisassemblyShowOpcode::Never, Mov, "00401001 mov rbp,rsp", Jz},
        {false, TDisassemblyShowOpcode::Never, Mov, "mov rbp,rsp", Jz},
        {true, TDisassemblyShowOpcode::Never, 0x500000, "00500000 ????", 0x500001},
        {true, TDisassemblyShowOpcode::Never, 0x123456789a, "000000123456789A ????", 0x123456789b},
    };
    for (const auto& c : cases) {
        Pane.SetShowAddress(c.address);
        Pane.SetShowOpcodes(c.opcodes);
        TCpuAddress address = c.at;
        EXPECT_EQ(Line(address), c.text);
        EXPECT_EQ(address, c.next) << c.text;
    }
}

TEST_F(TDisassemblyTest, APaneMadeWhileDisassemblyCachingIsOffDecodesEveryLineAnew) {
    TVornDebugOptions* options = GlobalVornDebuggerOptions();
    ASSERT_NE(options, nullptr);
    // The option is global and a pane takes it over when it is made: the fixture's Pane existed
    // before and goes on caching. It is set back ahead of the checks, so a failing check cannot
    // leave it off for later tests.
    options->SetDisassemblyCaching(false);
    TDisViewFrame uncached;
    options->SetDisassemblyCaching(true);
    EXPECT_TRUE(uncached.DisassemblerView1().DisableCaching());
    EXPECT_FALSE(Pane.DisassemblerView1().DisableCaching());
}

TEST_F(TDisassemblyTest, WhileTheProgramRunsLinesAreDashesAndAreDecodedAgainAtTheStop) {
    Code();
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    Pane.RunDebugUpdate(Cpu);
    TCpuAddress address = Mov;
    EXPECT_EQ(Line(address), "00401001 ----");
    // The mov is three bytes long, but while the program runs its code is not decoded, so the step
    // is a single byte.
    EXPECT_EQ(address, Mov + 1);
    EXPECT_TRUE(Pane.Disabled());

    Kernel.Session->Queue.push_back([this] { Proc().StopThread(1, vorn::stop::Plain, Mov); });
    Pump();
    // The stop has to replace the dashes with decoded text; lines kept from the run would still
    // end in "----".
    Pane.DebugUpdate(Cpu);
    EXPECT_FALSE(Pane.Disabled());
    EXPECT_EQ(Pane.GetDisassemblyViewAddress(), Mov);  // it follows the execution point
    const auto& lines = Pane.DisassemblerView1().Lines();
    EXPECT_TRUE(std::ranges::none_of(lines, [](const auto& line) { return line.Text.ends_with("----"); }));
}

TEST_F(TDisassemblyTest, LinesWhoseCodeIsStillBeingReadShowSoAndFillInOnceItHasCome) {
    Code();
    Proc().Symbols[Push] = {"main", vorn::TSymbolKind::Exact};
    Pane.SetShowOpcodes(TDisassemblyShowOpcode::Never);
    // From here on requests for code are held in CodeWaiters, so it has to be set before
    // SetTopAddress makes the pane ask for its lines.
    Proc().CodeLater = true;
    Pane.DisassemblerView1().SetTopAddress(Push);
    const auto texts = [&] {
        std::vector<std::string> shown;
        for (const auto& line : Pane.DisassemblerView1().Lines())
            shown.push_back(line.Text);
        return shown;
    };
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts().front(), "00401000 …");
    EXPECT_TRUE(std::ranges::none_of(texts(), [](const std::string& text) { return text.ends_with("push rbp"); }));
    ASSERT_FALSE(Proc().CodeWaiters.empty());
    // Switched off before the waiters are called, so that the lines they fill in find their code
    // at once and are not held back again.
    Proc().CodeLater = false;
    // The list is emptied before its entries are called, since a call may add a new waiter while
    // the loop is running.
    for (auto& ready : std::exchange(Proc().CodeWaiters, {}))
        ready();
    std::vector<std::string> filled = texts();
    // Keeps the first three lines for the comparison. The minimum matters: resizing a shorter list
    // to 3 would pad it with empty strings. The label line "main:" comes in with the code; before
    // that, the line of the address was the first.
    filled.resize(std::min<size_t>(filled.size(), 3));
    EXPECT_THAT(filled, ElementsAre("main:", "00401000 push rbp", "00401001 mov rbp,rsp"));
}

TEST_F(TDisassemblyTest, ThePreviousInstructionIsFoundByDecodingForward) {
    Code();
    EXPECT_EQ(Pane.PrevAddress(Jz), Mov);
    EXPECT_EQ(Pane.PrevAddress(Mov), Push);
    // Mov + 1 is 0x401002. A chain through the nops goes 0x401000, 0x401001, 0x401004 and so steps
    // over it, and 0 stands for no answer.
    EXPECT_EQ(Pane.PrevAddress(Mov + 1), 0u) << "no chain lands inside an instruction";
    EXPECT_EQ(Pane.PrevAddress(10), 0u) << "nothing decodes near address 0";
    EXPECT_EQ(Pane.NextAddress(Mov), Jz);
    EXPECT_EQ(Pane.NextAddress(0x500000), 0x500001u);
}

TEST_F(TDisassemblyTest, OnlyExactSymbolStartsAreLabels) {
    Code();
    // Three near cases: an exact symbol is a label; one marked exact whose name has an offset,
    // "main+1", is not; nor is a plain name that was found with an offset.
    Proc().Symbols[Push] = {"main", vorn::TSymbolKind::Exact};
    Proc().Symbols[Mov] = {"main+1", vorn::TSymbolKind::Exact};
    Proc().Symbols[Jz] = {"main", vorn::TSymbolKind::WithOffset};
    EXPECT_THAT(Pane.Label(Push), Optional(std::string("main")));
    EXPECT_EQ(Pane.Label(Mov), std::nullopt);
    EXPECT_EQ(Pane.Label(Jz), std::nullopt);
}

TEST_F(TDisassemblyTest, SourceLinesShowTheirTextOnlyWhileTheFileIsOpen) {
    Bind();
    const auto line = Pane.FindSourceLine(Line3);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->LineAddress, Line3);
    EXPECT_EQ(line->Pos.Line, 3u);
    EXPECT_EQ(Pane.FileName(line->Pos), Source);
    // A line with a single range of code reaches to the first address of the next line.
    EXPECT_THAT(Pane.FindLineCode(line->Pos), Optional(std::pair<TCpuAddress, TCpuAddress>{Line3, Line4 - Line3}));

    // The line's place is known without the file, its text is not. Once the file is open, its
    // third line, " \t a;", is shown without the leading blanks.
    EXPECT_EQ(Pane.SourceText(line->Pos), std::nullopt);
    Open("program app;\nbegin\n \t a;\n  b;\nend.\n", "app.pas");
    EXPECT_THAT(Pane.SourceText(line->Pos), Optional(std::string("a;")));
}

TEST_F(TDisassemblyTest, TogglingAddsRemovesAndEnablesAddressBreakpoints) {
    Code();
    Pane.DisassemblerView1().SetSelectedAddress(Mov);
    // Looks the breakpoint up anew at each call, because the toggles below remove it and make
    // another.
    const auto at = [&] { return Pane.FindBreakpoint(vorn::GetNativeProcAddr(Mov)); };

    Pane.ToggleBreakpoint(false);
    ASSERT_TRUE(at());
    EXPECT_TRUE(Pane.IsBreakpoint(Mov));
    Pane.ToggleBreakpoint(false);
    EXPECT_FALSE(at());

    Pane.ToggleBreakpoint(true);  // Ctrl on an empty line: a disabled one, which is not coloured
    ASSERT_TRUE(at());
    EXPECT_FALSE(at()->GetEnabled());
    EXPECT_FALSE(Pane.IsBreakpoint(Mov));
    // With Ctrl a second toggle enables the disabled breakpoint, where the plain toggle above
    // removed the one it found.
    Pane.ToggleBreakpoint(true);
    EXPECT_TRUE(at()->GetEnabled());
}

TEST_F(TDisassemblyTest, ASourceBreakpointShowsOnItsLinesFirstInstructionAndGoesThroughTheManager) {
    Break(3);
    Bind();
    TBaseBreakpoint* breakpoint = Pane.FindBreakpoint(vorn::GetNativeProcAddr(Line3));
    ASSERT_TRUE(breakpoint);
    EXPECT_EQ(breakpoint->GetLineNumber(), 3);
    EXPECT_FALSE(Pane.FindBreakpoint(vorn::GetNativeProcAddr(Line3 + 1)));
    EXPECT_FALSE(Pane.IsBreakpoint(Line3)) << "the colouring is for address breakpoints";

    Pane.DisassemblerView1().SetSelectedAddress(Line3);
    // The breakpoint belongs to the source line, so toggling it in the pane must take it out of
    // the manager's list, not just out of the pane.
    Pane.ToggleBreakpoint(false);
    EXPECT_TRUE(tavrin::DebugMgr->Breakpoints.Items().empty());
}

TEST_F(TDisassemblyTest, TheBranchMarkFollowsTheJumpAtTheExecutionPoint) {
    Code();
    // A reference into the process's code, so the changes below reach the pane's next question
    // directly. Push lies before the jump and gives Backward, Ret lies after it and gives Forward.
    // In the last step WillBranch is still set, yet a jump that is not conditional gets no mark.
    vorn::TInstruction& jz = Proc().Code[Jz];
    EXPECT_EQ(Pane.BranchMarkAt(Jz), TBranchMark::None) << "a conditional jump that is not taken";
    jz.WillBranch = true;
    EXPECT_EQ(Pane.BranchMarkAt(Jz), TBranchMark::Backward);
    jz.BranchTarget = vorn::GetNativeProcAddr(Ret);
    EXPECT_EQ(Pane.BranchMarkAt(Jz), TBranchMark::Forward);
    jz.BranchTarget.reset();
    EXPECT_EQ(Pane.BranchMarkAt(Jz), TBranchMark::Unknown);
    jz.Conditional = false;
    EXPECT_EQ(Pane.BranchMarkAt(Jz), TBranchMark::None);
}

TEST_F(TDisassemblyTest, TheStatusLineShowsTheThreadAndTheTargetOrTheValueAddressed) {
    Code();
    vorn::TInstruction& mov = Proc().Code[Mov];
    mov.Operand = vorn::GetNativeProcAddr(0x600000);
    mov.Memory = true;
    // The bytes 1 to 8 are read as one little-endian number, 0x0807060504030201, and shown without
    // the leading zero as 807060504030201.
    for (uint64_t i = 0; i < 8; ++i)
        Proc().Memory[0x600000 + i] = static_cast<uint8_t>(i + 1);
    Pane.UpdateAddressStatus();
    Pane.DisassemblerView1().SetSelectedAddress(Jz);
    EXPECT_EQ(Pane.AddressStatus().Text(), "Thread #1001  -> 00401000");
    Pane.DisassemblerView1().SetSelectedAddress(Mov);
    EXPECT_EQ(Pane.AddressStatus().Text(), "Thread #1001  00600000 = 807060504030201");
    mov.Operand = vorn::GetNativeProcAddr(0x700000);
    // The selection has not moved since the operand was changed, so the status has to be updated
    // explicitly. Nothing can be read at 0x700000, and question marks take the place of the value.
    Pane.UpdateAddressStatus();
    EXPECT_EQ(Pane.AddressStatus().Text(), "Thread #1001  00700000 = ????????");
}

TEST_F(TDisassemblyTest, FollowPreviousAndCallerMoveTheSelectionAndRemember) {
    Code();
    Pane.DisassemblerView1().SetSelectedAddress(Jz);
    Pane.Previous();
    EXPECT_EQ(Pane.GetDisassemblyViewAddress(), Jz) << "nothing remembered yet";
    Pane.Follow();
    EXPECT_EQ(Pane.GetDisassemblyViewAddress(), Push);
    // Previous also remembers the place it leaves, so calling it repeatedly goes back and forth
    // between two addresses, here Jz and Push.
    Pane.Previous();
    EXPECT_EQ(Pane.GetDisassemblyViewAddress(), Jz);
    Pane.Previous();
    EXPECT_EQ(Pane.GetDisassemblyViewAddress(), Push);

    Thread().Frames = {"inner", "outer"};
    // The first entry is the frame the thread is in, the second its caller, so Caller goes to
    // Line4.
    Thread().FramePcs = {Jz, Line4};
    Pane.Caller();
    EXPECT_EQ(Pane.GetDisassemblyViewAddress(), Line4);
}

TEST_F(TDisassemblyTest, NewEIPMovesTheExecutionPoint) {
    Code();
    Pane.DisassemblerView1().SetSelectedAddress(Ret);
    Pane.NewEIP();
    EXPECT_EQ(Thread().Pc, Ret);
    EXPECT_TRUE(Pane.IsCurrentAddress(Ret));
}

// Code written while the pane is hidden, as by Evaluate/Modify or another pane, shows once the pane is shown again, as
// it would have at once while shown; the pane stays where the user left it.
TEST_F(TDisassemblyTest, CodeWrittenWhileThePaneIsHiddenShowsOnceItIsShownAgain) {
    Code();
    // Connects the pane, so that it hears of the memory change from the debug manager; the test
    // itself tells it nothing but that it is hidden and shown.
    ConnectCpuPane(Pane);
    Pane.SetShowOpcodes(TDisassemblyShowOpcode::Never);
    Pane.resize(400, 300);
    Pane.show();
    Pane.EditViewShown();
    Pane.DisassemblerView1().SetTopAddress(Push);
    // Finds the line by its address and not by its position, which other lines may shift. An empty
    // answer means that the address is not shown.
    const auto first = [&] {
        for (const auto& line : Pane.DisassemblerView1().Lines())
            if (line.Text.starts_with("00401000"))
                return line.Text;
        return std::string();
    };
    ASSERT_EQ(first(), "00401000 push rbp");

    Pane.EditViewHidden();
    // The new instruction is one byte long like the push it replaces, so the lines after it keep
    // their addresses.
    Proc().AddCode(Push, "int3", {0xcc});
    tavrin::DebugMgr->ProcessMemoryChanged(false);
    Pane.EditViewShown();
    EXPECT_EQ(first(), "00401000 int3");
    EXPECT_EQ(Pane.DisassemblerView1().TopAddress(), Push);
}

// Lines painted while the thread's place is still being asked for, as after the current thread was changed while the
// pane was hidden, mark no execution point and wait on one question; the pane is repainted once the place has come.
TEST_F(TDisassemblyTest, LinesPaintedWhileThePlaceIsAskedForAreRepaintedOnceItHasCome) {
    Code();
    Thread().Pc = Mov;
    Thread().PlaceAsked = true;
    Pane.resize(400, 300);
    Pane.show();
    for (const uint64_t address : {Push, Mov, Jz, Ret, Mov})
        EXPECT_FALSE(Pane.IsCurrentAddress(address));
    EXPECT_EQ(Thread().PlaceWaiters.size(), 1u) << "asked once, however many lines are painted";
    // A question that the kernel dropped, as it does at the next stop, is asked anew.
    Thread().PlaceWaiters.clear();
    EXPECT_FALSE(Pane.IsCurrentAddress(Mov));
    EXPECT_EQ(Thread().PlaceWaiters.size(), 1u);

    struct TPaints : QObject {
        // The comma operator counts a paint event and then returns false, so that the event still
        // reaches the viewport.
        bool eventFilter(QObject*, QEvent* event) override { return Count += event->type() == QEvent::Paint, false; }
        int Count = 0;
    } paints;
    QWidget* viewport = Pane.DisassemblerView1().viewport();
    viewport->installEventFilter(&paints);
    // Lets the paints caused by showing the pane happen first and clears the count, so that a
    // paint counted later comes from TellPlace.
    QCoreApplication::processEvents();
    paints.Count = 0;
    Thread().TellPlace();
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.Count > 0; }));
    EXPECT_TRUE(Pane.IsCurrentAddress(Mov));
    EXPECT_FALSE(Pane.IsCurrentAddress(Push));
    viewport->removeEventFilter(&paints);
}

TEST_F(TDisassemblyTest, TheBreakpointItemsShowOnlyAfterARightClickInTheGutterOnABreakpoint) {
    Code();
    Pane.DisassemblerView1().SetSelectedAddress(Mov);
    EXPECT_FALSE(Shows("CPUEnableBreakpointItem"));
    Pane.ToggleBreakpoint(false);
    EXPECT_FALSE(Shows("CPUEnableBreakpointItem")) << "opened away from the gutter";
    // Sends the press at the left edge, in the gutter, while the selected line has a breakpoint.
    // The same menu opened before it, with the breakpoint already there, did not show the items.
    Pane.DisassemblerView1().OnMouseDown.Send(Qt::RightButton, QPoint(1, 1));
    EXPECT_TRUE(Shows("CPUEnableBreakpointItem"));
    EXPECT_TRUE(Shows("CPUBreakpointPropertiesItem"));
    EXPECT_TRUE(FindMenuItem(&Menu(), "CPUEnableBreakpointItem")->isChecked());
    FindMenuItem(&Menu(), "CPUEnableBreakpointItem")->trigger();
    EXPECT_FALSE(Pane.FindBreakpoint(vorn::GetNativeProcAddr(Mov))->GetEnabled());
}

TEST_F(TDisassemblyTest, TheMenuIsDisabledWhileTheProgramRuns) {
    Code();
    // Checked before the run as well, so that finding the items disabled afterwards is due to the
    // running program.
    for (const char* item : {"CPUToggleBreakpointItem", "CPUShowOpcodesItem"})
        EXPECT_TRUE(FindMenuItem(&Menu(), item)->isEnabled()) << item;
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    for (const char* item :
         {"CPURuntoCurrentItem", "CPUToggleBreakpointItem", "CpuFollowItem", "CpuNewEIPItem", "CPUShowOpcodesItem"})
        EXPECT_FALSE(FindMenuItem(&Menu(), item)->isEnabled()) << item;
}

TEST_F(TDisassemblyTest, RunToCurrentStopsAtTheSelectedInstruction) {
    Code();
    Pane.DisassemblerView1().SetSelectedAddress(Ret);
    FindMenuItem(&Menu(), "CPURuntoCurrentItem")->trigger();
    // The program must be running before it is made to reach Ret; otherwise the stop it was
    // already in would satisfy the last state check.
    Pump();
    EXPECT_EQ(State(), TOTAProcessState::Running);
    Reach(Ret);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_FALSE(Pane.FindBreakpoint(vorn::GetNativeProcAddr(Ret))) << "the temporary breakpoint is not the user's";
}

}  // namespace
}  // namespace drossel::test
