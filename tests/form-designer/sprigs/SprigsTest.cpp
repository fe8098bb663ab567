/*
 * Checks the tree of sprigs that stands for a form's components and collections, over a fake
 * designer. A test adds components to the designer and has the root rebuild its tree, either with
 * Repopulate or by attaching a window while the tree is out of date. It then looks sprigs up by
 * component with Find and acts on them. Adding, moving and dragging are judged by what reaches the
 * components' properties, not only by the tree. Find is called again after a rebuild, since the
 * rows are replaced then.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "form-designer/properties/PropCollection.h"
#include "form-designer/sprigs/Sprigs.h"
#include "tests/support/DesignFakes.h"

namespace {

using testing::ElementsAre;

/// Writes the tree as "caption(children)" so that one string shows its whole shape.
std::string Shape(const TSprig& sprig) {
    std::string result = sprig.Caption();
    if (sprig.Children().empty())
        return result;
    result += "(";
    // Siblings are set apart by one space, with none after the last, so the text can be compared
    // whole: two leaves A and B below R give "R(A B)".
    for (const auto& child : sprig.Children())
        result += Shape(*child) + (child == sprig.Children().back() ? "" : " ");
    return result + ")";
}

/// Records the brackets of the rebuilds that a window would see, and offers a selection.
struct TWindow : ISprigDesigner {
    // One list takes both calls, so a test sees their order as well as their number.
    std::vector<std::string> Calls;
    // The window does not own these sprigs; a test fills the list again after a rebuild.
    std::vector<TSprig*> Selected;
    void BeforeItemsModified() override { Calls.push_back("before"); }
    void AfterItemsModified() override { Calls.push_back("after"); }
    std::vector<TSprig*> SelectedSprigs() override { return Selected; }
};

// Designer is declared before Root because members are constructed in that order and Root is built
// from it.
struct Sprigs : testing::Test {
    Ref<fake::TDesigner> Designer = New<fake::TDesigner>("Form1");
    TRootSprig Root{Designer};
};

TEST_F(Sprigs, HangsComponentsBelowTheirParentsWhateverTheirOrder) {
    auto button = Designer->Add("Button1", "TButton");
    auto panel = Designer->Add("Panel1", "TPanel");
    button->Parent = panel;  // made before its parent
    Designer->Add("Timer1", "TTimer", false);
    auto bar = Designer->Add("StatusBar1", "TStatusBar");
    bar->AddCollection("Panels", "TStatusPanel", 2);
    Root.Repopulate();
    // Button1 was added first, yet appears only inside Panel1; the three components directly below
    // the form keep the order they were added in.
    EXPECT_EQ(Shape(Root), "Form1: TForm1(Panel1: TPanel(Button1: TButton) Timer1: TTimer "
                           "StatusBar1: TStatusBar(Panels(0 - TStatusPanel 1 - TStatusPanel)))");
    EXPECT_EQ(Root.Find(button)->Parent()->Component(), panel);
    EXPECT_EQ(Root.Find(bar->GetPart("Panels[1]"))->ItemIndex(), 1);
    // Collection items must stay in index order, as their place is part of the form's data.
    EXPECT_FALSE(Root.Find(bar->GetPart("Panels"))->SortsChildren());
    // With false the search does not go down to Button1, which sits one level below Root's own
    // children.
    EXPECT_EQ(Root.Find(button, false), nullptr);
}

TEST_F(Sprigs, KeepsAComponentWhoseParentIsUnknownOrLoopsBelowTheRoot) {
    auto stray = Designer->Add("Label1", "TLabel");
    // Made directly rather than with Add, so the designer does not list this parent and the tree
    // has no sprig to hang Label1 on.
    stray->Parent = New<fake::TComponent>(*Designer, "Elsewhere", "TPanel", true);
    auto first = Designer->Add("Panel1", "TPanel");
    auto second = Designer->Add("Panel2", "TPanel", true, first);
    // Panel2 was made inside Panel1, so now each is the other's parent and neither can be reached
    // from the form. The test asks only that both get a sprig, not which one ends up on top.
    first->Parent = second;
    Root.Repopulate();
    EXPECT_EQ(Root.Find(stray)->Parent(), &Root);
    ASSERT_NE(Root.Find(first), nullptr);
    ASSERT_NE(Root.Find(second), nullptr);
    first->Parent = nullptr;  // the loop would keep both alive
}

TEST_F(Sprigs, RebuildingKeepsEachItemsExpansion) {
    auto panel = Designer->Add("Panel1", "TPanel");
    Designer->Add("Button1", "TButton", true, panel);
    Root.Repopulate();
    Root.Find(panel)->SetExpanded(true);
    Designer->Add("Edit1", "TEdit");
    Root.Repopulate();
    EXPECT_TRUE(Root.Find(panel)->Expanded());
    EXPECT_FALSE(Root.Find(Designer->FindComponent("Edit1"))->Expanded());
}

TEST_F(Sprigs, RebuildsInsideTheWindowsBracketOnceAnUpdateEnds) {
    TWindow window;
    Root.SetSprigDesigner(&window);
    EXPECT_THAT(window.Calls, ElementsAre("before", "after"));  // out of date when attached
    Root.BeginUpdate();
    Root.BeginUpdate();
    Root.ItemsModified(false);
    Root.ItemsModified(false);
    Root.EndUpdate();
    // The two BeginUpdate calls nest: after the first EndUpdate one is still open, so nothing has
    // been rebuilt. The second one rebuilds once for both ItemsModified calls.
    EXPECT_EQ(window.Calls.size(), 2u);
    Root.EndUpdate();
    EXPECT_THAT(window.Calls, ElementsAre("before", "after", "before", "after"));

    Root.SetSprigDesigner(nullptr);
    Designer->Add("Button1", "TButton");
    Root.ItemsModified(false);  // nobody looks: only marked
    EXPECT_TRUE(Root.RepopulateNeeded());
    EXPECT_EQ(Root.Find(Designer->FindComponent("Button1")), nullptr);
}

TEST_F(Sprigs, DragsOnlyControlsOntoContainersThatAreNotTheirOwnOffspring) {
    auto panel = Designer->Add("Panel1", "TPanel");
    auto inner = Designer->Add("Panel2", "TPanel", true, panel);
    auto button = Designer->Add("Button1", "TButton");
    auto edit = Designer->Add("Edit1", "TEdit");
    auto timer = Designer->Add("Timer1", "TTimer", false);
    auto inherited = Designer->Add("Label1", "TLabel");
    inherited->Inherited = true;
    Root.Repopulate();
    const auto sprig = [&](const auto& component) -> TSprig& { return *Root.Find(component); };
    // Each row holds references to sprigs of the current tree, so nothing may rebuild it while the
    // rows are in use. Panel2 shows both sides of one rule: dropping it on Panel1, its present
    // parent, is refused, while Root is a new parent and accepts it.
    const struct {
        TSprig& target;
        TSprig& dragged;
        bool accepted;
    } cases[] = {
        {sprig(panel), sprig(button), true},
        {sprig(inner), sprig(panel), false},   // onto its own child
        {sprig(panel), sprig(panel), false},   // onto itself
        {sprig(panel), sprig(inner), false},   // already there
        {sprig(edit), sprig(button), false},   // no container
        {sprig(panel), sprig(timer), false},   // not a control
        {sprig(panel), sprig(inherited), false},
        {Root, sprig(inner), true},
        {sprig(panel), Root, false},
    };
    for (const auto& [target, dragged, accepted] : cases)
        EXPECT_EQ(target.DragOver(dragged), accepted) << dragged.Caption() << " onto " << target.Caption();

    EXPECT_TRUE(sprig(panel).DragDrop(sprig(button)));
    EXPECT_EQ(button->Parent, panel);
    // A refused drop returns false and must leave the parent set by the drop before it.
    EXPECT_FALSE(sprig(edit).DragDrop(sprig(button)));
    EXPECT_EQ(button->Parent, panel);
}

TEST_F(Sprigs, SelectsOnlyComponentsAndClearsForNone) {
    auto button = Designer->Add("Button1", "TButton");
    auto bar = Designer->Add("StatusBar1", "TStatusBar");
    bar->AddCollection("Panels", "TStatusPanel", 1);
    Root.SelectItems({button, bar->GetPart("Panels[0]")}, false);
    EXPECT_THAT(Designer->Selection, ElementsAre(Ref<IDesignComponent>(button)));
    // Nothing selectable is left after the collection item is dropped, so the earlier selection of
    // Button1 is cleared rather than kept.
    Root.SelectItems({bar->GetPart("Panels[0]")}, false);
    EXPECT_TRUE(Designer->Selection.empty());
}

TEST_F(Sprigs, AddsAnItemToTheSelectedCollection) {
    auto bar = Designer->Add("StatusBar1", "TStatusBar");
    bar->AddCollection("Panels", "TStatusPanel", 1);
    TWindow window;
    // Attaching the window builds the tree, which is why Find works below without Repopulate.
    Root.SetSprigDesigner(&window);
    EXPECT_FALSE(Root.CanAdd());
    window.Selected = {Root.Find(bar)};
    EXPECT_FALSE(Root.CanAdd());
    window.Selected = {Root.Find(bar->GetPart("Panels[0]"))};  // an item adds to its collection
    ASSERT_TRUE(Root.CanAdd());
    EXPECT_EQ(Root.SelectedAddType(0), "Add Item");
    Root.AddToSelected(0);
    EXPECT_EQ(bar->Values["Panels"], "<\nitem\nend\nitem\nend>");
    EXPECT_EQ(Designer->ModifiedCount, 1);
    // The change rebuilt the rows: the window selects among the new ones.
    window.Selected = {Root.Find(bar->GetPart("Panels[0]"))};
    // Index 0 is the one type offered here; an index past it throws.
    EXPECT_THROW(Root.AddToSelected(1), Exception);
}

TEST(SprigText, AppendsAnItemToCollectionText) {
    EXPECT_EQ(AppendCollectionItem("<>"), "<\nitem\nend>");
    // Space around the whole text and before the first "item" goes, the lines inside keep their
    // indentation, and the new item is added without any.
    EXPECT_EQ(AppendCollectionItem(" <\n  item\n    Width = 50\n  end> "), "<\nitem\n    Width = 50\n  end\nitem\nend>");
    EXPECT_THROW(AppendCollectionItem("12"), Exception);
}

TEST(SprigList, FollowsDesignersOpeningAndClosing) {
    TRootSprigList list;
    auto first = New<fake::TDesigner>("Form1");
    auto second = New<fake::TDesigner>("Form2", "TForm2");
    list.DesignerOpened(first);
    list.DesignerOpened(first);
    // A change in a designer not yet listed adds a root for it, while opening the first one twice
    // added just one: two in all.
    list.ItemsModified(second);
    EXPECT_EQ(list.Count(), 2u);
    list.DesignerClosed(first);
    EXPECT_EQ(list.FindRoot(first), nullptr);
    ASSERT_NE(list.FindRoot(second), nullptr);
    EXPECT_EQ(list.FindRoot(second)->Designer(), second);
}

TEST_F(Sprigs, MovesACollectionsItemUpAndDownWithinItsBounds) {
    auto bar = Designer->Add("StatusBar1", "TStatusBar");
    bar->AddCollection("Panels", "TStatusPanel", 3);
    // Distinct widths make each item recognisable, so the order after a move can be read from the
    // text.
    bar->Values["Panels"] = "<\n  item\n    Width = 10\n  end\n  item\n    Width = 20\n  end\n  item\n    Width = 30\n  end>";
    TWindow window;
    Root.SetSprigDesigner(&window);
    // Looks the sprig up by index at each call, so it gives whichever item holds that place after
    // a move.
    const auto item = [&](int index) { return Root.Find(bar->GetPart("Panels[" + std::to_string(index) + "]")); };
    const auto widths = [&] {
        // Reads the order from the stored property rather than from the tree; an item "Width = 20"
        // adds "20 " to the result.
        TCollectionText items(bar->Values["Panels"]);
        std::string result;
        for (const auto& text : items.Items())
            result += Trim(text).substr(std::string("Width = ").size()) + " ";
        return result;
    };

    window.Selected = {item(0)};
    EXPECT_FALSE(Root.CanMoveSelected(true));
    ASSERT_TRUE(Root.CanMoveSelected(false));
    // The result is the item's new index: 0 moves down to 1, and 10 20 30 becomes 20 10 30.
    EXPECT_EQ(Root.MoveSelected(false), 1);
    EXPECT_EQ(widths(), "20 10 30 ");
    EXPECT_EQ(Designer->ModifiedCount, 1);

    window.Selected = {item(2)};
    EXPECT_FALSE(Root.CanMoveSelected(false));
    EXPECT_EQ(Root.MoveSelected(true), 1);
    EXPECT_EQ(widths(), "20 30 10 ");
    // Calling Move directly, without asking CanMoveSelected, throws at the upper bound and leaves
    // the text as it was.
    EXPECT_THROW(item(0)->Move(true), Exception);
    EXPECT_EQ(widths(), "20 30 10 ");

    // Components and the collection itself have no place to move to.
    window.Selected = {Root.Find(bar)};
    EXPECT_FALSE(Root.CanMoveSelected(true) || Root.CanMoveSelected(false));
    // Two items at once cannot be moved, even though the first alone could go down.
    window.Selected = {item(0), item(1)};
    EXPECT_FALSE(Root.CanMoveSelected(false));
    // The window is local to this test and is destroyed before the fixture's Root, so it is
    // detached first.
    Root.SetSprigDesigner(nullptr);
}

}  // namespace
