// The scripted kernel's names come first: the widgets' headers bring a second meaning of Ok.
#include "tests/drossel/engine/Engine.h"

#include <algorithm>

#include <QAction>

#include "drossel/cpu/CPUPaneHost.h"
#include "drossel/cpu/StackFrame.h"
#include "ui/Components.h"
#include "ui/Menus.h"

namespace drossel::test {
namespace {

long Count(const QMenu& menu, const QAction* action) {
    return menu.actions().count(action);
}
long Separators(const QMenu& menu) {
    return std::ranges::count_if(menu.actions(), &QAction::isSeparator);
}

struct TCPUPaneHostTest : TEngineTest {};

// The window's own menu places the docking commands after its zoom item, under their own names; the pane's menu
// ends with them.
TEST_F(TCPUPaneHostTest, EachMenuShowsStayOnTopAndDockableOnce) {
    TCPUStackView window;
    const TMenu* host = window.LocalMenu();
    ASSERT_NE(host, nullptr);
    const TMenu& pane = window.StackViewFrame().DumpPopupMenu();
    for (const QMenu* menu : {static_cast<const QMenu*>(host), static_cast<const QMenu*>(&pane)}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        EXPECT_EQ(Count(*menu, window.StayOnTopCmd), 1);
        EXPECT_EQ(Count(*menu, window.DockableCmd), 1);
    }
    EXPECT_EQ(Separators(*host), 1);
    EXPECT_EQ(host->actions().indexOf(window.StayOnTopCmd), host->actions().indexOf(window.ZoomWindowCmd) + 2);
    EXPECT_EQ(FindMenuItem(&window, "StayonTopItem"), window.StayOnTopCmd);
    EXPECT_EQ(FindMenuItem(&window, "DockableItem"), window.DockableCmd);
}

}  // namespace
}  // namespace drossel::test
