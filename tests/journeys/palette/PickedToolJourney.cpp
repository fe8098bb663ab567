#include <QTest>

#include "pellam/packages/designpackages/DesignPackages.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/plugins/Trace.h"

namespace {

/// A user who picks a tool on the palette while a design package loads in the background.
class PickedToolJourney : public DesignerUser {
protected:
    /// What a package's load does to the palette: an update around a component of its own, which fills the palette
    /// again at its end.
    static void PackageLoads(const std::string& name) {
        auto services = Service<IOTAPaletteServices>();
        TCategoryButtons& palette = tavrin::ToolForm()->Palette();
        const int categories = palette.CategoryCount();
        // Its category is new, so that the palette shows one more.
        {
            const TPaletteUpdate update;
            auto group = services->GetBaseGroup()->AddGroup(name, "");
            Ref<IOTABasePaletteItem> item = New<TBasePaletteItem>(name, "Test." + name);
            group->AddItem(item);
            services->ItemAdded(group, item);
        }
        Settle();
        ASSERT_EQ(palette.CategoryCount(), categories + 1) << "the load filled the palette again";
    }
};

TEST_F(PickedToolJourney, AToolPickedBeforeAPackageLoadsIsPlacedByTheNextClicksOnTheForm) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();

        // Picked, then a load: the click on the form places the button, and the arrow is back after it.
        PickTool("TButton");
        PackageLoads("TLate");
        ClickForm({40, 40});
        ASSERT_TRUE(Component("Button1")) << "the click dropped nothing";
        EXPECT_TRUE(tavrin::ToolForm()->actnSelector->isChecked());

        // Picked with Shift for several drops, then a load: each click places one more.
        TCategoryButtons& palette = tavrin::ToolForm()->Palette();
        QTest::mouseClick(palette.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          palette.ButtonRect(*Button(palette, "TLabel")).center());
        Settle();
        PackageLoads("TLater");
        ClickForm({40, 120});
        ClickForm({40, 180});
        EXPECT_TRUE(Component("Label1") && Component("Label2"));
        EXPECT_TRUE(tavrin::ToolForm()->ToolLocked());
        ExpectMessage("Save changes", "NoButton");
    });
}

// Design packages that load, as Component > Install Packages or a project's packages load them, take nothing from the
// tool that the user picked before: the next click on the form places it, and one picked with Shift places one more
// with each click.
TEST_F(PickedToolJourney, AToolPickedBeforeADesignPackageLoadsIsPlacedByTheNextClicks) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();

        PickTool("TButton");
        ASSERT_TRUE(pellam::LoadDesignPackage(TestPackage("DesignGauges"))->IsLoaded());
        Settle();
        ClickForm({40, 40});
        ASSERT_TRUE(Component("Button1")) << "the click dropped nothing";
        EXPECT_TRUE(tavrin::ToolForm()->actnSelector->isChecked());

        TCategoryButtons& palette = tavrin::ToolForm()->Palette();
        QTest::mouseClick(palette.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          palette.ButtonRect(*Button(palette, "TLabel")).center());
        Settle();
        ASSERT_TRUE(pellam::LoadDesignPackage(TestPackage("DesignMeters"))->IsLoaded());
        Settle();
        ClickForm({40, 120});
        ClickForm({40, 180});
        EXPECT_TRUE(Component("Label1") && Component("Label2"));
        EXPECT_TRUE(tavrin::ToolForm()->ToolLocked());
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
