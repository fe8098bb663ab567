#include "tavrin/project-manager/window/ProjectTree.h"
#include "tests/journeys/pascal/PascalProjects.h"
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
                                        HasSubstr("Application.Initialize;\r\n  Application.CreateForm(TForm1, Form1);\r\n"
                                                  "  Application.Run;")));
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("TForm1 = class(TForm)"));

        Menu("File|New|Form");
        EXPECT_THAT(MainSource(), HasSubstr("Application.CreateForm(TForm1, Form1);\r\n"
                                            "  Application.CreateForm(TForm2, Form2);\r\n"));
        EXPECT_THAT(ListedFiles(), ElementsAre("Unit1.pas", "Unit2.pas"));
        Tree().SetExpanded(FindRow(Tree(), "Unit1.pas"), true);
        Tree().SetExpanded(FindRow(Tree(), "Unit2.pas"), true);
        EXPECT_THAT(RowsOf(Tree(), nullptr), HasSubstr("Unit1.pas(Unit1.sfm) Unit2.pas(Unit2.sfm)"));

        ForceDirectories(Path("Windows"));
        // The newest is saved first.
        ExpectFileDialog({Path("Windows/Other.pas")});
        ExpectFileDialog({Path("Windows/Main.pas")});
        ExpectFileDialog({Path("Windows/Viewer.sproj")});
        Menu("FileSaveAllItem");
        EXPECT_THAT(MainSource(), HasSubstr("Main in 'Main.pas' {Form1},\r\n  Other in 'Other.pas' {Form2};"));
        Screenshot("form-application");
        // TODO(tessel): build it with F9 and run it offscreen: its main form "Form1" exists, once Tessel's units are in.
    });
    EXPECT_THAT(Read("Windows/Main.pas"), AllOf(HasSubstr("unit Main;"), HasSubstr("{$R *.sfm}")));
    EXPECT_THAT(Read("Windows/Main.sfm"), testing::StartsWith("object Form1: TForm1\r\n"));
    EXPECT_THAT(Read("Windows/Other.sfm"), HasSubstr("  Caption = 'Form2'\r\n"));
}

}  // namespace
