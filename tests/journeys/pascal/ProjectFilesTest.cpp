/*
 * Follows Pascal projects through their life on disk: files added, renamed and removed, projects
 * saved elsewhere, upgraded from older forms, damaged, reopened and changed by another program.
 * The tests write sources first, then drive the program inside Run through menus, keys and the
 * project's own objects, and look at the written files once Run has returned. Expected dialogs and
 * messages are announced before the step that raises them, and those met while a project loads at
 * the start are announced before Run itself. What one Run leaves on the disk is the starting point
 * of the next.
 */
#include <QLineEdit>
#include <QTabBar>

#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

TEST_F(PascalProjects, AddedFilesAreThereAfterReopening) {
    const std::string unit = WriteUnit("app/lib/Words.pas", "Word1", "one"), notes = Write("app/Notes.txt", "n");
    Run({"-NS", WriteProgram("app/Say.spr", "Writeln(Word1);")}, [&] {
        ExpectFileDialog({unit});
        Menu("ProjectAddItem");
        ExpectFileDialog({notes});
        Menu("ProjectAddItem");
        // What is added opens in the editor. An edit makes the source be parsed anew.
        EXPECT_EQ(Page().GetEditBuffer()->FileName(), notes);
        // The notes are in front after being added, so the project's source must be shown before
        // "begin" can be found in it.
        Project().ShowEditor(true);
        TypeBefore("begin", " ");
        EXPECT_THAT(ListedFiles(), ElementsAre("Words.pas", "Notes.txt"));
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("app/Say.spr"), HasSubstr("Words in 'lib\\Words.pas'"));
    EXPECT_THAT(Read("app/Say.sproj"), HasSubstr(R"(<OrmicReference Include="lib\Words.pas")"));

    Run({"-NS", Path("app/Say.sproj")}, [&] {
        EXPECT_THAT(ListedFiles(), ElementsAre("Words.pas", "Notes.txt"));
        EXPECT_EQ(CompileAndRun(), "one\n");
        // Elsewhere, the same files have other relative names.
        SaveProjectAs("app/lib/Moved.sproj");
        EXPECT_THAT(Project().GetProjectFileList(), ElementsAre(unit, notes));
        EXPECT_THAT(Read("app/lib/Moved.spr"), HasSubstr("Words in 'Words.pas'"));
        EXPECT_THAT(Read("app/lib/Moved.sproj"), HasSubstr(R"(<None Include="..\Notes.txt")"));

        Project().RemoveModule(notes);
        EXPECT_TRUE(Project().GetModified());
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("app/lib/Moved.sproj"), Not(HasSubstr("Notes.txt")));
}

using testing::AllOf;
using testing::Contains;
using testing::ElementsAreArray;

TEST_F(PascalProjects, EachMakeFindsTheProjectFileHoldingWhatChangedSinceTheLast) {
    // What the project file holds of each item, in the order of the file.
    const auto ItemIncludes = [] {
        TStrings includes;
        for (const auto& item : Project().GetMSProjectFile()->ReadItems())
            includes.push_back(item.Name + " " + item.Include);
        return includes;
    };
    WriteUnit("app/Words.pas", "Word1", "one");
    const std::string notes = Write("app/Notes.txt", "n");
    Run({"-NS", WriteProgram("app/Say.spr", "Writeln(Word1);", "Words in 'Words.pas'")}, [&] {
        EXPECT_EQ(CompileAndRun(), "one\n");
        EXPECT_THAT(ItemIncludes(), Contains("OrmicReference Words.pas"));

        ExpectFileDialog({notes});
        Menu("ProjectAddItem");
        Project().ShowEditor(true);
        EXPECT_EQ(CompileAndRun(), "one\n");
        EXPECT_THAT(ItemIncludes(), Contains("None Notes.txt"));

        Project().RenameModule(notes, Path("app/Notes2.txt"), "Notes2");
        EXPECT_EQ(CompileAndRun(), "one\n");
        // Both halves are needed: a Make that only added items would leave the old name beside the
        // new one.
        EXPECT_THAT(ItemIncludes(), AllOf(Contains("None Notes2.txt"), Not(Contains("None Notes.txt"))));

        Project().RemoveModule(Path("app/Notes2.txt"));
        EXPECT_EQ(CompileAndRun(), "one\n");
        EXPECT_THAT(ItemIncludes(), Not(Contains(HasSubstr("Notes"))));

        // A plug-in that edits the items behind the project's back finds them written again from the list.
        IMSProjectFile& file = *Project().GetMSProjectFile();
        // After this the project file lacks Words.pas, which the project's list has, and holds
        // Stray.txt, which the list has not. One Make must therefore both bring back the lost item
        // and drop the foreign one.
        file.ClearItemGroups();
        file.BeginWriteItem("None", "Stray.txt");
        file.EndWriteItem();
        EXPECT_EQ(CompileAndRun(), "one\n");
        EXPECT_THAT(ItemIncludes(), AllOf(Contains("OrmicReference Words.pas"), Not(Contains("None Stray.txt"))));
        Menu("FileSaveAllItem");
    });
}

// A Make with nothing changed since the save leaves the project file's tree as it was saved, its configurations among
// it: the bytes that the save wrote stand for it still, and the build is handed those, not the tree's text made again.
TEST_F(PascalProjects, AMakeWithNothingChangedLeavesTheProjectFileAsSaved) {
    WriteUnit("app/Words.pas", "Word1", "one");
    Run({"-NS", WriteProgram("app/Say.spr", "Writeln(Word1);", "Words in 'Words.pas'")}, [&] {
        EXPECT_EQ(CompileAndRun(), "one\n");
        // Marked as modified by hand, so that the save has something to write straight after a
        // Make.
        Project().SetIsModified(true);
        Menu("FileSaveAllItem");
        const auto saved = Project().GetMSProjectFile()->WrittenBytes();
        // Two missing values would compare equal further down, and the test would then pass
        // without having compared any bytes.
        ASSERT_TRUE(saved) << "The save wrote no project file";
        // It shows as saved once its files are on the disk.
        WaitFor([] { return !Project().GetModified(); });
        EXPECT_TRUE(Compile());
        EXPECT_TRUE(Project().GetMSProjectFile()->WrittenBytes() == saved)
            << "The Make changed the project file's tree";
        EXPECT_FALSE(Project().GetModified());
    });
}

TEST_F(PascalProjects, AUnitsNameFollowsItsFile) {
    WriteUnit("Taken.pas", "Word1", "one");
    // The folder is made beforehand, so that other/Taken.pas can be refused only for its name: the
    // project already has a unit Taken, and a different folder does not make it a different unit.
    ForceDirectories(Path("other"));
    Run({"-NS", WriteProgram("Say.spr", "", "Taken in 'Taken.pas'")}, [&] {
        Menu("File|New|Unit");
        EXPECT_THAT(MainSource(), HasSubstr("Unit1 in 'Unit1.pas'"));
        const std::pair<const char*, const char*> refused[] = {{"no name.pas", "not a valid identifier"},
                                                               {"other/Taken.pas", "already contains"}};
        for (const auto& [name, message] : refused) {
            ExpectFileDialog({Path(name)});
            ExpectMessage(message);
            Menu("FileSaveAsItem");
            // A refused name must leave the heading alone, as the next name in the loop is tried
            // on the same unit.
            EXPECT_THAT(Page().GetEditBuffer()->GetText(), testing::StartsWith("unit Unit1;"));
        }
        // The dots are part of the unit's name: My.Words.pas gives "unit My.Words;" in the file
        // and My.Words in the project's uses clause.
        ExpectFileDialog({Path("My.Words.pas")});
        Menu("FileSaveAllItem");

        // One that is closed unsaved leaves the project again.
        Menu("File|New|Unit");
        ExpectMessage("Save changes", "NoButton");
        Menu("FileCloseItem");
        EXPECT_THAT(ListedFiles(), ElementsAre("Taken.pas", "My.Words.pas"));
        Menu("FileSaveAllItem");
    });
    EXPECT_EQ(Read("My.Words.pas"), "unit My.Words;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n");
    EXPECT_THAT(Read("Say.spr"), HasSubstr("My.Words in 'My.Words.pas'"));
}

// The file dialog's name box, where the user typed, has gone with the dialog: the Edit menu's Undo is the editor's
// again, though no window manager gives the editor the focus back.
TEST_F(PascalProjects, UndoAfterSaveProjectAsTakesBackWhatWasTypedInTheEditor) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        TypeBefore("{ TODO", "Writeln('Hello');");
        SaveProjectAs("first/Project1.sproj");
        ForceDirectories(Path("second"));
        ExpectDialog("", [&](QWidget&) {
            // The box takes the focus and real typing, which gives Undo a wrong place to go to
            // once the dialog is closed. With everything selected, the typed path replaces
            // whatever name was proposed.
            auto& name = Get<QLineEdit>("fileNameEdit");
            name.setFocus();
            name.selectAll();
            Type(Path("second/Project1.sproj"));
            Press("Return");
        });
        Menu("FileSaveProjectAsItem");
        WaitForDialogs();
        ASSERT_EQ(Project().GetMainSource()->FileName(), Path("second/Project1.spr"));
        // Chosen by the mouse, which leaves the focus where the dialog left it.
        QAction& undo = *FindItem("EditUndoItem");
        // Triggering the action from code does not show that a user could have chosen it, so its
        // enabled state is checked first.
        ASSERT_TRUE(undo.isEnabled());
        undo.trigger();
        Settle();
        EXPECT_THAT(MainSource(), Not(HasSubstr("Hello")));
        // Nothing follows in this session, so the question is the one asked as it closes: the undo
        // came after the last save and left the project modified.
        ExpectMessage("Save changes to project Project1?", "NoButton");
    });
}

TEST_F(PascalProjects, RenamingAProjectMovesAllItsFiles) {
    Run({"-NS"}, [&] {
        Menu("File|New|Library");
        SaveProjectAs("lib/Old.sproj");
        // A reserved word cannot name a library, so the rename throws. It must leave the project
        // usable as Old, from which the next rename starts.
        EXPECT_THROW(Project().Renaming().RenameInPlace("begin"), Exception);
        Project().Renaming().RenameInPlace("Fresh");
    });
    TStrings files;
    // Files ending in .local are left out of the comparison. The rest must be exactly the three
    // Fresh files, so one left behind under the old name fails the test.
    for (const auto& file : ListDirectory(Path("lib")))
        if (file.IsRegular && !HasExtension(file.Name, ".local"))
            files.push_back(file.Name);
    EXPECT_THAT(files, ElementsAre("Fresh.res", "Fresh.spr", "Fresh.sproj"));
    EXPECT_THAT(Read("lib/Fresh.spr"), testing::StartsWith("library Fresh;"));
    EXPECT_THAT(Read("lib/Fresh.sproj"), Not(HasSubstr("Old.")));
}

TEST_F(PascalProjects, ABareSourceGetsAProjectWithItsOldOptions) {
    Write("Say.sof", "[Directories]\r\nConditionals=LOUD\r\nOutputDir=out\r\n");
    // The declarators are evaluated in order, so text holds the source as it was before the
    // program opened it. The comparison at the end shows that the upgrade did not rewrite it.
    const std::string source = WriteProgram("Say.spr", "{$IFDEF LOUD} Writeln('LOUD'); {$ENDIF}"),
                      text = Read("Say.spr");
    Run({"-NS", source}, [&] {
        EXPECT_THAT(BuildMessages(), HasSubstr("Upgrading project " + source));
        // The Writeln is compiled only where LOUD is defined, so this output shows that the
        // conditional reached the compiler from Say.sof.
        EXPECT_EQ(CompileAndRun(), "LOUD\n");
        EXPECT_EQ(ExtractFileDir(Project().GetTargetName()), Path("out"));
    });
    EXPECT_THAT(Read("Say.sproj"), HasSubstr("LOUD"));
    EXPECT_EQ(Read("Say.spr"), text);
}

TEST_F(PascalProjects, AProgramOpenAsAFileOpensAsTheProjectWithItsEdits) {
    // Started with a program that has no project beside it, the file opens by itself, with nothing to run.
    std::string notes;
    for (int line = 1; line <= 80; ++line)
        notes += Format("{ Note %d }\n", line);
    const std::string ran = Path("locked/ran.txt"),
                      source = Write("locked/Locked.pas",
                                     Format("program Locked;\n\nvar\n  F: Text;\n\n%sbegin\n  Assign(F, '%s');\n"
                                            "  Rewrite(F);\n  Writeln(F, 'saved');\n  Close(F);\nend.\n",
                                            notes, ran));
    Run({"-NS", source}, [&] {
        ASSERT_EQ(MainProjectGroup().GetActiveProjectObject(), nullptr);
        // Makes 'saved' into 'unsaved' in the editor alone. The file on the disk still has the old
        // word, which is how the run below tells the edited text from the stored one.
        TypeBefore("saved", "un");
        const TEdPos caret = Page().EkView.Cursor;
        const int topLine = Page().EkView.WinTopLine;
        ASSERT_GT(topLine, 1);
        ExpectFileDialog({source});
        Press("Ctrl+F11");
        WaitForDialogs();
        WaitFor([] { return MainProjectGroup().GetActiveProjectObject() != nullptr; });
        EXPECT_EQ(Project().GetFileName(), Path("locked/Locked.sproj"));
        EXPECT_THAT(BuildMessages(), HasSubstr("Upgrading project " + source));
        // The editor that was open stays the project's source, edits and all.
        ASSERT_NE(FindTopEditView(), nullptr);
        EXPECT_EQ(Page().GetEditBuffer()->FileName(), source);
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("'unsaved'"));
        // Its page stands where the file's did, the caret after the letters typed.
        EXPECT_EQ(Page().EkView.Cursor.LineNum, caret.LineNum);
        EXPECT_EQ(Page().EkView.Cursor.Col, caret.Col);
        EXPECT_EQ(Page().EkView.WinTopLine, topLine);
        Press("F9");
        // The text is compared within the wait because the program creates the file with Rewrite
        // before it fills it, so the file may be seen empty at first.
        WaitFor([&] { return FileExists(ran) && Read("locked/ran.txt") == "unsaved\n"; });
        // The run's session ends a moment after the program has written its file.
        WaitFor([] { return tavrin::DebugMgr->GetProcessCount() == 0; });
        Menu("FileSaveAllItem");
    });
}

TEST_F(PascalProjects, AProjectOfTheOlderFormIsConvertedOnlyOnce) {
    Write("Notes.txt", "n");
    Write("Say.spr", "program Say;\n\n{%File 'Notes.txt'}\n\nbegin\nend.\n");
    const std::string old = Write("Say.orvoproj", R"(<QuorvelProject>
  <PersonalityInfo><Option><Option Name="Personality">Sarvik.Personality</Option></Option></PersonalityInfo>
  <Sarvik.Personality><Source><Source Name="MainSource">Say.spr</Source></Source></Sarvik.Personality>
</QuorvelProject>)");
    Run({"-NS", old}, [&] {
        // Later.txt is added after the conversion, and the old project file does not name it.
        // Finding it in the second run shows that Say.sproj was opened and not made anew from the
        // old file.
        Project().AddFiles({Write("Later.txt", "l")});
        Menu("FileSaveAllItem");
    });
    Run({"-NS", old}, [&] {
        EXPECT_EQ(Project().GetFileName(), Path("Say.sproj"));
        EXPECT_THAT(ListedFiles(), ElementsAre("Notes.txt", "Later.txt"));
    });
}

TEST_F(PascalProjects, AUnitThatIsTypedIntoTheUsesClauseJoinsTheProject) {
    const std::string unit = WriteUnit("Words.pas", "Word1", "one");
    Run({"-NS", WriteProgram("Say.spr", "", "SysUtils"), unit}, [&] {
        Project().ShowEditor(true);
        // The clause becomes "Words in 'Words.pas', SysUtils". The unit is already open as a file
        // of its own, named on the command line.
        TypeBefore("SysUtils", "Words in 'Words.pas', ");
        Menu("FileSaveItem");
        // Ownership is polled, as the unit need not have joined by the time the save command
        // returns.
        WaitFor([&] { return FindDocModule(unit)->Owners().Has(&Project()); });
        Screenshot("project");
    });
}

TEST_F(PascalProjects, AnOldProjectFileIsUpgradedAndKeepsWhatIsTheUsersOwn) {
    WriteProgram("Say.spr", "Writeln(1);");
    // The three items stand for three cases. Gone.pas names a file that is not there and is
    // dropped by the upgrade. The wildcard and the item with a condition do not show in the
    // project's list, yet must be in the saved file again.
    const std::string old = R"xml(<Project xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
  <PropertyGroup>
    <ProjectGuid>{11111111-2222-3333-4444-555555555555}</ProjectGuid>
    <MainSource>Say.spr</MainSource>
    <ORMIC_UsePackage>rtl</ORMIC_UsePackage>
  </PropertyGroup>
  <ItemGroup>
    <OrmicReference Include="Gone.pas"/>
    <None Include="*.txt"/>
    <Content Include="Logo.png" Condition="'$(Config)'=='Release'"/>
  </ItemGroup>
  <Import Project="$(MSBuildBinPath)\Quorvel.Sarvik.Targets"/>
</Project>)xml";
    ExpectDialog("UpgradingProjectDialog", [](QWidget&) { Click("OKButton"); });
    Run({"-NS", Write("Say.sproj", old)}, [&] {
        EXPECT_THAT(ListedFiles(), ElementsAre());
        EXPECT_EQ(As<IPackageOptions>(Project().GetOptions())->GetPackages(), "rtl");
        EXPECT_EQ(CompileAndRun(), "1\n");
        Menu("FileSaveAllItem");
    });
    // The copy must equal the old text byte for byte, as the project file itself is rewritten in
    // the new form.
    EXPECT_EQ(Read("Say.sproj.2007"), old);
    for (const char* part :
         {">12.3<", "$(ORVO)\\Bin\\Mirtane.Sarvik.Targets", "WinTypes=Windows", "*.txt", "'$(Config)'=='Release'\"/>"})
        EXPECT_THAT(Read("Say.sproj"), HasSubstr(part));
    EXPECT_THAT(Read("Say.sproj"), Not(HasSubstr("Gone.pas")));
}

TEST_F(PascalProjects, DamagedFilesAreReportedOnceAndCanBeMended) {
    Run({"-NS"}, [&] {
        Menu("File|New|Package");
        SaveProjectAs("Tools.sproj");
    });
    const std::string source = Read("Tools.spk");
    // A new package states no image base, which means nothing on this system, nor aliases of units that are none of
    // the compiler's.
    EXPECT_THAT(source, Not(HasSubstr("IMAGEBASE")));
    EXPECT_THAT(Read("Tools.sproj"), Not(HasSubstr("ORMIC_UnitAlias")));

    // A resource file that cannot be read is reported and left as it is, even by a save. One that
    // is missing, as in the next step, is made again.
    Write("Tools.res", "not a resource file");
    ExpectMessage("Invalid resource file");
    Run({"-NS", Path("Tools.sproj")}, [&] { Project().Save(false, true); });
    EXPECT_EQ(Read("Tools.res"), "not a resource file");

    DeleteFile(Path("Tools.res"));
    ExpectMessage("Recreated.");
    Run({"-NS", Path("Tools.sproj")}, [&] { Menu("FileSaveAllItem"); });
    EXPECT_TRUE(FileExists(Path("Tools.res")));

    Write("Tools.spk", ReplaceStr(source, "rtl;", "rtl,;"));
    ExpectMessage("REQUIRES clause is incorrect");
    Run({"-NS", Path("Tools.sproj")}, [&] {
        // The stray comma left "rtl,;" in the clause. Typing the name before the semicolon gives
        // "rtl,more;", which is correct again, so the list shows both packages although the source
        // was faulty when it was loaded.
        TypeBefore(";\r\n\r\nend.", "more");
        EXPECT_THAT(ListedFiles(), ElementsAre("rtl.scp", "more.scp"));
        Menu("FileSaveAllItem");
    });

    // Unlike a damaged source, a missing one stops the opening altogether, so the project list
    // stays empty.
    DeleteFile(Path("Tools.spk"));
    ExpectMessage("Cannot find project MainSource file, " + Path("Tools.spk"));
    Run({"-NS", Path("Tools.sproj")}, [&] { EXPECT_THAT(GetProjectList(), ElementsAre()); });
}

TEST_F(PascalProjects, AReopenedProjectShowsEveryUnitAndFormAsTheUserLeftThem) {
    const std::string words = WriteUnit("app/Words.pas", "Word1", "one"),
                      more = WriteUnit("app/More.pas", "Word2", "two"), greeting = WriteFormUnit();
    WriteProgram("app/Say.spr", "Writeln(Word1, Word2); Greet;", "Words, More, Greeting");
    // Each page of the editor in its order, "*" before the front one: its file, the view tab it shows and its caret.
    const auto desk = [] {
        TEditWindow& window = GetTopEditWindow();
        // Remembered before the loop, which brings the pages to the front one after another and so
        // loses the user's choice.
        TCustomEditView* front = window.PageTabs().Selected();
        TStrings pages;
        for (int index = 0; index < window.PageTabs().Count(); ++index) {
            window.PageTabs().SelectAt(index);
            // The view tabs and the caret panel belong to the window, not to a page, so they must
            // catch up with the new page before they are read.
            Settle();
            auto& tabs = Get<QTabBar>("ViewBar");
            pages.push_back(Format("%s%s %s %s", window.PageTabs().At(index) == front ? "*" : "",
                                   window.PageTabs().At(index)->GetTabText(), FromQt(tabs.tabText(tabs.currentIndex())),
                                   ReplaceStr(window.StatusBar().PanelText(spCaret), " ", "")));
        }
        // Puts the front page back with the view it had, so that taking the list does not alter
        // the desktop that is to be saved.
        window.SelectEditView(*front, front->GetSavedViewIdentifier());
        Settle();
        return pages;
    };
    // Brings the page of a file to the front by its full name. If no page shows that file, the
    // selection stays as it was.
    const auto pageOf = [](std::string_view file) {
        TEditWindow& window = GetTopEditWindow();
        for (int index = 0; index < window.PageTabs().Count(); ++index)
            if (window.PageTabs().At(index)->GetFileName() == file)
                window.PageTabs().SelectAt(index);
        Settle();
    };
    // Three times Down from 1:1 gives 4:1 in Words. Five times Down and End give 6:17 in More,
    // past the 16 characters of its sixth line. The form's entry ends in a space because the caret
    // panel is empty in the Design view.
    const TStrings left{"Say Code 1:1", "Words Code 4:1", "*More Code 6:17", "Greeting Design "};
    Run({"-NS", Path("app/Say.spr")}, [&] {
        // The user has the project's desktop saved.
        ExpectDialog("Options", [](QWidget& dialog) {
            dynamic_cast<TBaseOptionsForm&>(dialog).SetCurrentArea("Environment Options");
            Settle();
            Click("cbASDesktop");
            Click("OKButton");
        });
        Menu("ToolsOptionsItem");
        ExpectFileDialog({words, more, greeting});
        Menu("FileOpenItem");
        ClickViewTab("Design");
        pageOf(words);
        Press("Down Down Down");
        pageOf(more);
        Press("Down Down Down Down Down End");
        ASSERT_THAT(desk(), ElementsAreArray(left));
        Menu("FileCloseAllItem");
        // Closing may end after the command returns. Opening the project too early could meet
        // modules that are still there, and the pages would not come from the stored desktop.
        WaitFor([] { return ModuleList().empty(); });
        ExpectFileDialog({Path("app/Say.sproj")});
        Menu("File|Open Project...");
        WaitForDialogs();
        Settle();
        EXPECT_THAT(desk(), ElementsAreArray(left));
    });
    // The next start opens the project last left; opened by name, or from the Reopen menu, it comes back again.
    Run({"-NS"}, [&] {
        EXPECT_THAT(desk(), ElementsAreArray(left));
        Menu("FileCloseAllItem");
        WaitFor([] { return ModuleList().empty(); });
    });
    Run({"-NS", Path("app/Say.sproj")}, [&] {
        EXPECT_THAT(desk(), ElementsAreArray(left));
        Menu("FileCloseAllItem");
        WaitFor([] { return ModuleList().empty(); });
        // The project was closed just before, so it is the entry numbered 0 in the menu.
        Menu("File|Reopen|0 ");
        EXPECT_THAT(desk(), ElementsAreArray(left));
    });
}

TEST_F(PascalProjects, AProjectChangedOnDiskIsReadAgain) {
    WriteUnit("Words.pas", "Word1", "one");
    Run({"-NS", WriteProgram("Say.spr", "")}, [&] {
        // The text is taken from the project file made when the bare source was opened, with one
        // item more.
        const std::string project =
            ReplaceStr(Read("Say.sproj"), "<SarvikCompile ", R"(<None Include="a.txt"/><SarvikCompile )");
        // Both written by another program: the question names the project file.
        WriteProgram("Say.spr", "Writeln(Word1);", "Words in 'Words.pas'");
        AnswerReload(Write("Say.sproj", project));
        // Words.pas comes from the uses clause of the new source and a.txt from the project file,
        // so the two together show that both files were read again.
        EXPECT_THAT(ListedFiles(), ElementsAre("Words.pas", "a.txt"));
        EXPECT_EQ(CompileAndRun(), "one\n");
    });
}

TEST_F(PascalProjects, TheUnitAtTheCursorIsFoundAlongTheSearchPath) {
    // Three ways to a file. Listed lies outside the search path and is found by the path in the
    // uses clause. Short is found in lib once the prefix My. is put before it. Beside.A has no
    // file of its own, so the part before the dot, Beside.pas, is opened.
    const std::pair<const char*, std::string> cases[] = {{"Listed", WriteUnit("far/Listed.pas", "A", "")},
                                                         {"Short", WriteUnit("lib/My.Short.pas", "A", "")},
                                                         {"Beside.A", WriteUnit("Beside.pas", "A", "")}};
    Run({"-NS", WriteProgram("Say.spr", "// Short Beside.A", "Listed in 'far\\Listed.pas'")}, [&] {
        Project().GetOptions()->SetOption("UnitDir", "lib");
        Project().GetOptions()->SetOption("NamespacePrefix", "Other;My.");
        for (const auto& [name, file] : cases) {
            // Ctrl+Return brings the found unit to the front, so the source must be shown again
            // for the next name.
            Project().ShowEditor(true);
            // Typing nothing serves only to put the caret at the name. Short and Beside.A stand in
            // a comment of the program, so they can be looked up without being compiled.
            TypeBefore(name, "");
            Press("Ctrl+Return");
            EXPECT_EQ(Page().GetFileName(), file);
        }
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
