#include "caddow/ActnBandDrag.h"
#include "caddow/ActnBandItems.h"
#include "caddow/ActnBandKeys.h"
#include "caddow/ActnBandSprig.h"
#include "caddow/ActnBarDesigner.h"
#include "caddow/ActnManModel.h"
#include "caddow/CustomizeActnEdit.h"
#include "design-runtime/DesignRequests.h"
#include "form-designer/sprigs/SprigStructure.h"
#include "tests/form-designer/Fixture.h"
#include "tests/support/DesignLibrary.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QListWidget>
#include <QMimeData>
#include <QToolButton>

namespace caddow {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr char BandsForm[] = R"(object Form1: TForm1
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  object ActionManager1: TActionManager
    LinkedActionLists = <
      item
        ActionList = ActionList1
      end>
    object Open1: TAction
      Caption = 'Open'
    end
    object Save1: TAction
      Caption = 'Save'
    end
  end
  object ActionList1: TActionList
    object Find1: TAction
      Caption = 'Find'
    end
    object Next1: TAction
      Caption = 'Next'
    end
    object Print1: TAction
      Caption = 'Print'
    end
  end
end
)";

/// The form designer over a design library that holds the action bands, as the package registers them.
class DesignedBands : public designer::DesignerTest {
protected:
    static void SetUpTestSuite() {
        NeedApplication();
        Cache = new TTempDirectory();
        designer::InstallFormDesigner(*Cache / "design",
                                      {StandardPackageUnit(), {"ActnBandReg", LINTERA_SOURCE_DIR "/data/caddow", true}},
                                      FpcDesignLibrary());
        WaitForDesignLibrary();
    }

    /// Rows as one of the editor's lists drags them.
    static std::unique_ptr<QMimeData> DraggedRows(std::initializer_list<const char*> rows) {
        QListWidget list;
        QModelIndexList indexes;
        for (const char* row : rows) {
            list.addItem(row);
            indexes.push_back(list.model()->index(list.count() - 1, 0));
        }
        return std::unique_ptr<QMimeData>(list.model()->mimeData(indexes));
    }

    /// Where the bar's item controls stand on it, in their order.
    static std::vector<QRect> ItemControls(const QWidget* bar) {
        std::vector<QRect> controls;
        for (const QWidget* control : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!control->objectName().startsWith("qt_"))
                controls.push_back(control->geometry());
        return controls;
    }

    /// The designer's hook for bars, installed while it lives.
    struct TBarDesigner {
        TBarDesigner() { InstallActionBarDesigner(); }
        ~TBarDesigner() { UninstallActionBarDesigner(); }
    };

    /// The bar, given the actions of those names as its items.
    static Ref<IDesignComponent> WithItems(const Ref<IDesigner>& designer, Ref<IDesignComponent> bar,
                                           std::initializer_list<const char*> actions) {
        TBarItems items(designer, bar);
        for (const char* action : actions)
            items.Add(action);
        return bar;
    }

    /// A new main menu bar of the form's action manager.
    static Ref<IDesignComponent> NewMenuBar(const Ref<IDesigner>& designer) {
        const auto menu = designer->CreateComponent("TActionMainMenuBar", designer->GetRootComponent(), std::nullopt);
        if (menu)
            menu->SetPropValue("ActionManager", "ActionManager1");
        return menu;
    }

    /// The action manager's editor over the form.
    static TCustomizeActnEditDesigner* ShowEditor(const Ref<IDesigner>& designer) {
        return ShowActionManagerDesigner(designer, designer->FindComponent("ActionManager1"));
    }

    /// What the rows of one of the editor's lists show; with marked, a selected one ends in "*".
    static TStrings Rows(const QListWidget* list, bool marked = false) {
        TStrings shown;
        for (int i = 0; i < list->count(); ++i)
            shown.push_back(list->item(i)->text().toStdString() + (marked && list->item(i)->isSelected() ? "*" : ""));
        return shown;
    }

    TStrings ActionNames(TActionManagerModel& model) {
        TStrings names;
        for (const auto& row : model.Rows())
            names.push_back(row.Name);
        return names;
    }
};

TEST_F(DesignedBands, ATooBarGetsActionsAndCtrlRightReordersItsItemsInTheFormFile) {
    const TBarDesigner barDesigner;
    const auto root = Open(BandsForm);
    const auto designer = root->GetDesigner();
    TActionManagerModel model(designer, designer->FindComponent("ActionManager1"));
    model.SetFilter(TCategoryKind::All, {});
    EXPECT_THAT(ActionNames(model), ElementsAre("Open1", "Save1", "Find1", "Next1", "Print1"));

    const auto made = model.NewAction();
    made->SetPropValue("Caption", "Exit");
    EXPECT_EQ(made->GetPropValue("ActionList"), "ActionManager1");
    const auto bar = model.NewToolBar();
    ASSERT_THAT(model.ToolBars(), testing::SizeIs(1));
    TBarItems items(designer, bar);
    items.Add("Open1");
    items.Add(made->GetName());
    EXPECT_THAT(items.Captions(), ElementsAre("Open1", made->GetName()));

    // The bar selected, Right gives its first item the keys, and Ctrl+Right moves it after the next.
    designer->SelectComponent(bar);
    TActionBarSelectionEditor keys(designer);
    EXPECT_TRUE(keys.IsSelectionMessage(bar, {.Key = vkRight}));
    EXPECT_TRUE(keys.IsSelectionMessage(bar, {.Key = vkRight, .Shift = TShift::Ctrl}));
    EXPECT_THAT(items.Captions(), ElementsAre(made->GetName(), "Open1"));

    const std::string text = root->GetStream(true);
    const size_t first = text.find("Action = " + made->GetName()), second = text.find("Action = Open1");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_LT(first, second) << text;
    EXPECT_THAT(text, HasSubstr("ActionBar = " + bar->GetName()));
    EXPECT_THAT(text, HasSubstr("ActionManager = ActionManager1"));
    FocusedItem()->Clear();

    // The editor's tick on the tool bars' page shows and hides the bar.
    auto* editor = ShowActionManagerDesigner(designer, model.Manager());
    ASSERT_TRUE(editor);
    auto* shown = editor->findChild<QCheckBox*>("ShowBarCheck");
    ASSERT_TRUE(shown->isEnabled());
    EXPECT_TRUE(shown->isChecked());
    shown->setChecked(false);
    EXPECT_EQ(bar->GetPropValue("Visible"), "False");
    EXPECT_THAT(root->GetStream(true), HasSubstr("Visible = False"));
    delete editor;
}

TEST_F(DesignedBands, TheBarsOwnClickSelectsItsItemThroughTheDesignersHookAndTheHookServesTheBars) {
    const TBarDesigner barDesigner;
    const auto root = Open(BandsForm);
    const auto designer = root->GetDesigner();
    TActionManagerModel model(designer, designer->FindComponent("ActionManager1"));
    const auto bar = WithItems(designer, model.NewToolBar(), {"Open1", "Save1"});
    designer->SelectComponent(bar);

    // The control of the second item is clicked in the design library: the bar asks the designer to select it.
    bar->GetPropValue("?Click 1");
    EXPECT_TRUE(FocusedItem()->Holds(designer.Get(), bar->GetName()));
    EXPECT_EQ(FocusedItem()->Index, 1);
    EXPECT_THROW(bar->GetPropValue("?Click 2"), Exception);
    EXPECT_EQ(FocusedItem()->Index, 1);
    // The control of the item with the keys shows as the selected one, until the keys go back to the bar.
    const auto highlighted = [&] {
        std::vector<bool> checked;
        for (const auto* control : bar->GetWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (!control->objectName().startsWith("qt_"))  // the tool bar's own extension button
                checked.push_back(control->isChecked());
        return checked;
    };
    EXPECT_THAT(highlighted(), ElementsAre(false, true));
    TActionBarSelectionEditor keys(designer);
    EXPECT_TRUE(keys.IsSelectionMessage(bar, {.Key = vkHome}));
    EXPECT_THAT(highlighted(), ElementsAre(true, false));
    EXPECT_TRUE(keys.IsSelectionMessage(bar, {.Key = vkEscape}));
    EXPECT_THAT(highlighted(), ElementsAre(false, false));
    bar->GetPropValue("?Click 1");
    designer->SelectComponent(designer->FindComponent("ActionList1"));
    EXPECT_EQ(FocusedItem()->Index, -1);
    EXPECT_THAT(highlighted(), ElementsAre(false, false));
    designer->SelectComponent(bar);
    bar->GetPropValue("?Click 1");

    // What the bars ask, as the design library's code asks it.
    const std::string made = design::AnswerDesignRequest("ActionBar.CreateAction\nTAction");
    ASSERT_THAT(made, testing::StartsWith("Form1."));
    const auto action = designer->FindComponent(made.substr(6));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->GetClassName(), "TAction");
    design::AnswerDesignRequest("ActionBar.SetSelection\nForm1.ActionList1");
    EXPECT_THAT(designer::Names(designer->GetSelection()), ElementsAre("ActionList1"));
    design::AnswerDesignRequest("ActionBar.SetItemSelection\n\nForm1." + bar->GetName() + ":0");
    EXPECT_THAT(designer::Names(designer->GetSelection()), ElementsAre(bar->GetName()));
    EXPECT_EQ(FocusedItem()->Index, 0);
    EXPECT_THROW(design::AnswerDesignRequest("ActionBar.SetSelection\nForm1.Nothing1"), Exception);
    EXPECT_THROW(design::AnswerDesignRequest("ActionBar.Explode"), Exception);
    EXPECT_THROW(design::AnswerDesignRequest("Nobody.Listens"), Exception);
    FocusedItem()->Clear();
}

TEST_F(DesignedBands, RightOnAMainMenuBarClicksItsFirstButtonWhoseMenuIsOpenUntilTheSelectionMovesOn) {
    const TBarDesigner barDesigner;
    const auto root = Open(BandsForm);
    const auto designer = root->GetDesigner();
    const auto menu = NewMenuBar(designer);
    ASSERT_TRUE(menu);
    WithItems(designer, menu, {"Open1", "Save1"});
    designer->SelectComponent(menu);
    EXPECT_FALSE(ActiveMenu());

    TActionBarSelectionEditor keys(designer);
    EXPECT_TRUE(keys.IsSelectionMessage(menu, {.Key = vkRight}));
    EXPECT_EQ(FocusedItem()->Index, 0);
    // The button's own click told the designer that its bar's menu is the open one.
    ASSERT_TRUE(ActiveMenu());
    EXPECT_EQ(ActiveMenu()->GetName(), menu->GetName());
    // Right again walks on to the next item, whose button is clicked as well.
    EXPECT_TRUE(keys.IsSelectionMessage(menu, {.Key = vkRight}));
    EXPECT_EQ(FocusedItem()->Index, 1);
    EXPECT_EQ(ActiveMenu()->GetName(), menu->GetName());
    designer->SelectComponent(designer->FindComponent("ActionList1"));
    EXPECT_FALSE(ActiveMenu());
    FocusedItem()->Clear();
}

/// The buttons that the form shows outside its bars, as an open menu shows its items: their captions.
TStrings MenuButtons(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar) {
    TStrings shown;
    for (const QToolButton* button : designer->GetRootComponent()->GetWidget()->findChildren<QToolButton*>())
        if (button->parentWidget() != bar->GetWidget() && button->isVisible() && !button->text().isEmpty())
            shown.push_back(FromQt(button->text()));
    return shown;
}

TEST_F(DesignedBands, AMenuBarsItemOpensItsMenuOnTheFormWhoseItemsTakeTheKeysAndTheClicks) {
    const TBarDesigner barDesigner;
    const auto root = Open(BandsForm);
    const auto designer = root->GetDesigner();
    const auto menu = NewMenuBar(designer);
    ASSERT_TRUE(menu);
    TBarItems items(designer, menu);
    items.InsertMenu(0, "File", {"Open1", "Save1"});
    items.Add("Find1");
    designer->SelectComponent(menu);
    root->Show();

    // Right clicks the first button, which opens its menu below it.
    TActionBarSelectionEditor keys(designer);
    ASSERT_TRUE(keys.IsSelectionMessage(menu, {.Key = vkRight}));
    EXPECT_EQ(FocusedItem()->Index, 0);
    EXPECT_EQ(MenuButtons(designer, menu), (TStrings{"Open", "Save"}));
    // Down goes into the menu and walks it, round; the item there shows in the Object Inspector as the menu's.
    EXPECT_TRUE(keys.IsSelectionMessage(menu, {.Key = vkDown}));
    EXPECT_EQ(FocusedItem()->Menu, std::vector<int>{0});
    EXPECT_TRUE(keys.IsSelectionMessage(menu, {.Key = vkDown}));
    EXPECT_TRUE(keys.IsSelectionMessage(menu, {.Key = vkDown}));
    EXPECT_EQ(FocusedItem()->Menu, std::vector<int>{0});
    EXPECT_TRUE(keys.IsSelectionMessage(menu, {.Key = vkUp}));
    EXPECT_EQ(FocusedItem()->Menu, std::vector<int>{1});
    EXPECT_EQ(FocusedItem()->Index, 0);
    // A value set anew remakes the bar's controls: focused again, the item's menu opens again and shows it.
    const auto saveItem = InspectedItem(items.Below(0), 1, [&] { FocusItem(designer, menu, 0, {1}); });
    saveItem->SetPropValue("Caption", "Save as");
    EXPECT_EQ(MenuButtons(designer, menu), (TStrings{"Open", "Save as"}));
    saveItem->SetPropValue("Caption", "");
    // Insert there adds an item to the menu's, before the one with the keys; Delete takes it away again.
    EXPECT_TRUE(keys.IsSelectionMessage(menu, {.Key = vkInsert}));
    EXPECT_EQ(items.Below(0).Count(), 3);
    EXPECT_EQ(MenuButtons(designer, menu).size(), 2u);  // the new item has no caption yet
    EXPECT_TRUE(keys.IsSelectionMessage(menu, {.Key = vkDelete}));
    EXPECT_EQ(items.Below(0).Captions(), (TStrings{"Open1", "Save1"}));
    EXPECT_EQ(MenuButtons(designer, menu), (TStrings{"Open", "Save"}));
    // Escape gives the keys back to the bar's item and closes its menu.
    EXPECT_TRUE(keys.IsSelectionMessage(menu, {.Key = vkEscape}));
    EXPECT_TRUE(FocusedItem()->Menu.empty());
    EXPECT_EQ(FocusedItem()->Index, 0);
    EXPECT_THAT(MenuButtons(designer, menu), testing::IsEmpty());

    // A click on the bar's item opens the menu again, and a click on the menu's second item gives it the keys.
    const QWidget* bar = menu->GetWidget();
    const QWidget* file = nullptr;
    for (const QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (button->text() == "File")
            file = button;
    ASSERT_TRUE(file);
    ASSERT_TRUE(BarClick(designer, menu, file->geometry().center().x(), file->geometry().center().y()));
    const QToolButton* save = nullptr;
    for (const QToolButton* button : designer->GetRootComponent()->GetWidget()->findChildren<QToolButton*>())
        if (button->text() == "Save" && button->isVisible())
            save = button;
    ASSERT_TRUE(save);
    const QPoint onSave = save->mapTo(bar->parentWidget(), save->rect().center()) - bar->pos();
    EXPECT_TRUE(BarClick(designer, menu, onSave.x(), onSave.y()));
    EXPECT_EQ(FocusedItem()->Index, 0);
    EXPECT_EQ(FocusedItem()->Menu, std::vector<int>{1});
    // Beside the bar and its menu, the click is not the bar's.
    EXPECT_FALSE(BarClick(designer, menu, bar->width() / 2, bar->height() + 200));
    // Another selection closes the menu.
    designer->SelectComponent(designer->FindComponent("ActionList1"));
    EXPECT_FALSE(ActiveMenu());
    EXPECT_THAT(MenuButtons(designer, menu), testing::IsEmpty());
    FocusedItem()->Clear();
}

TEST_F(DesignedBands, TheStructureShowsABarsItemsAndSelectsTheOneWithTheKeysEitherWay) {
    RegisterActionBandSprigs();
    const TBarDesigner barDesigner;
    const auto root = Open(BandsForm);
    const auto designer = root->GetDesigner();
    TActionManagerModel model(designer, designer->FindComponent("ActionManager1"));
    const auto bar = WithItems(designer, model.NewToolBar(), {"Open1", "Save1"});
    designer->SelectComponent(bar);

    const auto context = SprigStructureContext(designer);
    auto* structure = dynamic_cast<TSprigStructureContext*>(context.Get());
    ASSERT_TRUE(structure);
    const auto barRow = structure->NodeOf(bar);
    ASSERT_TRUE(barRow);
    ASSERT_EQ(barRow->GetChildCount(), 2);
    EXPECT_EQ(barRow->GetChild(0)->GetCaption(), "0 - Open1");
    EXPECT_EQ(barRow->GetChild(1)->GetCaption(), "1 - Save1");
    EXPECT_TRUE(barRow->GetSelected());

    // A click on the second item on the form: its row is the one selected.
    bar->GetPropValue("?Click 1");
    EXPECT_FALSE(barRow->GetSelected());
    EXPECT_TRUE(barRow->GetChild(1)->GetSelected());
    // Choosing the first item's row gives it the keys, with the bar selected in the designer.
    barRow->GetChild(1)->SetSelected(false);
    barRow->GetChild(0)->SetSelected(true);
    structure->ContextNodeSelected(barRow->GetChild(0));
    EXPECT_EQ(FocusedItem()->Index, 0);
    EXPECT_THAT(designer::Names(designer->GetSelection()), ElementsAre(bar->GetName()));
    EXPECT_TRUE(barRow->GetChild(0)->GetSelected());
    EXPECT_FALSE(barRow->GetSelected());
    // Escape gives the keys back to the bar, and its row is selected again.
    TActionBarSelectionEditor keys(designer);
    EXPECT_TRUE(keys.IsSelectionMessage(bar, {.Key = vkEscape}));
    EXPECT_TRUE(barRow->GetSelected());
    EXPECT_FALSE(barRow->GetChild(0)->GetSelected());
    FocusedItem()->Clear();
}

TEST_F(DesignedBands, ActionsDraggedFromTheEditorOntoABarBecomeItsItemsBeforeTheOneTheyAreDroppedOn) {
    const TBarDesigner barDesigner;
    const auto root = Open(BandsForm);
    const auto designer = root->GetDesigner();
    TActionManagerModel model(designer, designer->FindComponent("ActionManager1"));
    const auto bar = model.NewToolBar();
    TBarItems items(designer, bar);
    items.Add("Open1");
    items.Add("Save1");
    const auto actions = DraggedRows({"Find1", "Print1"});
    TActionDragObject dragObject;
    EXPECT_FALSE(dragObject.DragOver(designer, designer->GetRootComponent(), 5, 5, *actions));
    EXPECT_FALSE(
        dragObject.DragOver(designer, bar, 5, 5, *DraggedRows({"Find1", "ActionList1"})));  // a list is no action
    QMimeData nothing;
    EXPECT_FALSE(dragObject.DragOver(designer, bar, 5, 5, nothing));
    ASSERT_TRUE(dragObject.DragOver(designer, bar, 5, 5, *actions));

    // Dropped on the second item's control: they go before it, and the first of them has the keys.
    const QWidget* widget = bar->GetWidget();
    ASSERT_TRUE(widget);
    const std::vector<QRect> controls = ItemControls(widget);
    ASSERT_EQ(controls.size(), 2u);
    const QPoint onSave = controls[1].center();
    dragObject.DragDrop(designer, bar, onSave.x(), onSave.y(), *actions);
    EXPECT_THAT(items.Captions(), ElementsAre("Open1", "Find1", "Print1", "Save1"));
    EXPECT_EQ(FocusedItem()->Index, 1);
    // Beside the items: at the end.
    dragObject.DragDrop(designer, bar, widget->width() - 2, 2, *DraggedRows({"Find1"}));
    EXPECT_THAT(items.Captions(), ElementsAre("Open1", "Find1", "Print1", "Save1", "Find1"));
    EXPECT_THAT(root->GetStream(true), HasSubstr("Action = Print1"));
    FocusedItem()->Clear();
}

TEST_F(DesignedBands, ACategoryDraggedOntoABarBringsItsActionsAndOntoAMenuBarAMenuOfThem) {
    const TBarDesigner barDesigner;
    const auto root = Open(BandsForm);
    const auto designer = root->GetDesigner();
    designer->FindComponent("Open1")->SetPropValue("Category", "File");
    designer->FindComponent("Print1")->SetPropValue("Category", "File");
    TActionManagerModel model(designer, designer->FindComponent("ActionManager1"));
    const auto bar = model.NewToolBar();
    TBarItems items(designer, bar);
    items.Add("Find1");
    const auto menu = designer->CreateComponent("TActionMainMenuBar", designer->GetRootComponent(), std::nullopt);
    menu->SetPropValue("ActionManager", "ActionManager1");
    TBarItems menuItems(designer, menu);
    // A row as the editor's category list drags it.
    const auto drag = [](const char* row) { return DraggedRows({row}); };
    TCategoryDragObject dragObject;
    EXPECT_FALSE(dragObject.DragOver(designer, bar, 5, 5, *drag(sActionCategoryAll)));
    EXPECT_FALSE(dragObject.DragOver(designer, bar, 5, 5, *drag("Edit")));   // no action has it
    EXPECT_FALSE(dragObject.DragOver(designer, bar, 5, 5, *drag("Save1")));  // an action, which goes as one
    EXPECT_FALSE(dragObject.DragOver(designer, designer->GetRootComponent(), 5, 5, *drag("File")));
    ASSERT_TRUE(dragObject.DragOver(designer, bar, 5, 5, *drag("file")));

    // On a tool bar: its actions, the manager's first and then the linked list's, before the item dropped on.
    const auto barControls = ItemControls(bar->GetWidget());
    ASSERT_EQ(barControls.size(), 1u);
    const QPoint onFind = barControls.back().center();
    dragObject.DragDrop(designer, bar, onFind.x(), onFind.y(), *drag("File"));
    EXPECT_THAT(items.Captions(), ElementsAre("Open1", "Print1", "Find1"));
    EXPECT_EQ(FocusedItem()->Index, 0);
    // The none row stands for the actions without a category.
    dragObject.DragDrop(designer, bar, bar->GetWidget()->width() - 2, 2, *drag(sActionCategoryNone));
    EXPECT_THAT(items.Captions(), ElementsAre("Open1", "Print1", "Find1", "Save1", "Find1", "Next1"));

    // On a menu bar: one item named as the category, whose menu holds its actions.
    dragObject.DragDrop(designer, menu, 2, 2, *drag("File"));
    EXPECT_THAT(menuItems.Captions(), ElementsAre("File"));
    const std::string menuText = designer->FindComponent("ActionManager1")->GetPropValue(menuItems.ItemsPath());
    const auto menuItem = TCollectionItems::Parse(menuText).Items.front();
    EXPECT_EQ(TCollectionItems::ValueOf(menuItem, "Caption"), "File");
    const size_t from = menuItem.find('<'), to = menuItem.rfind("end>");
    ASSERT_LT(from, to) << menuText;
    EXPECT_EQ(CollectionCount(menuItem.substr(from, to + 4 - from)), 2) << menuText;
    EXPECT_THAT(menuItem, HasSubstr("Action = Print1"));
    FocusedItem()->Clear();
}

TEST_F(DesignedBands, ABarsItemDraggedOntoABarMovesThereWithItsValues) {
    const TBarDesigner barDesigner;
    const auto root = Open(BandsForm);
    const auto designer = root->GetDesigner();
    TActionManagerModel model(designer, designer->FindComponent("ActionManager1"));
    const auto first = model.NewToolBar(), second = model.NewToolBar();
    TBarItems from(designer, first), to(designer, second);
    for (const char* action : {"Open1", "Save1", "Find1"})
        from.Add(action);
    from.SetValue(0, "Caption", "'Open it'");
    to.Add("Print1");
    // As the editor's list of the first bar's items drags its first row, which shows its action's name.
    const auto open = DraggedRows({"Open1"});
    SetDraggedBarItem(*open, first->GetName(), 0);
    EXPECT_FALSE(TActionDragObject().DragOver(designer, second, 5, 5, *open));
    designer->FindComponent("Open1")->SetPropValue("Category", "Open1");
    EXPECT_FALSE(TCategoryDragObject().DragOver(designer, second, 5, 5, *open));
    TActionItemDragObject dragObject;
    EXPECT_FALSE(dragObject.DragOver(designer, designer->GetRootComponent(), 5, 5, *open));
    QMimeData gone;
    SetDraggedBarItem(gone, first->GetName(), 3);
    EXPECT_FALSE(dragObject.DragOver(designer, second, 5, 5, gone));
    ASSERT_TRUE(dragObject.DragOver(designer, second, 5, 5, *open));

    // Beside the items of its own bar: it goes last.
    dragObject.DragDrop(designer, first, first->GetWidget()->width() - 2, 2, *open);
    EXPECT_THAT(from.Captions(), ElementsAre("Save1", "Find1", "Open it"));
    EXPECT_EQ(FocusedItem()->Index, 2);
    // Onto the other bar's item: before it, and gone from its own bar, its caption along.
    QMimeData last;
    SetDraggedBarItem(last, first->GetName(), 2);
    const auto secondControls = ItemControls(second->GetWidget());
    ASSERT_EQ(secondControls.size(), 1u);
    const QPoint onPrint = secondControls.back().center();
    dragObject.DragDrop(designer, second, onPrint.x(), onPrint.y(), last);
    EXPECT_THAT(from.Captions(), ElementsAre("Save1", "Find1"));
    EXPECT_THAT(to.Captions(), ElementsAre("Open it", "Print1"));
    EXPECT_EQ(to.ActionOf(0), "Open1");
    FocusedItem()->Clear();
}

TEST_F(DesignedBands, DeletingTheRowsOfALinkedListTakesOnlyThoseAndMovingKeepsTheOrderInTheFile) {
    const auto root = Open(BandsForm);
    const auto designer = root->GetDesigner();
    TActionManagerModel model(designer, designer->FindComponent("ActionManager1"));
    model.SetFilter(TCategoryKind::All, {});
    // The design library says which standard actions it offers, and under which category.
    const auto offered = StandardActions(Designers()->GetClasses()->GetClasses());
    EXPECT_THAT(offered, testing::Contains(TStandardAction{"TFileExit", "File"}));
    EXPECT_THAT(offered, testing::Contains(TStandardAction{"TCustomizeActionBars", "Tools"}));
    EXPECT_THAT(offered, testing::Contains(TStandardAction{"TStaticListAction", "List"}));
    // Two rows: as many as the manager's own actions.
    model.Delete({2, 3}, 2);
    EXPECT_THAT(ActionNames(model), ElementsAre("Open1", "Save1", "Print1"));
    EXPECT_THAT(designer::Names(designer->GetComponents()),
                ElementsAre("Form1", "ActionManager1", "Open1", "Save1", "ActionList1", "Print1"));

    model.MoveDown({0});
    EXPECT_THAT(ActionNames(model), ElementsAre("Save1", "Open1", "Print1"));
    const std::string text = root->GetStream(true);
    EXPECT_LT(text.find("object Save1"), text.find("object Open1")) << text;
}

TEST_F(DesignedBands, InTheEditorDeletingSomeRowsOfALinkedListTakesOnlyThose) {
    const auto root = Open(BandsForm);
    const auto designer = root->GetDesigner();
    auto* editor = ShowEditor(designer);
    ASSERT_TRUE(editor);
    auto* actions = editor->findChild<QListWidget*>("ActionsList");
    ASSERT_EQ(actions->count(), 5);
    actions->item(2)->setSelected(true);
    actions->item(3)->setSelected(true);
    // The click's push has reached the designer before the delete.
    ASSERT_TRUE(WaitUntil([&] { return designer->GetSelection().size() == 2; }));
    editor->findChild<QAction*>("RemoveAction")->trigger();
    EXPECT_THAT(designer::Names(designer->GetComponents()),
                ElementsAre("Form1", "ActionManager1", "Open1", "Save1", "ActionList1", "Print1"));
    ASSERT_EQ(actions->count(), 3);
    EXPECT_EQ(actions->item(2)->text().toStdString(), "Print1");
    EXPECT_TRUE(actions->item(2)->isSelected());
    delete editor;
}

TEST_F(DesignedBands, InTheEditorMovingRowsUpAndDownKeepsThemSelected) {
    const auto root = Open(BandsForm);
    const auto designer = root->GetDesigner();
    auto* editor = ShowEditor(designer);
    ASSERT_TRUE(editor);
    auto* actions = editor->findChild<QListWidget*>("ActionsList");
    actions->item(1)->setSelected(true);
    ASSERT_TRUE(WaitUntil([&] { return designer->GetSelection().size() == 1; }));
    editor->findChild<QAction*>("MoveUp")->trigger();
    EXPECT_THAT(Rows(actions, true), ElementsAre("Save1*", "Open1", "Find1", "Next1", "Print1"));
    editor->findChild<QAction*>("MoveDown")->trigger();
    EXPECT_THAT(Rows(actions, true), ElementsAre("Open1", "Save1*", "Find1", "Next1", "Print1"));
    delete editor;
}

TEST_F(DesignedBands, PastingIntoTheEditorJoinsActionsAtTheCurrentRowAndMakesAnActionOfAnythingElse) {
    const auto root = Open(R"(object Form1: TForm1
  object ActionManager1: TActionManager
    object Open1: TAction
      Caption = 'Open'
    end
    object Save1: TAction
      Caption = 'Save'
    end
  end
  object Button1: TButton
    Caption = 'Go'
    Hint = 'Starts it'
    Enabled = False
  end
end
)");
    const auto designer = root->GetDesigner();
    auto* editor = ShowEditor(designer);
    ASSERT_TRUE(editor);
    auto* actions = editor->findChild<QListWidget*>("ActionsList");
    designer->SelectComponent(designer->FindComponent("Open1"));
    designer->EditAction(TEditAction::Copy);
    actions->setCurrentRow(0);
    editor->EditAction(TEditAction::Paste);
    // The copy takes a name of its own, and the place of the current row.
    ASSERT_THAT(Rows(actions), ElementsAre("Open2", "Open1", "Save1"));
    EXPECT_EQ(designer->FindComponent("Open2")->GetPropValue("Caption"), "Open");

    designer->SelectComponent(designer->FindComponent("Button1"));
    designer->EditAction(TEditAction::Copy);
    actions->setCurrentRow(-1);
    editor->EditAction(TEditAction::Paste);
    EXPECT_THAT(designer::Names(designer->GetComponentsOfClass("TButton")), ElementsAre("Button1"));
    ASSERT_THAT(Rows(actions), ElementsAre("Open2", "Open1", "Save1", "Action1"));
    const auto made = designer->FindComponent("Action1");
    EXPECT_EQ(made->GetPropValue("Caption"), "Go");
    EXPECT_EQ(made->GetPropValue("Hint"), "Starts it");
    EXPECT_EQ(made->GetPropValue("Enabled"), "False");
    EXPECT_EQ(made->GetPropValue("ActionList"), "ActionManager1");
    delete editor;
}

/// An action manager with an action of the category File and one of none.
constexpr char FiledForm[] = R"(object Form1: TForm1
  object ActionManager1: TActionManager
    object Open1: TAction
      Category = 'File'
    end
    object Save1: TAction
    end
  end
end
)";

TEST_F(DesignedBands, ActionsDroppedOnACategoryRowTakeItAndTheAllRowRefusesThem) {
    const auto root = Open(FiledForm);
    const auto designer = root->GetDesigner();
    auto* editor = ShowEditor(designer);
    ASSERT_TRUE(editor);
    auto* categories = editor->findChild<QListWidget*>("CatList");
    auto* actions = editor->findChild<QListWidget*>("ActionsList");
    ASSERT_EQ(categories->count(), 3);  // the none row, File, the all row
    ASSERT_EQ(actions->count(), 1);
    actions->item(0)->setSelected(true);
    const std::unique_ptr<QMimeData> dragged(actions->model()->mimeData(actions->selectionModel()->selectedIndexes()));
    auto dropOn = [&](int row) {
        const QPoint at = categories->visualItemRect(categories->item(row)).center();
        const Qt::DropActions how = Qt::MoveAction;
        QDragEnterEvent enter(at, how, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(categories->viewport(), &enter);
        QDragMoveEvent move(at, how, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(categories->viewport(), &move);
        const bool accepted = move.isAccepted();
        QDropEvent drop(QPointF(at), how, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(categories->viewport(), &drop);
        return accepted;
    };
    EXPECT_FALSE(dropOn(2));
    EXPECT_EQ(designer->FindComponent("Save1")->GetPropValue("Category"), "");
    EXPECT_TRUE(dropOn(1));
    EXPECT_EQ(designer->FindComponent("Save1")->GetPropValue("Category"), "File");
    delete editor;
}

TEST_F(DesignedBands, AnActionGivenAnotherCategoryTakesANamedFilterAlongButLeavesTheNoneRow) {
    const auto root = Open(FiledForm);
    const auto designer = root->GetDesigner();
    auto* editor = ShowEditor(designer);
    ASSERT_TRUE(editor);
    auto* categories = editor->findChild<QListWidget*>("CatList");
    auto* actions = editor->findChild<QListWidget*>("ActionsList");
    const auto open = designer->FindComponent("Open1"), save = designer->FindComponent("Save1");
    categories->setCurrentRow(1);  // File
    editor->FocusAction(open);
    editor->PushSelection();
    ASSERT_EQ(designer->GetSelection().front().Get(), open.Get());
    // As the Object Inspector changes it.
    open->SetPropValue("Category", "Edit");
    designer->Modified();
    EXPECT_EQ(editor->Model().FilterCategory(), "Edit");
    EXPECT_EQ(categories->currentItem()->text().toStdString(), "Edit");
    ASSERT_EQ(actions->count(), 1);
    EXPECT_TRUE(actions->item(0)->isSelected());

    categories->setCurrentRow(0);  // no category
    editor->FocusAction(save);
    save->SetPropValue("Category", "Edit");
    designer->Modified();
    EXPECT_EQ(editor->Model().FilterKind(), TCategoryKind::None);
    EXPECT_EQ(actions->count(), 0);
    delete editor;
}

}  // namespace
}  // namespace caddow
