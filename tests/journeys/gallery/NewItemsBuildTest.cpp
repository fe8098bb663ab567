/*
 * Adds new items to projects through the IDE's menus and dialogs, then saves, builds and in most
 * cases runs what comes out. A journey opens one or more sessions with Run and acts inside its
 * lambda; files on the disk are mostly checked after the session ends. Answers to dialogs are
 * queued before the command that opens them, in the order in which the dialogs come. The settings
 * that the fixture writes are in place before the first session starts.
 */
#include "../pascal/PascalProjects.h"
#include "base/Files.h"
#include "controls/FilterEdit.h"
#include "tavrin/editor/actions/EditorActions.h"

namespace {

using testing::AllOf;

struct NewItemsBuild : PascalProjects {
    NewItemsBuild() {
        WithSettings([](TRegistryIniFile& settings) {
            settings.WriteString("ToolForm", "First Load", "False");
            settings.WriteString("ToolForm", "ShowPaletteWizards", "False");
        });
    }
};

/// Each item that File > New > Other adds to a project, added to a new application, package and library, each saved
/// into a folder of its own and built: the application then runs.
TEST_F(NewItemsBuild, EachFileItemJoinsANewApplicationPackageAndLibraryThatBuild) {
    struct Item {
        const char* name;
        const char* savedAs;
        // Queues the reply to the further dialog that this item opens; empty for an item that
        // opens none.
        std::function<void()> answer;
    };
    const std::vector<Item> items = {
        {"Form", "Second.pas", {}},
        {"Frame", "Strip.pas", {}},
        {"Unit", "Helpers.pas", {}},
        {"Thread Object", "Worker.pas",
         [this] {
             ExpectDialog("New Thread Object", [](QWidget&) {
                 Fill("NewClassName", "TWorker");
                 Click("OKButton");
             });
         }},
    };
    for (const std::string host : {"Application", "Package", "Library"})
        Run({"-NS"}, [&] {
            SCOPED_TRACE(host);
            Menu("File|New|" + host);
            for (const auto& item : items) {
                // The count is taken before the item is asked for, and the wait ends at exactly
                // one more, so the next item never starts while this one is still being added.
                const auto before = ListedFiles().size();
                NewOtherItem(item.name, item.answer);
                WaitFor([&] { return ListedFiles().size() == before + 1; });
            }
            // The save dialogs below are answered with paths in this folder, so it has to exist
            // first.
            ForceDirectories(Path(host));
            // The newest is saved first.
            for (auto item = items.rbegin(); item != items.rend(); ++item)
                ExpectFileDialog({Path(Format("%s/%s", host, item->savedAs))});
            // The list keeps the order of adding, although the saves ran in reverse. Main.pas was
            // in the application before the items, so it stands first here, yet its dialog comes
            // after theirs.
            TStrings files = {"Second.pas", "Strip.pas", "Helpers.pas", "Worker.pas"};
            if (host == "Application") {
                ExpectFileDialog({Path("Application/Main.pas")});
                files.insert(files.begin(), "Main.pas");
            } else if (host == "Package") {
                files.insert(files.begin(), "rtl.scp");
            }
            // The project's own dialog follows those of all its units.
            ExpectFileDialog({Path(host + "/Everything.sproj")});
            Menu("FileSaveAllItem");
            EXPECT_EQ(ListedFiles(), files);
            if (host == "Application") {
                Project().ShowEditor(true);
                // Ends the program before its message loop starts, so that the run below comes to
                // an end by itself.
                TypeBefore("Application.Run;", "Application.Terminate;\n  ");
            }
            // A failed assertion leaves only this lambda; the loop still goes on to the next kind
            // of project.
            ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
            EXPECT_TRUE(FileExists(Project().GetTargetName())) << Project().GetTargetName();
            if (host == "Application") {
                EXPECT_EQ(RunOffscreen(), "\nexit code 0");
                Menu("FileSaveAllItem");
            }
        });
}

TEST_F(NewItemsBuild, ANewConsoleApplicationBuildsAndRunsFromItsFolder) {
    Run({"-NS"}, [&] {
        NewOtherItem("Console Application");
        // The main source follows the project's name: Tool.sproj puts Tool.spr beside it, as
        // checked at the end.
        SaveProjectAs("Console/Tool.sproj");
        TypeBefore("end.", "Write('ran');\n");
        EXPECT_EQ(CompileAndRun(), "ran");
        Menu("FileSaveAllItem");
    });
    EXPECT_TRUE(FileExists(Path("Console/Tool.spr")));
}

/// A new unit or form takes a name that no file of the project's folder has, and the program builds with it.
TEST_F(NewItemsBuild, ANewItemsNameClashesWithNoFileOfTheProjectsFolder) {
    // Unit1.pas lies in the folder without belonging to the program, so names checked against the
    // project's own files alone would clash with it. The unit becomes Unit2 and the form Unit3.
    WriteUnit("app/Unit1.pas", "Kept", "on the disk");
    Run({"-NS", WriteProgram("app/App.spr", "Application.Terminate;", "Forms")}, [&] {
        for (const char* item : {"Unit", "Form"}) {
            const auto before = ListedFiles().size();
            NewOtherItem(item);
            WaitFor([&] { return ListedFiles().size() == before + 1; });
        }
        EXPECT_THAT(ListedFiles(), ElementsAre("Unit2.pas", "Unit3.pas"));
        ExpectFileDialog({Path("app/Unit3.pas")});
        ExpectFileDialog({Path("app/Unit2.pas")});
        Menu("FileSaveAllItem");
        EXPECT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
    });
    EXPECT_THAT(Read("app/Unit1.pas"), HasSubstr("on the disk"));
    EXPECT_THAT(Read("app/App.spr"), AllOf(HasSubstr("Unit2 in 'Unit2.pas'"), HasSubstr("Unit3 in 'Unit3.pas'")));
}

/// A form added to the repository comes back into a new application, inherited once and copied twice, each under names
/// of its own, and the application builds and runs with them all.
TEST_F(NewItemsBuild, AFormKeptInTheRepositoryIsInheritedAndCopiedIntoAnApplicationThatRuns) {
    const std::string unit = WriteFormUnit();
    Run({"-NS", unit}, [&] {
        ExpectDialog("Add to Repository", [&](QWidget&) {
            Fill("edTitle", "Greeter");
            Click("OKButton");
        });
        ASSERT_TRUE(EditorActionLists().BaseActionList->Find("ecAddToRepository")->Execute());
    });
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        for (const char* option : {"RInherit", "RCopy", "RCopy"}) {
            ExpectDialog("New Items", [=](QWidget&) {
                Fill("Filter", "Greeter");
                // Has the filter apply the typed text now, so that the option and OK act on the
                // filtered list.
                Get<TFilterEdit>("Filter").Flush();
                Click(option);
                Click("OKButton");
            });
            Menu("FileNewOtherItem");
        }
        // Five files from three choices: Unit1.pas came with the application, the inherited form
        // brings its ancestor Greeting.pas along with its own Unit2.pas, and each copy adds one
        // file.
        EXPECT_THAT(ListedFiles(),
                    ElementsAre("Unit1.pas", "Greeting.pas", "Unit2.pas", "Greeting1.pas", "Greeting2.pas"));
        EXPECT_THAT(MainSource(), AllOf(HasSubstr("Application.CreateForm(TGreeter2, Greeter2);"),
                                        HasSubstr("Application.CreateForm(TGreeter1, Greeter1);"),
                                        HasSubstr("Application.CreateForm(TGreeter3, Greeter3);")));
        Project().ShowEditor(true);
        TypeBefore("Application.Run;",
                   "Writeln(Greeter1.Button1.Caption, Greeter2.Button1.Caption);\n  Application.Terminate;\n  ");
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        EXPECT_EQ(RunOffscreen(), "HelloHello\nexit code 0");
        // The new project is never saved, so the question comes as the session closes.
        ExpectMessage("Save changes to project", "NoButton");
    });
    EXPECT_THAT(Read("app/Greeting.pas"), HasSubstr("unit Greeting;"));
}

}  // namespace
