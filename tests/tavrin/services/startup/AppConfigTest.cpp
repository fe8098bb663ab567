/*
 * Checks what a start takes from the machine's settings into the user's, and how the user's
 * environment variables reach the process. The fixture keeps a user store and a machine store of
 * its own; a test fills both, runs the merge and reads the user side back. The last test works
 * through the application's settings file and the environment services instead.
 */
#include "tavrin/services/startup/AppConfig.h"

#include "base/Environment.h"
#include "base/Scope.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/about/Splash.h"
#include "tavrin/services/startup/AppRegConfig.h"
#include "tavrin/services/startup/EnvironmentList.h"

namespace tavrin {
namespace {

using namespace testing;

class Defaults : public Test {
protected:
    Defaults() { Machine.WriteString("", "RegMergeTimeStamp", "2-1-2020 9|05|00"); }
    // Each call makes a new object, so whatever tells a later merge that it has already run must
    // lie in the stores.
    void Start() { TAppRegConfig(UserStore, MachineStore, "Mine").CopyDefaultRegKeys(); }

    TSettingsStore UserStore, MachineStore;
    TRegistryIniFile User{"Mine", UserStore}, Machine{InstalledHKLMKey, MachineStore};
};

TEST_F(Defaults, AreMergedOncePerStampAndLevel) {
    Machine.WriteString("A\\B", "Kept", "machine");
    User.WriteString("A\\B", "Kept", "user");
    Start();
    EXPECT_EQ(User.ReadString("A\\B", "Kept"), "user");

    // The rows build on one another. The first merge saw 9|05|00 on 2-1-2020, so 12-31-2019 is
    // older despite its higher month, and 10|00|00 is newer although "10" sorts before "9" as
    // text. Raising the level merges again under an unchanged stamp.
    const std::pair<std::function<void()>, bool> changes[] = {
        {[] {}, false},
        {[&] { Machine.WriteString("", "RegMergeTimeStamp", "12-31-2019 23|00|00"); }, false},
        {[&] { Machine.WriteString("", "RegMergeTimeStamp", "2-1-2020 10|00|00"); }, true},
        {[&] { Machine.WriteString("", "RegMergeLevel", "2"); }, false},  // not an integer
        {[&] { Machine.WriteInteger("", "RegMergeLevel", 2); }, true},
        {[] {}, false},
    };
    Machine.WriteString("A", "New", "x");
    for (const auto& [change, merges] : changes) {
        change();
        Start();
        EXPECT_EQ(User.ValueExists("A", "New"), merges) << &change - &changes[0].first;
        // Without this, a copy made by one row would pass for a merge in the next.
        User.DeleteKey("A", "New");
    }
}

TEST_F(Defaults, ANewPersonalityAddsItsPaths) {
    Machine.WriteString("Personalities", "Sarvik.Win32", "Pascal");
    Machine.WriteString("Library", "Search Path", "a;b;c");
    User.WriteString("Personalities", "Tosk", "Other");
    User.WriteString("Library", "Search Path", "a;x;b");
    Start();
    // The machine's entries come first in their own order, then what only the user had: a;b;c and
    // a;x;b give a;b;c;x.
    EXPECT_EQ(User.ReadString("Library", "Search Path"), "a;b;c;x");
    EXPECT_THAT(User.ReadSection("Personalities"), ElementsAre("Sarvik.Win32"));
}

TEST_F(Defaults, PackageListsFollowTheInstallation) {
    SetEnvironmentVariable(RootMacEnv, fnRootDir());
    const std::string present = fnBinDir() + "Tavrin.qpl";
    User.WriteString("Known Packages", present, "__Back");
    User.WriteString("Known Packages", "/gone.qpl", "Gone");
    User.WriteString("Known Packages", "/old.qpl", "Old");
    Machine.WriteString("Known Packages\\Added By Install", "$(ORVO)/bin/Tavrin.qpl", "Again");
    Machine.WriteString("Known Packages\\Added By Install", "/new.qpl", "New");
    Machine.WriteString("Known Packages\\Removed By Install", "/old.qpl", "");
    Start();
    // The entry whose file is present loses its "__" mark and keeps its own description, not
    // "Again"; the one without a file gains the mark.
    EXPECT_THAT(User.ReadSectionValues("Known Packages"),
                ElementsAre(Pair(present, "Back"), Pair("/gone.qpl", "__Gone"), Pair("/new.qpl", "New")));
    EXPECT_THAT(User.ReadSubSections("Known Packages"), IsEmpty());
}

TEST(AppConfig, AppliesTheUsersEnvironmentExceptTheRoot) {
    TRegistryIniFile& ini = InitAppIniFile();
    ini.WriteString("MUI", "Translated Library Directory", "de");
    ini.WriteString(EnvironmentVariablesSection, "ORVO", "/elsewhere");
    ini.WriteString(EnvironmentVariablesSection, "Platform", "Mine");
    InitPersonalityServices();
    InitEnvironmentList();
    InitAppConfig();
    const TFinally done([] {
        DoneSplashServices();
        DoneEnvironmentList();
        DonePersonalityServices();
    });
    EXPECT_EQ(GetEnvironmentVariable("LANGDIR"), "DE");
    EXPECT_EQ(GetEnvironmentVariable("ORVO"), fnRootDir());

    // The user set "Platform", so the IDE's value gives way there but is taken for "Other", which
    // vutNoUpdate then leaves alone.
    auto& environment = *Service<TEnvironmentList>();
    for (const char* name : {"Platform", "Other"})
        environment.AddVariable(name, "IDE", vutUpdateIfNoUserOveride, true);
    environment.AddVariable("Other", "Later", vutNoUpdate, true);
    EXPECT_EQ(GetEnvironmentVariable("Platform"), "Mine");
    EXPECT_EQ(GetEnvironmentVariable("Other"), "IDE");
}

}  // namespace
}  // namespace tavrin
