/*
 * Lists sample plug-in libraries in the user's settings, starts the IDE, and checks that their
 * commands, messages, window and options page appear. Settings are changed between sessions,
 * because each session reads them as it starts. The first test follows one expert through three
 * sessions: listed, listed again to see its window return, and unlisted.
 */
#include <QCheckBox>

#include "plugin-api/Messages.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tavrin/workbench/messages/MessageTree.h"
#include "tavrin/workbench/messages/MessageView.h"
#include "tests/journeys/desktop/DesktopJourney.h"
#include "tests/plugins/Trace.h"
#include "ui/Menus.h"

namespace {

using namespace tavrin;

TMessageViewForm& Messages() {
    return dynamic_cast<TMessageViewForm&>(*GetDesktopForm("MessageView"));
}

/// The sample expert library, listed in the user's settings under "Experts".
struct Experts : DesktopJourney {
    void List(bool listed) const {
        WithSettings([&](TRegistryIniFile& settings) {
            if (listed)
                settings.WriteString("Experts", "Sample", TestPackage("SampleExpert"));
            else
                settings.DeleteKey("Experts", "Sample");
        });
    }

    /// Whether Tools > Options shows the expert's page, which hangs under the area that plug-ins share.
    bool OptionsShowThePage() {
        // Stays false when the dialog has no such check box, so a missing page is an answer and
        // not a failure.
        bool shown = false;
        ExpectDialog("Options", [&](QWidget& dialog) {
            auto& options = dynamic_cast<TBaseOptionsForm&>(dialog);
            if (dialog.findChild<QCheckBox*>("SampleExpertGreet")) {
                options.SetCurrentArea("Third Party.Sample Expert");
                Settle();
                shown = Get<QCheckBox>("SampleExpertGreet").isVisible();
            }
            Click("CancelButton");
        });
        Menu("ToolsOptionsItem");
        // The handler writes to a local variable by reference, so the dialog must be finished
        // before this returns.
        WaitForDialogs();
        return shown;
    }
};

TEST_F(Experts, AListedExpertRunsFromTheHelpMenuAndGoesWhenUnlisted) {
    List(true);
    Run({"-NS"}, [&] {
        Menu("Help|Sample Expert");
        EXPECT_EQ(Messages().CurMessageView().Group()->GetGroupName(), "Sample Expert");
        EXPECT_TRUE(Messages().isVisible());
        TDesktopForm* window = FindDesktopForm("SampleExpertForm");
        ASSERT_TRUE(window);
        EXPECT_TRUE(Get("SampleExpertFrame").isVisible());
        // With no layout picked, the next session brings windows back as they were left, which is
        // how the docking below lasts.
        Menu("View|Desktops|<None>");
        window->Dock(*PanelAt(TDockEdge::Right));

        // The old-style expert's caption follows its state each time the menu opens.
        Menu("Lintera_SampleCounter");
        // Stands in for opening the menu. The command has run once, so the caption counts 1.
        FindMenu(&MainWindow(), "HelpMenu")->Update();
        EXPECT_EQ(FindItem("Lintera_SampleCounter")->text(), "Sample Counter (1)");
        EXPECT_TRUE(OptionsShowThePage());
    });
    Run({"-NS"}, [&] {
        WaitFor([] { return FindDesktopForm("SampleExpertForm") != nullptr; });
        TDesktopForm& window = *FindDesktopForm("SampleExpertForm");
        EXPECT_TRUE(window.IsOpen());
        EXPECT_EQ(window.Site(), PanelAt(TDockEdge::Right));
    });
    List(false);
    Run({"-NS"}, [&] {
        EXPECT_FALSE(FindItem("Lintera_SampleExpert"));
        EXPECT_FALSE(FindItem("Lintera_SampleCounter"));
        // A window that is still known but closed passes too.
        EXPECT_FALSE(FindDesktopForm("SampleExpertForm") && FindDesktopForm("SampleExpertForm")->IsOpen());
        EXPECT_FALSE(OptionsShowThePage());
    });
}

}  // namespace

namespace {

TEST_F(Experts, APackagesWizardAndExpertRunFromTheHelpMenu) {
    WithSettings([](TRegistryIniFile& settings) {
        // Here the package's path is the key and its name the value; an entry under "Experts" has
        // the path as the value.
        settings.WriteString("Known IDE Packages", TestPackage("SamplePackage"), "SamplePackage");
    });
    Run({"-NS"}, [&] {
        Menu("Help|Sample Package Wizard");
        EXPECT_EQ(Messages().CurMessageView().Group()->GetGroupName(), "Sample Package");
        Menu("Lintera_SamplePackageExpert");
        EXPECT_EQ(Messages().CurMessageView().RootNodeCount(), 2);
    });
}

}  // namespace
