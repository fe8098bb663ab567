/*
 * Works through the project commands on small Pascal programs: removing, excluding, adding and
 * building files, ordering the projects of a group, naming new ones and showing a folder in the
 * file manager. Sources are written to the disk first, the IDE is started on them, and commands
 * are given through menus, dialogs or command objects. Results are read from the program's source,
 * the tree's popup menus, the build messages and the disk. Tests that change a project end with
 * Discard inside Run, while the IDE can still close the group.
 */
#include <filesystem>

#include "base/Environment.h"
#include "base/Streams.h"
#include "controls/VirtualTree.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/tools/CustomTools.h"
#include "tavrin/project-manager/dialogs/CompAddForm.h"
#include "tavrin/project-manager/menus/ProjectManagerMenus.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/opening/ProjectUpgradeUtils.h"
#include "tavrin/projects/code/ProjectUpdaters.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/MainCommands.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Undo.h"
#include "ui/Menus.h"

namespace {

struct ProjectCommands : PascalProjects {
    // The uses clause lists C, A, B, which differs from alphabetical order, and only A and B name
    // a form. Tests can thus tell the order of the clause from that of a sorted list, and a unit
    // with a form from one without.
    std::string WriteApp(std::string_view body = {}) {
        for (const char* name : {"A", "B", "C"})
            WriteUnit(Format("app/%s.pas", name), "Value", name);
        return WriteProgram("app/App.spr", body, "C in 'C.pas',\n  A in 'A.pas' {FormA},\n  B in 'B.pas' {FormB}");
    }
    // Looks the node up in the tree, so it is of use only once the project is open.
    TOTAMenuContexts On(std::string_view name) {
        return MakeMenuContexts({ProjectManager->FindContainer(Path(name))}, {});
    }
    /// Leaves nothing to be asked about at the end.
    static void Discard() { MainProjectGroup().CloseProjectGroup(); }
};

TEST_F(ProjectCommands, TwoUnitsLeaveTheProjectAndStayOnTheDisk) {
    Run({"-NS", WriteApp()}, [&] {
        Project().OpenModule(Path("app/C.pas"), true);
        ExpectDialog("Remove From Project", [](QWidget&) {
            auto& list = Get<TVirtualTree>("ModuleListBox");
            // This adds the first row to the selection. Two rows come out because C, the unit just
            // opened, is expected to be selected already.
            list.SetSelected(list.First(), true);
            EXPECT_THAT(SplitLines(list.SelectedText()), ElementsAre("A\tFormA", "C\t"));
            Screenshot("remove-from-project");
            Click("OKButton");
        });
        Menu("ProjectRemoveItem");
        EXPECT_THAT(MainSource(), testing::AllOf(HasSubstr("B.pas"), Not(HasSubstr("A.pas")), Not(HasSubstr("C.pas"))));
        EXPECT_FALSE(FindDocModule(Path("app/C.pas")));
        Discard();
    });
    EXPECT_TRUE(FileExists(Path("app/A.pas")) && FileExists(Path("app/C.pas")));
}

/// A unit removed while its save is on its way to the disk leaves the project at once, the window answering meanwhile,
/// and its editor goes once the save is there; the file keeps what was saved.
TEST_F(ProjectCommands, AUnitRemovedWhileItsSaveIsOnItsWayLeavesAtOnceAndKeepsWhatWasSaved) {
    Run({"-NS", WriteApp()}, [&] {
        Project().OpenModule(Path("app/C.pas"), true);
        WaitFor([&] { return FindDocModule(Path("app/C.pas")); });
        // The text must go in at the very top, since the check on the saved file looks at how it
        // starts.
        Press("Ctrl+Home");
        Type("{ saved }");
        // Holds the save back from the disk until Release, so that the unit is removed while its
        // write is still under way.
        THeldWritesAside held(Path("Busy.txt"));
        // Counted before the save, so that any wait for the disk on the main thread, during the
        // save or the removal, shows up as a difference.
        const uint64_t syncs = MainThreadDiskSyncs();
        Press("Ctrl+S");
        ExpectDialog("Remove From Project", [](QWidget&) {
            auto& list = Get<TVirtualTree>("ModuleListBox");
            for (TVirtualNode* node = list.First(); node; node = list.Next(node)) {
                list.SetSelected(node, true);
                if (list.SelectedText().starts_with("C\t"))
                    break;
                // The selected text starts with "C\t" only when C is the first selected row, so
                // each row tried before it has to be deselected again.
                list.SetSelected(node, false);
            }
            Click("OKButton");
        });
        Menu("ProjectRemoveItem");
        WaitForDialogs();
        Settle();
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the remove waited for the disk";
        EXPECT_THAT(MainSource(), testing::AllOf(HasSubstr("A.pas"), Not(HasSubstr("C.pas"))));
        held.Release();
        WaitFor([&] { return !FindDocModule(Path("app/C.pas")); });
        Discard();
    });
    EXPECT_THAT(Read("app/C.pas"), testing::StartsWith("{ saved }"));
}

TEST_F(ProjectCommands, AnExcludedFormReturnsToItsPlace) {
    const char* body =
        "Application.Initialize;\n  Application.CreateForm(TFormA, FormA);\n"
        "  Application.CreateForm(TFormB, FormB);\n  Application.Run;";
    Run({"-NS", WriteApp(body)}, [&] {
        const auto updater = As<IProjectUpdater>(&Project());
        // Each call flips whether A is built and returns the forms the program then creates:
        // "FormB" while A is out, "FormA FormB" once it is back.
        auto toggle = [&] {
            auto command = New<TPMMExcludeFromBuild>(*Project().FindFileEntry(Path("app/A.pas")));
            command->Execute(On("app/A.pas"));
            return Join(updater->GetCreateFormList(), " ");
        };
        EXPECT_EQ(toggle(), "FormB");
        EXPECT_FALSE(Project().FindFileEntry(Path("app/A.pas"))->Enabled());
        EXPECT_EQ(toggle(), "FormA FormB");
        toggle();
        // The order is changed while A is excluded. When A returns, its form must take the place
        // given here, after FormB, and not the one it had before.
        updater->SetCreateFormList({"FormB", "FormA"});
        EXPECT_EQ(toggle(), "FormB FormA");
        Discard();
    });
}

TEST_F(ProjectCommands, BuildOnAFileRunsItsToolAndNothingElse) {
    Run({"-NS", WriteApp()}, [&] {
        // The command appends a line each time it runs, so the log counts the runs: "ran\n" means
        // exactly one.
        SetCustomTools({{.Name = "Count", .Command = "echo ran >> log"}});
        for (const char* name : {"app/a.dat", "app/b.dat"}) {
            As<IProject>(&Project())->AddModule({.FileName = Write(name, ""), .ModuleName = ExtractFileName(name)});
            // Both files use the same tool, so a build that strayed to b.dat would leave a second
            // line in the log.
            Project().FindFileEntry(Path(name))->SetBuildToolName("Count");
        }
        PMMBuildFile->Execute(On("app/a.dat"));
        WaitFor([] { return !BuildInProgress(); });
        ASSERT_TRUE(FileExists(Path("app/log"))) << BuildMessages();
        EXPECT_EQ(Read("app/log"), "ran\n");
        // Building a single file must not compile the program, so its target must not exist.
        EXPECT_FALSE(FileExists(Project().GetTargetName()));
        Discard();
    });
}

TEST_F(ProjectCommands, AProjectIsAddedToTheGroupAndBuiltBeforeTheOneThatNeedsIt) {
    const std::string tool = WriteProgram("tool/Tool.spr", "");
    Run({"-NS", WriteApp()}, [&] {
        EXPECT_FALSE(IsMainCommandEnabled("ProjectDependenciesCommand"));
        // Taken now because the added project becomes the active one, and from then on Project()
        // means Tool.
        const std::string app = Project().GetTargetName();
        ExpectFileDialog({tool});
        Menu("ProjectAddExistingProjectItem");
        ExpectDialog("Project Dependencies", [](QWidget&) {
            // The dialog is for Tool, and Space ticks the first project in its list, which makes
            // Tool depend on App.
            Get("DependencyList").setFocus();
            Press("Space");
            Click("OKButton");
        });
        Menu("ProjectDependenciesItem");
        EXPECT_EQ(Project().GetModuleName(), "Tool");
        EXPECT_TRUE(Compile()) << BuildMessages();
        EXPECT_TRUE(FileExists(app));
        // App must not be newer than Tool. Equal times are allowed, as two quick builds may get
        // the same time stamp.
        EXPECT_LE(FileAge(app), FileAge(Project().GetTargetName()));
        Discard();
    });
}

TEST_F(ProjectCommands, RunIsOfferedOnlyWhereTheMainMenuHasIt) {
    Run({"-NS", WriteApp()}, [&] {
        auto item = [](TMenu& menu) {
            As<IInteractionHandler>(ProjectManager)
                ->HandlePopup(menu, ProjectManager->FindProjectContainer(&Project()));
            return FindMenuItem(&menu, "Run");
        };
        TMenu without("Without"), with("With");
        // Without the main command the popup must offer no Run. A command of the same name is then
        // added, and a second, fresh menu has to pick it up.
        delete FindMainCommand("RunRunCommand");
        EXPECT_FALSE(item(without));

        bool ran = false;
        QuorvelIDE->GetActionList()->Add({.Name = "RunRunCommand", .Execute = [&] { ran = true; }});
        // A missing item is not followed, so it shows as a failed check on the flag and not as a
        // crash.
        if (QAction* run = item(with))
            run->trigger();
        EXPECT_TRUE(ran);
        Discard();
    });
}

TEST_F(ProjectCommands, AProjectCanBeNamedBeforeItIsMade) {
    // Set before the IDE starts, this makes the menu command below ask for a name first. "Hello"
    // then names both the folder and the project in it.
    WithSettings([](auto& settings) { settings.WriteBool("Repository", "PreNameSarvikProjects", true); });
    Run({"-NS"}, [&] {
        StartupDir = Path("work/");
        ExpectDialog("New Application", [](QWidget&) {
            Type("Hello");
            Click("OKButton");
        });
        Menu("File|New|Console Application");
        EXPECT_EQ(ChangeFileExt(Project().GetFileName(), ""), Path("work/Hello/Hello"));
        Discard();
    });
}

TEST_F(ProjectCommands, AReservedWordNamesNoModule) {
    Run({"-NS", WriteApp()}, [&] {
        ExpectDialog("Add Module", [&](QWidget&) {
            Type("begin");
            Screenshot("add-module");
            // The message comes up while the dialog is open, so it is expected from within its
            // steps. The refusal leaves the dialog open, and it takes Cancel to end it with false.
            ExpectMessage("reserved word");
            Click("OKButton");
            Click("CancelButton");
        });
        EXPECT_FALSE(AddModuleDialog());
        Discard();
    });
}

TEST_F(ProjectCommands, AnUpgradeReportsInTheMessageView) {
    Run({"-NS"}, [&] {
        AddUpgradeMessageProjectTitle("App");
        AddUpgradeMessageRemoveSearchPath("/old");
        EXPECT_EQ(BuildMessages(), "Upgrading project App\nRemoved directory \"/old\" from project search path\n");
        EXPECT_TRUE(Get("MessageView").isVisible());
    });
}

TEST_F(ProjectCommands, ShowInFileManagerHandsTheFolderOverWholeAndSaysWhenItCannot) {
    // A viewer of our own, which writes down its arguments one to a line.
    const std::string viewer = Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.new\" && mv \"$0.new\" \"$0.args\"\n");
    // The script must be executable, or the search through PATH would pass it over.
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    const std::string path = GetEnvironmentVariable("PATH");
    // The test's folder goes first, so that its viewer is found before one installed on the
    // machine.
    SetEnvironmentVariable("PATH", Path("bin") + ":" + path);
    // A folder name full of characters that a shell would act on. Handed over whole it is one
    // argument, and so one line in the viewer's file; run through a shell it would be split, or
    // would create a file x.
    const std::string folder = "it's; $(touch x) & \"odd\"";
    Run({"-NS", WriteProgram(folder + "/App.spr", "")}, [&] {
        auto explore = [] {
            TMenu menu("Popup");
            As<IInteractionHandler>(ProjectManager)->HandlePopup(menu, ProjectManager->FindProjectContainer(&Project()));
            QAction* item = FindMenuItem(&menu, "ShowinFileManager");
            ASSERT_TRUE(item);
            item->trigger();
            Settle();
        };
        explore();
        // The viewer renames this file into place once it is fully written, so as soon as it
        // exists it can be read.
        WaitFor([&] { return FileExists(Path("bin/xdg-open.args")); });
        // Now no viewer can be found at all, and the second attempt must say so.
        SetEnvironmentVariable("PATH", Path("nothing"));
        ExpectMessage("Cannot run \"xdg-open\"");
        explore();
        Discard();
    });
    // The environment belongs to the whole process, so the old path is put back for the tests that
    // follow.
    SetEnvironmentVariable("PATH", path);
    EXPECT_EQ(Read("bin/xdg-open.args"), Path(folder) + "\n");
    // Had a shell run the "touch x" in the name, the file would be in the project's folder or in
    // the test's own.
    EXPECT_FALSE(FileExists(Path(folder + "/x")) || FileExists(Path("x")));
}

}  // namespace
