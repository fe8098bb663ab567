/*
 * Tests the breakpoint window together with the manager's breakpoints it displays and the desktop
 * file that stores them. Breakpoints come from the manager or from a debugger's own list, and a
 * window shows both kinds. Changes are made through the manager, a debugger or the window itself,
 * and the tests then compare rows, focus and check boxes. Two counters, the debugger's Listed and
 * the window's Rebuilds, show whether a change touched one row or listed everything again.
 */
#include <QComboBox>
#include <QHeaderView>

#include "base/IniFile.h"
#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "tavrin/debugger/views/BPList.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/views/StoppedDebugger.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using BreakpointList = TStoppedTest;

/// One of a debugger's own breakpoints, shown after the source breakpoints.
struct TOwnBreakpoint : IOTABreakpoint {
    TOwnBreakpoint(std::string fileName, int line) : FileName(std::move(fileName)), Line(line) {}

    int AddNotifier(Ref<IOTABreakpointNotifier>) override { return 0; }
    void RemoveNotifier(int) override {}
    bool GetEnabled() override { return Enabled; }
    // Changes the flag silently; whoever calls it must send BreakpointChanged for a window to
    // notice.
    void SetEnabled(bool enabled) override { Enabled = enabled; }
    std::string GetFileName() override { return FileName; }
    void SetFileName(std::string_view fileName) override { FileName = fileName; }
    int GetLineNumber() override { return Line; }
    void SetLineNumber(int line) override { Line = line; }
    TOTABreakpointProperties GetProperties() override { return Properties; }
    void SetProperties(TOTABreakpointProperties properties) override { Properties = std::move(properties); }
    int GetCurPassCount() override { return 0; }
    bool DecPassCount() override { return false; }
    void ResetPassCount() override {}
    bool DefaultTrigger() override { return true; }
    bool EvaluateExpression() override { return false; }
    bool ValidInProcess(const Ref<IOTAProcess>&) override { return false; }
    bool ValidInCurrentProcess() override { return false; }
    void Edit(bool) override {}
    // Hands deletion to the owning debugger. OnDestruct is set by AddOwn, and a breakpoint made
    // without it would throw here, since calling an empty std::function does.
    void Destruct() override { OnDestruct(this); }

    std::string FileName;
    int Line;
    bool Enabled = true;
    TOTABreakpointProperties Properties;
    std::function<void(const Ref<IOTABreakpoint>&)> OnDestruct;
};

/// Keeps breakpoints of its own, tells the manager of their changes, and counts how often it is asked for them.
struct TOwnBreakpointsDebugger : TFakeDebugger {
    using TFakeDebugger::TFakeDebugger;
    std::vector<Ref<IOTABreakpoint>> GetAdditionalBreakpoints() override { return ++Listed, Additional; }

    // The breakpoint joins Additional before the manager is told, so a listener that lists the
    // breakpoints in response finds it. The callback holds a plain pointer to the debugger, which
    // must therefore still exist when Destruct is called.
    Ref<TOwnBreakpoint> AddOwn(std::string fileName, int line) {
        const auto breakpoint = New<TOwnBreakpoint>(std::move(fileName), line);
        breakpoint->OnDestruct = [this](const Ref<IOTABreakpoint>& own) { DeleteOwn(own); };
        Additional.push_back(breakpoint);
        Manager->BreakpointAdded(breakpoint);
        return breakpoint;
    }
    // Takes the reference by value because callers pass an element of Additional itself: erasing
    // would change or destroy a referenced element before it is reported. Deleting a breakpoint
    // that is no longer listed reports nothing.
    void DeleteOwn(Ref<IOTABreakpoint> breakpoint) {
        if (std::erase(Additional, breakpoint) > 0)
            Manager->BreakpointDeleted(breakpoint);
    }

    std::vector<Ref<IOTABreakpoint>> Additional;
    // Goes up by one for each call of GetAdditionalBreakpoints. Tests compare it with an earlier
    // reading, not with a fixed number.
    int Listed = 0;
};

/// What each row shows: its check box and the text of every column.
TStrings Rows(TBPWindow& window) {
    TStrings rows;
    TVirtualTree& tree = window.Tree();
    for (int index = 0; index < tree.RootNodeCount(); ++index) {
        TVirtualNode& node = *tree.Child(nullptr, index);
        // Any state other than Checked reads as "[ ]". A checked row for /src/a.pas starts with
        // "[x] | a.pas".
        std::string row = node.CheckState() == TCheckState::Checked ? "[x]" : "[ ]";
        for (int column = 0; column < tree.header()->count(); ++column)
            row += " | " + tree.OnGetText(node, column);
        rows.push_back(std::move(row));
    }
    return rows;
}

TEST_F(BreakpointList, ABreakpointReturnsFromTheDesktopAsItWas) {
    const auto breakpoint = DebugMgr->Breakpoints.Add(
        "/src/Unit1.pas", 42,
        {.Expression = "s = 'it''s'", .PassCount = 3, .StackFramesToLog = -1, .GroupName = "G", .LogMessage = "m"});
    breakpoint->SetEnabled(false);
    TMemIniFile desktop;
    SaveBreakpoints(desktop, true);
    EXPECT_EQ(desktop.ReadInteger("Breakpoints", "Count"), 1);
    // Text is put in single quotes and each quote inside it is doubled, so 'it''s' in the
    // expression is stored as ''it''''s''. Reading must undo exactly this for the properties to
    // compare equal below.
    EXPECT_EQ(desktop.ReadString("Breakpoints", "Breakpoint0"),
              "'/src/Unit1.pas',42,'s = ''it''''s''',3,0,'G',1,0,0,'m',1,'','','',-1,''");

    // Present only to be replaced: loading drops the breakpoints there were, so one remains rather
    // than two or three.
    DebugMgr->Breakpoints.Add("/src/Other.pas", 1);
    LoadBreakpoints(desktop);
    ASSERT_EQ(DebugMgr->Breakpoints.Items().size(), 1u);
    const auto loaded = DebugMgr->Breakpoints.Items()[0];
    // The first breakpoint has left the manager's list by now, but the local reference keeps it
    // alive for the comparison.
    EXPECT_EQ(loaded->GetProperties(), breakpoint->GetProperties());
    EXPECT_FALSE(loaded->GetEnabled());
    EXPECT_EQ(loaded->GetLineNumber(), 42);
}

TEST_F(BreakpointList, ALineThatCannotBeReadIsSkipped) {
    TMemIniFile desktop;
    desktop.WriteInteger("Breakpoints", "Count", 3);
    desktop.WriteString("Breakpoints", "Breakpoint0", "'/a.pas',1,'',0,1,'',1,0,0,'',1,'','','',0,''");
    // Has two fields where its neighbours have sixteen, and its path lacks quotes. Reading must
    // carry on past it, which puts /c.pas at index 1.
    desktop.WriteString("Breakpoints", "Breakpoint1", "/b.pas,2");
    desktop.WriteString("Breakpoints", "Breakpoint2", "'/c.pas',3,'',0,1,'',1,0,0,'',1,'','','',0,''");
    LoadBreakpoints(desktop);
    ASSERT_EQ(DebugMgr->Breakpoints.Items().size(), 2u);
    EXPECT_EQ(DebugMgr->Breakpoints.Items()[1]->GetFileName(), "/c.pas");
}

TEST_F(BreakpointList, TheIDEsOwnDesktopGetsNoBreakpoints) {
    DebugMgr->Breakpoints.Add("/a.pas", 1);
    TMemIniFile desktop;
    SaveBreakpoints(desktop, false);
    EXPECT_FALSE(desktop.SectionExists("Breakpoints"));
}

TEST_F(BreakpointList, GroupsIgnoreCase) {
    const auto alpha = DebugMgr->Breakpoints.Add("/a.pas", 1, {.GroupName = "Alpha"});
    const auto other = DebugMgr->Breakpoints.Add("/a.pas", 2, {.GroupName = "alpha"});
    DebugMgr->Breakpoints.Add("/a.pas", 3, {.GroupName = "Beta"});
    // "Alpha" and "alpha" are one group, listed under the spelling that was added first.
    EXPECT_THAT(BreakpointGroups(), ElementsAre("Alpha", "Beta"));
    // The name is given as a menu caption would carry it; the "&" is ignored in the match, and so
    // is case, which is why both breakpoints go off.
    EnableBreakpointGroup("&Alpha", false);
    EXPECT_FALSE(alpha->GetEnabled());
    EXPECT_FALSE(other->GetEnabled());
    EXPECT_TRUE(DebugMgr->Breakpoints.Items()[2]->GetEnabled());
}

TEST_F(BreakpointList, BothMenusListEachGroupOnce) {
    DebugMgr->Breakpoints.Add("/a.pas", 1, {.GroupName = "Alpha"});
    DebugMgr->Breakpoints.Add("/a.pas", 2, {.GroupName = "alpha"});
    TBPWindow window;
    for (const char* menu : {"BPLocalMenu", "BreakpointsMenu"}) {
        TMenu* found = FindMenu(&window, menu);
        ASSERT_TRUE(found) << menu;
        // The group entries depend on the current breakpoints, so the menu is updated before its
        // submenu is counted.
        found->Update();
        TMenu* enable = FindMenu(found, "EnableGroupMenu");
        ASSERT_EQ(enable->actions().size(), 1) << menu;
    }
    FindMenu(&window, "DisableGroupMenu")->actions()[0]->trigger();
    EXPECT_FALSE(DebugMgr->Breakpoints.Items()[0]->GetEnabled());
    EXPECT_FALSE(DebugMgr->Breakpoints.Items()[1]->GetEnabled());
}

TEST_F(BreakpointList, EveryAddMenuBeginsWithTheSourceBreakpointDialog) {
    TBPWindow window;
    for (const char* name : {"BPLocalMenu", "ItemPopupMenu", "AddBPButtonMenu"}) {
        TMenu* found = FindMenu(&window, name);
        ASSERT_TRUE(found) << name;
        // The button's menu is itself the list of add commands, while the other two hold that list
        // in a submenu.
        TMenu* add = std::string_view(name) == "AddBPButtonMenu" ? found : FindMenu(found, "AddMenu");
        ASSERT_TRUE(add) << name;
        add->Update();
        ASSERT_FALSE(add->actions().empty()) << name;
        EXPECT_EQ(add->actions().front()->objectName(), "AddSourceBreakpointCommand") << name;
    }

    // Cancelled, it adds nothing; answered, the breakpoint it describes.
    OnNextDialog([](QWidget& dialog) { dialog.findChild<QComboBox*>("edFileName")->setEditText("/src/b.pas"); });
    // The handler fills in the file but does not press OK, so the dialog must leave the
    // breakpoints as they were.
    FindMenu(&window, "AddBPButtonMenu")->actions().front()->trigger();
    EXPECT_TRUE(DebugMgr->Breakpoints.Items().empty());
    OnNextDialog([](QWidget& dialog) {
        dialog.findChild<QComboBox*>("edFileName")->setEditText("/src/b.pas");
        dialog.findChild<QComboBox*>("edLineNo")->setEditText("7");
        ClickButton(dialog, "OKButton");
    });
    FindComponent<QAction>(&window, "AddBPButtonCommand")->trigger();
    ASSERT_EQ(DebugMgr->Breakpoints.Items().size(), 1u);
    EXPECT_TRUE(DebugMgr->Breakpoints.Find("/src/b.pas", 7));
    EXPECT_EQ(window.findChild<TVirtualTree*>("BreakpointList")->RootNodeCount(), 1);
}

TEST_F(BreakpointList, RowsFollowTheBreakpoints) {
    const auto first = DebugMgr->Breakpoints.Add("/src/a.pas", 1, {.PassCount = 4});
    DebugMgr->Breakpoints.Add("/src/b.pas", 2);
    TBPWindow window;
    TVirtualTree& tree = window.Tree();
    ASSERT_EQ(tree.RootNodeCount(), 2);
    TVirtualNode& row = *tree.Child(nullptr, 0);
    EXPECT_EQ(tree.OnGetText(row, 0), "a.pas");
    EXPECT_EQ(tree.OnGetText(row, 5), "0 of 4");
    // With true as the last argument the cell gives the text to edit: the bare pass count "4"
    // instead of the "0 of 4" on display.
    EXPECT_EQ(BreakpointCellText(row.DataOr<TBreakpointRow>(), 5, true), "4");

    int changes = 0;
    TObject listener;
    DebugMgr->Breakpoints.EvSourceBreakpointChanged.Add(&listener, [&] { ++changes; });
    tree.SetChecked(&row, false);
    // SetChecked alters the box in the tree; OnChecked is then sent by hand, as for a user's
    // click, to carry it to the breakpoint.
    tree.OnChecked.Send(row);
    // The change may be announced later, so the test waits for the first one and then checks that
    // there was exactly one.
    ASSERT_TRUE(WaitUntil([&] { return changes > 0; }));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(first->GetEnabled());
    EXPECT_EQ(row.CheckState(), TCheckState::Unchecked);

    tree.SelectOnly(tree.Child(nullptr, 1));
    window.DeleteFocused();
    ASSERT_EQ(DebugMgr->Breakpoints.Items().size(), 1u);
    // Deleting the last of two rows moves the focus to the one that remains, so a further delete
    // has a row to act on.
    EXPECT_EQ(tree.FocusedNode(), tree.Child(nullptr, 0));
}

// The debugger's answer for a breakpoint, which at a start comes for each of them, shows that breakpoint's row anew and
// lists the breakpoints no more: a start with a great many breakpoints lists them once, not once for each.
TEST_F(BreakpointList, AChangedBreakpointShowsItsOwnRowAnew) {
    const auto debugger = New<TOwnBreakpointsDebugger>("listed", Log);
    DebugMgr->RegisterDebugger(debugger);
    // The manager outlives this test's debugger, so it must be unregistered even if an assertion
    // returns early. The window is declared later and is therefore destroyed first.
    const TFinally unregister([&] { DebugMgr->UnregisterDebugger(debugger); });
    std::vector<Ref<IOTASourceBreakpoint>> breakpoints;
    for (int line = 1; line <= 3; ++line)
        breakpoints.push_back(DebugMgr->Breakpoints.Add("/src/a.pas", line));
    TBPWindow window;
    TVirtualTree& tree = window.Tree();
    // Read after the window is built, because filling it lists the debugger's breakpoints.
    const int listed = debugger->Listed;

    breakpoints[1]->SetEnabled(false);
    for (const auto& breakpoint : breakpoints)
        DebugMgr->Breakpoints.EvSourceBreakpointChanged.Send(breakpoint);
    EXPECT_EQ(debugger->Listed, listed);
    EXPECT_EQ(tree.Child(nullptr, 0)->CheckState(), TCheckState::Checked);
    EXPECT_EQ(tree.Child(nullptr, 1)->CheckState(), TCheckState::Unchecked);

    // A row deleted or added does not list them either, and the rows stay true to them.
    tree.SelectOnly(tree.Child(nullptr, 0));
    window.DeleteFocused();
    DebugMgr->Breakpoints.Add("/src/a.pas", 9)->SetEnabled(false);
    ASSERT_EQ(tree.RootNodeCount(), 3);
    EXPECT_EQ(debugger->Listed, listed);
    // The single rebuild is the one made when the window was constructed.
    EXPECT_EQ(window.Rebuilds(), 1);
    breakpoints[1]->SetEnabled(true);
    EXPECT_EQ(tree.Child(nullptr, 0)->CheckState(), TCheckState::Checked);
    EXPECT_EQ(tree.Child(nullptr, 2)->CheckState(), TCheckState::Unchecked);
}

// Each breakpoint added, deleted or changed, of the manager or of a debugger, touches its own row and keeps the focused
// one; a batch of them lists all rows once at its end. Either way the rows are those that a window made afresh lists.
TEST_F(BreakpointList, TheRowsFollowEachChangeAsAWindowMadeAfreshListsThem) {
    const auto debugger = New<TOwnBreakpointsDebugger>("own", Log);
    DebugMgr->RegisterDebugger(debugger);
    const TFinally unregister([&] { DebugMgr->UnregisterDebugger(debugger); });
    TMemIniFile desktop;
    desktop.WriteInteger("Breakpoints", "Count", 2);
    desktop.WriteString("Breakpoints", "Breakpoint0", "'/d.pas',4,'',0,1,'G',1,0,0,'',1,'','','',0,''");
    desktop.WriteString("Breakpoints", "Breakpoint1", "'/d.pas',5,'x > 1',2,0,'',1,0,0,'',1,'','','',0,''");
    // Looks the breakpoint up when a case runs, not when the table is built, since each case
    // starts with new breakpoints. An index out of range throws.
    const auto nth = [](size_t index) { return DebugMgr->Breakpoints.Items().at(index); };
    const struct {
        const char* change;
        std::function<void(TBPWindow&)> make;
        // How often the window may list all its rows for this change: 0 for a single breakpoint, 1
        // for a batch.
        int rebuilds;
    } cases[] = {
        {"a source breakpoint added", [](TBPWindow&) { DebugMgr->Breakpoints.Add("/src/c.pas", 9); }, 0},
        {"one before the focused deleted", [&](TBPWindow&) { DebugMgr->Breakpoints.Delete(nth(1)); }, 0},
        {"the focused one deleted", [&](TBPWindow&) { DebugMgr->Breakpoints.Delete(nth(2)); }, 0},
        {"one turned off and grouped",
         [&](TBPWindow&) {
             nth(0)->SetEnabled(false);
             nth(0)->SetProperties({.GroupName = "Outer"});
         },
         0},
        {"a debugger's own added", [&](TBPWindow&) { debugger->AddOwn("$00401000", 0); }, 0},
        {"a debugger's own deleted", [&](TBPWindow&) { debugger->DeleteOwn(debugger->Additional.front()); }, 0},
        {"a debugger's own turned off",
         [&](TBPWindow&) {
             debugger->Additional.front()->SetEnabled(false);
             // The fake breakpoint does not report its own changes, so the debugger's notifier is
             // called in its place.
             debugger->Manager->BreakpointChanged(debugger->Additional.front());
         },
         0},
        {"a desktop loaded", [&](TBPWindow&) { LoadBreakpoints(desktop); }, 1},
        {"all deleted from the manager", [](TBPWindow&) { DebugMgr->Breakpoints.Clear(); }, 1},
        {"Delete All",
         [](TBPWindow& window) {
             // The answer is queued first, because DeleteAll asks for confirmation and would
             // otherwise wait for it.
             AnswerNextMessage("YesButton");
             window.DeleteAll();
         },
         1},
    };
    for (const auto& [change, make, rebuilds] : cases) {
        SCOPED_TRACE(change);
        DebugMgr->Breakpoints.Clear();
        while (!debugger->Additional.empty())
            debugger->DeleteOwn(debugger->Additional.back());
        for (int line = 1; line <= 3; ++line)
            DebugMgr->Breakpoints.Add("/src/a.pas", line, {.PassCount = line});
        debugger->AddOwn("$00402000", 0);
        TBPWindow window;
        window.Tree().SelectOnly(window.Tree().Child(nullptr, 2));
        const Ref<IOTABreakpoint> focused = window.FocusedRow().Breakpoint();
        // Taken after construction so that the window's first listing does not count towards the
        // case.
        const int before = window.Rebuilds();

        make(window);
        EXPECT_EQ(window.Rebuilds() - before, rebuilds);
        // Built after the change, so its rows come from a complete listing and serve as the
        // expected result for the window that was updated in place.
        TBPWindow afresh;
        EXPECT_EQ(Rows(window), Rows(afresh));
        // If the focused breakpoint survived it must still be focused; if it was deleted, some row
        // must have the focus unless the window is empty.
        if (std::ranges::count(DebugMgr->Breakpoints.Items(), focused) > 0)
            EXPECT_EQ(window.FocusedRow().Breakpoint(), focused);
        else
            EXPECT_EQ(window.Tree().FocusedNode() != nullptr, window.Tree().RootNodeCount() > 0);
    }
}

TEST_F(BreakpointList, TheMenuKeyOpensTheRowMenuBelowTheFocusedRowElseTheWindowMenu) {
    TBPWindow window;
    window.resize(600, 300);
    window.Show();
    auto* rowMenu = FindComponent<QMenu>(&window, "ItemPopupMenu");
    // The list is empty, so there is no focused row and the command falls back to the window's
    // menu, a third of the way into the viewport.
    window.LocalMenuCmd->trigger();
    ASSERT_TRUE(WaitUntil([&] { return window.LocalMenu()->isVisible(); }));
    EXPECT_FALSE(rowMenu->isVisible());
    const QWidget& viewport = *window.Tree().viewport();
    EXPECT_EQ(window.LocalMenu()->pos(), viewport.mapToGlobal(QPoint(viewport.width() / 3, viewport.height() / 3)));
    // Hidden so that the second half starts with neither menu open.
    window.LocalMenu()->hide();

    DebugMgr->Breakpoints.Add("/src/a.pas", 1);
    window.Tree().SelectOnly(window.Tree().Child(nullptr, 0));
    window.LocalMenuCmd->trigger();
    ASSERT_TRUE(WaitUntil([&] { return rowMenu->isVisible(); }));
    // The menu opens at the lower left corner of the focused cell, converted to screen
    // coordinates, so it does not cover the row.
    EXPECT_EQ(rowMenu->pos(), viewport.mapToGlobal(window.Tree().CellRect(window.Tree().FocusedNode()).bottomLeft()));
    rowMenu->hide();
}

/// A stopped process that holds the breakpoints the test names and refuses the others.
struct THoldingProcess : TStoppedProcess {
    using TStoppedProcess::TStoppedProcess;
    // Decides by identity: two breakpoints on the same line would be held or refused separately.
    bool BreakpointIsValid(const Ref<IOTASourceBreakpoint>& breakpoint) override {
        return std::ranges::find(Held, breakpoint) != Held.end();
    }
    std::vector<Ref<IOTASourceBreakpoint>> Held;
};

// A row shows the mark that the breakpoint's line shows in the editor's gutter: checked once the program holds it.
TEST_F(BreakpointList, ARowShowsTheMarkOfItsLineInTheGutter) {
    const auto held = DebugMgr->Breakpoints.Add("/a.pas", 1);
    const auto refused = DebugMgr->Breakpoints.Add("/a.pas", 2);
    const auto off = DebugMgr->Breakpoints.Add("/a.pas", 3);
    const auto heldOff = DebugMgr->Breakpoints.Add("/a.pas", 4);
    off->SetEnabled(false);
    heldOff->SetEnabled(false);
    const auto glyphs = [](const std::vector<Ref<IOTASourceBreakpoint>>& rows) {
        std::vector<TGutterGlyph> shown;
        for (const auto& row : rows)
            shown.push_back(BreakpointRowGlyph({.Source = row}));
        return shown;
    };
    using enum TGutterGlyph;
    // Without a process that could confirm them, the marks depend on the enabled flag alone.
    EXPECT_THAT(glyphs({held, refused, off, heldOff}),
                ElementsAre(Breakpoint, Breakpoint, DisabledBreakpoint, DisabledBreakpoint));

    const auto process = New<THoldingProcess>(*Debugger, 1);
    process->State = TOTAProcessState::Stopped;
    // Filled before ProcessCreated, so the manager gets the right answers from the first time it
    // asks.
    process->Held = {held, heldOff};
    Debugger->Process = process;
    Debugger->Processes.push_back(process);
    Debugger->Current = process;
    Debugger->Manager->ProcessCreated(process);
    // Enabled breakpoints now split into verified and invalid. A disabled one that the program
    // refuses keeps the plain disabled mark, so "off" looks as it did before.
    EXPECT_THAT(glyphs({held, refused, off, heldOff}),
                ElementsAre(VerifiedBreakpoint, InvalidBreakpoint, DisabledBreakpoint, DisabledVerifiedBreakpoint));
}

TEST_F(BreakpointList, APassCountMustBeANumber) {
    const auto breakpoint = DebugMgr->Breakpoints.Add("/a.pas", 1);
    TBPWindow window;
    std::string message;
    AnswerNextMessage("OKButton", &message);
    // Column 5 is the pass count. The entry is not a number, so the message queued above is
    // answered and the stored count stays 0.
    window.Tree().OnNewText(*window.Tree().Child(nullptr, 0), 5, "many");
    EXPECT_EQ(message, "Invalid value for pass count: \"many\" is not a valid value.");
    EXPECT_EQ(breakpoint->GetProperties().PassCount, 0);
    window.Tree().OnNewText(*window.Tree().Child(nullptr, 0), 5, "3");
    EXPECT_EQ(breakpoint->GetProperties().PassCount, 3);
}

}  // namespace
}  // namespace tavrin
