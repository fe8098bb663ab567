/*
 * Takes two images into a program's resources through the Resources dialog and follows them into
 * the project file, the built program and a second run of the IDE. The first run cancels one visit
 * to the dialog, repeats it with OK and saves. The second opens the saved project, changes type
 * and identifier, and removes an image, so what it finds at its start must have come from the
 * disk.
 */
#include "controls/VirtualTree.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/tavrin/project-manager/ProjectRows.h"

namespace {

// The helpers that read or drive the list and its fields look the widgets up in the open dialog,
// so they belong in the steps passed to InResources.
class Resources : public PascalProjects {
protected:
    /// The Resources dialog, through its menu item.
    void InResources(const std::function<void()>& steps, const char* button = "OKButton") {
        // The handler must be registered before the menu item opens the dialog. It holds its own
        // copies of the steps and of the button's name.
        ExpectDialog("ProjectResourcesDlg", [=](QWidget&) {
            steps();
            Click(button);
        });
        Menu("ProjectViewResourcesItem");
        WaitForDialogs();
    }

    static TVirtualTree& List() { return Get<TVirtualTree>("lvFiles"); }
    /// "file type id" for each row.
    static TStrings Rows() {
        TStrings rows;
        for (TVirtualNode* node = List().First(); node; node = List().Next(node))
            rows.push_back(Concat({List().OnGetText(*node, 0), " ", List().OnGetText(*node, 1), " ",
                                   List().OnGetText(*node, 2)}));
        return rows;
    }
    static void SelectRow(int index) {
        List().setFocus();
        List().SelectOnly(List().Child(nullptr, index));
        Settle();
    }
    /// Types into a field and presses Enter, which applies the value without closing the dialog.
    static void Enter(std::string_view field, std::string_view text) {
        Fill(field, text);
        Get(field).setFocus();
        Press("Return");
        Settle();
    }
};

TEST_F(Resources, AUnitAndImagesAreThereAfterReopeningAndTheProgramFindsThem) {
    WriteUnit("App/Words.pas", "Word1", "one");
    Write("App/art/logo.png", "12345");
    Write("App/art/mark.png", "1234567");
    // The program prints Word1 and the byte sizes of two resources, so its output tells which
    // images were linked in: 5 for logo.png, 7 for mark.png and 0 for a name that is not found.
    const std::string program = WriteProgram(
        "App/App.spr",
        "Write(Word1, ' ', SizeofResource(HInstance, FindResource(HInstance, 'LOGO', RT_RCDATA)), ' ',\n"
        "    SizeofResource(HInstance, FindResource(HInstance, 'PngImage_2', RT_RCDATA)));");
    Run({"-NS", program}, [&] {
        ExpectFileDialog({Path("App/Words.pas")});
        Menu("ProjectAddItem");
        InResources(
            [&] {
                EXPECT_TRUE(Rows().empty());
                EXPECT_FALSE(Get("eID").isEnabled());
                ExpectFileDialog({Path("App/art/logo.png")});
                Click("Button1");
                EXPECT_THAT(Rows(), ElementsAre("logo.png RCDATA PngImage_1"));
            },
            "CancelButton");
        EXPECT_THAT(ListedFiles(), ElementsAre("Words.pas"));

        // Numbering starts at PngImage_1 again, since the cancelled visit left nothing in the
        // project.
        InResources([&] {
            ExpectFileDialog({Path("App/art/logo.png"), Path("App/art/mark.png")});
            Click("Button1");
            // The same file again is left out.
            ExpectFileDialog({Path("App/art/logo.png")});
            Click("Button1");
            EXPECT_THAT(Rows(), ElementsAre("logo.png RCDATA PngImage_1", "mark.png RCDATA PngImage_2"));
            SelectRow(0);
            Enter("eID", "mark");
            ExpectMessage("is not a valid resource identifier");
            Enter("eID", "a-b");
            Enter("eID", "LOGO");
            EXPECT_THAT(Rows(), ElementsAre("logo.png RCDATA LOGO", "mark.png RCDATA PngImage_2"));
            Screenshot("project-resources");
        });
        EXPECT_TRUE(Project().GetModified());
        Menu("FileSaveAllItem");
    });
    // The path is stored relative to the project and with a backslash. Line ends and tabs are
    // compared too, so a new indentation in the project file fails here.
    EXPECT_THAT(Read("App/App.sproj"),
                HasSubstr(R"(<RcItem Include="art\logo.png">)"
                          "\r\n\t\t\t\t<ResourceType>RCDATA</ResourceType>\r\n\t\t\t\t<ResourceId>LOGO</ResourceId>"));

    Run({"-NS", Path("App/App.sproj")}, [&] {
        EXPECT_THAT(ListedFiles(), ElementsAre("Words.pas", "logo.png", "mark.png"));
        auto& tree = Get<TProjectTree>("ProjectTree2");
        for (const char* row : {"Words.pas", "logo.png", "mark.png"})
            EXPECT_NO_THROW(FindRow(tree, row));
        EXPECT_EQ(CompileAndRun(), "one 5 7");
        // A change to a font and back: each time type and identifier go to the project together.
        InResources([&] {
            SelectRow(0);
            // The number goes in before the type, and on the way back the type before the name, so
            // FONT is not paired with the name LOGO in between.
            Enter("eID", "7");
            Enter("cbType", "FONT");
            EXPECT_THAT(Rows(), ElementsAre("logo.png FONT 7", "mark.png RCDATA PngImage_2"));
        });
        InResources([&] {
            EXPECT_THAT(Rows(), ElementsAre("logo.png FONT 7", "mark.png RCDATA PngImage_2"));
            SelectRow(0);
            Enter("cbType", "RCDATA");
            Enter("eID", "LOGO");
            SelectRow(1);
            Press("Delete");
            EXPECT_THAT(Rows(), ElementsAre("logo.png RCDATA LOGO"));
        });
        EXPECT_THAT(ListedFiles(), ElementsAre("Words.pas", "logo.png"));
        EXPECT_TRUE(Project().GetModified());
        // The program still builds without mark.png, as it looks its resources up by name at run
        // time; the size of the missing one is 0.
        EXPECT_EQ(CompileAndRun(), "one 5 0");
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("App/App.sproj"), Not(HasSubstr("mark.png")));
}

}  // namespace
