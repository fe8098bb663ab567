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
        GetCompilerEnvOptions(sSarvikPersonality)->GetValue(TCompilerEnvOption::PackageOutputDir, cLinux64Platform));
}

TEST_F(PascalProjects, ThePackageDirectoryIsMadeAndPutOnThisSessionsPathWithoutAskingOrStoringThePath) {
    const auto keptPath = [&] {
        std::optional<std::string> path;
        WithSettings([&](TRegistryIniFile& settings) {
            if (settings.ValueExists(EnvironmentVariablesSection, "PATH"))
                path = settings.ReadString(EnvironmentVariablesSection, "PATH", "");
        });
        return path;
    };
    const std::string directory = JoinPath(fnBaseCommonDocumentsDir(true), "Qpl");
    const std::string startPath = GetEnvironmentVariable("PATH");
    ASSERT_THAT(startPath, Not(HasSubstr(directory)));

    // Asking is still switched on in the settings of older versions: no question comes all the same.
    WithSettings([](TRegistryIniFile& settings) { settings.WriteBool("Globals", "AlwaysCheckPathOnStartup", true); });
    Run({"-NS"}, [&] {
        EXPECT_EQ(PackageDirectory(), directory);
        EXPECT_TRUE(DirectoryExists(directory));
        EXPECT_EQ(GetEnvironmentVariable("PATH"), directory + ":" + startPath);
    });
    EXPECT_EQ(keptPath(), std::nullopt);

    // A PATH that an older version froze goes, so that a compiler installed since then is found.
    WithSettings([&](TRegistryIniFile& settings) {
        settings.WriteString(EnvironmentVariablesSection, "PATH", directory + ":/frozen/bin");
    });
    Run({"-NS"}, [&] { EXPECT_EQ(GetEnvironmentVariable("PATH"), directory + ":" + startPath); });
    EXPECT_EQ(keptPath(), std::nullopt);
    // A PATH of the user's own making stays.
    WithSettings(
        [](TRegistryIniFile& settings) { settings.WriteString(EnvironmentVariablesSection, "PATH", "/mine"); });
    Run({"-NS"}, [&] { EXPECT_EQ(GetEnvironmentVariable("PATH"), directory + ":/mine"); });
    EXPECT_EQ(keptPath(), "/mine");

    // A directory that cannot be made is reported, and nothing more is done.
    WithSettings([](TRegistryIniFile& settings) { settings.EraseSection(EnvironmentVariablesSection); });
    const std::string blocked = Write("blocked", "a file") + "/Qpl";
    WithSettings([&](TRegistryIniFile& settings) { settings.WriteString("Library", "Package SPL Output", blocked); });
    ExpectMessage("An error occurred when creating the Sarvik Package Output Directory: '" + blocked + "'.");
    Run({"-NS"}, [&] { EXPECT_EQ(GetEnvironmentVariable("PATH"), startPath); });
}

}  // namespace
