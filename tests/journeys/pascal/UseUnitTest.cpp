#include <QPushButton>
#include <QRadioButton>

#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Actions.h"

namespace {

/// A user who adds units to uses clauses with File > Use Unit.
struct UsingUnits : PascalProjects {
    /// Chooses File > Use Unit, which must offer only the unit, and adds that to the implementation's uses clause.
    void UseTheOneUnitOffered(const std::string& unit) {
        ExpectDialog("UseUnitDialog", [unit](QWidget&) {
            auto& units = Get<TVirtualTree>("DrawTree");
            EXPECT_THAT(Titles(units), ElementsAre(unit));
            units.SelectOnly(units.First());
            Click("rbAddToImplementation");
            Click("OKBtn");
        });
        Menu("FileUseUnitItem");
    }
};

TEST_F(UsingUnits, UseUnitAddsAUnitOfTheProjectToTheUsesClause) {
    WriteUnit("Use/Words.pas", "Word1", "one");
    WriteUnit("Use/Extra.pas", "Word2", "two");
    const std::string greet = WriteUnit("Use/Greet.pas", "Hello", "hello");
    const std::string source = WriteProgram("Use/Say.spr", "Writeln(Hello);",
                                            "Words in 'Words.pas', Extra in 'Extra.pas', Greet in 'Greet.pas'");
    Run({"-NS", source, greet}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        // The unit's tab and node show a Pascal unit.
        EXPECT_EQ(GetDefaultImageIndex(greet), piPascalFile);
        ExpectDialog("UseUnitDialog", [&](QWidget&) {
            auto& units = Get<TVirtualTree>("DrawTree");
            EXPECT_THAT(Titles(units), ElementsAre("Extra.pas", "Words.pas"));
            EXPECT_FALSE(Get<QPushButton>("OKBtn").isEnabled());
            EXPECT_EQ(Get<QRadioButton>("rbAddToInterface").text(), "&Interface");
            Click("rbAddToInterface");
            // Enter at once acts on what was typed.
            Fill("FilterEdit", "wor");
            Get<QWidget>("FilterEdit").setFocus();
            Press("Return");
        });
        Menu("FileUseUnitItem");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("interface\n\nuses Words;"));

        ExpectDialog("UseUnitDialog", [&](QWidget&) {
            EXPECT_TRUE(Get<QAbstractButton>("rbAddToInterface").isChecked());
            Click("CancelBtn");
        });
        Menu("FileUseUnitItem");
        ShowEditor(*Page().GetEditBuffer(), true);
        UseTheOneUnitOffered("Extra.pas");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("implementation\n\nuses Extra;"));
        ExpectMessage("Unit 'Greet' already uses all the units in the project.");
        Menu("FileUseUnitItem");
        EXPECT_TRUE(Compile()) << BuildMessages();
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(UsingUnits, UseUnitAddsAUnitOfTheProjectToTheUsesClauseOfAProgram) {
    WriteUnit("Tools/Words.pas", "Word1", "one");
    WriteUnit("Tools/Extra.pas", "Word2", "two");
    const std::string source =
        WriteProgram("Tools/Say.spr", "Writeln(Word1, Word2);", "Words in 'Words.pas', Extra in 'Extra.pas'");
    // Programs of their own beside the project's: one with a uses clause, one without.
    const std::string bare = WriteProgram("Tools/Bare.pas", "Writeln('bare');");
    const std::string used = WriteProgram("Tools/Used.pas", "Writeln(Word1);", "Words");
    Run({"-NS", source}, [&] {
        for (const auto& [file, offered, expected] : {
                 std::tuple{bare, std::vector<std::string>{"Extra.pas", "Words.pas"},
                            "program Bare;\n\nuses Words;\n\nbegin"},
                 std::tuple{used, std::vector<std::string>{"Extra.pas"}, "uses\n  Words, Extra;\n\nbegin"},
             }) {
            SCOPED_TRACE(file);
            QuorvelIDE->OpenFile(file);
            ASSERT_EQ(Page().GetEditBuffer()->FileName(), file);
            ShowEditor(*Page().GetEditBuffer(), true);
            ExpectDialog("UseUnitDialog", [&](QWidget&) {
                auto& units = Get<TVirtualTree>("DrawTree");
                EXPECT_THAT(Titles(units), testing::ElementsAreArray(offered));
                Fill("FilterEdit", offered.size() == 1 ? "ext" : "wor");
                units.SelectOnly(units.First());
                Click("OKBtn");
            });
            Menu("FileUseUnitItem");
            EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr(expected));
        }
        // Both programs were changed.
        ExpectMessage("Save changes", "NoButton");
        ExpectMessage("Save changes", "NoButton");
    });
}

// In a package the units take each other as any unit does. The package's own source lists what it requires and
// contains, and takes no unit this way: on it the command is off, as on any project's source.
TEST_F(UsingUnits, UseUnitInAPackagesUnitAddsAnotherOfItsUnitsAndIsOffOnThePackagesSource) {
    Run({"-NS"}, [&] {
        Menu("File|New|Package");
        SaveProjectAs("Pack/Tools.sproj");
        for (const char* unit : {"Pack/Tool.pas", "Pack/Other.pas"}) {
            Menu("File|New|Unit");
            ExpectFileDialog({Path(unit)});
            Menu("FileSaveAllItem");
        }
        UseTheOneUnitOffered("Tool.pas");
        const std::string other = Page().GetEditBuffer()->GetText();
        ASSERT_THAT(other, HasSubstr("uses Tool;"));
        EXPECT_LT(other.find("implementation"), other.find("uses Tool;"));

        auto& useUnit = Get<tessel::TAction>("FileUseUnitCommand");
        QuorvelIDE->OpenFile(Path("Pack/Tools.spk"));
        ASSERT_EQ(Page().GetFileName(), Path("Pack/Tools.spk"));
        useUnit.Update();
        EXPECT_FALSE(useUnit.isEnabled());
        EXPECT_THAT(MainSource(), Not(HasSubstr("uses")));
        EXPECT_TRUE(Compile()) << BuildMessages();
        Menu("FileSaveAllItem");
    });
}

}  // namespace
