#include "ui/docking/DockDesktop.h"

#include <gtest/gtest.h>
#include <memory>

#include <QPointer>

#include "base/IniFile.h"
#include "tests/support/Gui.h"
#include "ui/Layout.h"
#include "ui/docking/DockArea.h"
#include "ui/docking/DockModel.h"

namespace {

class DockHost : public testing::Test {
protected:
    DockHost() {
        Area = new TDockArea(Edit("Editor"));
        Main.SetBody(Area, TMargins::None);
        Main.setGeometry(0, 0, 700, 500);
        App.SetMainForm(&Main);
        Main.Show();
    }

    /// A floating tool window whose edit has the focus.
    static std::unique_ptr<TDockClient> FocusedTool(std::string_view name) {
        auto tool = std::make_unique<TDockClient>(TDockClient::TKind::Tool, name, nullptr);
        tool->SetDockName(name);
        tool->SetBody(Edit("Field"), TMargins::None);
        tool->Show();
        EXPECT_TRUE(WaitUntil([&] { return ContainsFocus(tool.get()); }));
        return tool;
    }

    TApplication& App = NeedApplication();
    TForm Main;
    TDockArea* Area;
};

// The host stays the focus window until it is deleted, and Qt asks the focus window for its focus widget whenever a
// view's current item changes. A form that leaves must take the host's memory of the focus with it.
TEST_F(DockHost, AHostThatAFormLeavesKeepsNoFocusInsideIt) {
    const std::vector<std::pair<const char*, std::function<void(TDockClient&)>>> moves{
        {"docked into the main window", [this](TDockClient& tool) { tool.Dock(Area->Panel(TDockEdge::Left)); }},
        {"open, and its host emptied by a desktop", [](TDockClient&) { LoadDockHosts(TMemIniFile()); }},
        {"closed, and its host emptied by a desktop",
         [](TDockClient& tool) {
             tool.hide();
             LoadDockHosts(TMemIniFile());
         }},
    };
    for (const auto& [how, move] : moves) {
        auto tool = FocusedTool(how);
        const QPointer<QWidget> host = tool->window();
        ASSERT_NE(host, &Main);
        ASSERT_TRUE(tool->isAncestorOf(host->focusWidget()));
        move(*tool);
        tool.reset();
        ASSERT_TRUE(host) << how;
        EXPECT_EQ(host->focusWidget(), nullptr) << how;
        EXPECT_TRUE(WaitUntil([&] { return !host; })) << how;
    }
}

// Each step of the debugger reveals the editor of its line: one that shows already, in front, arranges nothing
// again, which would repaint the whole window; one that was hidden comes back.
TEST_F(DockHost, RevealingAFormThatShowsArrangesNothingAndAHiddenOneComesBack) {
    auto tool = FocusedTool("Calls");
    TDockSite& panel = Area->Panel(TDockEdge::Left);
    tool->Dock(panel);
    ASSERT_TRUE(WaitUntil([&] { return tool->isVisible(); }));
    // The panel outlives the test's body and may still tell of changes as it goes: the count is shared with it.
    auto arranged = std::make_shared<int>(0);
    panel.Changed.Add(nullptr, [arranged] { ++*arranged; });
    tool->Reveal();
    EXPECT_EQ(*arranged, 0);
    tool->hide();
    tool->Reveal();
    EXPECT_GT(*arranged, 0);
    EXPECT_TRUE(tool->isVisible());
}

}  // namespace
