#include <QPushButton>
#include <QRadioButton>

#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

TEST_F(PascalProjects, UseUnitAddsAUnitOfTheProjectToTheUsesClause) {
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
        ExpectDialog("UseUnitDialog", [&](QWidget&) {
            auto& units = Get<TVirtualTree>("DrawTree");
            EXPECT_THAT(Titles(units), ElementsAre("Extra.pas"));
            units.SelectOnly(units.First());
            Click("rbAddToImplementation");
            Click("OKBtn");
        });
        Menu("FileUseUnitItem");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("implementation\n\nuses Extra;"));
        ExpectMessage("Unit 'Greet' already uses all the units in the project.");
        Menu("FileUseUnitItem");
        EXPECT_TRUE(Compile()) << BuildMessages();
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
