#include <chrono>

#include "controls/TabSet.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/editor/window/EditWindowEvents.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tests/journeys/designer/DesignerUser.h"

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

/// The form renamed and the rename taken back leaves the project as saved too: its title loses the mark of unsaved
/// changes and closing asks nothing.
TEST_F(UnitWithForm, AFormRenameTakenBackLeavesTheProjectUnmarked) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        SaveApplication("Named");
        ShowDesign();
        const std::string saved = Read("Named/Project1.spr");
        ClickForm(QPoint(50, 50));
        WaitFor([&] { return Inspector().GetActiveComponentName() == "Form1"; });
        Enter("Name", "MainForm");
        WaitFor([] { return MainSource().find("{MainForm}") != std::string::npos; });
        EXPECT_TRUE(Project().GetModified());

        Overlay().setFocus();
        Press("Ctrl+Z");
        WaitFor([] { return ActiveDesigner()->GetRoot()->GetName() == "Form1"; });
        EXPECT_EQ(MainSource(), saved);
        WaitFor([] { return !Unit().GetModified(); });
        EXPECT_FALSE(Project().GetModified()) << "the project's text is as saved";
        Project().ShowEditor(true);
        WaitFor([] { return FromQt(MainWindow().windowTitle()).starts_with("Project1.sproj - "); });

        // Made again, the rename is to be saved again.
        Unit().ShowEditor(true);
        ShowDesign();
        Overlay().setFocus();
        Press("Ctrl+Shift+Z");
        WaitFor([] { return ActiveDesigner()->GetRoot()->GetName() == "MainForm"; });
        EXPECT_TRUE(Project().GetModified());
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
