#include <QCheckBox>
#include <QPushButton>

#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/projects/project/DebugParamOptions.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

using RunParameters = PascalProjects;

TEST_F(RunParameters, ParametersWorkingDirectoryAndVariablesAreKeptWithTheProject) {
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
            Click("cbLoadAllSymbols");
            EXPECT_TRUE(Get<QPushButton>("NewButton").isEnabled());
            Click("OKButton");
        });
        Menu("ProjectOptionsItem");
        WaitForDialogs();
        // What the program is started with on this platform.
        const auto platforms = Supports<IDebugParamOptionsPlatforms>(Project().GetOptions());
        ASSERT_TRUE(platforms);
        const auto options = platforms->GetMergedOptionsForPlatform(Project().GetProjectIntf()->GetCurrentPlatform());
        ASSERT_TRUE(options);
        EXPECT_EQ(options->GetRunParams(), "one \"two words\"");
        EXPECT_EQ(options->GetDebugCWD(), Path("App"));
        EXPECT_TRUE(options->GetIncludeSystemVars());
        EXPECT_THAT(options->GetDebugEnvBlock(), ElementsAre("MixedCase=kept"));
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("App/App.sproj"), HasSubstr("one &quot;two words&quot;"));
}

}  // namespace
