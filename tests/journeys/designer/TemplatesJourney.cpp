#include "tests/journeys/designer/DesignerUser.h"
#include "tests/support/Sanitized.h"

namespace {

/// A user who saves components as a template and places them again, also after a restart.
class TemplatesUser : public DesignerUser {
protected:
    void SetUp() override { SKIP_PROGRAMS_WITH_THE_BRIDGE_IF_SANITIZED(); }
};

TEST_F(TemplatesUser, SavedComponentsComeBackAsOnePaletteItem) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        Place("TButton", QPoint(40, 40));
        Place("TEdit", QPoint(40, 100));
        Menu("EditSelectAllItem");
        ExpectDialog("Component Template Information", [](QWidget&) {
            Fill("ComponentName", "TButtonAndEdit");
            Click("OKButton");
        });
        Menu("ComponentCreateTemplateItem");
        WaitForDialogs();
        Screenshot("template-created");

        Place("TButtonAndEdit", QPoint(200, 200));
        EXPECT_TRUE(designer->FindComponent("Button2"));
        EXPECT_TRUE(designer->FindComponent("Edit2"));
        ExpectMessage("Save changes", "NoButton");
    });
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        Place("TButtonAndEdit", QPoint(40, 40));
        EXPECT_TRUE(designer->FindComponent("Button1"));
        EXPECT_TRUE(designer->FindComponent("Edit1"));
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
