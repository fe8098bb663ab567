#include <QListWidget>

#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A user who sets the order in which the form creates its non-visual components.
class CreationOrder : public DesignerUser {
protected:
    /// The rows of the Creation Order dialog's list.
    static std::string Rows(QWidget& dialog) {
        std::string rows;
        const auto* list = dialog.findChild<QListWidget*>("CreationList");
        for (int row = 0; row < list->count(); ++row)
            rows += (rows.empty() ? "" : " | ") + list->item(row)->text().toStdString();
        return rows;
    }
    /// The root's non-visual components as the form's text holds them, in order.
    static std::string Stream() {
        const std::string text = ActiveDesigner()->GetRoot()->GetStream(true);
        const size_t menu = text.find("object MainMenu1"), popup = text.find("object PopupMenu1");
        if (menu == std::string::npos || popup == std::string::npos)
            return "(missing)";
        return menu < popup ? "MainMenu1 PopupMenu1" : "PopupMenu1 MainMenu1";
    }
};

TEST_F(CreationOrder, DownInTheDialogMakesTheProgramCreateTheSecondFirstAndCtrlZTakesItBack) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        ASSERT_TRUE(Place("TMainMenu", QPoint(40, 40)));
        ASSERT_TRUE(Place("TPopupMenu", QPoint(120, 40)));
        ASSERT_EQ(Stream(), "MainMenu1 PopupMenu1");

        ExpectDialog("CreationOrderDlg", [](QWidget& dialog) {
            EXPECT_EQ(Rows(dialog), "MainMenu1: TMainMenu | PopupMenu1: TPopupMenu");
            Click("DownButton");
            EXPECT_EQ(Rows(dialog), "PopupMenu1: TPopupMenu | MainMenu1: TMainMenu");
            Click("OKButton");
        });
        Menu("EditCreationOrderItem");
        EXPECT_EQ(Stream(), "PopupMenu1 MainMenu1");
        // The dialog opened again lists them in their new order; Cancel changes nothing.
        ExpectDialog("CreationOrderDlg", [](QWidget& dialog) {
            EXPECT_EQ(Rows(dialog), "PopupMenu1: TPopupMenu | MainMenu1: TMainMenu");
            Click("DownButton");
            Click("CancelButton");
        });
        Menu("EditCreationOrderItem");
        EXPECT_EQ(Stream(), "PopupMenu1 MainMenu1");

        // One Ctrl+Z takes the new order back, Ctrl+Shift+Z makes it again.
        Overlay().setFocus();
        Press("Ctrl+Z");
        WaitFor([] { return Stream() == "MainMenu1 PopupMenu1"; });
        Overlay().setFocus();
        Press("Ctrl+Shift+Z");
        WaitFor([] { return Stream() == "PopupMenu1 MainMenu1"; });

        EXPECT_EQ(ProgramOutput("Writeln(Form1.Components[0].Name, ' ', Form1.Components[1].Name);\n  "),
                  "PopupMenu1 MainMenu1\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
