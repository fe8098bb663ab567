/*
 * Tests named build groups, which hold for each project whether it is built and in which
 * configurations and platforms. The groups are changed through MainBuildGroups, saved with the
 * project group, read again and then built, with a log file written by the project's own command
 * as proof of what ran. Other tests watch the modification event, and how items follow projects
 * that are added or removed.
 */
#include "Builds.h"
#include "tavrin/build/PropertyNames.h"
#include "tavrin/build/groups/BuildGroups.h"

namespace tavrin {
namespace {

using testing::ElementsAre, testing::StartsWith;
using BuildGroups = TBuildTest;

TEST_F(BuildGroups, AreSavedReadAgainAndBuilt) {
    // The command appends the configuration to a log, which thus records each build in its order.
    const TGuid app = Open("App", "echo $(Config) >> log")->GetProjectGUID();
    Open("Other");
    TBuildGroupItem& item = MainBuildGroups()->GetGroup("Nightly")->GetItem(app);
    item.SetConfigurations("Debug;Release");
    item.SetPlatforms("Win32");
    item.SetEnabled(true);
    // Asking for an unknown group creates it. This one goes into the first save, so that its later
    // removal has something to take out of the file.
    MainBuildGroups()->GetGroup("Deleted");
    MainBuildGroups()->SetActiveGroup("Nightly");
    const std::string fileName = SaveGroup();

    MainBuildGroups()->RemoveGroup("Deleted");
    EXPECT_TRUE(Group().GetModified());
    ASSERT_TRUE(Group().Save(false, true) && Group().CloseGroup());
    CallDefaultOpenProc(fileName, false);
    // Reading the groups back uses the same objects that mark the project group as modified when
    // edited, and must not do so here.
    EXPECT_FALSE(Group().GetModified());
    EXPECT_THAT(Order(), ElementsAre("App", "Other"));
    EXPECT_THAT(MainBuildGroups()->GetGroupNames(), ElementsAre("Nightly"));
    EXPECT_EQ(MainBuildGroups()->GetActiveGroup(), "Nightly");

    EXPECT_EQ(WaitForBuild([] { return CompileBuildGroup("Nightly", {}); }), TCompileResult::Succeeded);
    EXPECT_THAT(Messages(), StartsWith("Building group \"Nightly\"\n"));
    EXPECT_EQ(Made("log"), "Debug\nRelease\n");

    // The same through the group's own targets.
    SetEnvironmentVariable(RootMacEnv, InstallDirectory());
    EXPECT_TRUE(Group().GetMSProjectFile()->Build("BuildGroup", "BuildGroup=Nightly", TMSBuildVerbosity::Quiet))
        << Messages();
    // The log is appended to, so the two lines of the first build stand before the two of this
    // one.
    EXPECT_EQ(Made("log"), "Debug\nRelease\nDebug\nRelease\n");
    // Made gives a dash for a file that was not made: Other is open but not enabled in the group.
    EXPECT_EQ(Made("Other.out"), "-");
}

TEST_F(BuildGroups, AChangedItemIsToldWhileTheirEventsAreOffered) {
    const TGuid app = Open("App")->GetProjectGUID();
    TBuildGroup& group = *MainBuildGroups()->GetGroup("Nightly");
    std::vector<std::string> told;
    const auto events = Service<IBuildGroupEvents>();
    ASSERT_TRUE(events);
    const auto id = events->EvModified.Add([&](TBuildGroup& changed) { told.push_back(changed.GetName()); });
    group.GetItem(app).SetEnabled(true);
    // Repeats the value just set and must tell nobody, so three calls give two notifications.
    group.GetItem(app).SetEnabled(true);
    group.GetItem(app).SetConfigurations("Debug;Release");
    EXPECT_THAT(told, ElementsAre("Nightly", "Nightly"));
    // The handler refers to a local vector and has to be gone before that vector is.
    events->EvModified.Remove(id);

    DoneBuildGroups();
    EXPECT_FALSE(Service<IBuildGroupEvents>());
    // Brings the service back for the tests that run after this one.
    InitBuildGroups();
}

TEST_F(BuildGroups, FollowTheProjectsAndRefuseNamesThatAConditionCannotHold) {
    Open("App");
    TBuildGroup& group = *MainBuildGroups()->GetGroup("All");
    auto added = Open("Added");
    const TGuid guid = added->GetProjectGUID();
    // The project was opened after the group existed and still has an item, with defaults: one
    // configuration, not enabled.
    EXPECT_EQ(group.GetItem(guid).GetConfigurations(), "Debug");
    EXPECT_FALSE(group.GetItem(guid).GetEnabled());
    MainProjectGroup().RemoveTarget(added->GetFileName());
    EXPECT_FALSE(group.HasItem(guid));

    // In an MSBuild condition a quote would end the string and $(X) would be expanded as a
    // property.
    for (const char* name : {"it's", "a|b", "$(X)"}) {
        EXPECT_THROW(MainBuildGroups()->GetGroup(name), EInvalidToken);
        EXPECT_THROW(MainBuildGroups()->RenameGroup("All", name), EInvalidToken);
    }
}

}  // namespace
}  // namespace tavrin
