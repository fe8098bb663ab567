/*
 * Writes a small program to disk and takes it through the open dialogs, a build and the file
 * search dialog. Each dialog's handler is set up before the menu command that brings the dialog
 * up.
 */
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include "edit-engine/Engine.h"
#include "ui/QtText.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

/// A program written for fpc, as its own examples are: a `.pp` unit, an include file, a main source named `.pas`.
TEST_F(PascalProjects, FpcsFileKindsAreOpenedSearchedAndBuilt) {
    const std::string unit =
        Write("demo/Money.pp", "unit Money;\n\ninterface\n\n{$I coins.inc}\n\nimplementation\n\nend.\n");
    Write("demo/coins.inc", "const Coin = 'c';\n");
    const std::string demo = WriteProgram("demo/demo.pas", "Writeln(Coin);", "Money");
    Run({"-NS"}, [&] {
        for (const char* item : {"FileOpenItem", "FileOpenProjectItem"}) {
            ExpectDialog("", [](QWidget& window) {
                // This is the filter in force as the dialog opens, so one filter has to hold both
                // patterns; offering them in separate filters would fail.
                EXPECT_THAT(FromQt(qobject_cast<QFileDialog*>(&window)->selectedNameFilter()),
                            AllOf(HasSubstr("*.pp"), HasSubstr("*.pas")));
                static_cast<QDialog&>(window).reject();
            });
            Menu(item);
        }
        ExpectFileDialog({unit});
        Menu("FileOpenItem");
        EXPECT_EQ(Page().GetEditBuffer()->GetSyntaxLang(), slPascal);

        ExpectFileDialog({demo});
        Menu("FileOpenProjectItem");
        EXPECT_EQ(Project().GetMainSource()->FileName(), demo);
        // The include file is no entry of the uses clause, and the list holds the unit alone.
        EXPECT_THAT(ListedFiles(), ElementsAre("Money.pp"));
        // Coin is declared only in coins.inc, which Money.pp includes in its interface, so
        // printing "c" takes both files being found and compiled.
        EXPECT_EQ(CompileAndRun(), "c\n");

        ExpectDialog("SrchDialog", [](QWidget&) {
            // The masks are read from the placeholder, which is apart from any text typed in the
            // field.
            EXPECT_THAT(FromQt(Get<QComboBox>("FileMasks").lineEdit()->placeholderText()),
                        AllOf(HasSubstr("*.pp"), HasSubstr("*.inc")));
            Click("CancelButton");
        });
        Menu("SearchFileFindItem");
    });
}

}  // namespace
