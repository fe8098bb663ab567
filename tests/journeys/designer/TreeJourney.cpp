#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QMenu>
#include <QTest>

#include "controls/CategoryButtons.h"
#include "controls/FilterEdit.h"
#include "controls/InspListBox.h"
#include "form-designer/surface/DesignSurface.h"
#include "pellam/packages/designer/EmbeddedDesignerForm.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/workbench/search/IDEInsightForm.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/DragAndDrop.h"
#include "ui/QtText.h"

namespace {

using testing::AllOf;

/// A user who finds the form's components in the Object TreeView, the IDE search and the Structure window.
class TreeJourney : public DesignerUser {
protected:
    static TEditWindow& Window() { return *TWeak(FindTopEditWindow()); }
    static design::TDesignSurface& Surface() { return Get<design::TDesignSurface>("DesignSurface"); }
    static QWidget& Overlay() { return *Surface().Overlay(); }
    static Ref<IDesignComponent> Component(std::string_view name) {
        return Surface().Designer()->FindComponent(name);
    }
    static std::string Selected() {
        std::string names;
        for (const auto& each : Surface().Designer()->GetSelection())
            names += (names.empty() ? "" : " ") + each->GetName();
        return names;
    }

    static TButtonItem* PaletteButton(const TCategoryButtons& palette, std::string_view caption) {
        for (int index = 0; index < palette.CategoryCount(); ++index)
            for (const auto& button : palette.Category(index).Items)
                if (button->Caption == caption)
                    return button.get();
        return nullptr;
    }
    /// Picks the component in the Tool Palette.
    static void Pick(std::string_view caption) {
        WaitFor([] { return ToolForm() && ToolForm()->isVisible(); });
        TCategoryButtons& palette = ToolForm()->Palette();
        WaitFor([&] { return PaletteButton(palette, caption) != nullptr; });
        QTest::mouseClick(palette.viewport(), Qt::LeftButton, {},
                          palette.ButtonRect(*PaletteButton(palette, caption)).center());
    }
    /// Picks the component in the Tool Palette and clicks on the form there.
    static void Place(std::string_view caption, QPoint where) {
        Pick(caption);
        QTest::mouseClick(&Overlay(), Qt::LeftButton, {}, where);
        Settle();
    }

    /// The Object TreeView window, once View > Object TreeView has made it.
    static QWidget* TreeWindow() {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == "ObjectTree" && widget->findChild<QWidget*>("TreeView"))
                return widget;
        return nullptr;
    }

    /// Rows live until their tree is next rebuilt: each step looks them up anew.
    static TVirtualNode* Row(TVirtualTree& tree, std::string_view caption) {
        return tree.Find([&](TVirtualNode& row) { return tree.OnGetText(row, 0) == caption; });
    }
    static QPoint Center(TVirtualTree& tree, std::string_view caption) {
        tree.ScrollIntoView(Row(tree, caption));
        return tree.CellRect(Row(tree, caption)).center();
    }
    static void ClickRow(TVirtualTree& tree, std::string_view caption) {
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, Center(tree, caption));
        Settle();
    }
    /// Drags the selected rows onto another, as the tree's own drag hands them over.
    static void DragOnto(TVirtualTree& tree, std::string_view caption) {
        TControlDataObject data(tree);
        ASSERT_TRUE(tree.OnStartDrag && tree.OnStartDrag(data));
        const QPoint point = Center(tree, caption);
        QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree.viewport(), &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree.viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        Settle();
    }
};

TEST_F(TreeJourney, TheFormsComponentsAreSelectedFromTheTreeTheSearchAndTheStructureMovedAndPrinted) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const int design = PressF12ForTheDesign();
        Place("TPanel", {41, 41});
        WaitFor([] { return Component("Panel1") != nullptr; });
        Place("TButton", {61, 201});
        WaitFor([] { return Component("Button1") != nullptr; });
        EXPECT_EQ(Component("Button1")->GetParentComponent()->GetName(), "Form1");

        // View > Object TreeView, by its key: the form with its two controls, the button selected as the designer
        // has it.
        Press("Shift+Alt+F11");
        WaitFor([] { return TreeWindow() && TreeWindow()->isVisible(); });
        auto& tree = dynamic_cast<TVirtualTree&>(*TreeWindow()->findChild<QWidget*>("TreeView"));
        WaitFor([&] { return Row(tree, "Button1: TButton") && Row(tree, "Panel1: TPanel"); });
        EXPECT_EQ(Row(tree, "Button1: TButton")->Parent(), Row(tree, "Form1: TForm1"));
        EXPECT_TRUE(tree.IsSelected(Row(tree, "Button1: TButton"))) << tree.SelectedText() << "|" << Selected();
        Screenshot("tree-two-controls");

        // A click on a row selects its component in the designer.
        ClickRow(tree, "Panel1: TPanel");
        EXPECT_EQ(Selected(), "Panel1");

        // The IDE search's "Components" category.
        ExpectDialog("VID Odudova", [&](QWidget& dialog) {
            auto& form = dynamic_cast<tavrin::TIDEInsightForm&>(dialog);
            Type("Button1");
            form.FilterEdit().Flush();
            TVirtualNode* chosen = form.DrawTree().FirstSelected();
            ASSERT_TRUE(chosen);
            EXPECT_THAT(form.DrawTree().OnGetText(*chosen, 0), HasSubstr("Button1"));
            Press("Enter");
        });
        Press("Ctrl+.");
        WaitForDialogs();
        Settle();
        EXPECT_EQ(Selected(), "Button1");
        EXPECT_TRUE(tree.IsSelected(Row(tree, "Button1: TButton")));

        // A second button, renamed Button10 in the Object Inspector.
        Place("TButton", {161, 201});
        WaitFor([] { return Component("Button2") != nullptr; });
        const TRect second = Surface().Layout().Find(Component("Button2"))->Bounds;
        QTest::mouseClick(&Overlay(), Qt::LeftButton, {}, {second.Left + second.Width / 2, second.Top + 4});
        Settle();
        ASSERT_EQ(Selected(), "Button2");
        Press("F11");
        WaitFor([] { return tavrin::PropertyInspector()->GetActiveComponentName() == "Button2"; });
        TInspListBox& rows = tavrin::PropertyInspector()->PropList();
        WaitFor([&] { return rows.SetSelectedPropertyPath("Name"); });
        rows.EditFocus();
        rows.Editor().selectAll();
        Type("Button10");
        Press("Return");
        WaitFor([] { return Component("Button10") != nullptr; });

        // The Structure window shows the form while its Design tab is in front, and selects in it too.
        Menu("ViewStructureItem");
        auto& structure = Get<TVirtualTree>("VirtualStringTree1");
        WaitFor([&] { return Row(structure, "Panel1: TPanel") != nullptr; });
        Screenshot("structure-renamed");
        WaitFor([&] { return Row(structure, "Button10: TButton") != nullptr; });
        EXPECT_TRUE(structure.IsSelected(Row(structure, "Button10: TButton")));
        // Its components sort as their names read: Button1 before Button10.
        EXPECT_EQ(Row(structure, "Button1: TButton")->Parent(), Row(structure, "Button10: TButton")->Parent());
        EXPECT_LT(Row(structure, "Button1: TButton")->Index(), Row(structure, "Button10: TButton")->Index());
        ClickRow(structure, "Panel1: TPanel");
        EXPECT_EQ(Selected(), "Panel1");
        WaitFor([&] { return tree.IsSelected(Row(tree, "Panel1: TPanel")); });
        Screenshot("tree-structure");
        // Its menu on a component holds the designer's commands.
        const QPoint panelRow = Center(structure, "Panel1: TPanel");
        QTest::mouseClick(structure.viewport(), Qt::RightButton, {}, panelRow);
        QContextMenuEvent onPanel(QContextMenuEvent::Mouse, panelRow, structure.viewport()->mapToGlobal(panelRow));
        QCoreApplication::sendEvent(structure.viewport(), &onPanel);
        Settle();
        auto& nodeMenu = Get<QMenu>("NodePopupMenu");
        for (const char* item : {"BringToFrontItem", "SendToBackItem"}) {
            QAction* found = nodeMenu.findChild<QAction*>(item);
            ASSERT_TRUE(found) << item;
            EXPECT_TRUE(found->isEnabled()) << item;
        }
        // Its Edit submenu, opened as the mouse rests on it, copies the panel.
        QAction* edit = nullptr;
        for (QAction* each : nodeMenu.actions())
            if (each->text() == "&Edit")
                edit = each;
        ASSERT_TRUE(edit && edit->menu());
        edit->menu()->popup(nodeMenu.mapToGlobal(nodeMenu.actionGeometry(edit).topRight()));
        Settle();
        for (const char* item : {"EditCutItem", "EditCopyItem", "EditDeleteItem"}) {
            QAction* found = edit->menu()->findChild<QAction*>(item);
            ASSERT_TRUE(found) << item;
            EXPECT_TRUE(found->isEnabled()) << item;
        }
        QGuiApplication::clipboard()->clear();
        edit->menu()->findChild<QAction*>("EditCopyItem")->trigger();
        Settle();
        EXPECT_THAT(FromQt(QGuiApplication::clipboard()->text()), HasSubstr("object Panel1: TPanel"));
        edit->menu()->close();
        nodeMenu.close();

        // The button dragged onto the panel in the tree lies on the panel.
        ClickRow(tree, "Button1: TButton");
        DragOnto(tree, "Panel1: TPanel");
        WaitFor([] { return Component("Button1")->GetParentComponent()->GetName() == "Panel1"; });
        WaitFor([&] { return Row(tree, "Button1: TButton") &&
                             Row(tree, "Button1: TButton")->Parent() == Row(tree, "Panel1: TPanel"); });
        EXPECT_EQ(Selected(), "Button1");

        // An edit picked in the Tool Palette and dropped by a click on the panel's row lies on the panel, selected.
        Pick("TEdit");
        ClickRow(tree, "Panel1: TPanel");
        WaitFor([] { return Component("Edit1") != nullptr; });
        EXPECT_EQ(Component("Edit1")->GetParentComponent()->GetName(), "Panel1");
        WaitFor([&] { return Row(tree, "Edit1: TEdit") && Row(tree, "Edit1: TEdit")->Parent() == Row(tree, "Panel1: TPanel"); });
        WaitFor([] { return Selected() == "Edit1"; });
        EXPECT_TRUE(tree.IsSelected(Row(tree, "Edit1: TEdit")));

        // Opening the panel's row in the Structure window by its arrow keeps the row that the user selected there.
        WaitFor([&] { return Row(structure, "Button10: TButton") && Row(structure, "Panel1: TPanel"); });
        const auto clickPanelArrow = [&] {
            const QRect cell = structure.CellRect(Row(structure, "Panel1: TPanel"));
            QTest::mouseClick(structure.viewport(), Qt::LeftButton, {},
                              {cell.left() - structure.indentation() / 2, cell.center().y()});
            Settle();
        };
        if (Row(structure, "Panel1: TPanel")->Expanded())
            clickPanelArrow();
        ASSERT_FALSE(Row(structure, "Panel1: TPanel")->Expanded());
        ClickRow(structure, "Button10: TButton");
        ASSERT_EQ(Selected(), "Button10");
        ASSERT_TRUE(structure.IsSelected(Row(structure, "Button10: TButton")));
        clickPanelArrow();
        WaitFor([&] { return Row(structure, "Edit1: TEdit") && Row(structure, "Panel1: TPanel")->Expanded(); });
        EXPECT_TRUE(structure.IsSelected(Row(structure, "Button10: TButton"))) << structure.SelectedText();
        EXPECT_EQ(Selected(), "Button10");
        Screenshot("structure-expanded");

        // The edit on the panel, picked in the Object TreeView and moved by its keys on the form, stays in view in the
        // Structure window, its panel's row open and its own selected.
        ClickRow(tree, "Edit1: TEdit");
        ASSERT_EQ(Selected(), "Edit1");
        EXPECT_TRUE(Row(structure, "Panel1: TPanel")->Expanded());
        const std::string left = Component("Edit1")->GetPropValue("Left");
        QTest::keyClick(&Overlay(), Qt::Key_Right, Qt::ControlModifier);
        WaitFor([&] { return Component("Edit1")->GetPropValue("Left") != left; });
        Settle();
        ASSERT_TRUE(Row(structure, "Panel1: TPanel") && Row(structure, "Edit1: TEdit"));
        EXPECT_TRUE(Row(structure, "Panel1: TPanel")->Expanded());
        EXPECT_TRUE(structure.IsSelected(Row(structure, "Edit1: TEdit"))) << structure.SelectedText();
        EXPECT_EQ(Selected(), "Edit1");
        ClickRow(structure, "Button10: TButton");
        ASSERT_EQ(Selected(), "Button10");

        // The tree's local menu prints it, here to a file.
        const QPoint panel = Center(tree, "Panel1: TPanel");
        QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, panel);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, panel, tree.viewport()->mapToGlobal(panel));
        QCoreApplication::sendEvent(tree.viewport(), &rightClick);
        Settle();
        ExpectDialog("Print Object TreeView", [&](QWidget&) {
            Get<QCheckBox>("PrintToFile").setChecked(true);
            EXPECT_FALSE(Get<QCheckBox>("PrintHeader").isEnabled());
            Click("OKButton");
        });
        ExpectFileDialog({"tree.svg"});
        auto& menu = Get<QMenu>("TreePopupMenu");
        menu.findChild<QAction*>("PrintItem")->trigger();
        WaitForDialogs();
        menu.close();
        EXPECT_THAT(Read("tree.svg"), AllOf(HasSubstr("Panel1: TPanel"), HasSubstr("Button1: TButton")));

        // The view command, given again from the tree, goes on to the unit as F12 does.
        ClickRow(tree, "Panel1: TPanel");
        TreeWindow()->window()->activateWindow();
        tree.setFocus(Qt::MouseFocusReason);
        Settle();
        ASSERT_TRUE(TreeWindow()->isAncestorOf(QApplication::focusWidget()));
        Menu("ViewObjTreeViewItem");
        WaitFor([&] { return Window().ViewTabs().Index() != design; });

        // Del in the tree takes the button away: its row and the unit's field go, and nothing asks about it after.
        Press("F12");
        WaitFor([&] { return Window().ViewTabs().Index() == design; });
        ClickRow(tree, "Button1: TButton");
        tree.setFocus(Qt::MouseFocusReason);
        Press("Delete");
        WaitFor([] { return Component("Button1") == nullptr; });
        WaitFor([&] { return Row(tree, "Button1: TButton") == nullptr; });
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), Not(HasSubstr("Button1: TButton;")));
        Settle();

        // So does Del in the Structure window, and Ctrl+Z brings the button back.
        WaitFor([&] { return Row(structure, "Button10: TButton") != nullptr; });
        ClickRow(structure, "Button10: TButton");
        ASSERT_EQ(Selected(), "Button10");
        structure.setFocus(Qt::MouseFocusReason);
        Press("Delete");
        WaitFor([] { return Component("Button10") == nullptr; });
        WaitFor([&] { return Row(structure, "Button10: TButton") == nullptr; });
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), Not(HasSubstr("Button10: TButton;")));
        Press("Ctrl+Z");
        WaitFor([] { return Component("Button10") != nullptr; });
        Settle();
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
