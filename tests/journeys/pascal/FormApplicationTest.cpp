#include <chrono>

#include "base/Files.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "base/forms/FormStreams.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/project-manager/window/ProjectTree.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Undo.h"
#include "tests/tavrin/project-manager/ProjectRows.h"

namespace {

using testing::AllOf;

class FormApplications : public PascalProjects {
protected:
    static TProjectTree& Tree() { return Get<TProjectTree>("ProjectTree2"); }
};

TEST_F(FormApplications, ANewApplicationCreatesItsMainFormAndANewFormJoinsIt) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        EXPECT_THAT(MainSource(), AllOf(HasSubstr("uses\r\n  Forms,\r\n  Unit1 in 'Unit1.pas' {Form1};"),
                                        HasSubstr("Application.Initialize;\r\n"
                                                  "  Application.CreateForm(TForm1, Form1);\r\n  Application.Run;")));
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("TForm1 = class(TForm)"));

        Menu("File|New|Form");
        EXPECT_THAT(MainSource(), HasSubstr("Application.CreateForm(TForm1, Form1);\r\n"
                                            "  Application.CreateForm(TForm2, Form2);\r\n  Application.Run;"));
        EXPECT_THAT(ListedFiles(), ElementsAre("Unit1.pas", "Unit2.pas"));
        Tree().SetExpanded(FindRow(Tree(), "Unit1.pas"), true);
        Tree().SetExpanded(FindRow(Tree(), "Unit2.pas"), true);
        // The new form's unit, whose page is in front, is the one the tree selects.
        WaitFor([&] { return Tree().IsSelected(FindRow(Tree(), "Unit2.pas")); });
        EXPECT_THAT(RowsOf(Tree(), nullptr), HasSubstr("Unit1.pas(Unit1.sfm) [Unit2.pas](Unit2.sfm)"));

        ForceDirectories(Path("Windows"));
        // The newest is saved first.
        ExpectFileDialog({Path("Windows/Other.pas")});
        ExpectFileDialog({Path("Windows/Main.pas")});
        ExpectFileDialog({Path("Windows/Viewer.sproj")});
        Menu("FileSaveAllItem");
        EXPECT_THAT(MainSource(), HasSubstr("Main in 'Main.pas' {Form1},\r\n  Other in 'Other.pas' {Form2};"));
        Screenshot("form-application");

        // The form's text, edited and not saved, is what the program gets: the form file opens as its unit's form,
        // which Alt+F12 shows as text.
        ExpectFileDialog({Path("Windows/Main.sfm")});
        Menu("FileOpenItem");
        EXPECT_EQ(Page().GetEditBuffer()->FileName(), Path("Windows/Main.pas"));
        Press("Alt+F12");
        // Asked while Save All is still on its way to the disk, the form's text shows once the files are there, and
        // the user types in it once it shows.
        const std::string formText = Path("Windows/Main.sfm");
        WaitFor([&] { return FindTopEditView() && Page().GetEditBuffer()->FileName() == formText; });
        TypeBefore("Form1'", "Grüße 世界 ");

        // The program shows what it has made, and ends before it would wait for the user.
        Project().ShowEditor(true);
        TypeBefore("Application.Run;",
                   "Writeln(Application.MainForm.Name, ': ', Form1.Caption, ', ', Form2.Caption);\n"
                   "  Application.Terminate;\n  ");
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        EXPECT_THAT(BuildMessages(), AllOf(Not(HasSubstr("Warning")), Not(HasSubstr("Hint"))));
        EXPECT_EQ(RunOffscreen(), "Form1: Grüße 世界 Form1, Form2\nexit code 0");
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("Windows/Main.pas"), AllOf(HasSubstr("unit Main;"), HasSubstr("{$R *.sfm}")));
    EXPECT_THAT(Read("Windows/Main.sfm"), testing::StartsWith("object Form1: TForm1\r\n"));
    // The new form starts where and as large as the template says.
    EXPECT_THAT(Read("Windows/Main.sfm"), AllOf(HasSubstr("  Left = 200\r\n"), HasSubstr("  Width = 640\r\n")));
    EXPECT_THAT(Read("Windows/Other.sfm"), HasSubstr("  Caption = 'Form2'\r\n"));
}
/// A unit and its form reach the disk aside: the window goes on at once, the files hold the new text, and the unit
/// shows as saved only when they are durable; what is typed meanwhile is still to be saved.
TEST_F(FormApplications, SaveAllShowsTheFilesSavedOnceTheyAreOnTheDiskAndKeepsWhatIsTypedMeanwhile) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ForceDirectories(Path("Saved"));
        ExpectFileDialog({Path("Saved/Main.pas")});
        ExpectFileDialog({Path("Saved/Shown.sproj")});
        Menu("FileSaveAllItem");
        TDocModule& unit = *FindDocModule(Path("Saved/Main.pas"));
        WaitFor([&] { return !unit.GetModified() && !Project().GetModified(); });

        // The thread that makes files durable is kept busy.
        THeldWritesAside held(Path("Busy.txt"));

        TypeBefore("end.", "{ first }\n");
        TEditBuffer& buffer = *Page().GetEditBuffer();
        Menu("FileSaveAllItem");
        EXPECT_THAT(ReadFile(Path("Saved/Main.pas")), HasSubstr("{ first }"));
        EXPECT_TRUE(unit.GetModified());
        EXPECT_TRUE(buffer.GetIsModified());
        // Saving again what is on its way asks nothing and waits for nothing.
        Menu("FileSaveAllItem");
        TypeBefore("end.", "{ second }\n");

        held.Release();
        FinishWritesAside();
        Settle();
        EXPECT_TRUE(buffer.GetIsModified());
        EXPECT_TRUE(unit.GetModified());
        EXPECT_THAT(ReadFile(Path("Saved/Main.pas")), AllOf(HasSubstr("{ first }"), Not(HasSubstr("{ second }"))));
        EXPECT_THAT(ListDirectory(Path("Saved"), ".*"), testing::IsEmpty());

        Menu("FileSaveAllItem");
        WaitFor([&] { return !unit.GetModified(); });
        EXPECT_FALSE(buffer.GetIsModified());
        EXPECT_THAT(ReadFile(Path("Saved/Main.pas")), HasSubstr("{ second }"));
    });
}
/// A new application saved whole, then its form changed and saved with its unit, waits on the main thread for no
/// disk: its files hold their text at once and reach the disk aside.
TEST_F(FormApplications, ANewApplicationAndItsFormAreSavedWithoutTheMainThreadWaitingForTheDisk) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ForceDirectories(Path("Synced"));
        ExpectFileDialog({Path("Synced/Main.pas")});
        ExpectFileDialog({Path("Synced/Synced.sproj")});
        const uint64_t syncs = MainThreadDiskSyncs();
        Menu("FileSaveAllItem");
        EXPECT_THAT(ReadFile(Path("Synced/Synced.sproj")), HasSubstr("Main.pas"));
        TDocModule& unit = *FindDocModule(Path("Synced/Main.pas"));
        WaitFor([&] { return !unit.GetModified() && !Project().GetModified(); });
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "New Application and Save All waited for the disk";

        Ref<IDesigner> designer;
        WaitFor([&] { return (designer = ActiveDesigner()) != nullptr; });
        designer->CreateComponent("TButton", designer->GetRootComponent(), TRect{16, 16, 75, 25});
        Menu("FileSaveItem");
        EXPECT_THAT(ReadFile(Path("Synced/Main.sfm")), HasSubstr("object Button1: TButton"));
        WaitFor([&] { return !unit.GetModified(); });
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the form's save waited for the disk";
    });
}


TEST_F(FormApplications, WithoutAutoCreatedFormsOnlyTheMainFormIsCreated) {
    WithSettings([](TRegistryIniFile& settings) { settings.WriteString("Form Design", "Auto Create Forms", "False"); });
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        Menu("File|New|Form");
        EXPECT_THAT(MainSource(),
                    AllOf(HasSubstr("Unit2 in 'Unit2.pas' {Form2};"),
                          HasSubstr("Application.Initialize;\r\n  Application.CreateForm(TForm1, Form1);\r\n"
                                    "  Application.Run;")));
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A form or a data module written elsewhere, added through the Add to Project dialog, is created as the program
/// starts, as one made in the project would be.
TEST_F(FormApplications, AFormUnitAddedToTheProjectIsCreatedAtRunTime) {
    const struct {
        std::string unit, root, ancestor, listed;
    } added[] = {{"Other", "Form2", "TForm", "{Form2}"}, {"Data", "Store", "TDataModule", "{Store: TDataModule}"}};
    for (const auto& [unit, root, ancestor, listed] : added) {
        Write("Parts/" + unit + ".pas",
              Format("unit %s;\n\ninterface\n\nuses\n  Classes, Forms;\n\ntype\n  T%s = class(%s)\n  end;\n\n"
                     "var\n  %s: T%s;\n\nimplementation\n\n{$R *.sfm}\n\nend.\n",
                     unit, root, ancestor, root, root));
        Write("Parts/" + unit + ".sfm", Format("object %s: T%s\n  Tag = 7\nend\n", root, root));
    }
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        for (const auto& [unit, root, ancestor, listed] : added) {
            ExpectFileDialog({Path("Parts/" + unit + ".pas")});
            Menu("ProjectAddItem");
            EXPECT_THAT(MainSource(),
                        AllOf(HasSubstr(Format("%s in '", unit)), HasSubstr(Format("%s.pas' %s", unit, listed)),
                              HasSubstr(Format("Application.CreateForm(T%s, %s);", root, root))));
        }
        EXPECT_THAT(ListedFiles(), ElementsAre("Unit1.pas", "Other.pas", "Data.pas"));

        Project().ShowEditor(true);
        TypeBefore("Application.Run;", "Writeln(Form2.Tag, ' ', Store.Tag);\n  Application.Terminate;\n  ");
        ForceDirectories(Path("App"));
        ExpectFileDialog({Path("App/Unit1.pas")});
        ExpectFileDialog({Path("App/Viewer.sproj")});
        Menu("FileSaveAllItem");
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        EXPECT_EQ(RunOffscreen(), "7 7\nexit code 0");
    });
}

/// What is wrong in the text is found as the program is built, and shown at its place; what the classes would not
/// take is found when the program starts, which says so.
TEST_F(FormApplications, ADamagedFormIsReportedWithTheFormThePropertyAndThePlace) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ForceDirectories(Path("Damaged"));
        ExpectFileDialog({Path("Damaged/Main.pas")});
        ExpectFileDialog({Path("Damaged/Damaged.sproj")});
        Menu("FileSaveAllItem");
    });
    const std::string form = Read("Damaged/Main.sfm");
    const std::string binary = ObjectTextToBinary(form);
    const std::string truncated = Format("Invalid stream format in Form1.Caption at byte %d", binary.rfind("Form1"));
    // The unit opens with the project; the designer says what it could not read, or asks whether to go on without
    // it, and the unit stays text.
    const struct {
        std::string damaged, atBuild, atStart;
        bool asked;
    } cases[] = {
        {form.substr(0, form.find("Form1'")) + "Form1\r\nend\r\n",
         "Main.sfm(6): Invalid string constant in Form1.Caption", "", false},
        {binary.substr(0, binary.size() - 3), "Error] Main.sfm: " + truncated, "", true},
        {ReplaceStr(form, "Caption", "Captoin"), "", "Error reading Form1.Captoin: Unknown property: \"Captoin\"",
         true},
        {ReplaceStr(form, "end\r\n", "  object Button1: TButon\r\n  end\r\nend\r\n"), "", "Class \"TButon\" not found",
         true},
    };
    for (const auto& [damaged, atBuild, atStart, asked] : cases) {
        Write("Damaged/Main.sfm", damaged);
        if (asked)
            ExpectDialog("ReadErrorDlg", [&](QWidget&) { Click("CancelButton"); });
        else
            ExpectMessage("Error creating form: ");
        Run({"-NS", Path("Damaged/Damaged.sproj")}, [&] {
            EXPECT_EQ(Compile("ProjectBuildItem"), atBuild.empty()) << BuildMessages();
            if (!atBuild.empty())
                EXPECT_THAT(BuildMessages(), HasSubstr(atBuild));
            else
                EXPECT_THAT(RunOffscreen(), AllOf(HasSubstr("The form data of TForm1 cannot be read"),
                                                  HasSubstr(atStart), HasSubstr("exit code 217")));
        });
    }
}

}  // namespace
