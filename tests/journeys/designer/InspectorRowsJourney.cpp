#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "tests/journeys/designer/DesignerUser.h"
#include "tests/support/Sanitized.h"

namespace {

/// A user who goes from one component to another and scrolls the Object Inspector's rows.
class InspectorRowsJourney : public DesignerUser {
protected:
    void SetUp() override { SKIP_PROGRAMS_WITH_THE_BRIDGE_IF_SANITIZED(); }

    static TInspListBox& List() { return Inspector().PropList(); }

    /// The name of the row that the user sees the value editor on; empty while it is out of sight.
    static std::string RowUnderEditor() {
        Settle();
        const QWidget& editor = *List().Editor().parentWidget();
        if (!editor.isVisible() || !List().viewport()->rect().intersects(editor.geometry()))
            return "";
        const QModelIndex row = List().indexAt(editor.geometry().center());
        return FromQt(row.siblingAtColumn(0).data().toString());
    }
    /// Whether the row is wholly in sight.
    static bool InSight(std::string_view name) {
        for (TVirtualNode* node = List().First(); node; node = List().Next(node))
            if (List().OnGetText(*node, 0) == name)
                return List().viewport()->rect().contains(List().CellRect(node, 1));
        return false;
    }
    /// Turns the mouse wheel over the rows, towards the last for a positive number of notches.
    static void Wheel(int notches) {
        QWidget& rows = *List().viewport();
        const QPointF at = rows.rect().center();
        QWheelEvent turn(at, rows.mapToGlobal(at), {}, {0, -120 * notches}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&rows, &turn);
        Settle();
    }
    /// The editor is on the current row, or out of sight with it.
    static void ExpectEditorOnCurrentRow(std::string_view when) {
        const std::string under = RowUnderEditor();
        if (InSight(List().GetCurItemPath()))
            EXPECT_EQ(under, List().GetCurItemPath()) << when;
        else
            EXPECT_EQ(under, "") << when << ": the editor of " << List().GetCurItemPath()
                                 << ", which is out of sight, shows on another row";
    }
};

TEST_F(InspectorRowsJourney, TheValueEditorStaysOnItsRowFromOneComponentToAnotherAndAsTheRowsScroll) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const auto button = Place("TButton", {40, 40});
        ASSERT_TRUE(button);
        InspectorPage(0);
        WaitFor([] { return Inspector().GetActiveComponentName() == "Button1"; });
        ExpectEditorOnCurrentRow("Button1 selected");

        const auto edit = Place("TEdit", {40, 120});
        ASSERT_TRUE(edit);
        WaitFor([] { return Inspector().GetActiveComponentName() == "Edit1"; });
        ASSERT_EQ(List().GetCurItemPath(), "Text");
        ExpectEditorOnCurrentRow("Edit1 selected");
        Screenshot("inspector-edit-selected");

        // Down to the Text row, and on past it.
        for (int turns = 0; turns < 30 && !InSight("Text"); ++turns) {
            Wheel(1);
            ExpectEditorOnCurrentRow("the wheel turned down");
        }
        ASSERT_TRUE(InSight("Text"));
        EXPECT_EQ(FromQt(List().Editor().text()), "Edit1");
        for (int turns = 0; turns < 3; ++turns) {
            Wheel(1);
            ExpectEditorOnCurrentRow("the wheel turned further");
        }
        // A whole page at a time, up to the top.
        for (int turns = 0; turns < 10 && List().verticalScrollBar()->value() > 0; ++turns) {
            Wheel(-10);
            ExpectEditorOnCurrentRow("the wheel turned fast up");
        }

        // What is typed goes to the row that the editor is on.
        List().SetSelectedPropertyPath("Align");
        ExpectEditorOnCurrentRow("Align picked");
        EXPECT_EQ(FromQt(List().Editor().text()), "alNone");
        GoTo("Text");
        List().Editor().selectAll();
        Type("Typed");
        Press("Return");
        EXPECT_EQ(edit->GetPropValue("Text"), "Typed");
        EXPECT_EQ(edit->GetPropValue("Align"), "alNone");

        // Back to the button, whose rows show their own values.
        ClickForm(Where(button));
        WaitFor([] { return Inspector().GetActiveComponentName() == "Button1"; });
        ExpectEditorOnCurrentRow("Button1 selected again");
        EXPECT_EQ(FromQt(List().Editor().text()), button->GetPropValue(List().GetCurItemPath()));
        Screenshot("inspector-button-again");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
