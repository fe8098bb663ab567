#include "tavrin/workbench/options/EnvironmentFile.h"

#include <gmock/gmock.h>

#include "base/Files.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {
namespace {

using testing::HasSubstr;

TEST(EnvironmentFile, OverwritesAPropertyOnlyWhenForcedAndThenOnce) {
    xml::InitMSBNodes();
    auto& settings = InitAppIniFile();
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

}  // namespace
}  // namespace tavrin
