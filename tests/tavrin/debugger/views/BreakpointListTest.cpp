#include <QComboBox>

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

TEST_F(BreakpointList, ABreakpointReturnsFromTheDesktopAsItWas) {
    const auto breakpoint = DebugMgr->Breakpoints.Add(
        "/src/Unit1.pas", 42,
        {.Expression = "s = 'it''s'", .PassCount = 3, .StackFramesToLog = -1, .GroupName = "G", .LogMessage = "m"});
    breakpoint->SetEnabled(false);
    TMemIniFile desktop;
    SaveBreakpoints(desktop, true);
    EXPECT_EQ(desktop.ReadInteger("Breakpoints", "Count"), 1);
    EXPECT_EQ(desktop.ReadString("Breakpoints", "Breakpoint0"),
              "'/src/Unit1.pas',42,'s = ''it''''s''',3,0,'G',1,0,0,'m',1,'','','',-1,''");

    DebugMgr->Breakpoints.Add("/src/Other.pas", 1);
    LoadBreakpoints(desktop);
    ASSERT_EQ(DebugMgr->Breakpoints.Items().size(), 1u);
    const auto loaded = DebugMgr->Breakpoints.Items()[0];
    EXPECT_EQ(loaded->GetProperties(), breakpoint->GetProperties());
    EXPECT_FALSE(loaded->GetEnabled());
    EXPECT_EQ(loaded->GetLineNumber(), 42);
}

TEST_F(BreakpointList, ALineThatCannotBeReadIsSkipped) {
    TMemIniFile desktop;
    desktop.WriteInteger("Breakpoints", "Count", 3);
    desktop.WriteString("Breakpoints", "Breakpoint0", "'/a.pas',1,'',0,1,'',1,0,0,'',1,'','','',0,''");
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
    EXPECT_THAT(BreakpointGroups(), ElementsAre("Alpha", "Beta"));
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
        TMenu* add = std::string_view(name) == "AddBPButtonMenu" ? found : FindMenu(found, "AddMenu");
        ASSERT_TRUE(add) << name;
        add->Update();
        ASSERT_FALSE(add->actions().empty()) << name;
        EXPECT_EQ(add->actions().front()->objectName(), "AddSourceBreakpointCommand") << name;
    }

    // Cancelled, it adds nothing; answered, the breakpoint it describes.
    OnNextDialog([](QWidget& dialog) { dialog.findChild<QComboBox*>("edFileName")->setEditText("/src/b.pas"); });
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
    EXPECT_EQ(BreakpointCellText(row.DataOr<TBreakpointRow>(), 5, true), "4");

    int changes = 0;
    TObject listener;
    DebugMgr->Breakpoints.EvSourceBreakpointChanged.Add(&listener, [&] { ++changes; });
    tree.SetChecked(&row, false);
    tree.OnChecked.Send(row);
    ASSERT_TRUE(WaitUntil([&] { return changes > 0; }));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(first->GetEnabled());
    EXPECT_EQ(row.CheckState(), TCheckState::Unchecked);

    tree.SelectOnly(tree.Child(nullptr, 1));
    window.DeleteFocused();
    ASSERT_EQ(DebugMgr->Breakpoints.Items().size(), 1u);
    EXPECT_EQ(tree.FocusedNode(), tree.Child(nullptr, 0));
}

// The debugger's answer for a breakpoint, which at a start comes for each of them, shows that breakpoint's row anew and
// lists the breakpoints no more: a start with a great many breakpoints lists them once, not once for each.
TEST_F(BreakpointList, AChangedBreakpointShowsItsOwnRowAnew) {
    struct TListedDebugger : TFakeDebugger {
        using TFakeDebugger::TFakeDebugger;
        std::vector<Ref<IOTABreakpoint>> GetAdditionalBreakpoints() override { return ++Listed, Additional; }
        std::vector<Ref<IOTABreakpoint>> Additional;
        int Listed = 0;
    };
    const auto debugger = New<TListedDebugger>("listed", Log);
    DebugMgr->RegisterDebugger(debugger);
    const TFinally unregister([&] { DebugMgr->UnregisterDebugger(debugger); });
    std::vector<Ref<IOTASourceBreakpoint>> breakpoints;
    for (int line = 1; line <= 3; ++line)
        breakpoints.push_back(DebugMgr->Breakpoints.Add("/src/a.pas", line));
    TBPWindow window;
    TVirtualTree& tree = window.Tree();
    const int listed = debugger->Listed;

    breakpoints[1]->SetEnabled(false);
    for (const auto& breakpoint : breakpoints)
        DebugMgr->Breakpoints.EvSourceBreakpointChanged.Send(breakpoint);
    EXPECT_EQ(debugger->Listed, listed);
    EXPECT_EQ(tree.Child(nullptr, 0)->CheckState(), TCheckState::Checked);
    EXPECT_EQ(tree.Child(nullptr, 1)->CheckState(), TCheckState::Unchecked);

    // A row deleted or added lists them again, and the rows stay true to them.
    tree.SelectOnly(tree.Child(nullptr, 0));
    window.DeleteFocused();
    DebugMgr->Breakpoints.Add("/src/a.pas", 9)->SetEnabled(false);
    ASSERT_EQ(tree.RootNodeCount(), 3);
    EXPECT_GT(debugger->Listed, listed);
    breakpoints[1]->SetEnabled(true);
    EXPECT_EQ(tree.Child(nullptr, 0)->CheckState(), TCheckState::Checked);
    EXPECT_EQ(tree.Child(nullptr, 2)->CheckState(), TCheckState::Unchecked);
}

TEST_F(BreakpointList, TheMenuKeyOpensTheRowMenuBelowTheFocusedRowElseTheWindowMenu) {
    TBPWindow window;
    window.resize(600, 300);
    window.Show();
    auto* rowMenu = FindComponent<QMenu>(&window, "ItemPopupMenu");
    window.LocalMenuCmd->trigger();
    ASSERT_TRUE(WaitUntil([&] { return window.LocalMenu()->isVisible(); }));
    EXPECT_FALSE(rowMenu->isVisible());
    const QWidget& viewport = *window.Tree().viewport();
    EXPECT_EQ(window.LocalMenu()->pos(), viewport.mapToGlobal(QPoint(viewport.width() / 3, viewport.height() / 3)));
    window.LocalMenu()->hide();

    DebugMgr->Breakpoints.Add("/src/a.pas", 1);
    window.Tree().SelectOnly(window.Tree().Child(nullptr, 0));
    window.LocalMenuCmd->trigger();
    ASSERT_TRUE(WaitUntil([&] { return rowMenu->isVisible(); }));
    EXPECT_EQ(rowMenu->pos(), viewport.mapToGlobal(window.Tree().CellRect(window.Tree().FocusedNode()).bottomLeft()));
    rowMenu->hide();
}

TEST_F(BreakpointList, APassCountMustBeANumber) {
    const auto breakpoint = DebugMgr->Breakpoints.Add("/a.pas", 1);
    TBPWindow window;
    std::string message;
    AnswerNextMessage("OKButton", &message);
    window.Tree().OnNewText(*window.Tree().Child(nullptr, 0), 5, "many");
    EXPECT_EQ(message, "Invalid value for pass count: \"many\" is not a valid value.");
    EXPECT_EQ(breakpoint->GetProperties().PassCount, 0);
    window.Tree().OnNewText(*window.Tree().Child(nullptr, 0), 5, "3");
    EXPECT_EQ(breakpoint->GetProperties().PassCount, 3);
}

}  // namespace
}  // namespace tavrin
