#include <QListWidget>

#include "tavrin/project-manager/model/ProjectImages.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

TEST_F(PascalProjects, UseUnitAddsAUnitOfTheProjectToTheUsesClause) {
    WriteUnit("Use/Words.pas", "Word1", "one");
    WriteUnit("Use/Extra.pas", "Word2", "two");
    const std::string greet = WriteUnit("Use/Greet.pas", "Hello", "hello");
    const std::string source = WriteProgram("Use/Say.spr", "Writeln(Hello);",
                                            "Words in 'Words.pas', Extra in 'Extra.pas', Greet in 'Greet.pas'");
    Run({"-NS", source, greet}, [&] {
        Page().GetEditBuffer()->ShowEditor(true);
        // The unit's tab and node show a Pascal unit.
        EXPECT_EQ(GetDefaultImageIndex(greet), piPascalFile);
        ExpectDialog("UseUnitDialog", [&](QWidget&) {
            auto& units = Get<QListWidget>("UnitList");
            ASSERT_EQ(units.count(), 2);
            Fill("FilterEdit", "wor");
            EXPECT_TRUE(units.item(1)->isHidden());
            EXPECT_EQ(units.currentItem()->text(), "Words");
            units.currentItem()->setSelected(true);
            Click("rbAddToInterface");
            Click("OKButton");
        });
        Menu("FileUseUnitItem");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("interface\n\nuses Words;"));

        ExpectDialog("UseUnitDialog", [&](QWidget&) {
            EXPECT_TRUE(Get<QAbstractButton>("rbAddToInterface").isChecked());
            Click("CancelButton");
        });
        Menu("FileUseUnitItem");
        Page().GetEditBuffer()->ShowEditor(true);
        ExpectDialog("UseUnitDialog", [&](QWidget&) {
            Get<QListWidget>("UnitList").item(0)->setSelected(true);
            Click("rbAddToImplementation");
            Click("OKButton");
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
