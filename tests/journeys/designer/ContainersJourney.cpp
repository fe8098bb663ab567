#include <QTest>

#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A user who puts controls on panels and group boxes and moves them from one to another.
class ContainersJourney : public DesignerUser {
protected:
    /// A container at a place, as large as the user drags it.
    static void PlaceContainer(std::string_view caption, QPoint from, QPoint to) {
        PickTool(caption);
        const auto before = ActiveDesigner()->GetComponents().size();
        Drag(from, to);
        WaitFor([&] { return ActiveDesigner()->GetComponents().size() > before; });
    }
};

/// A button dragged out of its panel and let go over a group box lies in the group box where it was let go, not
/// hidden outside its panel; back on the form it lies on the form; Ctrl+Z puts it back in the panel.
TEST_F(ContainersJourney, AControlDraggedOntoAnotherContainerGoesIntoIt) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        PlaceContainer("TPanel", {16, 16}, {216, 216});
        PlaceContainer("TGroupBox", {280, 16}, {480, 216});
        ASSERT_TRUE(Component("Panel1") && Component("GroupBox1"));
        const auto button = Place("TButton", {40, 40});
        ASSERT_TRUE(button);
        ASSERT_EQ(ParentOf("Button1"), "Panel1");

        // Pressed 8 pixels in from its corner, let go 8 pixels past the group box's corner plus 40, 80.
        const int left = Int("Button1", "Left"), top = Int("Button1", "Top");
        const QPoint press = Where(button) - QPoint(Int("Button1", "Width") / 2 - 8, Int("Button1", "Height") / 2 - 8);
        const QPoint groupBox(Int("GroupBox1", "Left"), Int("GroupBox1", "Top"));
        Drag(press, groupBox + QPoint(48, 88));
        EXPECT_EQ(ParentOf("Button1"), "GroupBox1");
        EXPECT_EQ(Int("Button1", "Left"), 40);
        EXPECT_EQ(Int("Button1", "Top"), 80);
        EXPECT_TRUE(Get<design::TDesignSurface>("DesignSurface").Layout().Find(button)) << "the surface shows it";

        // Let go on the form, it lies on the form.
        Drag(Where(button), {300, 300});
        EXPECT_EQ(ParentOf("Button1"), "Form1");

        // Each move is one change.
        Press("Ctrl+Z");
        WaitFor([] { return Component("Button1") && ParentOf("Button1") == "GroupBox1"; });
        Press("Ctrl+Z");
        WaitFor([] { return Component("Button1") && ParentOf("Button1") == "Panel1"; });
        EXPECT_EQ(Int("Button1", "Left"), left);
        EXPECT_EQ(Int("Button1", "Top"), top);

        // Moved inside its panel, it stays there.
        Drag(Where(Component("Button1")), Where(Component("Button1")) + QPoint(16, 16));
        EXPECT_EQ(ParentOf("Button1"), "Panel1");
        EXPECT_EQ(Int("Button1", "Left"), left + 16);
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
