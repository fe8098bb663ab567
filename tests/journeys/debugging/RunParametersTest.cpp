/*
 * Drives the project options dialog and checks what its debugger pages do to a run. One journey
 * fills in parameters, directory and a variable, then reads them back from the merged platform
 * options and from the saved project file; the other names a host for a library that refuses to
 * run without one. A dialog's handler is registered before the command that opens the dialog, and
 * WaitForDialogs follows that command, so later checks see what the handler entered.
 */
#include <QCheckBox>
#include <QPushButton>

#include "controls/PropertySheets.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/projects/project/DebugParamOptions.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

using RunParameters = PascalProjects;

TEST_F(RunParameters, ParametersWorkingDirectoryAndVariablesAreKeptWithTheProject) {
    // Opening the bare program leaves App.sproj beside it, which the second run opens as the
    // project.
    Run({"-NS", WriteProgram("App/App.spr", "WriteLn('x');")});
    Run({"-NS", Path("App/App.sproj")}, [&] {
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget& window) {
            auto& dialog = dynamic_cast<TProjectOptionsDialog&>(window);
            dialog.SetCurrentArea("Debugger");
            Settle();
            Fill("ParamInput", "one \"two words\"");
            Fill("CWDInput", Path("App"));
            dialog.SetCurrentArea("Debugger.Environment Block");
            Settle();
            // The first variable of one's own keeps the system's beside it.
            EXPECT_FALSE(Get<QCheckBox>("IncludeSystemVarsCheckBox").isChecked());
            ExpectDialog("New User Variable", [](QWidget&) {
                Fill("VarName", "MixedCase");
                Fill("VarValue", "kept");
                Click("OKButton");
            });
            Click("bNew");
            EXPECT_TRUE(Get<QCheckBox>("IncludeSystemVarsCheckBox").isChecked());
            Screenshot("run-parameters");
            dialog.SetCurrentArea("Debugger.Symbol Tables");
            Settle();
            EXPECT_TRUE(Get<QCheckBox>("cbLoadAllSymbols").isChecked());
            EXPECT_FALSE(Get<QPushButton>("NewButton").isEnabled());
            // The box starts checked, so this click clears it, and only then can an entry be
            // added.
            Click("cbLoadAllSymbols");
            EXPECT_TRUE(Get<QPushButton>("NewButton").isEnabled());
            Click("OKButton");
        });
        Menu("ProjectOptionsItem");
        WaitForDialogs();
        // What the program is started with on this platform.
        const auto platforms = Supports<IDebugParamOptionsPlatforms>(Project().GetOptions());
        // A failed ASSERT returns from this lambda alone: the check of the project file after Run
        // is still made.
        ASSERT_TRUE(platforms);
        const auto options = platforms->GetMergedOptionsForPlatform(Project().GetProjectIntf()->GetCurrentPlatform());
        ASSERT_TRUE(options);
        EXPECT_EQ(options->GetRunParams(), "one \"two words\"");
        EXPECT_EQ(options->GetDebugCWD(), Path("App"));
        EXPECT_TRUE(options->GetIncludeSystemVars());
        // Exactly one entry, its case kept: the system's variables are announced by the flag above
        // and are not copied into the block.
        EXPECT_THAT(options->GetDebugEnvBlock(), ElementsAre("MixedCase=kept"));
        Menu("FileSaveAllItem");
    });
    // The quotes around the second parameter are stored escaped, so the text as typed would not be
    // found here.
    EXPECT_THAT(Read("App/App.sproj"), HasSubstr("one &quot;two words&quot;"));
}

TEST_F(RunParameters, ALibraryWithoutAHostSaysWhereToNameOneAndRunsOnceItHasOne) {
    Run({"-NS", WriteProgram("Host/Host.spr", "WriteLn('host');")}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        Write("host.txt", Project().GetTargetName());  // only files pass from one run to the next
    });
    const std::string host = Read("host.txt");
    ASSERT_TRUE(FileExists(host)) << host;
    Write("Lib/Lib.spr", "library Lib;\n\nbegin\nend.\n");
    Run({"-NS", Path("Lib/Lib.spr")}, [&] {
        ExpectMessage(
            "Cannot run project unless a host application is defined.  Use the Run|Parameters... dialog box.");
        Menu("RunRunItem");
        WaitForDialogs();

        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget& window) {
            auto& dialog = dynamic_cast<TProjectOptionsDialog&>(window);
            // No area is chosen here: the Parameters command itself has to open the dialog at the
            // debugger's page.
            EXPECT_EQ(dialog.GetCurrentArea(), "Debugger");
            ASSERT_TRUE(dialog.Pages().ActivePage());
            EXPECT_EQ(dialog.Pages().ActivePage()->HelpContext, 8003);  // the dialog's Help opens the debugger's page
            Fill("HostAppInput", host);
            Click("OKButton");
        });
        Menu("RunParametersItem");
        WaitForDialogs();

        const auto started = [] {
            return std::ranges::any_of(DebugMgr->LogStringList(), [](const auto& line) {
                return line.Text.find("Process Start:") != std::string::npos;
            });
        };
        Menu("RunRunItem");
        // The start has to be seen in the log first. Before it there is no current process either,
        // so the next wait alone would pass at once and the project could be saved before the host
        // had run.
        WaitFor(started);
        WaitFor([] { return !DebugMgr->GetCurrentProcess(); });
        Menu("FileSaveAllItem");
    });
    // Only the file name is compared, so the host may be stored with a relative or a full path.
    EXPECT_THAT(Read("Lib/Lib.sproj"), HasSubstr(ExtractFileName(host)));
}

}  // namespace
