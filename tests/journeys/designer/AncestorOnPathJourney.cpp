/*
 * Drives the IDE through menus, file dialogs and typed text to check that a form gets its
 * inherited components from a unit reachable only through the project's UnitDir option. Each test
 * writes its files before Run, with the ancestor or frame under Shared and the form that needs it
 * under Parts, and sets UnitDir to Shared before opening that form. The first two go on to save,
 * build and run the program, so its output confirms what the designer showed. The last two repeat
 * the lookup with binary and with very large form files.
 */
#include <chrono>

#include "base/Format.h"
#include "base/forms/FormStreams.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tests/journeys/designer/DesignerUser.h"

namespace {

constexpr char GreetingUnit[] =
    "unit Greeting;\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls;\n\ntype\n"
    "  TGreeter = class(TForm)\n    Button1: TButton;\n  end;\n\nvar\n  Greeter: TGreeter;\n\n"
    "implementation\n\n{$R *.sfm}\n\nend.\n";
// Tag 5 is overridden by ChildForm, while the caption is given nowhere else, so the two values
// tell which file a property was read from.
constexpr char GreetingForm[] =
    "object Greeter: TGreeter\n  Tag = 5\n  object Button1: TButton\n    Left = 8\n"
    "    Caption = 'Hello'\n  end\nend\n";
// TForm2 declares no fields of its own, so Form2.Button1 in the typed program compiles only
// through TGreeter.
constexpr char ChildUnit[] =
    "unit Child;\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls, Greeting;\n\ntype\n"
    "  TForm2 = class(TGreeter)\n  end;\n\nvar\n  Form2: TForm2;\n\n"
    "implementation\n\n{$R *.sfm}\n\nend.\n";
// Button1 is not mentioned here, so a designer that shows it must have read Greeting.sfm.
constexpr char ChildForm[] = "inherited Form2: TForm2\n  Tag = 7\nend\n";
constexpr char BannerUnit[] =
    "unit Banner;\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls;\n\ntype\n"
    "  TBanner = class(TFrame)\n    Label1: TLabel;\n  end;\n\n"
    "implementation\n\n{$R *.sfm}\n\nend.\n";
constexpr char BannerForm[] =
    "object Banner: TBanner\n  Width = 200\n  Height = 40\n  object Label1: TLabel\n"
    "    Caption = 'Welcome'\n  end\nend\n";
// Label1 is a field of TBanner, not of TForm3, which is why the tests reach it as Banner1.Label1.
constexpr char PageUnit[] =
    "unit Page;\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls, Banner;\n\ntype\n"
    "  TForm3 = class(TForm)\n    Banner1: TBanner;\n  end;\n\nvar\n  Form3: TForm3;\n\n"
    "implementation\n\n{$R *.sfm}\n\nend.\n";
// Gives the placed frame only a Left; Top is left out so that a test can set it and see it saved
// for this placement.
constexpr char PageForm[] = "object Form3: TForm3\n  inline Banner1: TBanner\n    Left = 8\n  end\nend\n";

/// A user whose form inherits from a form of another project, or places one of its frames, whose unit the project
/// finds along its search path.
class AncestorOnPath : public DesignerUser {
protected:
};

TEST_F(AncestorOnPath, AFormInheritsFromAUnitOnTheSearchPathThatStaysOutOfTheProject) {
    Write("Shared/Greeting.pas", GreetingUnit);
    Write("Shared/Greeting.sfm", GreetingForm);
    const std::string child = Write("Parts/Child.pas", ChildUnit);
    Write("Parts/Child.sfm", ChildForm);
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        // Must come before the form is opened, since loading it needs the ancestor. Parts is not
        // on the path: Child.pas is reached by its full name.
        Project().GetOptions()->SetOption("UnitDir", Path("Shared"));
        // The answer is set up before the menu command that asks for it. Adding and opening each
        // ask, so the same file is given twice.
        ExpectFileDialog({child});
        Menu("ProjectAddItem");
        ExpectFileDialog({child});
        Menu("FileOpenItem");
        const auto designer = ShowDesign();
        ASSERT_EQ(ActiveRoot()->GetName(), "Form2");
        // The ancestor's button shows, as inherited; the ancestor's unit is open but not the project's.
        const auto button = designer->FindComponent("Button1");
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->GetInherited());
        // ElementsAre compares the whole list in order, so an entry for Greeting.pas would fail
        // here.
        EXPECT_THAT(ListedFiles(), ElementsAre("Unit1.pas", "Child.pas"));
        EXPECT_TRUE(FindDocModule(Path("Shared/Greeting.pas")));

        designer->CreateComponent("TEdit", nullptr, std::nullopt);
        WaitFor([&] { return designer->FindComponent("Edit1") != nullptr; });
        Project().ShowEditor(true);
        // The text goes before Application.Run, where Form2 must already have been created, and
        // ends the program without a user.
        TypeBefore("Application.Run;",
                   "Writeln(Form2.Tag, ' ', Form2.Button1.Caption, ' ', Form2.Edit1.Name);\n"
                   "  Application.Terminate;\n  ");
        // The new application's unit and project have no place yet, so saving all asks for both,
        // the unit first. Child.pas already has its file and brings up no dialog.
        ForceDirectories(Path("App"));
        ExpectFileDialog({Path("App/Unit1.pas")});
        ExpectFileDialog({Path("App/App.sproj")});
        Menu("FileSaveAllItem");

        // Only what differs from the ancestor is kept.
        const std::string form = Read("Parts/Child.sfm");
        EXPECT_TRUE(form.starts_with("inherited Form2: TForm2")) << form;
        EXPECT_THAT(form, HasSubstr("object Edit1: TEdit"));
        EXPECT_THAT(form, Not(HasSubstr("Hello")));
        // The new edit belongs to the descendant alone; designing it must leave the ancestor's
        // file without it.
        EXPECT_THAT(Read("Shared/Greeting.sfm"), Not(HasSubstr("Edit1")));
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        // 7 is ChildForm's Tag over the ancestor's 5, Hello comes from Greeting.sfm and Edit1 from
        // the form just saved.
        EXPECT_EQ(RunOffscreen(), "7 Hello Edit1\nexit code 0");
    });
}

TEST_F(AncestorOnPath, AFrameOfAUnitOnTheSearchPathIsReadWhereTheFormPlacesIt) {
    Write("Shared/Banner.pas", BannerUnit);
    Write("Shared/Banner.sfm", BannerForm);
    const std::string page = Write("Parts/Page.pas", PageUnit);
    Write("Parts/Page.sfm", PageForm);
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        Project().GetOptions()->SetOption("UnitDir", Path("Shared"));
        ExpectFileDialog({page});
        Menu("ProjectAddItem");
        ExpectFileDialog({page});
        Menu("FileOpenItem");
        const auto designer = ShowDesign();
        ASSERT_EQ(ActiveRoot()->GetName(), "Form3");
        const auto label = designer->FindComponent("Banner1.Label1");
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->GetInherited());
        EXPECT_THAT(ListedFiles(), ElementsAre("Unit1.pas", "Page.pas"));

        // Changes the placed frame, not Banner.sfm, so the value has to be kept in Page.sfm.
        designer->FindComponent("Banner1")->SetPropValue("Top", "16");
        Project().ShowEditor(true);
        TypeBefore("Application.Run;",
                   "Writeln(Form3.Banner1.Top, ' ', Form3.Banner1.Label1.Caption);\n"
                   "  Application.Terminate;\n  ");
        ForceDirectories(Path("App"));
        ExpectFileDialog({Path("App/Unit1.pas")});
        ExpectFileDialog({Path("App/App.sproj")});
        Menu("FileSaveAllItem");
        const std::string form = Read("Parts/Page.sfm");
        EXPECT_THAT(form, HasSubstr("inline Banner1: TBanner"));
        EXPECT_THAT(form, Not(HasSubstr("Welcome")));
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        // 16 is the Top set in the designer and saved with the page; Welcome is in Banner.sfm
        // alone, as the check on the saved form has shown.
        EXPECT_EQ(RunOffscreen(), "16 Welcome\nexit code 0");
    });
}

// Stored in binary, an inherited form and a placed frame say so by their filer flags.
TEST_F(AncestorOnPath, BinaryFormsFindTheirAncestorAndFramesOnTheSearchPathToo) {
    // Only the first element names std::pair: it turns literals of different lengths into const
    // char* and fixes the element type to which the other braces convert.
    for (const auto& [unit, text] : {std::pair{"Shared/Greeting", GreetingUnit},
                                     {"Parts/Child", ChildUnit},
                                     {"Shared/Banner", BannerUnit},
                                     {"Parts/Page", PageUnit}})
        Write(Concat({unit, ".pas"}), text);
    // The same form texts as in the tests above, converted to binary; the units stay text.
    for (const auto& [form, text] : {std::pair{"Shared/Greeting.sfm", GreetingForm},
                                     {"Parts/Child.sfm", ChildForm},
                                     {"Shared/Banner.sfm", BannerForm},
                                     {"Parts/Page.sfm", PageForm}})
        Write(form, ObjectTextToBinary(text));
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        Project().GetOptions()->SetOption("UnitDir", Path("Shared"));
        // Neither unit is added to the project here: opening the file while the project is current
        // has to be enough for the search path to apply.
        for (const auto& [unit, inherited] :
             {std::pair{"Parts/Child.pas", "Button1"}, {"Parts/Page.pas", "Banner1.Label1"}}) {
            ExpectFileDialog({Path(unit)});
            Menu("FileOpenItem");
            const auto component = ShowDesign()->FindComponent(inherited);
            ASSERT_TRUE(component) << unit;
            EXPECT_TRUE(component->GetInherited()) << unit;
        }
    });
}

// A form large enough to be read ahead, as text and in binary, still has the frame that it places read from the unit
// on the search path: the frames it places are named on the reading thread, from what was read ahead.
TEST_F(AncestorOnPath, ALargeFormReadAheadFindsTheFrameItPlaces) {
    Write("Shared/Banner.pas", BannerUnit);
    Write("Shared/Banner.sfm", BannerForm);
    const std::string page = Write("Parts/Page.pas", PageUnit);
    // The Hint pads the form with 17 * 1048576 = 17825792 characters and stands before the frame,
    // so the frame's name lies behind all of it.
    const std::string large = ObjectTextToBinary(Format(
        "object Form3: TForm3\n  Hint = '%s'\n  inline Banner1: TBanner\n    Left = 8\n  end\nend\n",
        std::string(size_t{17} << 20, 'n')));
    // The text variant is made from the binary one, so both hold the same form. A failed ASSERT
    // leaves only the lambda, and the loop still tries the other variant.
    for (const auto& form : {ObjectBinaryToText(large), large}) {
        Write("Parts/Page.sfm", form);
        Run({"-NS"}, [&] {
            // The dialog may or may not appear, depending on how long loading takes, so it is
            // allowed and not expected.
            Tolerate("LoadingDialog");
            Menu("File|New|Application");
            Project().GetOptions()->SetOption("UnitDir", Path("Shared"));
            ExpectFileDialog({page});
            Menu("FileOpenItem");
            // The module can turn up after the menu command has returned, so the designer is asked
            // for only once it is there.
            WaitFor([&] { return FindDocModule(page) != nullptr; });
            const auto label = ShowDesign()->FindComponent("Banner1.Label1");
            ASSERT_TRUE(label);
            EXPECT_TRUE(label->GetInherited());
            EXPECT_TRUE(FindDocModule(Path("Shared/Banner.pas")));
        });
    }
}

}  // namespace
