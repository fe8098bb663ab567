#include <QApplication>

#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/QtText.h"

namespace {

// On Linux a name that differs only in its case is another file: the project file lists the unit under the name that
// it now has, as the program's uses clause does, whether the Project Manager renamed it or Save As saved it anew, and
// the project builds again after a restart.
TEST_F(PascalProjects, AUnitRenamedOnlyInItsCaseIsListedUnderItsNewName) {
    for (const bool inPlace : {true, false}) {
        const std::string unit = WriteUnit("src/Words.pas", "Word1", "one");
        const std::string program = WriteProgram("src/Say.spr", "Writeln(Word1);", "Words in 'Words.pas'");
        DeleteFile(Path("src/Say.sproj"));
        DeleteFile(Path("src/WORDS.pas"));
        Run({"-NS", program, unit}, [&] {
            EXPECT_EQ(Page().GetFileName(), unit);
            if (inPlace) {
                Call("Rename in the Project Manager",
                     [&] { EXPECT_TRUE(Project().Members().InplaceRename(unit, Path("src/WORDS.pas"))); });
                Settle();
            } else {
                ExpectFileDialog({Path("src/WORDS.pas")});
                Menu("FileSaveAsItem");
            }
            Menu("FileSaveAllItem");
        });
        EXPECT_EQ(FileExists(unit), !inPlace);
        EXPECT_THAT(Read("src/WORDS.pas"), testing::StartsWith("unit WORDS;"));
        EXPECT_THAT(Read("src/Say.spr"), HasSubstr("WORDS in 'WORDS.pas'"));
        EXPECT_THAT(Read("src/Say.sproj"),
                    testing::AllOf(HasSubstr(R"(Include="WORDS.pas")"), Not(HasSubstr("Words.pas"))));

        Run({"-NS", Path("src/Say.sproj")}, [&] {
            EXPECT_TRUE(Compile()) << BuildMessages();
            EXPECT_EQ(Output(), "one\n");
        });
    }
}

// A unit with a form that is not open is renamed in the Project Manager with its form, which stays in the unit's edit
// window and is not put up in a window of its own.
TEST_F(PascalProjects, AFormUnitRenamedInTheProjectManagerShowsNoWindowOfItsOwn) {
    // The windows that show, the main window's apart, by their names.
    const auto otherWindows = [] {
        TStrings names;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget != &MainWindow() && !widget->inherits("QMenu"))
                names.push_back(FromQt(widget->objectName()));
        return names;
    };
    const std::string unit = WriteFormUnit();
    Run({"-NS", WriteProgram("app/Hello.spr", "Greet;", "Greeting in 'Greeting.pas' {Greeter}")}, [&] {
        Call("Rename in the Project Manager",
             [&] { EXPECT_TRUE(Project().Members().InplaceRename(unit, Path("app/Greeting2.pas"))); });
        Settle();
        EXPECT_THAT(otherWindows(), testing::IsEmpty());
        Menu("FileSaveAllItem");
    });
    EXPECT_FALSE(FileExists(unit));
    EXPECT_THAT(Read("app/Greeting2.sfm"), HasSubstr("object Greeter: TGreeter"));
    EXPECT_THAT(Read("app/Hello.spr"), HasSubstr("Greeting2 in 'Greeting2.pas' {Greeter}"));
}

}  // namespace
