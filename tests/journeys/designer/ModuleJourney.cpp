#include <chrono>

#include "base/WritesAside.h"
#include "controls/TabSet.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/editor/window/EditWindowEvents.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/support/Undo.h"

namespace {

/// A user who builds a program's form and writes its handlers: what the form gets, its unit gets too.
class UnitWithForm : public DesignerUser {
protected:
    /// The unit of the form that the editor shows.
    static TSourceModule& Unit(std::string_view name = "Unit1.pas") {
        auto* module =
            dynamic_cast<TSourceModule*>(FindDocModule(Concat({ExtractFilePath(Project().GetFileName()), name})));
        if (!module)
            throw Exception(Format("%s is not open", name));
        return *module;
    }
    static std::string UnitText(std::string_view name = "Unit1.pas") { return Unit(name).GetMainSource()->GetText(); }

    /// Saves a new application's unit and project into a folder of their own.
    void SaveApplication(std::string_view folder) {
        ExpectFileDialog({Path(Concat({folder, "/Unit1.pas"}))});
        SaveProjectAs(Concat({folder, "/Project1.sproj"}));
    }
};

TEST_F(UnitWithForm, ADroppedButtonsHandlerIsInTheUnitAndRunsInTheProgram) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const auto button = Place("TButton", QPoint(40, 40));
        ASSERT_TRUE(button);
        WaitFor([&] { return Inspector().GetActiveComponentName() == button->GetName(); });
        DoubleClickEvent("OnClick");
        const std::string handler = button->GetPropValue("OnClick");
        ASSERT_FALSE(handler.empty());
        WaitFor([] { return FromQt(Get<QTabBar>("ViewBar").tabText(Get<QTabBar>("ViewBar").currentIndex())) == "Code"; });
        Type("Writeln('clicked ', (Sender as TButton).Name);");
        EXPECT_THAT(UnitText(), testing::AllOf(HasSubstr(button->GetName() + ": TButton;"),
                                               HasSubstr("procedure " + handler + "(Sender: TObject);"),
                                               HasSubstr("procedure TForm1." + handler + "(Sender: TObject);"),
                                               HasSubstr("StdCtrls")));
        EXPECT_THAT(UnitText(), testing::ContainsRegex("begin\r?\n *Writeln\\('clicked '"));

        EXPECT_EQ(ProgramOutput(Format("Form1.%s.Click;\n  ", button->GetName())),
                  Format("clicked %s\nexit code 0", button->GetName()));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(UnitWithForm, RenamedButtonAndFormAndTheUnitSavedAsAnotherAreFollowedBySourceFormFileAndProject) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        SaveApplication("Renamed");
        ShowDesign();
        ASSERT_TRUE(Place("TButton", QPoint(40, 40)));
        Enter("Name", "OkButton");
        // A click on the button takes the focus to the form, and Escape selects what holds it: the form.
        ClickForm(QPoint(50, 50));
        Press("Escape");
        WaitFor([&] { return Inspector().GetActiveComponentName() == "Form1"; });
        Enter("Name", "MainForm");
        EXPECT_THAT(UnitText(), testing::AllOf(HasSubstr("OkButton: TButton;"), HasSubstr("TMainForm = class(TForm)"),
                                               HasSubstr("MainForm: TMainForm;")));

        ExpectFileDialog({Path("Renamed/Main.pas")});
        Menu("FileSaveAsItem");
        EXPECT_THAT(Read("Renamed/Main.pas"), testing::StartsWith("unit Main;"));
        EXPECT_THAT(Read("Renamed/Main.sfm"), testing::AllOf(testing::StartsWith("object MainForm: TMainForm"),
                                                             HasSubstr("object OkButton: TButton")));
        // What is left of the old name is a unit with its form, or nothing: never one without the other.
        EXPECT_EQ(FileExists(Path("Renamed/Unit1.sfm")), FileExists(Path("Renamed/Unit1.pas")));
        EXPECT_THAT(MainSource(), testing::AllOf(HasSubstr("Main in 'Main.pas' {MainForm}"),
                                                 HasSubstr("Application.CreateForm(TMainForm, MainForm);")));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(UnitWithForm, AFormViewedAsTextIsAFormAgainWhenTheProjectShowsIt) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        ChooseFromLocalMenu(QPoint(100, 100), "ViewAsTextItem");
        WaitFor([] { return Page().GetEditBuffer()->GetText().find("object Form1: TForm1") != std::string::npos; });
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("object Form1: TForm1"));
        auto& project = *Supports<IProject>(&Project());

        EXPECT_FALSE(project.OpenModule("Form1", TUsesNameType::Form, false));
        EXPECT_FALSE(Supports<IRoot>(FindDocModule(Page().GetEditBuffer()->FileName())));
        const auto shown = project.OpenModule("Form1", TUsesNameType::Form, true);
        ASSERT_TRUE(shown);
        EXPECT_EQ(ExtractFileName(shown->GetFileName()), "Unit1.pas");
        EXPECT_TRUE(Supports<IRoot>(&Unit()));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(UnitWithForm, AFieldWithoutComponentIsQuestionedWhenTheUnitIsSaved) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        SaveApplication("Stray");
        ShowDesign();
        ASSERT_TRUE(Place("TButton", QPoint(40, 40)));
        Press("F12");
        TypeBefore("  private", "    Stray: TLabel;\n");

        ExpectMessage("Field Form1.Stray does not have a corresponding component. Remove the declaration?",
                      "YesButton");
        Menu("FileSaveItem");
        EXPECT_THAT(Read("Stray/Unit1.pas"), Not(HasSubstr("Stray")));
        EXPECT_THAT(Read("Stray/Unit1.pas"), HasSubstr("Button1: TButton;"));
    });
}

/// A form that Ctrl+Z takes back to what was saved has nothing to save: the title's mark of unsaved changes goes, and
/// comes again with the steps to either side of the save.
TEST_F(UnitWithForm, StepsBackToTheSavedFormLeaveTheUnitUnmodified) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        SaveApplication("Saved");
        ShowDesign();
        const auto button = Place("TButton", QPoint(40, 40));
        ASSERT_TRUE(button);
        const std::string name = button->GetName();
        Menu("FileSaveItem");
        const auto marked = [] {
            const std::string title = FromQt(MainWindow().windowTitle());
            return title.starts_with("Unit1* - ") ? 1 : title.starts_with("Unit1 - ") ? 0 : -1;
        };
        WaitFor([&] { return marked() == 0; });
        // Two moves of the button, each a step of its own.
        std::vector<int> lefts{Int(name, "Left")};
        for (int move = 0; move < 2; ++move) {
            Overlay().setFocus();
            Press("Ctrl+Right");
            WaitFor([&] { return Int(name, "Left") != lefts.back(); });
            lefts.push_back(Int(name, "Left"));
        }
        WaitFor([&] { return marked() == 1; });

        const struct {
            const char* Keys;
            int Left;
            bool Modified;
        } steps[] = {{"Ctrl+Z", lefts[1], true},       {"Ctrl+Z", lefts[0], false}, {"Ctrl+Shift+Z", lefts[1], true},
                     {"Ctrl+Shift+Z", lefts[2], true}, {"Ctrl+Z", lefts[1], true},  {"Ctrl+Z", lefts[0], false}};
        for (const auto& [keys, left, modified] : steps) {
            SCOPED_TRACE(Format("%s to %d", keys, left));
            Overlay().setFocus();
            Press(keys);
            WaitFor([&] { return Component(name) && Int(name, "Left") == left; });
            WaitFor([&] { return marked() == int(modified); });
            EXPECT_EQ(Unit().GetModified(), modified);
        }
    });
}

/// A component dropped after a save and taken back by Ctrl+Z leaves the unit's text as saved, though the designer
/// took its field out by an edit of its own: the title and the unit's tab lose their mark, and Ctrl+Shift+Z brings it
/// back. Typed into the unit meanwhile, the text is not as saved, and the mark stays.
TEST_F(UnitWithForm, ADropTakenBackToTheSavedFormLeavesItsUnitUnmarked) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        SaveApplication("Dropped");
        ShowDesign();
        const std::string saved = Read("Dropped/Unit1.pas");
        // 1 marked, 0 not, -1 neither title nor tab is the unit's.
        const auto marked = [] {
            const std::string title = FromQt(MainWindow().windowTitle());
            const int byTitle = title.starts_with("Unit1* - ") ? 1 : title.starts_with("Unit1 - ") ? 0 : -1;
            auto& strip = *FindComponent<TTabSet>(FindTopEditWindow(), "TabControl");
            for (int index = 0; index < strip.Count(); ++index)
                if (strip.Caption(index) == "Unit1")
                    return int(FromQt(strip.tabIcon(index).name()) == "document-save") == byTitle ? byTitle : -1;
            return -1;
        };
        WaitFor([&] { return marked() == 0; });
        const auto button = Place("TButton", QPoint(40, 40));
        ASSERT_TRUE(button);
        const std::string name = button->GetName();
        WaitFor([&] { return marked() == 1; });

        const auto step = [&](const char* keys, bool there, int modified) {
            SCOPED_TRACE(keys);
            Overlay().setFocus();
            Press(keys);
            WaitFor([&] { return bool(Component(name)) == there; });
            WaitFor([&] { return marked() == modified; });
            EXPECT_EQ(Unit().GetModified(), bool(modified));
        };
        step("Ctrl+Z", false, 0);
        EXPECT_EQ(UnitText(), saved);
        step("Ctrl+Shift+Z", true, 1);
        step("Ctrl+Z", false, 0);
        step("Ctrl+Shift+Z", true, 1);
        As<IModule>(&Unit())->GetSource()->GetUndoableWriter()->Insert("{ typed }");
        step("Ctrl+Z", false, 1);
        EXPECT_THAT(UnitText(), testing::StartsWith("{ typed }"));
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A button and its form renamed, and the renames taken back: the unit, its form and the project are as saved again,
/// so the project's title loses its mark and closing asks nothing. Made again, the renames are to be saved again.
TEST_F(UnitWithForm, AFormRenameTakenBackLeavesTheProjectUnmarked) {
    Run({"-NS"}, [&] {
        const auto button = NewFormsButtonDoubleClicked(QPoint(40, 40));
        SaveApplication("Named");
        const std::string program = Read("Named/Project1.spr"), unit = Read("Named/Unit1.pas");
        const std::string projectFile = Project().GetMSProjectFile()->GetXml();
        ShowDesign();
        ClickForm(Where(button));
        WaitFor([&] { return Inspector().GetActiveComponentName() == "Button1"; });
        Enter("Name", "OkButton");
        WaitFor([] { return ContainsStr(UnitText(), "OkButton: TButton;"); });
        // A click on the button takes the focus to the form, and Escape selects what holds it: the form.
        ClickForm(Where(Component("OkButton")));
        Press("Escape");
        WaitFor([&] { return Inspector().GetActiveComponentName() == "Form1"; });
        Enter("Name", "MainForm");
        WaitFor([] { return ContainsStr(MainSource(), "{MainForm}"); });
        EXPECT_TRUE(Project().GetModified());

        // 1 marked, 0 not, -1 neither the title nor the source's tab is the project's, or they differ.
        const auto marked = [] {
            const std::string title = FromQt(MainWindow().windowTitle());
            const int byTitle = title.starts_with("Project1.sproj* - ")  ? 1
                                : title.starts_with("Project1.sproj - ") ? 0
                                                                         : -1;
            auto& strip = *FindComponent<TTabSet>(FindTopEditWindow(), "TabControl");
            for (int index = 0; index < strip.Count(); ++index)
                if (strip.Caption(index) == "Project1")
                    return int(FromQt(strip.tabIcon(index).name()) == "document-save") == byTitle ? byTitle : -1;
            return -1;
        };
        // Two steps each way: the button's rename and the form's.
        const auto step = [&](const char* keys, std::string_view form, std::string_view buttonName, int modified) {
            SCOPED_TRACE(keys);
            Unit().ShowEditor(true);
            ShowDesign();
            for (const char* key : {keys, keys}) {
                Overlay().setFocus();
                Press(key);
            }
            WaitFor([&] { return ActiveDesigner()->GetRoot()->GetName() == form && Component(buttonName); });
            WaitFor([&] { return Unit().GetModified() == bool(modified); });
            EXPECT_EQ(Project().GetModified(), bool(modified));
            Project().ShowEditor(true);
            WaitFor([&] { return marked() == modified; });
        };
        step("Ctrl+Z", "Form1", "Button1", 0);
        EXPECT_EQ(MainSource(), program);
        EXPECT_EQ(UnitText(), unit);
        EXPECT_EQ(Project().GetMSProjectFile()->GetXml(), projectFile);
        step("Ctrl+Shift+Z", "MainForm", "OkButton", 1);
        step("Ctrl+Z", "Form1", "Button1", 0);
        // Nothing differs from the disk: closing asks nothing.
        Menu("FileCloseAllItem");
        WaitFor([] { return !MainProjectGroup().GetActiveProjectObject(); });
    });
}

/// On a busy machine the files of a save may reach the disk only after the form was renamed and the rename taken
/// back: they hold what was saved from the moment they are written, so the unit and the project are as saved at once,
/// and stay so once the files are there.
TEST_F(UnitWithForm, AFormRenameTakenBackBeforeItsSaveReachesTheDiskLeavesTheProjectUnmarked) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        SaveApplication("Held");
        WaitFor([] { return !Project().GetModified() && !Unit().GetModified(); });
        ShowDesign();
        ClickForm(QPoint(50, 50));
        WaitFor([&] { return Inspector().GetActiveComponentName() == "Form1"; });
        Enter("Name", "SavedForm");
        WaitFor([] { return ContainsStr(MainSource(), "{SavedForm}"); });

        THeldWritesAside held(Path("Busy.txt"));
        Menu("FileSaveAllItem");
        EXPECT_THAT(Read("Held/Project1.spr"), HasSubstr("{SavedForm}"));
        EXPECT_TRUE(Project().GetModified()) << "the saved files are not on the disk yet";
        Unit().ShowEditor(true);
        ShowDesign();
        Enter("Name", "MainForm");
        WaitFor([] { return ContainsStr(MainSource(), "{MainForm}"); });
        Overlay().setFocus();
        Press("Ctrl+Z");
        WaitFor([] { return ActiveDesigner()->GetRoot()->GetName() == "SavedForm"; });
        WaitFor([] { return !Unit().GetModified(); });
        EXPECT_FALSE(Project().GetModified());

        held.Release();
        FinishWritesAside();
        Settle();
        EXPECT_FALSE(Unit().GetModified());
        EXPECT_FALSE(Project().GetModified());
        Menu("FileCloseAllItem");
        WaitFor([] { return !MainProjectGroup().GetActiveProjectObject(); });
    });
}

/// A project opened from its files is as they hold it: its form renamed and the rename taken back leaves it
/// unmarked. A file added meanwhile, which only the project file lists, is no edit of its source that the rename
/// could take back, and keeps it marked.
TEST_F(UnitWithForm, AnOpenedProjectIsUnmarkedByAFormRenameTakenBackButNotByAnotherChange) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        SaveApplication("Opened");
    });
    const std::string notes = Write("Opened/Notes.txt", "n");
    Run({"-NS", Path("Opened/Project1.sproj")}, [&] {
        WaitFor([&] { return FindDocModule(Path("Opened/Unit1.pas")) != nullptr; });
        EXPECT_FALSE(Project().GetModified());
        const auto renamedAndTakenBack = [&] {
            Unit().ShowEditor(true);
            ShowDesign();
            ClickForm(QPoint(50, 50));
            WaitFor([&] { return Inspector().GetActiveComponentName() == "Form1"; });
            Enter("Name", "MainForm");
            WaitFor([] { return ContainsStr(MainSource(), "{MainForm}"); });
            EXPECT_TRUE(Project().GetModified());
            Overlay().setFocus();
            Press("Ctrl+Z");
            WaitFor([] { return ActiveDesigner()->GetRoot()->GetName() == "Form1"; });
            WaitFor([] { return !Unit().GetModified(); });
        };
        renamedAndTakenBack();
        EXPECT_FALSE(Project().GetModified());

        ExpectFileDialog({notes});
        Menu("ProjectAddItem");
        EXPECT_TRUE(Project().GetModified());
        renamedAndTakenBack();
        EXPECT_TRUE(Project().GetModified());
        ExpectMessage("Save changes", "NoButton");
    });
}

/// Steps taken back past the save leave the unit and the project to be saved, for the disk holds the name that the
/// save wrote; steps made again up to it leave them as saved, and one more marks them again.
TEST_F(UnitWithForm, RenamesTakenBackPastTheSaveAndMadeAgainMarkTheProjectOnlyAwayFromIt) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        SaveApplication("Past");
        ShowDesign();
        ClickForm(QPoint(50, 50));
        WaitFor([&] { return Inspector().GetActiveComponentName() == "Form1"; });
        Enter("Name", "SavedForm");
        WaitFor([] { return ContainsStr(MainSource(), "{SavedForm}"); });
        Menu("FileSaveAllItem");
        FinishWritesAside();
        WaitFor([] { return !Project().GetModified() && !Unit().GetModified(); });
        const std::string program = Read("Past/Project1.spr");
        Enter("Name", "MainForm");
        WaitFor([] { return ContainsStr(MainSource(), "{MainForm}"); });
        const auto step = [&](const char* key, std::string_view form, bool modified) {
            SCOPED_TRACE(Concat({key, " to ", form}));
            Unit().ShowEditor(true);
            ShowDesign();
            Overlay().setFocus();
            Press(key);
            WaitFor([&] { return ActiveDesigner()->GetRoot()->GetName() == form; });
            WaitFor([&] { return Unit().GetModified() == modified; });
            EXPECT_EQ(Project().GetModified(), modified);
        };
        step("Ctrl+Z", "SavedForm", false);
        step("Ctrl+Z", "Form1", true);
        step("Ctrl+Shift+Z", "SavedForm", false);
        EXPECT_EQ(MainSource(), program);
        step("Ctrl+Shift+Z", "MainForm", true);
        step("Ctrl+Z", "SavedForm", false);
        Menu("FileCloseAllItem");
        WaitFor([] { return !MainProjectGroup().GetActiveProjectObject(); });
        EXPECT_EQ(Read("Past/Project1.spr"), program);
    });
}

}  // namespace
