#include "tavrin/workbench/options/EnvironmentFile.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "base/EnvironmentVariables.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/FileOpens.h"
#include "tests/support/Undo.h"

namespace tavrin {
namespace {

using testing::HasSubstr;

/// The project files' node classes, registered once for all tests.
TRegistryIniFile& Settings() {
    static const bool registered = (xml::InitMSBNodes(), true);
    std::ignore = registered;
    return InitAppIniFile();
}

/// Each test starts with neither file and the user's settings as they were, and leaves them so: the files and the
/// settings are the process's own, and a test run again, or another one, must not find what this one saved.
struct EnvironmentFile : testing::Test {
    EnvironmentFile() { DeleteFiles(); }
    ~EnvironmentFile() override {
        FinishWritesAside();
        ProcessPostedCalls();
        DeleteFiles();
    }
    static void DeleteFiles() {
        DeleteFile(EnvOptionsFileName());
        DeleteFile(EnvironmentFileName());
    }

    TScopedUserSettings Saved;
};

TEST_F(EnvironmentFile, OverwritesAPropertyOnlyWhenForcedAndThenOnce) {
    auto& settings = Settings();
    settings.WriteBool("Globals", "DontSaveEnvironmentProj", true);
    const auto writer = RegisterEnvSave(
        [](TInitializeEnvFileSave& save) { save.UpdateEnvFile("Library", "Search Path", "LibraryPath"); });
    const TFinally unregister([writer] { UnregisterEnvSave(writer); });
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
        FinishWritesAside();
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

TEST_F(EnvironmentFile, IsWrittenAgainOnlyWhenWhatItHoldsOrWhoMayReadItChanges) {
    auto& settings = Settings();
    settings.WriteBool("Globals", "DontSaveEnvironmentProj", false);
    SaveEnvOptions();
    FinishWritesAside();
    const std::string options = EnvOptionsFileName(), variables = EnvironmentFileName();
    const ino_t optionsBefore = FileNumber(options), variablesBefore = FileNumber(variables);

    SaveEnvOptions();
    FinishWritesAside();
    EXPECT_EQ(FileNumber(options), optionsBefore);
    EXPECT_EQ(FileNumber(variables), variablesBefore);

    const TScopedEnvironmentVariable changed("ORVO_ENVIRONMENT_FILE_TEST", "changed");
    SaveEnvOptions();
    FinishWritesAside();
    EXPECT_EQ(FileNumber(options), optionsBefore);
    EXPECT_NE(FileNumber(variables), variablesBefore);
    EXPECT_THAT(ReadFile(variables), HasSubstr(">changed<"));

    // Its variables may hold secrets: one that others may read is written again for its owner alone.
    ASSERT_EQ(chmod(variables.c_str(), 0644), 0);
    const ino_t readable = FileNumber(variables);
    SaveEnvOptions();
    FinishWritesAside();
    EXPECT_NE(FileNumber(variables), readable);
    struct stat status{};
    ASSERT_EQ(stat(variables.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(EnvironmentFile, ASaveReadsTheOptionsOnceAndAChangeMeanwhileIsSeen) {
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

/// A save of the options returns before its file is written, and the next save reads what is on its way. One that
/// cannot be written is shown, and the old file stands.
TEST_F(EnvironmentFile, IsWrittenAsideAndAFailureIsShownWithTheOldFileKept) {
    auto& settings = Settings();
    settings.WriteBool("Globals", "DontSaveEnvironmentProj", true);
    const auto writer =
        RegisterEnvSave([](TInitializeEnvFileSave& save) { save.UpdateEnvFile("Aside", "Value", "AsideValue"); });
    const TFinally unregister([writer] { UnregisterEnvSave(writer); });
    const auto save = [&settings](std::string_view value) {
        settings.WriteString("Aside", "Value", value);
        settings.WriteBool("Globals", "ForceEnvOptionsUpdate", true);
        SaveEnvOptions();
    };
    save("first");
    FinishWritesAside();
    const std::string options = EnvOptionsFileName();
    {
        // Shared with the writer, which may still be waking from its wait when this block ends.
        const auto held = std::make_shared<TSignal>();
        CommitAside(std::make_unique<TSafeFileStream>(ExtractFilePath(options) + "slow.txt"), "slow",
                    [held] { held->Wait(); });
        const TFinally release([held] { held->Set(); });
        save("second");
        EXPECT_THAT(ReadFile(options), HasSubstr(">first<")) << "the save waited for its file";
        EXPECT_EQ(OpensOf(options, [&] { save("third"); }), 0) << "what is on its way is what the next save reads";
    }
    FinishWritesAside();
    EXPECT_THAT(ReadFile(options), HasSubstr(">third<"));

    const std::string folder = ExtractFileDir(options);
    FileSetReadOnly(folder, true);
    const TFinally writable([&folder] { FileSetReadOnly(folder, false); });
    std::string shown;
    const auto reporter = SetErrorReporter([&shown](const std::exception& error) { shown = error.what(); });
    const TFinally restore([reporter] { SetErrorReporter(reporter); });
    save("fourth");
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_THAT(shown, HasSubstr("read-only"));
    EXPECT_THAT(ReadFile(options), HasSubstr(">third<"));
}

}  // namespace
}  // namespace tavrin
