/*
 * Checks the to-do list against comments in Pascal sources: which items it gathers, how it filters
 * and sorts them, and what ticking one writes back. An edit or a tick changes the editor's buffer
 * and the list follows later, so the tests wait for its rows after such a change, while a filter
 * or a sort is checked at once. The last test carries the filters over to a second run in a saved
 * desktop.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTest>

#include "controls/VirtualTree.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

/// The rows as the list shows them: done, priority, text, module, owner and category, parted by "|".
TStrings Rows(TVirtualTree& tree) {
    TStrings rows;
    for (TVirtualNode* node = tree.First(); node; node = tree.Next(node)) {
        // Column 0 carries the check box, so its state stands in for its text. An item without
        // owner and category keeps its bars, as in "-|2|Finish|Work.pas||".
        std::string row = node->CheckState() == TCheckState::Checked ? "x" : "-";
        for (int column = 1; column < 6; ++column)
            row += "|" + tree.OnGetText(*node, column);
        rows.push_back(row);
    }
    return rows;
}

TEST_F(PascalProjects, TheToDoListGathersTheItemsOfTheProjectAndTicksThemDone) {
    const std::string names = Write("Todo/Names.pas", "unit Names;\n\ninterface\n\n{ TODO -oAnn -cUI : Rename }\n\n"
                                                      "implementation\n\nend.\n");
    const std::string work = WriteUnit("Todo/Work.pas", "Word", "w");
    const std::string source =
        WriteProgram("Todo/App.spr", "Writeln(Word);", "Names in 'Names.pas', Work in 'Work.pas'");
    Run({"-NS", source, work}, [&] {
        // The item goes into the open Work.pas and is not saved, so the list has to read the
        // buffer and not the file.
        TypeBefore("end.", "{ TODO 2: Finish }\n");
        Menu("ViewToDoListItem");
        auto& tree = Get<TVirtualTree>("ToDoTree");
        WaitFor([&] { return tree.RootNodeCount() == 2; });
        EXPECT_THAT(Rows(tree), ElementsAre("-|2|Finish|Work.pas||", "-||Rename|Names.pas|Ann|UI"));

        // Only Ann's items, then all again.
        Get<QComboBox>("OwnerCombo").setCurrentText("Ann");
        EXPECT_THAT(Rows(tree), ElementsAre("-||Rename|Names.pas|Ann|UI"));
        Get<QComboBox>("OwnerCombo").setCurrentIndex(0);

        tree.SelectOnly(tree.First());
        tree.setFocus();
        Press("Space");
        // Ticking rewrites the whole comment in one form: the "2:" typed above becomes "2 :".
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("{ DONE 2 : Finish }\nend."));
        // The count is tested first, so that First() is read only when there are rows.
        WaitFor([&] { return tree.RootNodeCount() == 2 && tree.First()->CheckState() == TCheckState::Checked; });
        EXPECT_THAT(Rows(tree), ElementsAre("x|2|Finish|Work.pas||", "-||Rename|Names.pas|Ann|UI"));
        // Sorted by the column "Done", what is still to do comes first.
        QHeaderView& header = *tree.header();
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(header.sectionPosition(0) + 5, 5));
        EXPECT_THAT(Rows(tree), ElementsAre("-||Rename|Names.pas|Ann|UI", "x|2|Finish|Work.pas||"));

        // Hiding what is done; a double click opens the file of the item at its line.
        Click("ShowDoneCheck");
        EXPECT_THAT(Rows(tree), ElementsAre("-||Rename|Names.pas|Ann|UI"));
        // With the done item hidden, the first row is the one from Names.pas.
        tree.OnDoubleClick.Send({.Node = tree.First(), .Column = 2});
        WaitFor([&] { return Page().GetEditBuffer()->FileName() == names; });
        const std::string text = Page().GetEditBuffer()->GetText();
        EXPECT_EQ(std::count(text.begin(), text.begin() + Page().GetCaretOffset(), '\n'), 4);
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalProjects, TheItemOfANewProgramShowsItsOwnerAndCategoryOfTwoWords) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        Menu("ViewToDoListItem");
        auto& tree = Get<TVirtualTree>("ToDoTree");
        WaitFor([&] { return tree.RootNodeCount() == 1; });
        EXPECT_THAT(Rows(tree), ElementsAre("-||Insert code here|Project1.spr|User|Console Main"));
        Get<QComboBox>("CategoryCombo").setCurrentText("Console Main");
        // The filter has to match the category as a whole, with the space in it.
        EXPECT_EQ(tree.RootNodeCount(), 1u);

        // Ticked, it stays one item of that owner and category.
        tree.SelectOnly(tree.First());
        tree.setFocus();
        Press("Space");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("{ DONE -oUser -cConsole Main : Insert code here }"));
        WaitFor([&] { return tree.RootNodeCount() == 1 && tree.First()->CheckState() == TCheckState::Checked; });
        EXPECT_THAT(Rows(tree), ElementsAre("x||Insert code here|Project1.spr|User|Console Main"));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalProjects, TheToDoListReturnsWithItsFiltersInASavedDesktop) {
    const std::string source = WriteProgram("Kept/Kept.spr", "{ DONE : Start }\n  { TODO -cCore : Go on }");
    Run({"-NS", source}, [&] {
        Menu("ViewToDoListItem");
        // Both items must be listed before the filters are set; otherwise the one row left
        // afterwards would not show that anything was filtered out.
        WaitFor([] { return Get<TVirtualTree>("ToDoTree").RootNodeCount() == 2; });
        Click("ShowDoneCheck");
        Get<QComboBox>("CategoryCombo").setCurrentText("Core");
        EXPECT_THAT(Rows(Get<TVirtualTree>("ToDoTree")), ElementsAre("-||Go on|Kept.spr||Core"));
        ExpectDialog("Save Desktop", [](QWidget&) {
            Fill("cbDesktopName", "Chores");
            Click("OKButton");
        });
        Menu("ViewSaveDesktopItem");
    });
    Run({"-NS", source}, [&] {
        Menu("View|Desktops|Chores");
        auto& tree = Get<TVirtualTree>("ToDoTree");
        WaitFor([&] { return tree.isVisible() && tree.RootNodeCount() == 1; });
        // Either filter alone would leave just the "Go on" item, as "Start" is done and has no
        // category. One row therefore does not tell whether both came back, so each control is
        // read.
        EXPECT_FALSE(Get<QCheckBox>("ShowDoneCheck").isChecked());
        EXPECT_EQ(Get<QComboBox>("CategoryCombo").currentText(), "Core");
    });
}

}  // namespace
