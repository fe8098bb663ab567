#include <chrono>

#include <QMenu>

#include "controls/VirtualTree.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/repository/dialogs/GalleryList.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Sanitized.h"

namespace {

using testing::AllOf;

/// A user who moves between a form and its text, makes frames and inherits forms.
class Views : public PascalProjects {
protected:
    void SetUp() override { SKIP_PROGRAMS_WITH_THE_BRIDGE_IF_SANITIZED(); }

    /// What the program prints, run offscreen; one that went wrong could wait in a message box: it gets a while.
    static std::string RunOffscreen() {
        TStrings lines;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto run = RunProcess(
            {{Project().GetTargetName()}},
            [&](std::string_view line) {
                if (!line.starts_with("This plugin does not support"))
                    lines.emplace_back(line);
            },
            [&] { return std::chrono::steady_clock::now() > deadline; });
        return Join(lines, "\n") + (run.Cancelled ? "\nstill running" : Format("\nexit code %d", run.ExitCode));
    }

    /// The form of the unit, as its designer has it.
    static Ref<IRoot> RootOf(const std::string& unitFile) {
        auto* module = tavrin::FindDocModule(unitFile);
        return module ? Supports<IRoot>(module) : nullptr;
    }
    /// Chooses an item of the designer's local menu, as a right click on the form offers it.
    static void DesignerMenu(const Ref<IRoot>& root, std::string_view item) {
        QMenu menu;
        root->GetDesigner()->FillLocalMenu(menu);
        auto* action = FindComponent<QAction>(&menu, item);
        ASSERT_TRUE(action) << item;
        action->trigger();
    }
};

TEST_F(Views, ViewAsTextAndBackShowsTheEditedCaptionAndKeepsTheUnsavedCode) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const std::string unit = Page().GetEditBuffer()->FileName();
        TypeBefore("implementation", "{ typed before the swap }\n");
        const auto root = RootOf(unit);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->GetName(), "Form1");

        DesignerMenu(root, "ViewAsTextItem");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("object Form1: TForm1"));
        TypeBefore("Form1'\r\n", "Hello ");
        Screenshot("form-as-text");
        FindComponent<QWidget>(&tavrin::GetTopEditWindow(), "Editor")->setFocus();
        Press("Alt+F12");

        const auto back = RootOf(unit);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetDesigner()->GetRootComponent()->GetPropValue("Caption"), "Hello Form1");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("{ typed before the swap }"));

        // The program is built from what the IDE holds, saved or not.
        Project().ShowEditor(true);
        TypeBefore("Application.Run;", "Writeln(Form1.Caption);\n  Application.Terminate;\n  ");
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        EXPECT_EQ(RunOffscreen(), "Hello Form1\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(Views, ANewFrameIsAUnitThatFormsPlaceAndTheProgramNeverCreatesByItself) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        Menu("File|New|Frame");
        EXPECT_THAT(MainSource(), AllOf(HasSubstr("Unit2 in 'Unit2.pas' {Frame2: TFrame};"),
                                        Not(HasSubstr("TFrame2, Frame2"))));
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("TFrame2 = class(TFrame)"));

        Project().ShowEditor(true);
        TypeBefore("Application.Run;",
                   "with TFrame2.Create(Application.MainForm) do Writeln(Name, ' ', Width, 'x', Height);\n"
                   "  Application.Terminate;\n  ");
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        EXPECT_EQ(RunOffscreen(), "Frame2 320x240\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(Views, AFormInheritsFromAFormOfTheProjectAndTheProgramShowsWhatItInherits) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ExpectDialog("New Items", [&](QWidget&) {
            auto& tree = Get<TVirtualTree>("CategoryView");
            tree.SelectOnly(tree.Find(
                [&](TVirtualNode& node) { return tree.OnGetText(node, 0).starts_with("Inheritable Items"); }));
            Get<tavrin::TGalleryList>("GalleryList").SelectItem("Sarvik.Inherit.Form1");
            Click("OKButton");
        });
        Menu("FileNewOtherItem");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), AllOf(HasSubstr("TForm2 = class(TForm1)"), HasSubstr("Unit1")));
        EXPECT_THAT(ListedFiles(), ElementsAre("Unit1.pas", "Unit2.pas"));

        Project().ShowEditor(true);
        TypeBefore("Application.Run;",
                   "Writeln(Form2.Name, ': ', Form2.Caption, ' ', Form2.Width);\n  Application.Terminate;\n  ");
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        EXPECT_EQ(RunOffscreen(), "Form2: Form1 640\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
