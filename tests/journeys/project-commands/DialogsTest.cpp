/*
 * Drives two project manager dialogs as a user would: the one that names a new application and
 * places its folder, and the one that edits batch commands. Each expected dialog or message is
 * registered before the call that raises it, and its steps run while it is open. Results are
 * checked through return values and on the disk.
 */
#include <QComboBox>

#include "controls/VirtualTree.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/project-manager/dialogs/BaseNewDlg.h"
#include "tavrin/project-manager/dialogs/BatchOptDlg.h"
#include "tavrin/services/AppStrs.h"
#include "tests/journeys/Journey.h"

namespace tavrin {
namespace {

using namespace testing;

struct ProjectDialogs : Journey {};

TEST_F(ProjectDialogs, TheLocationOfANewApplicationFollowsItsName) {
    Write("work/Project1/x", "");
    Write("work/Taken/Taken.orvoproj", "kept");
    Run({"-NS"}, [&] {
        StartupDir = Path("work/");
        ExpectDialog("New Application", [&](QWidget&) {
            Screenshot("new-application");
            // The location drops the "/" and ":" of the typed name, so "Ta/k:en" gives work/Taken,
            // where a project was written above. That is why the first OK is refused.
            Type("Ta/k:en");
            EXPECT_EQ(Text(&Get("LocationEdit")), Path("work/Taken"));
            ExpectMessage("A project already exists");
            Click("OKButton");
            Fill("AppNameEdit", " ");
            ExpectMessage("Application name cannot be blank");
            Click("OKButton");
            Fill("AppNameEdit", "Fresh");
            Click("OKButton");
        });
        EXPECT_EQ(PromptForNewProjectFileName({}), Path("work/Fresh/Fresh.orvoproj"));

        ExpectDialog("New Application", [&](QWidget&) {
            auto& location = Get<QComboBox>("LocationEdit");
            ExpectFileDialog({Path("work")});
            Click("BrowseBtn");
            location.showPopup();
            EXPECT_THAT(Items(&location),
                        ElementsAre(Path("work"), EndsWith("Fresh"), EndsWith("1"), EndsWith("Taken")));
            location.hidePopup();
            Click("CancelButton");
        });
        EXPECT_THROW(PromptForNewProjectFileName({}), EAbort);
    });
    EXPECT_EQ(Read("work/Taken/Taken.orvoproj"), "kept");
    EXPECT_FALSE(DirectoryExists(Path("work/Project2")));
}

TEST_F(ProjectDialogs, BatchCommandsAreTypedAndTheInterpreterIsRemembered) {
    Run({"-NS"}, [&] {
        // This dialog object is gone at the end of the statement, so the interpreter that comes
        // back below must have been kept outside it.
        TBatchOptDlg().SetInterpreter("/bin/bash");
        TBatchOptDlg dialog;
        dialog.SetCommands({"make", "strip app"});
        dialog.SetInterpreter({});
        EXPECT_EQ(dialog.GetInterpreter(), "");
        ExpectDialog("Batch File Options", [&](QWidget&) {
            EXPECT_FALSE(Get("InterpreterName").isEnabled());
            Get("CommandEditor").setFocus();
            Type("cd src");
            Press("Enter");
            // Ticking this brings back /bin/bash, though this dialog was given an empty
            // interpreter.
            Click("InterpretCommands");
            Screenshot("batch-options");
            Click("OKButton");
        });
        EXPECT_TRUE(dialog.Execute());
        EXPECT_THAT(dialog.GetCommands(), ElementsAre("cd src", "make", "strip app"));
        EXPECT_EQ(dialog.GetInterpreter(), "/bin/bash");
    });
}

}  // namespace
}  // namespace tavrin
