#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>

#include "controls/VirtualTree.h"
#include "plugin-api/PaletteAPI.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "ui/Clipboard.h"

namespace {

/// A user at the form designer doing the everyday things: components from the palette, their properties, the form's
/// local menu, the clipboard and undo.
class EverydayDesign : public DesignerUser {
protected:
    /// The Object TreeView's tree, once View > Object TreeView has shown it.
    static TVirtualTree* ObjectTree() {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == "ObjectTree" && widget->isVisible())
                if (auto* tree = dynamic_cast<TVirtualTree*>(widget->findChild<QWidget*>("TreeView")))
                    return tree;
        return nullptr;
    }
    static bool ShowsRow(TVirtualTree& tree, std::string_view caption) {
        return tree.Find([&](TVirtualNode& row) { return tree.OnGetText(row, 0) == caption; }) != nullptr;
    }
};

// A query comes from the palette as every other data set does, with no error, and the Object TreeView names it a
// query, as it names a table's data set by its table.
TEST_F(EverydayDesign, AQueryFromThePaletteIsPlacedWithoutAnErrorAndTheTreeNamesItAQuery) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const auto query = Place("TSQLQuery", QPoint(60, 40));
        ASSERT_TRUE(query);
        EXPECT_EQ(query->GetName(), "SQLQuery1");
        Press("Shift+Alt+F11");
        WaitFor([] { return ObjectTree() != nullptr; });
        WaitFor([] { return ShowsRow(*ObjectTree(), "SQLQuery1: Query"); });
        ExpectMessage("Save changes", "NoButton");
    });
}

// A copy of a control pasted beside it goes last in the tab order, and the controls already there keep theirs, where
// the copy took the original's place and pushed it and all after it down.
TEST_F(EverydayDesign, APastedCopyGoesLastInTheTabOrderAndTheOthersKeepTheirs) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const auto button = Place("TButton", QPoint(60, 40));
        ASSERT_TRUE(button);
        ASSERT_TRUE(Place("TMemo", QPoint(60, 120)));
        ClickForm(Where(button));
        Menu("EditCopyItem");
        Menu("EditPasteItem");
        WaitFor([] { return Component("Button2") != nullptr; });
        EXPECT_EQ(Int("Button1", "TabOrder"), 0);
        EXPECT_EQ(Int("Memo1", "TabOrder"), 1);
        EXPECT_EQ(Int("Button2", "TabOrder"), 2);
        ExpectMessage("Save changes", "NoButton");
    });
}

// A control copied on one form is pasted on another with Edit > Paste, as it was; a text that holds no control, put on
// the clipboard since, is nothing to paste there, and Edit > Paste is not offered for it, where it is for the text of
// a control, as "View as Text" shows one.
TEST_F(EverydayDesign, AControlCopiedOnOneFormIsPastedOnAnotherAndAPlainTextIsNoPaste) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const auto button = Place("TButton", QPoint(60, 40));
        ASSERT_TRUE(button);
        button->SetPropValue("Caption", "Copied");
        ClickForm(Where(button));
        Menu("EditCopyItem");
        Menu("File|New|Form");
        ShowDesign();
        ASSERT_FALSE(Component("Button1"));
        Menu("EditPasteItem");
        WaitFor([] { return Component("Button1") != nullptr; });
        EXPECT_EQ(Component("Button1")->GetPropValue("Caption"), "Copied");

        SetClipboardText("Button1.Caption := 'Copied';");
        WaitFor([] { return !FindItem("EditPasteItem")->isEnabled(); });
        Press("Ctrl+V");
        EXPECT_FALSE(Component("Button2"));
        SetClipboardText("object Button1: TButton\n  Caption = 'As text'\nend\n");
        WaitFor([] { return FindItem("EditPasteItem")->isEnabled(); });
        Menu("EditPasteItem");
        WaitFor([] { return Component("Button2") != nullptr; });
        EXPECT_EQ(Component("Button2")->GetPropValue("Caption"), "As text");
        ExpectMessage("Save changes", "NoButton");
    });
}

// The form keeps its client's size as its main menu gets its first item and the menu bar shows, as it does when a
// menu with items becomes its menu: the controls keep their room, and the form saved and opened again is as large.
// As the menu loses its last item the bar goes and the window shrinks back to the size it had.
TEST_F(EverydayDesign, TheFormKeepsItsClientSizeAsItsMainMenuGetsItsFirstItemAndLosesItsLast) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const int clientHeight = Int("Form1", "ClientHeight"), height = Int("Form1", "Height");
        const auto menu = Place("TMainMenu", QPoint(200, 100));
        ASSERT_TRUE(menu);
        EXPECT_EQ(Int("Form1", "ClientHeight"), clientHeight);
        QWidget& designer = OpenMenuDesigner(menu);
        Click("AddButton");
        auto* edit = designer.findChild<QLineEdit*>("CaptionEdit");
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->selectAll();
        Type("&File");
        Press("Return");
        designer.close();
        WaitFor([&] { return Int("Form1", "Height") > height && Int("Form1", "ClientHeight") == clientHeight; });
        Settle();
        EXPECT_EQ(Int("Form1", "ClientHeight"), clientHeight);

        OpenMenuDesigner(menu);
        Click("DeleteButton");
        MenuDesigner()->close();
        WaitFor([&] { return Int("Form1", "Height") == height; });
        Settle();
        EXPECT_EQ(Int("Form1", "Height"), height);
        EXPECT_EQ(Int("Form1", "ClientHeight"), clientHeight);

        // An item added anew and taken back with Ctrl+Z takes the bar along too, as a menu never given items has none.
        QWidget& again = OpenMenuDesigner(menu);
        Click("AddButton");
        WaitFor([&] { return Int("Form1", "Height") > height; });
        auto* list = again.findChild<QListWidget*>("ItemList");
        for (int steps = 0; steps < 4 && list->count() > 0; ++steps) {
            list->setFocus();
            Press("Ctrl+Z");
            Settle();
        }
        EXPECT_EQ(list->count(), 0);
        again.close();
        WaitFor([] { return !MenuDesigner(); });
        WaitFor([&] { return Int("Form1", "Height") == height; });
        QWidget* form = ActiveDesigner()->GetRootComponent()->GetWidget();
        ASSERT_TRUE(form);
        const auto* bar = form->findChild<QMenuBar*>();
        EXPECT_TRUE(!bar || !bar->isVisible() || bar->height() == 0)
            << "a menu band " << bar->height() << " high is left, the form " << form->height() << " high";
        EXPECT_EQ(Int("Form1", "ClientHeight"), clientHeight);
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace

// A component dragged from the palette onto the form is the designer's to act on at once, as one placed with a click
// on the form is: the Delete key takes it away again and Edit > Undo brings it back, where the keys and the Edit menu
// went on serving the palette, the Edit menu's Undo, Cut and Copy greyed.
TEST_F(EverydayDesign, AComponentDraggedFromThePaletteTakesTheKeysAndTheEditMenu) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        // The drag begins with a press on the palette, which takes the focus, and ends over the form.
        PickTool("TEdit");
        TCategoryButtons& palette = tavrin::ToolForm()->Palette();
        palette.setFocus(Qt::MouseFocusReason);
        const TButtonItem* edit = Button(palette, "TEdit");
        ASSERT_TRUE(edit);
        TPaletteControlDataObject data(Supports<IOTABasePaletteItem>(edit->Data), palette);
        const QPoint at(120, 80);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&Overlay(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&Overlay(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&Overlay(), &drop);
        WaitFor([] { return Component("Edit1") != nullptr; });
        Settle();
        Press("Delete");
        WaitFor([] { return Component("Edit1") == nullptr; });
        Menu("EditUndoItem");
        WaitFor([] { return Component("Edit1") != nullptr; });
        ExpectMessage("Save changes", "NoButton");
    });
}
