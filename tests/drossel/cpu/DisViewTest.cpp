/*
 * Drives a whole CPU view over a scripted process and checks its layout, the moves between its
 * panes, the register menu and the refusal to show the CPU of a running program. Tests that need a
 * view call Show, which stops the program before it builds the view. The layout that one view
 * leaves for the next lives in static state, outside any view, so the fixture resets it before
 * each test.
 */
#include <QApplication>
#include "tests/drossel/cpu/CpuPanes.h"

#include "base/IniFile.h"
#include "controls/cpu/DisassemblerView.h"
#include "controls/cpu/RegisterView.h"
#include "drossel/cpu/DisViewEditView.h"
#include "drossel/cpu/DumpFrame.h"
#include "drossel/cpu/RegsFlagsFrame.h"
#include "drossel/cpu/StackFrame.h"
#include "plugin-api/Exceptions.h"
#include "tests/support/Gui.h"
#include "ui/Menus.h"

namespace drossel::test {
namespace {

// Zero sizes differ from the -1 that a layout read without a saved dump height carries. Finding
// this value in LastLayout means that no layout is waiting for the next view.
constexpr TDisViewLayout Cleared{.DumpViewHeight = 0, .CPUPaneWidth = 0, .Panel5Height = 0, .FlagsViewWidth = 0};

struct TDisViewTest : TEngineTest {
    // LastLayout outlives the views, so without this a layout left by an earlier test would be
    // applied to this test's first view.
    TDisViewTest() { TDisassemblyView::LastLayout() = Cleared; }

    /// The program, started and standing at its entry.
    void StartStopped() {
        Start();
        if (State() != TOTAProcessState::Stopped) {
            // The stop of thread 1 at Entry has to be queued before Pump, which lets the debugger
            // take it in. A program that already stands still skips all this.
            Debugger->Pause();
            Kernel.Session->Queue.push_back([this] { Proc().StopThread(1, vorn::stop::Plain, Entry); });
            Pump();
        }
    }
    /// A stopped program and a CPU view on screen.
    TDisassemblyView& Show() {
        StartStopped();
        View = std::make_unique<TDisassemblyView>();
        View->resize(800, 500);
        View->show();
        // Qt reports a focus widget only for the active window, so Focused() would have nothing to
        // return without this.
        QApplication::setActiveWindow(View.get());
        View->EditViewShown();
        return *View;
    }
    QWidget* Focused() const { return QApplication::focusWidget(); }

    // As a member of the derived fixture, the view is destroyed before the TEngineTest part that
    // it works on.
    std::unique_ptr<TDisassemblyView> View;
};

TEST_F(TDisViewTest, AnUnsetSizeKeepsThePanesAndTheLayoutIsAppliedOnce) {
    Show();
    const TDisViewLayout before = View->GetLayout();
    // No size is named here, so the pane sizes must come out as they were in `before`, while the
    // named options change.
    TDisViewLayout options{.MixedSource = false,
                           .ShowAddress = false,
                           .ShowOpcodes = TDisassemblyShowOpcode::Never,
                           .DumpViewType = TViewType::Words,
                           .StackViewType = TViewType::DWords};
    View->SetLayout(options);
    const TDisViewLayout after = View->GetLayout();
    EXPECT_EQ(after.CPUPaneWidth, before.CPUPaneWidth);
    EXPECT_EQ(after.DumpViewHeight, before.DumpViewHeight);
    EXPECT_FALSE(after.MixedSource);
    EXPECT_FALSE(after.ShowAddress);
    EXPECT_EQ(after.ShowOpcodes, TDisassemblyShowOpcode::Never);
    EXPECT_EQ(after.DumpViewType, TViewType::Words);
    EXPECT_EQ(View->StackViewFrame().DumpView().DataColumns(), 2) << "double words fill a stack cell in two";
    EXPECT_EQ(TDisassemblyView::LastLayout(), Cleared);

    // The next view shown while the program runs starts as this one was left.
    View->EditViewHidden();
    // Taken between hiding and destroying the view: hiding is what leaves the layout behind, and
    // after the reset there is nothing to ask.
    const TDisViewLayout left = View->GetLayout();
    View.reset();
    TDisassemblyView second;
    // The same 800 by 500 as the first view, so that the two pane widths can be compared.
    second.resize(800, 500);
    second.EditViewShown();
    EXPECT_EQ(second.GetLayout().DumpViewType, TViewType::Words);
    EXPECT_EQ(second.GetLayout().CPUPaneWidth, left.CPUPaneWidth);
    EXPECT_EQ(TDisassemblyView::LastLayout(), Cleared) << "it is applied at most once";
}

TEST_F(TDisViewTest, TheDesktopKeepsOnlyTheSizesThatAreSet) {
    TMemIniFile desktop;
    WriteDisViewLayout(desktop, "View0", {.CPUPaneWidth = 200, .MixedIL = false, .DumpViewType = TViewType::QWords});
    // The dump height was not given, so no key is written for it, and reading it back yields -1
    // rather than a real size.
    EXPECT_FALSE(desktop.ValueExists("View0", "DumpPane"));
    const TDisViewLayout read = ReadDisViewLayout(desktop, "View0");
    EXPECT_EQ(read.CPUPaneWidth, 200);
    EXPECT_EQ(read.DumpViewHeight, -1);
    EXPECT_FALSE(read.MixedIL);
    EXPECT_EQ(read.DumpViewType, TViewType::QWords);

    TMemIniFile onlyMixed;
    onlyMixed.WriteBool("View1", "MixedSource", false);
    // 99 matches no element type. The expected layout below leaves DumpViewType at its default, so
    // the comparison also proves the fallback.
    onlyMixed.WriteInteger("View1", "DumpViewType", 99);
    const TDisViewLayout partial = ReadDisViewLayout(onlyMixed, "View1");
    EXPECT_EQ(partial, (TDisViewLayout{.MixedSource = false, .StackViewType = TViewType::DWords}))
        << "an unknown dump type reads as bytes, a missing stack type as double words";
}

TEST_F(TDisViewTest, TheKeysMoveTheFocusBetweenNeighbouringPanes) {
    Show();
    QWidget* disassembly = &View->DisViewFrame().DisassemblerView1();
    QWidget* flags = &View->RegsFlagsViewFrame().FlagsView();
    QWidget* stack = &View->StackViewFrame().DumpView();
    const struct {
        QWidget* from;
        void (TDisassemblyView::*move)();
        QWidget* to;
    } cases[] = {
        {flags, &TDisassemblyView::DownPane, stack},
        {disassembly, &TDisassemblyView::UpPane, disassembly},  // nothing above it
        {disassembly, &TDisassemblyView::RightPane, &View->RegsFlagsViewFrame().RegisterView()},
        {stack, &TDisassemblyView::LeftPane, &View->DumpViewFrame().DumpView()},
    };
    for (const auto& c : cases) {
        // Each case sets its own starting focus, so none depends on where the one before it ended.
        c.from->setFocus();
        ASSERT_EQ(Focused(), c.from);
        (View.get()->*c.move)();
        EXPECT_EQ(Focused(), c.to) << c.from->objectName().toStdString();
    }
    // Coming back to the view, as when its page is selected again, goes to the pane that had the focus.
    View->DisViewFrame().setFocus();
    // The last case moved left from the stack into the dump pane, so that is the pane expected
    // here, although the disassembly frame was given the focus in between.
    View->setFocus();
    EXPECT_EQ(Focused(), &View->DumpViewFrame().DumpView());
}

TEST_F(TDisViewTest, ARegisterThatHoldsNoAddressCannotBeFollowed) {
    Show();
    Proc().Threads.at(1)->Registers[vorn::TRegister::RBX] = 0x500010;
    Proc().Threads.at(1)->Registers[vorn::TRegister::CS] = 0x33;
    // The registers were changed directly in the process, so the thread's context is reset before
    // the pane updates. Otherwise the pane could go on showing the values read earlier.
    Debugger->ProcessList().CurrentThread()->ResetContext();
    View->RegsFlagsViewFrame().InternalUpdate(false);
    TMenu& menu = View->RegsFlagsViewFrame().RegisterPopupMenu();
    // Updates the parent menu and then the submenu, so that the item's state reflects the register
    // selected just before the call.
    const auto enabled = [&](const char* item) {
        menu.Update();
        TMenu* follow = FindMenu(&menu, "RegisterFollowItem");
        follow->Update();
        return FindMenuItem(follow, item)->isEnabled();
    };
    View->RegsFlagsViewFrame().RegisterView().SetSelectedRegister(kiriv::TRegister::Cs);
    EXPECT_FALSE(enabled("RegisterOffsetToData"));
    EXPECT_FALSE(enabled("RegisterNearCode"));
    View->RegsFlagsViewFrame().RegisterView().SetSelectedRegister(kiriv::TRegister::Rbx);
    // An assertion, because triggering a disabled item does nothing and the offset check below
    // would then fail for a misleading reason.
    ASSERT_TRUE(enabled("RegisterOffsetToData"));
    FindMenuItem(&menu, "RegisterOffsetToData")->trigger();
    EXPECT_EQ(View->DumpViewFrame().DumpView().SelectedOffset(), 0x500010u);
}

TEST_F(TDisViewTest, TheCPUCannotBeViewedWhileTheProgramRuns) {
    // Gives the text of the refusal, or an empty string when the CPU can be viewed.
    const auto message = [] {
        try {
            CheckCanViewCPU();
        } catch (const ENonAIRException& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    const std::string running = "Cannot view the CPU while a process is running.  Pause your application and try again";
    EXPECT_EQ(message(), running) << "without a process";
    StartStopped();
    EXPECT_EQ(message(), "");
    Debugger->Run();
    Pump();
    EXPECT_EQ(message(), running);
    EXPECT_THROW(ShowDumpView(0x500000, nullptr), ENonAIRException);
    // The exception has to come before any view is created, or a half-opened one would be found
    // here.
    EXPECT_EQ(FindDisassemblyEditView(), nullptr) << "nothing was opened";
}

}  // namespace
}  // namespace drossel::test
