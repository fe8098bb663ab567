#include "tavrin/workbench/options/EnvironmentFile.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "base/EnvironmentVariables.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/WritesAside.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/FileOpens.h"

namespace tavrin {
namespace {

using testing::HasSubstr;

/// The project files' node classes, registered once for all tests.
TRegistryIniFile& Settings() {
    static const bool registered = (xml::InitMSBNodes(), true);
    std::ignore = registered;
    return InitAppIniFile();
}

TEST(EnvironmentFile, OverwritesAPropertyOnlyWhenForcedAndThenOnce) {
    auto& settings = Settings();
    settings.WriteBool("Globals", "DontSaveEnvironmentProj", true);
    RegisterEnvSave([](TInitializeEnvFileSave& save) { save.UpdateEnvFile("Library", "Search Path", "LibraryPath"); });
    const struct {
        const char* Setting;
        bool Force;
        const char* InFile;
    } steps[] = {
        {"one", false, ">one<"}, {"two", false, ">one<"}, {"three", true, ">three<"}, {"four", false, ">three<"}};
    for (const auto& [setting, force, inFile] : steps) {
        settings.WriteString("Library", "Search Path", setting);
        if (force)
            settings.WriteBool("Globals", "ForceEnvOptionsUpdate", true);
        SaveEnvOptions();
        EXPECT_THAT(ReadFile(EnvOptionsFileName()), HasSubstr(inFile));
    }
    EXPECT_FALSE(FileExists(EnvironmentFileName()));
}

/// A save replaces the file by another, which has a number of its own.
ino_t FileNumber(const std::string& path) {
    struct stat status{};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

TEST(EnvironmentFile, IsWrittenAgainOnlyWhenWhatItHoldsOrWhoMayReadItChanges) {
    auto& settings = Settings();
    settings.WriteBool("Globals", "DontSaveEnvironmentProj", false);
    SaveEnvOptions();
    const std::string options = EnvOptionsFileName(), variables = EnvironmentFileName();
    const ino_t optionsBefore = FileNumber(options), variablesBefore = FileNumber(variables);

    SaveEnvOptions();
    EXPECT_EQ(FileNumber(options), optionsBefore);
    EXPECT_EQ(FileNumber(variables), variablesBefore);

    SetEnvironmentVariable("ORVO_ENVIRONMENT_FILE_TEST", "changed");
    SaveEnvOptions();
    EXPECT_EQ(FileNumber(options), optionsBefore);
    EXPECT_NE(FileNumber(variables), variablesBefore);
    EXPECT_THAT(ReadFile(variables), HasSubstr(">changed<"));

    // Its variables may hold secrets: one that others may read is written again for its owner alone.
    ASSERT_EQ(chmod(variables.c_str(), 0644), 0);
    const ino_t readable = FileNumber(variables);
    SaveEnvOptions();
    EXPECT_NE(FileNumber(variables), readable);
    struct stat status{};
    ASSERT_EQ(stat(variables.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(EnvironmentFile, ASaveReadsTheOptionsOnceAndAChangeMeanwhileIsSeen) {
    auto& settings = Settings();
    settings.WriteBool("Globals", "DontSaveEnvironmentProj", true);
    SaveEnvOptions();
    FinishWritesAside();
    const std::string options = EnvOptionsFileName();
    EXPECT_EQ(OpensOf(options, SaveEnvOptions), 1);

    // Changed by another between the read and the end: what the save read is no longer what the file holds.
    const std::string held = ReadFile(options);
    const Ref<IMSProjectFile> file = BeginEnvFileSave();
    WriteFile(options, "<Project/>");
    EndEnvFileSave(file);
    FinishWritesAside();
    EXPECT_EQ(ReadFile(options), held);
}

}  // namespace
}  // namespace tavrin
