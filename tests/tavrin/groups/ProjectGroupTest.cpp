/*
 * Opens, reorders, saves, converts and closes project groups, and checks both the live group and
 * the text of its file. Opening a project starts a group or joins the open one, depending on the
 * create mode. Answers to dialogs are queued before the call that raises them, in the order in
 * which they will be needed. A save can return before its file is on the disk, so
 * SavesReachTheDisk comes before checks that depend on its outcome, and ProcessPostedCalls runs
 * what was posted to the window. Where a whole scenario is repeated in a loop, its documents are
 * closed before the next round.
 */
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "plugin-api/ModuleServices.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/groups/GroupFormats.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tests/tavrin/groups/Groups.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using ProjectGroup = TGroupTest;

TEST_F(ProjectGroup, LoneProjectGetsAGroupThatGoesUnasked) {
    // The first default name is taken on the disk, so the group made for the lone project gets the
    // next number, 2.
    WriteFile(Folder / "ProjectGroup1.groupproj", "");
    OpenProject("App");
    EXPECT_EQ(Group().GetFileName(), Folder / "ProjectGroup2.groupproj");
    EXPECT_TRUE(Group().IsUnnamed && Group().IsDiscardable);
    EXPECT_EQ(Active(), "App");

    // In this mode the next project replaces the open group instead of joining it. The old group
    // is unnamed and discardable, so no answer has to be queued for it. The fixture puts the mode
    // back.
    MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::CreateNewGroup);
    OpenProject("Other");
    EXPECT_THAT(Order(), ElementsAre("Other"));
    // The project is listed as closed by itself here; with a saved group it is the group that is
    // listed, as the next test checks.
    EXPECT_TRUE(ClosedProjectList.Find(Folder / "App.tproj"));
    EXPECT_TRUE(CloseAllDocuments());
    EXPECT_THAT(ModuleList(), IsEmpty());
}

TEST_F(ProjectGroup, OrderDependenciesAndActiveProjectReturn) {
    for (const char* extension : {".groupproj", ".orvogroup"}) {
        // The setting is "1" just in the round whose extension is MSBuildGroupExt. The std::string
        // makes this a comparison of text, not of two addresses.
        AppIniFile().WriteString("Globals", "MSBuildGroup", extension == std::string(MSBuildGroupExt) ? "1" : "0");
        // The declarators are evaluated from left to right, so the group starts as App.Main, My
        // Lib, Tool.
        TBaseProject *app = OpenProject("App.Main"), *lib = OpenProject("sub dir/My Lib"), *tool = OpenProject("Tool");
        Group().SetProjectDependencies(app, {tool, lib});
        // Promoting moves Tool up by one place: App.Main, My Lib, Tool becomes App.Main, Tool, My
        // Lib.
        MainProjectGroup().PromoteProject(tool);
        MainProjectGroup().ActivateProject(lib);
        const std::string fileName = SaveGroup(Concat({"All", extension})), bytes = ReadFile(fileName);
        EXPECT_THAT(bytes, HasSubstr("sub dir\\My Lib.tproj"));
        ASSERT_TRUE(CloseAllDocuments());
        // The newest entry is the group, and Tool has none of its own, so reopening this one entry
        // has to bring back all three projects.
        EXPECT_EQ(ClosedProjectList.Items().front()->FileName, fileName);
        EXPECT_FALSE(ClosedProjectList.Find(Folder / "Tool.tproj"));

        ReOpenClosedFile(*ClosedProjectList.Items().front());
        EXPECT_THAT(Order(), ElementsAre("App.Main", "Tool", "My Lib"));
        EXPECT_THAT(Names(Group().GetProjectDependencies(Group().GetItems()[0])), ElementsAre("Tool", "My Lib"));
        EXPECT_EQ(Active(), "My Lib");
        EXPECT_FALSE(Group().GetModified());
        // Writing the reopened group must give the same bytes, which shows that reading lost or
        // reordered nothing. The file has its new content as soon as Save returns, so there is no
        // wait before it is read.
        Group().Save(false, true);
        EXPECT_EQ(ReadFile(fileName), bytes);

        // Another active project is remembered without a question.
        MainProjectGroup().ActivateProject(Group().GetItems()[1]);
        ASSERT_TRUE(CloseAllDocuments());
        OpenProjectGroup(fileName);
        EXPECT_EQ(Active(), "Tool");
        ASSERT_TRUE(CloseAllDocuments());
    }
}

TEST_F(ProjectGroup, AGroupSavedElsewhereStillFindsItsProjects) {
    for (const char* extension : {".groupproj", ".orvogroup"}) {
        AppIniFile().WriteString("Globals", "MSBuildGroup", extension == std::string(MSBuildGroupExt) ? "1" : "0");
        OpenProject("App");
        OpenProject("lib/Lib");
        SaveGroup(Concat({"All", extension}));
        ForceDirectories(Folder / "elsewhere");
        // The second save puts the group's file one folder deeper while the projects stay where
        // they are, so the stored path lib\Lib.tproj has to become ..\lib\Lib.tproj.
        const std::string moved = SaveGroup(Concat({"elsewhere/Moved", extension}));
        EXPECT_THAT(ReadFile(moved), HasSubstr("..\\lib\\Lib.tproj")) << extension;
        ASSERT_TRUE(CloseAllDocuments());
        OpenProjectGroup(moved);
        EXPECT_THAT(Order(), ElementsAre("App", "Lib")) << extension;
        ASSERT_TRUE(CloseAllDocuments());
    }
}

TEST_F(ProjectGroup, FileHasTargetsForEachProjectAndForAll) {
    TBaseProject* app = OpenProject("App.Main");
    Group().SetProjectDependencies(app, {OpenProject("Lib")});
    auto file = ProjectOpen(SaveGroup());
    // Each project gives three targets and the group adds three of its own at the end. The dot in
    // a project's name becomes an underscore in its targets, so App.Main owns indexes 0 to 2 as
    // App_Main, Lib owns 3 to 5, and Build is at 6.
    EXPECT_EQ(file->GetTargetNames(), "App_Main;App_Main:Clean;App_Main:Make;Lib;Lib:Clean;Lib:Make;Build;Clean;Make");
    const auto targets = file->ReadTargets();
    // Cleaning follows the dependencies too: App_Main:Clean first runs Lib:Clean.
    EXPECT_EQ(targets[1].DependsOnTargets, "Lib:Clean");
    EXPECT_THAT(targets[0].Tasks[0].Parameters, ElementsAre(TMSNameValue{"Projects", "App.Main.tproj"}));
    EXPECT_THAT(targets[6].Tasks[0].Parameters, ElementsAre(TMSNameValue{"Targets", "App_Main;Lib"}));
    EXPECT_THAT(file->ReadItems()[0].Metadata, ElementsAre(TMSNameValue{"Dependencies", "Lib.tproj"}));
    EXPECT_TRUE(file->HasImport("$(ORVO)\\Bin\\Mirtane.Group.Targets"));
    EXPECT_EQ(file->GetGlobalProperty("ProjectVersion").Value, GroupFileVersion);
}

TEST_F(ProjectGroup, RefusesNamesThatWouldShareATarget) {
    OpenProject("A.B");
    TBaseProject* other = OpenProject("Other");
    // A.B already owns the target A_B. "A_B" is that very name, "a.b" differs from it in case
    // alone, "Build" and "clean" are targets of the group itself, and "x;y" contains the separator
    // of target lists.
    for (const char* name : {"A_B", "sub/a.b", "Build", "clean", "x;y"}) {
        EXPECT_THROW(OpenProject(name), EInvalidProjectGroup) << name;
        // A rename has to pass the same check as an opening, or a clash could come in by that way.
        EXPECT_THROW(other->DoRename(Folder / Concat({name, ".tproj"})), Exception) << name;
    }
    EXPECT_THAT(Order(), ElementsAre("A.B", "Other"));
    // Two projects and their group: a refused project leaves no module behind.
    EXPECT_EQ(ModuleList().size(), 3u);

    MainProjectGroup().CloseProjectGroup();
    EXPECT_TRUE(OpenProject("Make")) << "alone, it needs no group file";
    // The name Make clashes with a target of the group, but that matters only when a second
    // project is about to join, so it is Second that is refused.
    EXPECT_THROW(OpenProject("Second"), EInvalidProjectGroup);
}

TEST_F(ProjectGroup, DropsProjectsThatCannotBeOpened) {
    for (const char* name : {"Gone", "Broken", "Good"})
        OpenProject(name);
    const std::string fileName = SaveGroup();
    CloseAllDocuments();
    // The two projects fail at different points: Gone is not found at all, while Broken is found
    // but its text ends inside a tag.
    DeleteFile(Folder / "Gone.tproj");
    WriteFile(Folder / "Broken.tproj", "<Project");

    // The messages come in the order in which the group lists its projects, Gone before Broken.
    std::string first, second;
    AnswerNextMessage("OKButton", &first);
    AnswerNextMessage("OKButton", &second);
    OpenProjectGroup(fileName);
    EXPECT_THAT(first, HasSubstr("Unable to locate project"));
    EXPECT_THAT(second, HasSubstr("Unable to create project"));
    EXPECT_THAT(Order(), ElementsAre("Good"));
    // The group no longer matches its file once two entries are dropped, so it counts as modified.
    EXPECT_TRUE(Group().GetModified());
}

TEST_F(ProjectGroup, SurvivesAGroupThatListsGroups) {
    for (const char* name : {"Inner", "Outer"}) {
        const std::string fileName = Folder / Concat({name, ".groupproj"});
        auto file = ProjectCreate(fileName, sDefaultPersonality);
        // Each of the two files lists both, so Outer names itself as well as Inner, and Inner
        // names Outer again. Following the entries would never end.
        WriteGroupTargets(*file, fileName, {{Folder / "Inner.groupproj"}, {Folder / "Outer.groupproj"}});
        file->SaveToFile(fileName);
    }
    // One answer for each of the two entries in Outer.
    AnswerNextMessage("OKButton");
    AnswerNextMessage("OKButton");
    OpenProjectGroup(Folder / "Outer.groupproj");
    // A single module is left, so neither entry was opened as a further group.
    EXPECT_EQ(ModuleList().size(), 1u);
}

TEST_F(ProjectGroup, UnreadableFileLeavesTheOpenGroupAlone) {
    OpenProject("App");
    const struct {
        const char *Name, *Text, *Message;
    } cases[] = {
        {"a.groupproj", "<Project><Target", "a.groupproj"},
        {"b.orvogroup", "<Other/>", "is not a project group"},
        {"c.orvogroup",
         R"(<QuorvelProject><Default.Personality><Projects><Projects Name="Targets">x y</Projects></Projects>)"
         "</Default.Personality></QuorvelProject>",
         "Cannot locate project file(s) for target(s) \"x y\""},
        {"d.qpg", "all: x\n", "PROJECTS macro in project group file missing or incorrect"},
        {"e.qpg", "PROJECTS = x.exe\n", "Rule for project \"x.exe\" is not specified"},
    };
    // Each case fails at a different point: XML cut off, a wrong root element, a target without a
    // project file, a make file without its PROJECTS macro, and a listed project without a rule.
    for (const auto& [name, text, message] : cases) {
        WriteFile(Folder / name, text);
        EXPECT_THAT([&] { OpenProjectGroup(Folder / name); }, testing::ThrowsMessage<Exception>(HasSubstr(message)));
        // App has to be there still, so a file must prove readable before the open group is given
        // up for it.
        EXPECT_THAT(Order(), ElementsAre("App")) << name;
    }
}

TEST_F(ProjectGroup, EachVersionOpensAsItNeedsAndIsSavedWithItsVersion) {
    const struct {
        const char* Stored;  // empty for a file written before groups kept their version
        bool Asked, Modified;
        const char* Saved;
    } versions[] = {
        // Version 11 wrote itself so, and imported the group targets under their older name. It comes first: once a
        // dialog has been expected, any other fails the test.
        {"12", true, true, "12.1"},
        {"", false, false, GroupFileVersion},
        {GroupFileVersion, false, false, GroupFileVersion},
        {"12.1", false, false, "12.1"},
        {"13.2", false, false, "13.2"},
    };
    for (const auto& [stored, asked, modified, saved] : versions) {
        const std::string app = WriteProject("App"), fileName = Folder / "Old.groupproj", backup = fileName + ".2007";
        auto file = ProjectCreate(fileName, sDefaultPersonality);
        WriteGroupTargets(*file, fileName, {{app}});
        const bool older = std::string_view(stored) == "12";
        if (older) {
            // WriteGroupTargets has added the import under its present name; it is taken out so
            // that the file carries the older name alone.
            file->RemoveImports();
            file->AddImport("$(ORVO)\\Bin\\Quorvel.Group.Targets");
        }
        file->SetGlobalProperty("ProjectVersion", stored);
        file->SaveToFile(fileName);
        // These bytes are compared with the backup where one is made, and otherwise with the file
        // after an untouched group was closed.
        const std::string old = ReadFile(fileName);
        // The backup has the same name in every round, so one left from an earlier round would be
        // mistaken for a new one.
        DeleteFile(backup);

        bool backupAsked = false;
        // The handler is set just for the round that expects a question; in the others it would be
        // left waiting for a dialog of some later step.
        if (asked)
            OnNextDialog([&](QWidget& dialog) {
                backupAsked = true;
                ClickButton(dialog, "OKButton");
            });
        OpenProjectGroup(fileName);
        EXPECT_EQ(backupAsked, asked) << stored;
        EXPECT_EQ(FileExists(backup), asked) << stored;
        if (asked)
            EXPECT_EQ(ReadFile(backup), old) << stored;
        EXPECT_EQ(Group().GetModified(), modified) << stored;
        EXPECT_THAT(Order(), ElementsAre("App")) << stored;
        // A modified group would ask before it closes, so that round goes straight on to the save
        // with the group still open.
        if (!modified) {
            // Closed as it was opened, it is not written.
            ASSERT_TRUE(CloseAllDocuments()) << stored;
            EXPECT_EQ(ReadFile(fileName), old) << stored;
            // Opened again, because the save below needs an open group in every round.
            OpenProjectGroup(fileName);
        }
        ASSERT_TRUE(Group().Save(false, true)) << stored;
        const std::string text = ReadFile(fileName);
        // Saving also writes a group that was not modified, and this shows which version it keeps:
        // 12 is raised to 12.1, while 12.1 and 13.2 stay as they were.
        EXPECT_THAT(text, HasSubstr(Concat({"<ProjectVersion>", saved, "</ProjectVersion>"}))) << stored;
        EXPECT_THAT(text, HasSubstr("Mirtane.Group.Targets")) << stored;
        EXPECT_THAT(text, Not(HasSubstr("Quorvel.Group.Targets"))) << stored;
        ASSERT_TRUE(CloseAllDocuments()) << stored;

        // As saved, it opens as it is.
        DeleteFile(backup);
        OpenProjectGroup(fileName);
        EXPECT_FALSE(FileExists(backup)) << stored;
        EXPECT_FALSE(Group().GetModified()) << stored;
        ASSERT_TRUE(CloseAllDocuments()) << stored;
    }
}

/// A group's save returns while its file is on its way to the disk behind a slow write, which holds up the window no
/// more, and shows the group as saved once the file is there. A file that cannot be written is told of and left
/// whole, and the group stays modified.
TEST_F(ProjectGroup, ASaveGoesOnAsideAndShowsTheGroupSavedOnceItsFileIsThere) {
    OpenProject("App");
    OpenProject("Lib");
    const std::string fileName = SaveGroup();
    MainProjectGroup().RemoveTarget(Folder / "Lib.tproj");
    ASSERT_TRUE(Group().GetModified());
    {
        // Shared with the writer, which may still be waking from its wait when this block ends.
        const auto held = std::make_shared<TSignal>();
        auto slow = std::make_unique<TSafeFileStream>(Folder / "slow.txt");
        // The slow write is handed over first and waits for the signal, so the group's save behind
        // it cannot be finished until the signal is set.
        CommitAside(std::move(slow), "slow", [held] { held->Wait(); });
        // Sets the signal however the block is left, even by a failed check; otherwise the wait
        // for the disk further down would never end.
        const TFinally release([held] { held->Set(); });
        EXPECT_TRUE(Group().Save(false, true));
        EXPECT_THAT(ReadFile(fileName), Not(HasSubstr("Lib.tproj"))) << "the new file has its name at once";
        // Runs whatever has been posted so far, so that a notice sent too early would show in the
        // next check.
        ProcessPostedCalls();
        EXPECT_TRUE(Group().GetModified()) << "shown as saved before its file was on the disk";
    }
    // With the signal set both writes can finish, and only after that may the group show as saved.
    SavesReachTheDisk();
    EXPECT_FALSE(Group().GetModified());

    // The new project makes the group's text differ from its file, so the unchanged bytes below
    // prove that the refused save wrote nothing.
    OpenProject("Tool");
    const std::string before = ReadFile(fileName);
    FileSetReadOnly(fileName, true);
    std::string told;
    AnswerNextMessage("NoButton", &told);
    EXPECT_THROW(Group().Save(false, true), EAbort);
    SavesReachTheDisk();
    EXPECT_THAT(told, HasSubstr(Concat({"Failed to save project \"", fileName, "\""})));
    EXPECT_EQ(ReadFile(fileName), before);
    EXPECT_TRUE(Group().GetModified());
    FileSetReadOnly(fileName, false);
}

/// A save of the group that cannot reach the disk puts its old file back, which is no change on the disk; saved after
/// it, the file is the IDE's own again, and a change that another program makes after that is still found.
TEST_F(ProjectGroup, ItsOldFilePutBackByARefusedSaveIsNoChangeButALaterOneIs) {
    OpenProject("App");
    const std::string fileName = SaveGroup();
    SavesReachTheDisk();
    // Ten seconds back, so that the old file, once it is put back, can be told by its age from one
    // written just now.
    const TTimeStamp old = FileAge(fileName) - 10 * NanosecondsPerSecond;
    FileSetAge(fileName, old);
    // An age set from outside counts as a change. It is asked about here, before the save under
    // test, so that it cannot be confused with what that save does.
    ASSERT_TRUE(Group().CheckFileDate());
    OpenProject("Lib");
    ASSERT_TRUE(Group().GetModified());
    // The write fails after Save has already answered true, so the failure goes to the error
    // reporter, and this one drops it.
    const TScopedErrorReporter reporter([](const std::exception&) {});
    {
        // Makes the sync step fail with EIO until the block ends; the save further down goes
        // through again.
        const auto failing = FailSavesOf(fileName, TSaveStep::Sync, EIO);
        ASSERT_TRUE(Group().Save(false, true));
        SavesReachTheDisk();
    }
    ProcessPostedCalls();
    ASSERT_EQ(FileAge(fileName), old) << "the old file is not back";
    EXPECT_TRUE(Group().GetModified());
    EXPECT_FALSE(Group().CheckFileDate()) << "the old file that it put back taken for another program's change";

    ASSERT_TRUE(Group().Save(false, true));
    SavesReachTheDisk();
    EXPECT_FALSE(Group().GetModified());
    EXPECT_FALSE(Group().CheckFileDate()) << "its own new file taken for another program's";
    // The age goes back, not forward: a change is any other age than the known one, not just a
    // newer one.
    FileSetAge(fileName, FileAge(fileName) - NanosecondsPerSecond);
    EXPECT_TRUE(Group().CheckFileDate());
}

TEST_F(ProjectGroup, ConvertsAMakeFileOnce) {
    WriteProject("One");
    WriteProject("lib/Two");
    // The rule writes LIB\two.tproj for the file lib/Two.tproj, so the path has to be found
    // despite its backslash and its different case.
    WriteFile(Folder / "Old.qpg",
              "PROJECTS = Two.dll One.exe\r\nOne.exe: One.tproj\r\n  $(C)\r\nTwo.dll: LIB\\two.tproj\r\n");
    OpenProjectGroup(Folder / "Old.qpg");
    EXPECT_EQ(Group().GetFileName(), Folder / "Old.groupproj");
    // The order is that of the PROJECTS line, not that of the rules, where One comes first.
    EXPECT_THAT(Order(), ElementsAre("Two", "One"));
    SavesReachTheDisk();
    EXPECT_FALSE(Group().GetModified());
    EXPECT_THAT(ReadFile(Folder / "Old.groupproj"), HasSubstr(Concat({"<ProjectVersion>", GroupFileVersion, "<"})));

    // From here on the converted file differs from the make file. Getting Two alone in the loop
    // below shows that the converted file was opened and Old.qpg was not converted again.
    MainProjectGroup().RemoveTarget(Folder / "One.tproj");
    Group().Save(false, true);
    // This text is no group file at all, so reading it could not give the expected project.
    WriteFile(Folder / "Old.orvogroup", "never read");
    for (const char* older : {"Old.qpg", "Old.orvogroup"}) {
        CloseAllDocuments();
        CreateProjectGroup(Folder / older, {}, true);
        EXPECT_THAT(Order(), ElementsAre("Two")) << older;
    }
}

TEST_F(ProjectGroup, RemovingAProjectAsksAndForgetsItsDependencies) {
    TBaseProject *app = OpenProject("App"), *a = OpenProject("A"), *b = OpenProject("B"), *c = OpenProject("C");
    Group().SetProjectDependencies(app, {a, b, c});
    // The change gives the removal something to ask about. Cancel then keeps all four projects,
    // while No drops the change and removes B.
    b->Modified();
    AnswerNextMessage("CancelButton");
    Group().RemoveTarget(*b);
    EXPECT_EQ(Order().size(), 4u);

    AnswerNextMessage("NoButton");
    Group().RemoveTarget(*b);
    EXPECT_FALSE(FindDocModule(Folder / "B.tproj"));
    // The dependencies were given as A, B, C. B is gone, and the other two come back in reverse
    // order, as C, A.
    EXPECT_THAT(Names(Group().GetProjectDependencies(app)), ElementsAre("C", "A"));
    EXPECT_EQ(Active(), "App");

    // A project that is freed directly must leave the group as well, and being active passes to
    // the next in order, A.
    app->Free();
    EXPECT_THAT(Order(), ElementsAre("A", "C"));
    EXPECT_EQ(Active(), "A");
}

TEST_F(ProjectGroup, DependencyCyclesEnd) {
    TBaseProject *a = OpenProject("A"), *b = OpenProject("B"), *c = OpenProject("C");
    Group().SetProjectDependencies(a, {b});
    Group().SetProjectDependencies(b, {c});
    // B is left out because it depends on C directly. A reaches C only by way of B and is still
    // offered, so the next line can close the circle A, B, C, A.
    EXPECT_THAT(Names(Group().GetValidProjectDependencies(c)), ElementsAre("A"));
    Group().SetProjectDependencies(c, {a});
    // With nothing modified, no project ends the search early, so it has to notice by itself that
    // it is back at A.
    for (TBaseProject* project : {a, b, c})
        project->SetProjectState({TProjectState::Compiled});
    EXPECT_FALSE(DependenciesModified(a->GetProjectIntf()));
    // C is two steps away from A, so the change must be found through B.
    c->SetProjectState({TProjectState::Compiled, TProjectState::ModSinceCompile});
    EXPECT_TRUE(DependenciesModified(a->GetProjectIntf()));
}

/// A project that starts a new group while a save of the open one is on its way to the disk closes that group once the
/// save is there, and is made then. Should the window close meanwhile, the user is not asked again about what they
/// chose not to save, unless it changed since the answer.
TEST_F(ProjectGroup, AClosingWhileANewGroupWaitsForTheDiskAsksOnlyAboutWhatChangedSinceTheAnswers) {
    for (const bool changedSince : {false, true}) {
        // A weak reference, so that the test can see when the module is gone.
        TWeak<TDocModule> app = OpenProject("App");
        THeldWritesAside held(Folder / "busy");
        ASSERT_TRUE(app->Save(false, true));
        ASSERT_TRUE(app->Saves().AnyOnItsWay());
        // Changed again after its save began, so there is something to ask about although that
        // save is still on its way.
        app->Modified();

        int madeAgain = 0;
        std::string first;
        AnswerNextMessage("NoButton", &first);
        {
            const TOpenOnceClosed command([&] { ++madeAgain; });
            MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::CreateNewGroup);
            // The open group cannot be closed before App's save is on the disk, so the opening is
            // broken off here and the command is kept to run later.
            EXPECT_THROW(OpenProject("Other"), EAbort);
            EXPECT_TRUE(command.Stopped());
        }
        EXPECT_EQ(first, "Save changes to project App?");
        ASSERT_TRUE(app) << "closed before its save was on the disk";

        std::string then;
        // A change made after the answer No needs a new answer. Without one no answer is queued,
        // and the text must stay empty.
        if (changedSince) {
            app->Modified();
            AnswerNextMessage("NoButton", &then);
        }
        EXPECT_TRUE(CloseAllDocuments());
        EXPECT_EQ(then, changedSince ? "Save changes to project App?" : "");
        // This closing does not wait for the disk: the module is gone while the writes are still
        // held.
        EXPECT_FALSE(app);
        // Once the held save is through, the stopped command is run again, exactly once, although
        // the user has closed everything meanwhile.
        held.Release();
        SavesReachTheDisk();
        ProcessPostedCalls();
        EXPECT_EQ(madeAgain, 1) << "changedSince " << changedSince;
        MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::AddToGroup);
    }
}

TEST_F(ProjectGroup, ClosingAsksForEachProjectAndThenForTheGroup) {
    OpenProject("A")->Modified();
    OpenProject("B");
    std::string project, group;
    AnswerNextMessage("YesButton", &project);
    AnswerNextMessage("CancelButton", &group);
    // Yes saves A, but Cancel at the last question, the group's, stops the whole closing, so both
    // projects stay open.
    EXPECT_FALSE(CloseAllDocuments());
    EXPECT_EQ(project, "Save changes to project A?");
    EXPECT_EQ(group, "Save changes to project group ProjectGroup1?");
    EXPECT_THAT(Order(), ElementsAre("A", "B"));

    // Held across the closing, so the interface outlives the projects and has to answer zero
    // afterwards.
    auto held = Service<IOTAModuleServices>()->GetMainProjectGroup();
    // A was saved by the Yes above, so just the group is left to ask.
    AnswerNextMessage("NoButton");
    EXPECT_TRUE(CloseAllDocuments());
    EXPECT_EQ(held->GetProjectCount(), 0);
    EXPECT_FALSE(FileExists(Folder / "ProjectGroup1.groupproj"));
}

TEST_F(ProjectGroup, UnboundProjectStaysOutsideUntilItIsAdded) {
    MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::NoAddToGroup);
    TBaseProject* loose = OpenProject("Loose");
    EXPECT_FALSE(MainProjectGroup().HasProjectGroup());
    EXPECT_THAT(MainProjectGroup().GetUnboundProjects(), ElementsAre(loose));
    EXPECT_EQ(Active(), "Loose");

    MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::AddToGroup);
    loose->Membership().AddToProjectGroup(NewProjectGroup());
    EXPECT_THAT(Order(), ElementsAre("Loose"));
    EXPECT_THAT(MainProjectGroup().GetUnboundProjects(), IsEmpty());
}

TEST_F(ProjectGroup, UniqueNamesNumberOnlyTheFile) {
    ForceDirectories(Folder / "100%d");
    for (const char* taken : {"100%d/G1.a", "100%d/G2.b", "100%d/H.a"})
        WriteFile(Folder / taken, "");
    // Only the %d in the file's name is replaced, not the one in its folder's. G1.a is taken, and
    // G2 is too, because G2.b has the extra extension, which leaves 3.
    EXPECT_EQ(MakeUniqueFileName(Folder / "100%d/G%d.a", {".b"}), Folder / "100%d/G3.a");
    // Without a %d the number goes before the extension, and only if the plain name is taken: H.a
    // becomes H1.a, while the free I.a stays.
    EXPECT_EQ(MakeUniqueFileName(Folder / "100%d/H.a"), Folder / "100%d/H1.a");
    EXPECT_EQ(MakeUniqueFileName(Folder / "100%d/I.a"), Folder / "100%d/I.a");
}

}  // namespace
}  // namespace tavrin
