#include <QApplication>
#include <QTest>

#include "tavrin/designer/inspector/PropInsp.h"
#include "tests/journeys/Journey.h"
#include "ui/Components.h"
#include "ui/docking/DockSite.h"

namespace tavrin {
namespace {

struct InspectorJourney : Journey {};

TEST_F(InspectorJourney, TheDefaultDesktopDocksItOnTheLeftAndF11BringsItForward) {
    Run({"-NS"}, [&] {
        WaitFor([] { return PropertyInspector() && PropertyInspector()->isVisible(); });
        TPropertyInspector& window = *PropertyInspector();
        EXPECT_TRUE(window.IsDocked());
        EXPECT_LT(window.mapTo(&MainWindow(), QPoint()).x(), MainWindow().width() / 2);

        window.hide();
        Press("F11");
        WaitFor([&] { return window.isVisible() && ContainsFocus(&window); });

        // Its local menu's "Properties" opens its page of the options alone.
        ExpectDialog("Object Inspector Properties", [](QWidget& dialog) {
            EXPECT_NE(FindComponent<QWidget>(&dialog, "cbSpeedSettings"), nullptr);
            Click("CancelButton");
        });
        window.ShowPropertiesCmd->trigger();
        WaitForDialogs();
    });
}

}  // namespace
}  // namespace tavrin
