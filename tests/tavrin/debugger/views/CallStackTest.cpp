#include <algorithm>
#include <map>

#include <QPaintEvent>
#include <QTest>

#include "controls/VirtualTree.h"
#include "plugin-api/DebuggerAbilities.h"
#include "tavrin/debugger/views/CallStac.h"
#include "tavrin/editor/control/paint/GutterPainter.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/views/StoppedDebugger.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using TFrames = std::vector<TStoppedThread::TFrame>;

struct CallStack : TStoppedTest {
    CallStack() { Debugger->StartStopped(); }
};

/// A thread whose stack an evaluation can hold, and which tells when it is free again.
struct TPreparedThread : TStoppedThread, IOTAThreadPreparedCallStack {
    bool PrepareCallStack(std::function<void()> ready) override {
        if (StackState == TOTACallStackState::Accessible)
            return true;
        Waiting.push_back(std::move(ready));
        return false;
    }
    std::string GetCallHeaderLater(int frame, bool fullyQualified, std::function<void(int)>) override {
        return fullyQualified ? GetCallHeader(frame) : GetSimpleCallHeader(frame);
    }
    /// The evaluation is over.
    void Free() {
        StackState = TOTACallStackState::Accessible;
        for (const auto& ready : std::exchange(Waiting, {}))
            ready();
    }
    std::vector<std::function<void()>> Waiting;
};

TEST_F(CallStack, AFrameWhoseHeaderStaysTheSameIsLocatedAnew) {
    Thread().Frames = {{"Inner", {"/src/a.pas", 10}}, {"Caller", {"/src/b.pas", 20}}};
    TCallStackList list;
    ASSERT_EQ(list.Update(), 2);
    list.Fetch(std::nullopt, true);
    EXPECT_EQ(list.Location(1).Line, 20);

    // The program returned and was called again from elsewhere: the headers read the same.
    Thread().Frames[1].Location = {"/src/c.pas", 30};
    list.Update();
    list.Fetch(std::nullopt, true);
    EXPECT_EQ(list.Location(1).FileName, "/src/c.pas");
    EXPECT_EQ(list.Location(1).Line, 30);
}

// A row shows its header as the debugger gave it while no file of the program has been edited since the build, and
// then asks the debugger nothing more: where it cannot find a frame's source, the debugger would ask the user.
TEST_F(CallStack, AHeaderAsksForNoPlaceWhileNoFileWasEditedSinceTheBuild) {
    Thread().Frames = {{"Inner, line 10", {"/src/Inner.pas", 10}}, {"Caller", {}}};
    TCallStackList list;
    list.Update();
    list.Fetch(std::nullopt, true);
    EXPECT_EQ(list.Header(0), "Inner, line 10");
    EXPECT_EQ(list.Header(1), "Caller");
    EXPECT_EQ(list.Header(2), "");
    EXPECT_EQ(Thread().PlacesAsked, 0);
    // Once the place is known, as View Source asks for it, the line stands where the text has it.
    EXPECT_EQ(list.Location(0).Line, 10);
    EXPECT_EQ(list.Header(0), "Inner, line 10");
    EXPECT_EQ(Thread().PlacesAsked, 1);
}

// The rows kept from the stop before a step stand for that stop's frames: until the new stack has come they ask the
// thread for no place, which would be the new stop's.
TEST_F(CallStack, RowsKeptFromTheStopBeforeAStepAskForNoPlaceUntilTheNewStack) {
    Thread().Frames = {{"Inner, line 10", {"/src/Inner.pas", 10}}};
    TCallStackList list;
    list.Update();
    list.Fetch(std::nullopt, true);
    list.Outdate();
    Thread().Frames = {{"Inner, line 11", {"/src/Inner.pas", 11}}};
    EXPECT_EQ(list.Location(0).Line, -1);
    EXPECT_EQ(list.Header(0), "Inner, line 10");
    EXPECT_EQ(Thread().PlacesAsked, 0);
    list.Update();
    list.Fetch(std::nullopt, true);
    EXPECT_EQ(list.Location(0).Line, 11);
    EXPECT_EQ(Thread().PlacesAsked, 1);
}

TEST_F(CallStack, OnlyDirtyRowsInRangeAreFetched) {
    Thread().Frames = TFrames(10'000, {"f", {}});
    TCallStackList list;
    list.Update();
    list.Fetch(std::pair{0, 20}, true);
    EXPECT_EQ(Thread().Fetched.size(), 21u);
    list.Fetch(std::pair{10, 30}, true);
    EXPECT_EQ(Thread().Fetched.size(), 31u);
    Thread().Fetched.clear();
    list.Fetch(std::pair{0, 2}, false);
    EXPECT_TRUE(Thread().Fetched.empty());
    list.Update();
    list.Fetch(std::pair{0, 2}, false);
    EXPECT_THAT(Thread().Fetched, ElementsAre(1, 2, 3));
    EXPECT_EQ(list.Item(0)->Header, "simple f");
}

TEST_F(CallStack, AStackThatIsNotReadyIsFetchedWhenIdleOnce) {
    Thread().Frames = {{"Inner", {}}};
    Thread().StackState = TOTACallStackState::Wait;
    TCallStackWindow window;
    window.Show();
    window.UpdateCallStack();
    window.UpdateCallStack();
    EXPECT_TRUE(Thread().Fetched.empty());
    Thread().StackState = TOTACallStackState::Accessible;
    DebugMgr->DebuggerActionQueue.InvokeItems();
    ASSERT_TRUE(WaitUntil([&] { return !Thread().Fetched.empty(); }));
    EXPECT_THAT(Thread().Fetched, ElementsAre(1));
}

TEST_F(CallStack, AStackThatTellsWhenItFreesIsFetchedThenAndNotWhenIdle) {
    const auto thread = New<TPreparedThread>();
    Debugger->Process->Thread = thread;
    thread->Frames = {{"Inner", {}}};
    thread->StackState = TOTACallStackState::Wait;
    TCallStackWindow window;
    window.Show();  // Asks once for the window's update, which fetches the rows once the stack has come.
    window.UpdateCallStack();
    window.UpdateCallStack();
    ASSERT_EQ(thread->Waiting.size(), 1u);
    EXPECT_TRUE(window.Waiting());
    DebugMgr->DebuggerActionQueue.InvokeItems();
    QCoreApplication::processEvents();
    EXPECT_TRUE(thread->Fetched.empty());
    thread->Free();
    EXPECT_THAT(thread->Fetched, ElementsAre(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.Waiting());

    // Where the stack is held by an evaluation once the window has it, the rows wait for it themselves.
    thread->Frames = {{"Inner", {}}, {"Outer", {}}};
    thread->Fetched.clear();
    thread->StackState = TOTACallStackState::Wait;
    window.List().Update();
    window.UpdateCallStack();
    window.UpdateCallStack();
    ASSERT_EQ(thread->Waiting.size(), 1u);
    thread->Free();
    EXPECT_THAT(thread->Fetched, ElementsAre(1, 2));
}

// A watch read at the stop holds the stack while the rows are first painted: their images come once it is free.
TEST_F(CallStack, RowsPaintedWhileAnEvaluationHoldsTheStackShowTheirImagesOnceItIsFree) {
    const auto thread = New<TPreparedThread>();
    Debugger->Process->Thread = thread;
    thread->Frames = {{"Inner", {}}, {"Outer", {}}, {"Main", {}}};
    Debugger->FrameBreakpoints[2] = DebugMgr->Breakpoints.Add("/a.pas", 3);
    TCallStackWindow window;
    window.Show();
    window.UpdateCallStack(true);
    TVirtualTree& tree = window.Tree();
    const auto image = [&](int row) { return tree.OnGetImage(*tree.Child(nullptr, row), 0).pixmap(16).toImage(); };
    const auto glyph = [](TGutterGlyph shown) { return GutterIcon(shown).pixmap(16).toImage(); };

    thread->StackState = TOTACallStackState::Wait;
    EXPECT_TRUE(image(1).isNull());
    EXPECT_TRUE(image(2).isNull());
    EXPECT_EQ(thread->Waiting.size(), 1u) << "asked once, however often the rows are painted";
    thread->Free();
    EXPECT_EQ(image(1), glyph(TGutterGlyph::VerifiedBreakpoint));
    EXPECT_EQ(image(2), glyph(TGutterGlyph::CodeLine));
}

// An open array whose reading completes while its row's header is built shows its elements once the row is fetched
// again, not "[Evaluating...]" for good.
TEST_F(CallStack, AValueReadWhileItsHeaderIsBuiltIsShownAtTheNextFetch) {
    struct TReadAtOnce : TPreparedThread {
        std::string GetCallHeaderLater(int frame, bool, std::function<void(int)> read) override {
            Fetched.push_back(frame);
            if (std::exchange(Read, true))
                return "Sum([1, 2])";
            read(frame);
            return "Sum([Evaluating...])";
        }
        bool Read = false;
    };
    const auto thread = New<TReadAtOnce>();
    Debugger->Process->Thread = thread;
    thread->Frames = {{"Sum", {}}};
    TCallStackList list;
    list.Update();
    list.Fetch(std::nullopt, true, [&](int row) { list.HeaderChanged(row); });
    EXPECT_EQ(list.Header(0), "Sum([Evaluating...])");
    list.Fetch(std::nullopt, true);
    EXPECT_EQ(list.Header(0), "Sum([1, 2])");
    EXPECT_THAT(thread->Fetched, ElementsAre(1, 1));
}

TEST_F(CallStack, TogglesBreakpointsOnCallersOnly) {
    Thread().Frames = {{"Inner", {}}, {"Middle", {}}, {"Outer", {}}};
    TCallStackWindow window;
    window.Show();
    window.UpdateCallStack(true);
    TVirtualTree& tree = window.Tree();
    tree.SetFocusedNode(tree.Child(nullptr, 0));
    window.ToggleBreakpoint();
    tree.SetFocusedNode(tree.Child(nullptr, 2));
    window.ToggleBreakpoint();
    EXPECT_THAT(Debugger->Toggled, ElementsAre(3));

    EXPECT_EQ(window.List().BreakpointState(2), TCallItemBreakpointState::None);
    const auto breakpoint = DebugMgr->Breakpoints.Add("/a.pas", 3);
    Debugger->FrameBreakpoints[3] = breakpoint;
    breakpoint->SetEnabled(false);
    EXPECT_EQ(window.List().BreakpointState(2), TCallItemBreakpointState::Disabled);
}

TEST_F(CallStack, AClickOnACallersImageTogglesItsBreakpoint) {
    Thread().Frames = {{"Inner", {}}, {"Middle", {}}, {"Outer", {}}};
    TCallStackWindow window;
    window.resize(400, 300);
    window.Show();
    window.UpdateCallStack(true);
    TVirtualTree& tree = window.Tree();
    const auto click = [&](int row, int offset) {
        const QRect cell = tree.CellRect(tree.Child(nullptr, row));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + offset, cell.center().y()));
    };
    click(0, 2);   // the current frame has none
    click(1, 60);  // the text opens nothing and toggles nothing
    click(2, 2);
    click(1, -2);  // the indent before the image counts too
    EXPECT_THAT(Debugger->Toggled, ElementsAre(3, 2));
}

// The menu ends with what every docked window offers: a floating window zooms, and the menu closes it.
TEST_F(CallStack, TheMenuZoomsAndClosesTheWindow) {
    TCallStackWindow window;
    window.Show();
    TMenu& menu = *window.LocalMenu();
    menu.Update();
    std::vector<std::string> captions;
    for (const QAction* action : menu.actions())
        if (action->isVisible())
            captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_THAT(captions,
                ElementsAre("&View Source", "Edit &Source", "Toggle &Breakpoint", "-", "Show &Fully Qualified Names",
                            "&Zoom Window", "&Close", "-", "Stay on &Top", "&Dockable"));

    const QList<QAction*> items = menu.actions();
    const auto close = std::ranges::find(items, "&Close", [](const QAction* action) { return action->text(); });
    ASSERT_NE(close, items.end());
    (*close)->trigger();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(CallStack, WithoutAProcessShowsThatItIsNotAccessible) {
    Thread().Frames = {{"Inner", {}}, {"Caller", {}}};
    TCallStackWindow window;
    window.Show();
    window.UpdateCallStack(true);
    EXPECT_EQ(window.GetHeaderText(0), "Inner");
    EXPECT_EQ(window.GetHeaderText(1), "Caller");
    EXPECT_EQ(window.GetHeaderText(2), "") << "a row beyond the stack";

    Debugger->SetState(TOTAProcessState::Terminated);
    TVirtualTree& tree = window.Tree();
    ASSERT_EQ(tree.RootNodeCount(), 1);
    EXPECT_EQ(tree.OnGetText(*tree.Child(nullptr, 0), 0), "Process is not accessible");
    EXPECT_EQ(window.GetHeaderText(0), "Process is not accessible");
    EXPECT_EQ(window.GetHeaderText(1), "") << "the frames of the ended process are gone";
    EXPECT_FALSE(tree.isEnabled());
}

// A step runs the program for a few milliseconds: the window keeps what it showed until the new stack comes, and
// greys only a program that runs for longer.
TEST_F(CallStack, ARunAsShortAsAStepLeavesTheRowsAsTheyWereUntilTheNewStack) {
    Thread().Frames = {{"Inner", {}}, {"Caller", {}}};
    TCallStackWindow window;
    window.Show();
    window.UpdateCallStack(true);
    TVirtualTree& tree = window.Tree();

    Debugger->SetState(TOTAProcessState::Running);
    EXPECT_EQ(tree.RootNodeCount(), 2);
    EXPECT_TRUE(tree.isEnabled());
    Thread().Frames = {{"Deeper", {}}, {"Inner", {}}, {"Caller", {}}};
    Debugger->SetState(TOTAProcessState::Stopped);
    window.UpdateCallStack(true);
    EXPECT_EQ(tree.RootNodeCount(), 3);
    EXPECT_EQ(window.GetHeaderText(0), "Deeper");
    EXPECT_TRUE(tree.isEnabled());

    Debugger->SetState(TOTAProcessState::Running);
    ASSERT_TRUE(WaitUntil([&] { return !tree.isEnabled(); }));
    EXPECT_EQ(tree.RootNodeCount(), 1);
    EXPECT_EQ(window.GetHeaderText(0), "Process is not accessible");
}

/// A thread whose headers show the elements of an open array as still coming until the test reads them.
struct TReadLater : TPreparedThread {
    std::string GetCallHeaderLater(int frame, bool, std::function<void(int)> read) override {
        Fetched.push_back(frame);
        Readers[frame] = std::move(read);
        return Frames.at(frame - 1).Header;
    }
    /// The elements of the frame's open array have come.
    void Read(int frame, std::string header) {
        Frames.at(frame - 1).Header = std::move(header);
        if (const auto reader = Readers[frame])
            reader(frame);
    }
    std::map<int, std::function<void(int)>> Readers;
};

/// Counts the paints of a viewport and gathers what they covered.
struct TPaints : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++Count;
            Painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    int Count = 0;
    QRegion Painted;
};

/// The window shown on a thread whose open arrays are read after their headers, its paints counted.
struct CallStackPaints : CallStack {
    /// The window shows the frames, painted once.
    void ShowPainted(TFrames frames) {
        Debugger->Process->Thread = Thread;
        Thread->Frames = std::move(frames);
        Window.Show();
        Window.UpdateCallStack(true);
        Tree.viewport()->installEventFilter(&Paints);
        ASSERT_TRUE(WaitUntil([&] { return Paints.Count > 0; }));
    }
    /// A step stops with the first frame's header as given, before any paint of the new stop.
    void Step(std::string header) {
        Debugger->SetState(TOTAProcessState::Running);
        Thread->Frames[0].Header = std::move(header);
        Paints.Count = 0;
        Debugger->SetState(TOTAProcessState::Stopped);
    }
    const Ref<TReadLater> Thread = New<TReadLater>();
    TCallStackWindow Window;
    TVirtualTree& Tree = Window.Tree();
    TPaints Paints;
};

// A step in a routine with an open array: the rows of the stop before stay until the new rows in view have their
// elements, and the window paints once, with them; elements that take longer than a step are painted as still coming.
TEST_F(CallStackPaints, AStepPaintsTheRowsOnceTheirValuesHaveCome) {
    ShowPainted({{"Walk([1, 2]), line 10", {}}, {"Main, line 20", {}}});

    Step("Walk([Evaluating...]), line 11");
    QCoreApplication::processEvents();
    EXPECT_EQ(Paints.Count, 0) << "painted before the elements came";
    Thread->Read(1, "Walk([1, 2]), line 11");
    ASSERT_TRUE(WaitUntil([&] { return Paints.Count > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Paints.Count, 1);
    EXPECT_EQ(Window.GetHeaderText(0), "Walk([1, 2]), line 11");

    Step("Walk([Evaluating...]), line 12");
    ASSERT_TRUE(WaitUntil([&] { return Paints.Count > 0; })) << "never painted while the elements did not come";
    EXPECT_EQ(Window.GetHeaderText(0), "Walk([Evaluating...]), line 12");
    Paints.Count = 0;
    Thread->Read(1, "Walk([1, 2]), line 12");
    ASSERT_TRUE(WaitUntil([&] { return Paints.Count > 0; }));
    EXPECT_EQ(Window.GetHeaderText(0), "Walk([1, 2]), line 12");
}

// While the rows of the stop before stay, what the user does at the window acts on the rows of this stop: a click or
// a key paints them first, all of them, not only the rows that it touches.
TEST_F(CallStackPaints, AClickOrAKeyWhileTheRowsOfTheStopBeforeStayPaintsThoseOfThisStop) {
    ShowPainted({{"Walk([1, 2]), line 10", {}}, {"Main, line 20", {}}, {"Start, line 30", {}}});
    const QRect firstRow = Tree.CellRect(Tree.Child(nullptr, 0));
    const QPoint lastRow = Tree.CellRect(Tree.Child(nullptr, 2)).center();
    const std::vector<std::pair<const char*, std::function<void()>>> inputs = {
        {"a click on another row", [&] { QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, lastRow); }},
        {"a key", [&] { QTest::keyClick(&Tree, Qt::Key_Up); }},
    };
    int line = 10;
    for (const auto& [input, act] : inputs) {
        SCOPED_TRACE(input);
        Step("Walk([Evaluating...]), line " + std::to_string(++line));
        QCoreApplication::processEvents();
        Paints.Painted = {};
        act();
        QCoreApplication::processEvents();
        EXPECT_TRUE(Paints.Painted.contains(firstRow)) << "the first row still showed the stop before";
        EXPECT_EQ(Window.GetHeaderText(0), "Walk([Evaluating...]), line " + std::to_string(line));
    }
}

// Another thread's stack is another stack: a caller's row picked in the one before does not stay picked, whereas the
// same thread told again keeps it.
TEST_F(CallStack, ACallersRowPickedInOneThreadIsNotPickedInAnother) {
    Thread().Frames = {{"Inner", {}}, {"Middle", {}}, {"Outer", {}}};
    TCallStackWindow window;
    window.Show();
    window.UpdateCallStack(true);
    TVirtualTree& tree = window.Tree();
    TVirtualNode* caller = tree.Child(nullptr, 1);
    tree.SetFocusedNode(caller);
    tree.SetSelected(caller, true);
    DebugMgr->EvCurrentThreadChanged.Send(Debugger->Process->Thread);
    EXPECT_EQ(tree.FocusedNode(), caller);
    EXPECT_TRUE(tree.IsSelected(caller));

    const auto other = New<TStoppedThread>();
    other->Frames = {{"Worker", {}}, {"Loop", {}}, {"ThreadProc", {}}};
    Debugger->Process->Thread = other;
    DebugMgr->EvCurrentThreadChanged.Send(other);
    window.UpdateCallStack(true);
    EXPECT_EQ(window.List().Header(0), "Worker");
    EXPECT_TRUE(tree.SelectedNodes().empty());
    EXPECT_TRUE(!tree.FocusedNode() || tree.FocusedNode()->Index() == 0);
}

}  // namespace
}  // namespace tavrin
