#include <QCheckBox>

#include "base/Environment.h"
#include "base/Files.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Platforms.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/startup/EnvironmentList.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/QtText.h"

namespace {

std::string PackageDirectory() {
    return ExpandRootMacro(
        GetCompilerEnvOptions(sSarvikPersonality)->GetValue(TCompilerEnvOption::PackageOutputDir, cWin32Platform));
}

TEST_F(PascalProjects, ThePackageDirectoryIsMadeAndPutOnThePathOfLaterSessions) {
    const auto checkOnStart = [&](bool check) {
        WithSettings(
            [=](TRegistryIniFile& settings) { settings.WriteBool("Globals", "AlwaysCheckPathOnStartup", check); });
    };
    const auto answer = [&](const char* button, bool keepChecking) {
        ExpectDialog("MessageDialog", [=](QWidget&) {
            EXPECT_THAT(Text(&Get("Message")),
                        HasSubstr("Sarvik Package Output Directory is not part of your system path"));
            auto& always = Get<QCheckBox>("AlwaysCheckOption");
            EXPECT_TRUE(always.isChecked());
            if (!keepChecking)
                Click("AlwaysCheckOption");
            Click(button);
        });
    };
    const auto keptPath = [&] {
        std::string path;
        WithSettings(
            [&](TRegistryIniFile& settings) { path = settings.ReadString(EnvironmentVariablesSection, "PATH", ""); });
        return path;
    };
    const std::string directory = JoinPath(fnBaseCommonDocumentsDir(true), "Qpl");
    // Not on the PATH that the IDE starts with, as it is for every other journey.
    const std::string startPath = ReplaceStr(GetEnvironmentVariable("PATH"), directory + ":", "");
    SetEnvironmentVariable("PATH", startPath);

    checkOnStart(true);
    answer("YesButton", true);
    Run({"-NS"}, [&] {
        EXPECT_EQ(PackageDirectory(), directory);
        EXPECT_TRUE(DirectoryExists(directory));
        EXPECT_EQ(GetEnvironmentVariable("PATH"), directory + ":" + startPath);
    });
    EXPECT_EQ(keptPath(), directory + ":" + startPath);
    // The kept path is this session's: nothing to ask.
    Run({"-NS"}, [&] { EXPECT_EQ(GetEnvironmentVariable("PATH"), directory + ":" + startPath); });

    WithSettings([](TRegistryIniFile& settings) { settings.EraseSection(EnvironmentVariablesSection); });
    answer("NoButton", false);
    Run({"-NS"}, [&] { EXPECT_EQ(GetEnvironmentVariable("PATH"), directory + ":" + startPath); });
    EXPECT_EQ(keptPath(), "");
    // Not asked again, yet the session still finds the packages.
    Run({"-NS"}, [&] { EXPECT_EQ(GetEnvironmentVariable("PATH"), directory + ":" + startPath); });

    // A directory that cannot be made is reported, and nothing more is asked.
    checkOnStart(true);
    const std::string blocked = Write("blocked", "a file") + "/Qpl";
    WithSettings([&](TRegistryIniFile& settings) { settings.WriteString("Library", "Package SPL Output", blocked); });
    ExpectMessage("An error occurred when creating the Sarvik Package Output Directory: '" + blocked + "'.");
    Run({"-NS"}, [&] { EXPECT_EQ(GetEnvironmentVariable("PATH"), startPath); });
}

}  // namespace
