/*
 * The object tree window is tested against a fake designer, in both directions. The designer's
 * notices (selection changed, items modified, item deleted, designer closed) are sent to the
 * window by hand, and its rows are then checked; rows are selected, clicked, dragged and moved,
 * and the fake's records are checked. The palette fixture adds the services that let a picked tool
 * make a component on a clicked row. The designer must reach the window through SelectionChanged
 * before there are rows to look up.
 */
#include <QMimeData>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/VirtualTree.h"
#include "pellam/packages/designer/ObjectTreeView.h"
#include "pellam/packages/palette/PaletteIcons.h"
#include "tests/support/DesignFakes.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

using testing::ElementsAre;

// The captions come in the order SelectedSprigs gives, which is the tree's and not that in which
// the components were selected.
std::vector<std::string> SelectedCaptions(TObjectTreeView& window) {
    std::vector<std::string> captions;
    for (TSprig* sprig : window.SelectedSprigs())
        captions.push_back(sprig->Caption());
    return captions;
}

// A base of the fixture, so the application exists before the Window member, a widget, is
// constructed.
struct TNeedsApplication {
    TNeedsApplication() { NeedApplication(); }
};

// Form1 holds Edit1, Panel1 with Button1 in it, and Timer1: with the form itself, five components.
struct ObjectTree : testing::Test, TNeedsApplication {
    ObjectTree() {
        Panel = Designer->Add("Panel1", "TPanel");
        Button = Designer->Add("Button1", "TButton", true, Panel);
        Edit = Designer->Add("Edit1", "TEdit");
        Timer = Designer->Add("Timer1", "TTimer", false);
        Window.show();
        // This call hands the designer to the window and fills the tree, so it comes after the
        // components are added. The selection is empty.
        Window.SelectionChanged(Designer, {});
    }

    // Goes from the component to its sprig and from there to the row, afresh on each call, so it
    // can be used again after a rebuild. It needs a root sprig, which is gone once the designer is
    // closed.
    TVirtualNode* Row(const Ref<fake::TComponent>& component) {
        return Window.NodeOf(Window.GetRootSprig()->Find(component));
    }

    // Declared before Window, the designer is destroyed after it and outlives the window that
    // shows it.
    Ref<fake::TDesigner> Designer = New<fake::TDesigner>("Form1");
    Ref<fake::TComponent> Panel, Button, Edit, Timer;
    TObjectTreeView Window;
};

TEST_F(ObjectTree, ShowsTheDesignedItemsSortedBelowTheRootWhichStaysOpen) {
    TVirtualTree& tree = Window.TreeView();
    ASSERT_EQ(tree.RootNodeCount(), 1);
    TVirtualNode* root = tree.Child(nullptr, 0);
    EXPECT_EQ(tree.SelectedText(), "");
    std::vector<std::string> captions;
    for (int i = 0; i < root->ChildCount(); ++i)
        captions.push_back(tree.OnGetText(*root->Child(i), 0));
    // Panel1 was added before Edit1, so this order comes from sorting. Button1 is missing because
    // it sits below Panel1.
    EXPECT_THAT(captions, ElementsAre("Edit1: TEdit", "Panel1: TPanel", "Timer1: TTimer"));
    EXPECT_TRUE(root->Expanded());
    // Collapsing the root has no effect.
    tree.SetExpanded(root, false);
    EXPECT_TRUE(root->Expanded());
    EXPECT_EQ(Row(Button)->Parent(), Row(Panel));
}

TEST_F(ObjectTree, ComponentsShowTheirClassesPaletteIcons) {
    const auto image = [&](const Ref<fake::TComponent>& component) {
        // The icon is drawn at 16 pixels and turned into an image, so that pixels are compared and
        // not icon objects.
        return Window.TreeView().OnGetImage(*Row(component), 0).pixmap(16).toImage();
    };
    const auto bitmap = LoadPaletteBitmap("TButton", pisSmall, false);
    ASSERT_TRUE(bitmap);
    // The expected bitmap goes through a pixmap as well, which gives both images the same pixel
    // format; images of different formats would not compare equal.
    EXPECT_EQ(image(Button), QPixmap::fromImage(*bitmap).toImage().scaled(16, 16));
    // A class the palette has no icon of keeps the tree's own.
    auto odd = Designer->Add("Odd1", "TNoSuchClass");
    // Adding to the fake designer does not by itself give the tree a row; this notice does.
    Window.ItemsModified(Designer);
    EXPECT_FALSE(Window.TreeView().OnGetImage(*Row(odd), 0).isNull());
    EXPECT_NE(image(odd), image(Button));
}

TEST_F(ObjectTree, FollowsTheDesignersSelectionWithoutSendingItBack) {
    const int calls = Designer->SelectionCalls;
    Window.SelectionChanged(Designer, {Button, Edit});
    EXPECT_THAT(SelectedCaptions(Window), ElementsAre("Edit1: TEdit", "Button1: TButton"));  // in tree order
    // An unchanged count shows that the window did not answer the designer's notice with a
    // selection of its own, which could go back and forth.
    EXPECT_EQ(Designer->SelectionCalls, calls);
    EXPECT_FALSE(Window.SyncSelectRequested());

    // An item the tree does not show yet: the others are selected, and a resync is asked for.
    auto later = Designer->Add("Label1", "TLabel");
    // Label1 was added without ItemsModified, so there is no row for it yet.
    Window.SelectionChanged(Designer, {Edit, later});
    EXPECT_THAT(SelectedCaptions(Window), ElementsAre("Edit1: TEdit"));
    EXPECT_TRUE(Window.SyncSelectRequested());
}

// One notice both fills a new window and selects in it. The rows are there in time for Button1, so
// no resync is asked for.
TEST_F(ObjectTree, AWindowOpenedLaterShowsWhatTheDesignerHasSelected) {
    TObjectTreeView later;
    later.show();
    later.SelectionChanged(Designer, {Button});
    EXPECT_THAT(SelectedCaptions(later), ElementsAre("Button1: TButton"));
    EXPECT_FALSE(later.SyncSelectRequested());
}

TEST_F(ObjectTree, SelectingRowsSelectsInTheDesigner) {
    Window.TreeView().SelectOnly(Row(Timer));
    EXPECT_THAT(Designer->Selection, ElementsAre(Ref<IDesignComponent>(Timer)));
    // SetSelected adds to the selection where SelectOnly replaced it, so Timer1 and Button1 are
    // now both selected.
    Window.TreeView().SetSelected(Row(Button), true);
    EXPECT_EQ(Designer->Selection.size(), 2u);
    Window.TreeView().clearSelection();
    EXPECT_TRUE(Designer->Selection.empty());
}

TEST_F(ObjectTree, KeepsTheSelectionAcrossARebuild) {
    Window.SelectionChanged(Designer, {Button});
    Designer->Add("Label1", "TLabel");
    Window.ItemsModified(Designer);
    EXPECT_THAT(SelectedCaptions(Window), ElementsAre("Button1: TButton"));
    // The new row proves that the tree was really rebuilt; without it, the kept selection would
    // show nothing.
    EXPECT_NE(Window.NodeOf(Window.GetRootSprig()->Find(Designer->FindComponent("Label1"))), nullptr);
}

TEST_F(ObjectTree, SeveralDeletionsRebuildOnce) {
    Designer->Selection = {Edit, Timer};
    Window.SelectionChanged(Designer, Designer->Selection);
    // The window asks for the edit state before it passes on the key, so the fake has to allow
    // deletion.
    Designer->EditState = TEditState{TEditAbility::CanDelete};
    QTest::keyClick(&Window.TreeView(), Qt::Key_Delete);
    EXPECT_THAT(Designer->Actions, ElementsAre(TEditAction::Delete));
    // Counted after the key press, so that only the two notices below add to it.
    const int before = Designer->GetComponentsCalls;
    Window.ItemDeleted(Designer, Edit);
    Window.ItemDeleted(Designer, Timer);
    // Lets a rebuild left to the event loop run; the second pass would bring out a further one,
    // which the count below would show.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(Designer->GetComponentsCalls, before + 1);
    // Of the form's three children Panel1 is left.
    EXPECT_EQ(Window.TreeView().Child(nullptr, 0)->ChildCount(), 1);
}

// A drop is refused on Button1, which cannot hold Edit1, and also when it comes from another
// source, even onto Panel1. The drop itself follows an accepted OnDragOver, as in a real drag.
TEST_F(ObjectTree, DragsAControlOntoAPanel) {
    TVirtualTree& tree = Window.TreeView();
    Window.SelectionChanged(Designer, {Edit});
    QMimeData data;
    ASSERT_TRUE(tree.OnStartDrag(data));
    TTreeDrop onButton{data, &tree, Row(Button), TDropMode::OnNode, {}, Qt::MoveAction};
    EXPECT_FALSE(tree.OnDragOver(onButton));
    TTreeDrop onPanel{data, &tree, Row(Panel), TDropMode::OnNode, {}, Qt::MoveAction};
    TTreeDrop fromElsewhere{data, nullptr, Row(Panel), TDropMode::OnNode, {}, Qt::MoveAction};
    EXPECT_FALSE(tree.OnDragOver(fromElsewhere));
    ASSERT_TRUE(tree.OnDragOver(onPanel));
    tree.OnDragDrop(onPanel);
    EXPECT_EQ(Edit->Parent, Panel);
    // The row is looked up again, since the move changes the tree as well as the component's
    // parent.
    EXPECT_EQ(Row(Edit)->Parent(), Row(Panel));
    EXPECT_THAT(Designer->Selection, ElementsAre(Ref<IDesignComponent>(Edit)));
}

TEST_F(ObjectTree, DoubleClickEditsTheOneSelectedComponent) {
    Window.SelectionChanged(Designer, {Button});
    TVirtualTree& tree = Window.TreeView();
    tree.OnDoubleClick.Send(THitInfo{Row(Button), 0, THitInfo::TPart::Item});
    EXPECT_THAT(Designer->Edited, ElementsAre("Button1"));
}

TEST_F(ObjectTree, PrintsWhileAFormIsShown) {
    EXPECT_TRUE(Window.GetEditState().Has(TEditAbility::CanPrint));
    // The print command asks first; cancelling it prints nothing and keeps the tree as it was.
    bool asked = false;
    // The handler is queued first, because EditAction does not return until the dialog is closed.
    OnNextDialog([&asked](QWidget& dialog) {
        asked = dialog.objectName() == "ObjectTreeViewPrintForm";
        static_cast<QDialog&>(dialog).reject();
    });
    // A cancelled print still counts as a handled command, so the result is true.
    EXPECT_TRUE(Window.EditAction(TEditAction::Print));
    EXPECT_TRUE(asked);
    EXPECT_NE(Row(Button), nullptr);
}

TEST_F(ObjectTree, UpAndDownMoveACollectionItemWhichStaysSelected) {
    auto bar = Designer->Add("StatusBar1", "TStatusBar");
    bar->AddCollection("Panels", "TStatusPanel", 2);
    // The widths 10 and 20 mark the two items, so their order can be read from the text
    // afterwards.
    bar->Values["Panels"] = "<\n  item\n    Width = 10\n  end\n  item\n    Width = 20\n  end>";
    Window.ItemsModified(Designer);
    TVirtualNode* first = Window.NodeOf(Window.GetRootSprig()->Find(bar->GetPart("Panels[0]")));
    ASSERT_TRUE(first);
    Window.TreeView().SelectOnly(first);
    // Update works out whether each action is enabled for the selected row: the first of two items
    // can go down but not up.
    Window.ItemUp->Update();
    Window.ItemDown->Update();
    EXPECT_FALSE(Window.ItemUp->isEnabled());
    ASSERT_TRUE(Window.ItemDown->isEnabled());
    Window.ItemDown->trigger();
    EXPECT_THAT(bar->Values["Panels"], testing::MatchesRegex(".*Width = 20.*Width = 10.*"));
    // The selected item has moved from index 0 to 1 and its caption with it, so the selection
    // followed the item and not the position.
    EXPECT_THAT(SelectedCaptions(Window), ElementsAre("1 - TStatusPanel"));
    Window.ItemUp->Update();
    EXPECT_TRUE(Window.ItemUp->isEnabled());
}



/// A palette tool that makes its class's component where the designer is told.
struct TTool : tavrin::TBasePaletteItem, IOTAComponentPaletteItem, IInternalPaletteItem {
    // The class name set here is what CreateComponent uses; the setters below ignore their
    // arguments.
    explicit TTool(std::string className) : TBasePaletteItem(className, "Standard." + className), Class(className) {}
    void SetPackageName(const std::string&) override {}
    void SetClassName(const std::string&) override {}
    void SetUnitName(const std::string&) override {}
    std::string GetClassName() override { return Class; }
    std::string GetPackageName() override { return {}; }
    std::string GetUnitName() override { return {}; }
    Ref<IDesignComponent> CreateComponent(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& parent,
                                          const TRect&) override {
        // The rectangle is not passed on; the designer is given no position.
        return designer->CreateComponent(Class, parent, std::nullopt);
    }
    std::string Class;
};

// The base fixture has already filled its window when this constructor runs. Tear-down goes in the
// reverse order of set-up, and the designers are uninstalled while the Designers member still
// exists.
struct ObjectTreePalette : ObjectTree {
    ObjectTreePalette() {
        InstallDesigners(Designers);
        tavrin::InitPersonalityServices();
        tavrin::InitPalMgr();
    }
    ~ObjectTreePalette() override {
        tavrin::DonePalMgr();
        tavrin::DonePersonalityServices();
        InstallDesigners(nullptr);
    }

    void Pick(const std::string& className) { Service<IOTAPaletteServices>()->SetSelectedTool(New<TTool>(className)); }
    // The point is in the coordinates of the tree's viewport, to which the tests send their mouse
    // events.
    QPoint At(const Ref<fake::TComponent>& component) {
        return Window.TreeView().CellRect(Row(component)).center();
    }
    /// The classes the palette's tools make, as the design library describes them.
    Ref<fake::TDesigners> Designers = [] {
        auto designers = New<fake::TDesigners>();
        designers->Classes = New<fake::TClasses>(std::vector<TClassDescription>{
            {.Name = "TButton", .IsControl = true},
            {.Name = "TTimer"},
            {.Name = "TPanel", .Ancestors = {"TCustomPanel"}, .IsControl = true}});
        return designers;
    }();
};

TEST_F(ObjectTreePalette, ClickingARowMakesThePickedToolsComponentOnIt) {
    QWidget* rows = Window.TreeView().viewport();
    Pick("TButton");
    // An edit holds no controls: the panel and the form do. A move to where the pointer already stands, as an
    // earlier test may have left it, is no move: arrive from beside it.
    QTest::mouseMove(rows, At(Edit) + QPoint(1, 0));
    QTest::mouseMove(rows, At(Edit));
    EXPECT_EQ(rows->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseMove(rows, {5, rows->height() - 5});  // below the rows
    EXPECT_EQ(rows->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseMove(rows, At(Panel));
    EXPECT_EQ(rows->cursor().shape(), Qt::DragCopyCursor);
    QTest::mouseClick(rows, Qt::LeftButton, {}, At(Panel));
    // The sixth component, after the fixture's five.
    ASSERT_EQ(Designer->Components.size(), 6u);
    const auto& button = Designer->Components.back();
    EXPECT_EQ(button->Parent, Panel);
    EXPECT_THAT(Designer->Selection, ElementsAre(Ref<IDesignComponent>(button)));
    ASSERT_NE(Row(button), nullptr);
    EXPECT_EQ(Row(button)->Parent(), Row(Panel));
    // The tool is put back once used; the next click selects as ever.
    EXPECT_EQ(Service<IOTAPaletteServices>()->GetSelectedTool(), nullptr);
    EXPECT_EQ(rows->cursor().shape(), Qt::ArrowCursor);
    // With no tool picked, the click makes nothing: the count stays at six and Edit1 is selected.
    QTest::mouseClick(rows, Qt::LeftButton, {}, At(Edit));
    EXPECT_THAT(Designer->Selection, ElementsAre(Ref<IDesignComponent>(Edit)));
    EXPECT_EQ(Designer->Components.size(), 6u);
}

TEST_F(ObjectTreePalette, ANonVisualComponentGoesOnlyOnTheFormAndShiftKeepsTheTool) {
    QWidget* rows = Window.TreeView().viewport();
    Pick("TTimer");
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ShiftModifier, At(Panel));
    // The panel refuses the timer, so there are still five components, and the tool stays picked
    // for the next click.
    EXPECT_EQ(Designer->Components.size(), 5u);
    // The form is the one top-level row.
    const QPoint form = Window.TreeView().CellRect(Window.TreeView().Child(nullptr, 0)).center();
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ShiftModifier, form);
    ASSERT_EQ(Designer->Components.size(), 6u);
    EXPECT_EQ(Designer->Components.back()->Parent, Designer->RootComponent);
    EXPECT_NE(Service<IOTAPaletteServices>()->GetSelectedTool(), nullptr);
}

TEST_F(ObjectTree, ClosingTheDesignerEmptiesTheTree) {
    Window.DesignerClosed(Designer, false);
    EXPECT_EQ(Window.GetRootSprig(), nullptr);
    EXPECT_EQ(Window.TreeView().RootNodeCount(), 0);
    // The edit state is back to its default, so printing is no longer offered.
    EXPECT_EQ(Window.GetEditState(), TEditState{});
}

}  // namespace
}  // namespace pellam
