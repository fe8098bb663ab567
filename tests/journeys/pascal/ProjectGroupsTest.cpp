/*
 * Checks that a group of two projects keeps its order, dependencies and active project when it is
 * saved, reopened, closed or upgraded from an older form. The fixture first has both project files
 * made, so a test starts by opening App and adding Tool, which puts the two into a group not yet
 * saved. The helper methods read the state of the main project group as plain names, which the
 * tests compare before and after the group has gone through its files.
 */
#include "base/Files.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/project-manager/menus/MenuObjects.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

using testing::IsEmpty;
using testing::StartsWith;

/// A user with the programs App and Tool, whose project files the first opening makes.
class ProjectGroups : public PascalProjects {
protected:
    // A separate run for each program, so that both project files exist while neither project
    // belongs to a group yet.
    void SetUp() override {
        Run({"-NS", WriteProgram("tool/Tool.spr", "")});
        Run({"-NS", WriteProgram("app/App.spr", "")});
    }

    /// As the project manager's local menu does it.
    void Activate(std::string_view project) {
        // The command works on the container found by the project's full path, so the project must
        // already be in the group.
        PMMActivate->Execute(MakeMenuContexts({ProjectManager->FindContainer(Path(project))}, "Activate"));
        Settle();
    }
    static TStrings Names(const TCustomProjects& projects) {
        TStrings names;
        for (const auto& project : projects)
            names.push_back(ExtractFileStem(project->GetFileName()));
        return names;
    }
    static TStrings Order() {
        TStrings names;
        for (TBaseProject* project : MainProjectGroup().GetItems())
            names.push_back(project->GetModuleName());
        return names;
    }
    static TStrings DependenciesOf(std::string_view name) {
        for (TBaseProject* project : MainProjectGroup().GetItems())
            if (project->GetModuleName() == name)
                return Names(MainProjectGroup().GetProjectDependencies(project->GetProjectIntf()));
        // Throws instead of returning an empty list, which a test would take for a project without
        // dependencies.
        throw Exception(Format("The group has no project %s", name));
    }
};

TEST_F(ProjectGroups, OrderDependencyAndActiveProjectReturnWithTheGroup) {
    Run({"-NS", Path("app/App.sproj")}, [&] {
        ExpectFileDialog({Path("tool/Tool.sproj")});
        Menu("ProjectAddExistingProjectItem");
        // The dependencies dialog is opened for the active project, so App must be active for the
        // dependency on Tool to become its own.
        Activate("app/App.sproj");
        EXPECT_EQ(Project().GetModuleName(), "App");
        ExpectDialog("Project Dependencies", [](QWidget&) {
            // The list offers the other projects of the group, here Tool alone, so Space ticks it
            // without any choice of a line.
            Get("DependencyList").setFocus();
            Press("Space");
            Click("OKButton");
        });
        Menu("ProjectDependenciesItem");
        EXPECT_THAT(DependenciesOf("App"), ElementsAre("Tool"));
        // Tool is second in the group. Finding it active after reopening shows that the choice was
        // stored, as App would come first by order.
        Activate("tool/Tool.sproj");
        ExpectFileDialog({Path("All.groupproj")});
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("All.groupproj"), HasSubstr(R"(<Target Name="App" DependsOnTargets="Tool">)"));
    EXPECT_THAT(Read("All.groupproj"), HasSubstr("<ProjectVersion>12.0</ProjectVersion>"));
    // The active project is noted in the file beside the group, not in the group file itself,
    // which holds order and dependencies.
    EXPECT_THAT(Read("All.groupproj.local"), HasSubstr(R"(ActiveProject=")"));

    Run({"-NS", Path("All.groupproj")}, [&] {
        EXPECT_THAT(Order(), ElementsAre("App", "Tool"));
        EXPECT_THAT(DependenciesOf("App"), ElementsAre("Tool"));
        EXPECT_THAT(DependenciesOf("Tool"), IsEmpty());
        EXPECT_EQ(Project().GetModuleName(), "Tool");
        EXPECT_FALSE(MainProjectGroup().GetModified());
    });
}

TEST_F(ProjectGroups, TheGroupsDesktopKeepsTheActiveProject) {
    Run({"-NS", Path("app/App.sproj")}, [&] {
        // Set before the group is saved, so that All.dsk is written along with it.
        EnvironmentOptions().AutoSaveDesktop.Set(true);
        ExpectFileDialog({Path("tool/Tool.sproj")});
        Menu("ProjectAddExistingProjectItem");
        Activate("tool/Tool.sproj");
        ExpectFileDialog({Path("All.groupproj")});
        Menu("FileSaveAllItem");
    });
    ASSERT_TRUE(FileExists(Path("All.dsk")));
    // Without the group's own note of it, only the desktop knows which project was active.
    DeleteFile(Path("All.groupproj.local"));
    Run({"-NS", Path("All.groupproj")}, [&] {
        EXPECT_THAT(Order(), ElementsAre("App", "Tool"));
        EXPECT_EQ(Project().GetModuleName(), "Tool");
    });
}

TEST_F(ProjectGroups, AGroupWrittenWithoutItsVersionOpensAndClosesUnasked) {
    Run({"-NS", Path("app/App.sproj")}, [&] {
        ExpectFileDialog({Path("tool/Tool.sproj")});
        Menu("ProjectAddExistingProjectItem");
        ExpectFileDialog({Path("All.groupproj")});
        Menu("FileSaveAllItem");
    });
    // As groups were written before they kept their version.
    const std::string older = ReplaceStr(Read("All.groupproj"), "<ProjectVersion>12.0</ProjectVersion>", "");
    // Had the version not been found in the text, the file would be unchanged and the test would
    // open a group of the present form.
    ASSERT_NE(older, Read("All.groupproj"));
    Write("All.groupproj", older);

    // Neither a backup nor a save is asked for: the harness fails on any question.
    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("All.groupproj")});
        Menu("File|Open Project...");
        EXPECT_THAT(Order(), ElementsAre("App", "Tool"));
        EXPECT_FALSE(MainProjectGroup().GetModified());
        Menu("File|Close All");
        EXPECT_THAT(ModuleList(), IsEmpty());
    });
    EXPECT_EQ(Read("All.groupproj"), older);
    EXPECT_FALSE(FileExists(Path("All.groupproj.2007")));
}

TEST_F(ProjectGroups, ClosingAsksForTheProjectAndThenForTheGroupAndCancelKeepsBoth) {
    Run({"-NS", Path("app/App.sproj")}, [&] {
        ExpectFileDialog({Path("tool/Tool.sproj")});
        Menu("ProjectAddExistingProjectItem");
        Activate("app/App.sproj");
        Project().ShowEditor(true);
        TypeBefore("begin", "{ mine }");
        // Cancel at the first question ends the closing before the group is asked about, and the
        // edit stays in the editor.
        ExpectMessage("Save changes to project App?", "CancelButton");
        Menu("FileCloseAllItem");
        EXPECT_THAT(Order(), ElementsAre("App", "Tool"));
        EXPECT_THAT(MainSource(), HasSubstr("{ mine }"));

        // App is saved this time before the group's question is cancelled. Both projects stay
        // open, but App has nothing left to save.
        ExpectMessage("Save changes to project App?", "YesButton");
        ExpectMessage("Save changes to project group ProjectGroup1?", "CancelButton");
        Menu("FileCloseAllItem");
        EXPECT_THAT(Order(), ElementsAre("App", "Tool"));

        // Only the group is still modified, so one question remains. Answering No closes it
        // without writing a group file, while the edit saved in the round before is kept.
        ExpectMessage("Save changes to project group ProjectGroup1?", "NoButton");
        Menu("FileCloseAllItem");
        // The saved project closes once its save is on the disk.
        WaitFor([] { return ModuleList().empty(); });
    });
    EXPECT_THAT(Read("app/App.spr"), HasSubstr("{ mine }"));
    EXPECT_FALSE(FileExists(Path("app/ProjectGroup1.groupproj")));
}

TEST_F(ProjectGroups, AGroupSavedUnderANameOfItsOwnComesBackFromTheReopenMenu) {
    Run({"-NS", Path("app/App.sproj")}, [&] {
        ExpectFileDialog({Path("tool/Tool.sproj")});
        Menu("ProjectAddExistingProjectItem");
        // The save keeps the extension that the user typed.
        ExpectFileDialog({Path("Both.mygroup")});
        Menu("FileSaveAllItem");
        Menu("FileCloseAllItem");
        WaitFor([] { return ModuleList().empty(); });
        // The group must be known as one by more than its extension, as .mygroup is the user's
        // own.
        Menu("File|Reopen|0 ");
        EXPECT_THAT(Order(), ElementsAre("App", "Tool"));
        EXPECT_EQ(MainProjectGroup().GetFileName(), Path("Both.mygroup"));
        EXPECT_FALSE(MainProjectGroup().GetModified());
    });
    EXPECT_THAT(Read("Both.mygroup"), HasSubstr(R"(<Projects Include="app\App.sproj">)"));
}

TEST_F(ProjectGroups, AnOldMakeFileGroupIsUpgradedOnceWithItsProjects) {
    // A make file: the first line names the targets in their order, and each rule then ties a
    // target to its project file, such as App.exe to app\App.sproj.
    const std::string old = Write("Old.qpg",
                                  "PROJECTS = App.exe Tool.exe\r\n\r\nApp.exe: app\\App.sproj\r\n  $(DCC)\r\n\r\n"
                                  "Tool.exe: tool\\Tool.sproj\r\n  $(DCC)\r\n");
    Run({"-NS"}, [&] {
        ExpectFileDialog({old});
        Menu("File|Open Project...");
        EXPECT_THAT(Order(), ElementsAre("App", "Tool"));
        // The upgrade saves the group; it is unmodified once the file is on the disk.
        WaitFor([] { return !MainProjectGroup().GetModified(); });
        // The message names Old.orvogroup as the source, although the file chosen in the dialog is
        // Old.qpg.
        EXPECT_THAT(BuildMessages(), HasSubstr(Format("Upgrading project %s to %s.", Path("Old.orvogroup"),
                                                      Path("Old.groupproj"))));
    });
    const std::string upgraded = Read("Old.groupproj");
    EXPECT_THAT(upgraded, HasSubstr(R"(<Projects Include="app\App.sproj">)"));
    EXPECT_THAT(upgraded, HasSubstr(R"(<CallTarget Targets="App;Tool"/>)"));

    // The group made of it is what opens from now on, as the user has changed it.
    Write("Old.groupproj", ReplaceStr(upgraded, "App;Tool", "Tool;App"));
    Run({"-NS", old}, [&] { EXPECT_THAT(Order(), ElementsAre("Tool", "App")); });
    EXPECT_THAT(Read("Old.qpg"), StartsWith("PROJECTS = App.exe Tool.exe\r\n"));
}

}  // namespace
