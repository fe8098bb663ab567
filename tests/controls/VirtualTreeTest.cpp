/*
 * Checks the virtual tree through its public calls and through simulated mouse and key events. The
 * owner supplies texts, nodes and children through handlers, and the tests record when the tree
 * calls them: it asks late, for what is in view or handed out, so that a hundred thousand rows
 * stay cheap. The fixture's tests work on one small tree whose model is checked as it changes,
 * while the column and size tests make their own. Effects that come in later turns of the event
 * loop, such as painting, scroll ranges and sliced freeing, are waited for.
 */
#include "controls/VirtualTree.h"

#include <gmock/gmock.h>

#include <QAbstractItemModelTester>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <chrono>

#include "base/Threads.h"
#include "tests/support/Gui.h"

namespace {

using testing::ElementsAre;

class VirtualTree : public testing::Test {
protected:
    VirtualTree() {
        Tree.OnGetText = [](TVirtualNode& node, int) { return node.DataOr<std::string>(); };
        Tree.resize(300, 200);
        Tree.show();
        // Typed keys and the focus widget depend on an active window, so a test starts only once
        // the tree has one.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Tree));
    }

    TVirtualNode* Add(std::string text, TVirtualNode* parent = nullptr) { return Tree.AddChild(parent, text); }
    // Lists the texts of one walk, joined with spaces. The same walk made backwards with Last and
    // Previous has to give the same order, so one call checks both directions.
    std::string Walk(TWalk walk = TWalk::Existing) {
        TStrings forward, backward;
        for (TVirtualNode* node = Tree.First(walk); node; node = Tree.Next(node, walk))
            forward.push_back(node->As<std::string>());
        for (TVirtualNode* node = Tree.Last(walk); node; node = Tree.Previous(node, walk))
            backward.insert(backward.begin(), node->As<std::string>());
        EXPECT_EQ(forward, backward);
        return Join(forward, " ");
    }
    void Click(QPoint point) { QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, point); }

    // The order matters: the application has to exist before the tree, a widget, is made. The
    // checker comes last, so it goes before the model it watches; in Fatal mode it aborts the run
    // when the model contradicts itself.
    TApplication& App = NeedApplication();
    TVirtualTree Tree{"Tree"};
    QAbstractItemModelTester Checker{Tree.model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(VirtualTree, MakesChildrenWhenTheUserFirstExpands) {
    int calls = 0;
    Tree.OnInitChildren = [&](TVirtualNode& node) {
        ++calls;
        Add(node.As<std::string>() + "1", &node);
    };
    TVirtualNode *a = Add("a"), *b = Add("b");
    Tree.SetHasChildren(a, true);
    Tree.SetHasChildren(b, true);
    Tree.SelectOnly(a);
    EXPECT_EQ(Walk(), "a b");

    // Both nodes only claim to have children. Right opens a and calls OnInitChildren once, and
    // Down reaches the new a1. Walking with TWalk::All then makes b's child as well, but Visible
    // passes over it, since b stays closed.
    QTest::keyClick(&Tree, Qt::Key_Right);
    QTest::keyClick(&Tree, Qt::Key_Down);
    EXPECT_EQ(Tree.FocusedNode(), a->Child(0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Walk(TWalk::All), "a a1 b b1");
    EXPECT_EQ(Walk(TWalk::Visible), "a a1 b");

    Tree.OnCollapsing = [](TVirtualNode&) { return false; };
    // Half the cell's width and 8 pixels more from the centre lands on the expander, just left of
    // the cell. The handler refuses, so a stays open.
    Click(Tree.CellRect(a).center() - QPoint(Tree.CellRect(a).width() / 2 + 8, 0));
    EXPECT_TRUE(a->Expanded());
    EXPECT_EQ(Tree.NodeAt(Tree.CellRect(a).bottomRight() + QPoint(0, 3)), a->Child(0));

    Tree.SetNodeVisible(a, false);
    EXPECT_EQ(Walk(TWalk::Visible), "b");
    EXPECT_EQ(Tree.TopNode(), b);
}

TEST_F(VirtualTree, KeepsSelectionAndExpansionThroughSortingAndMoving) {
    Tree.SetMultiSelect(true);
    TVirtualNode *c = Add("c"), *a = Add("a"), *b = Add("b"), *z = Add("z", c);
    Add("y", c);
    // z lies in the closed c; selecting it opens c, as the visible walk after the sort shows.
    Tree.SelectOnly(z);
    Tree.SetSelected(c, true);
    Tree.SetSelected(a, true);

    Tree.Sort(nullptr, [](auto& x, auto& y) { return x.template As<std::string>() < y.template As<std::string>(); });
    EXPECT_EQ(Walk(TWalk::Visible), "a b c y z");
    EXPECT_THAT(Tree.SelectedNodes(), ElementsAre(a, c, z));
    // With true, z is left out because its parent c is selected too.
    EXPECT_THAT(Tree.SelectedNodes(true), ElementsAre(a, c));
    EXPECT_EQ(Tree.SelectedCount(), 3);

    // The place counts after the node is taken out: from a b c, a at 2 gives b c a. Then b goes
    // between y and z. Moving c below its own child z is ignored, as it would cut the branch off
    // the tree.
    Tree.MoveNode(a, nullptr, 2);
    Tree.MoveNode(b, c, 1);
    Tree.MoveNode(c, z, 0);  // below itself
    EXPECT_EQ(Walk(TWalk::Visible), "c y b z a");
    EXPECT_EQ(Tree.FocusedNode(), z);
    EXPECT_EQ(Tree.FirstSelected(), c);
    EXPECT_EQ(Tree.SelectedText(), "c\nz\na");
}

TEST_F(VirtualTree, DeletingFreesChildrenFirstAndThenTellsOfTheSelection) {
    TStrings log;
    TVirtualNode* parent = Add("parent");
    Add("other");
    Tree.SelectOnly(Add("child", parent));
    Tree.OnFreeNode = [&](TVirtualNode& node) { log.push_back(node.As<std::string>()); };
    // The handler walks the tree as it is told of the change, so the log shows that the deleted
    // nodes are already gone by then and that the change is reported once, after both were freed.
    Tree.OnSelectionChanged.Add([&] { log.push_back("now " + Walk()); });

    Tree.DeleteNode(parent);
    QApplication::processEvents();  // The scrolling that was pending has lost its node.
    EXPECT_THAT(log, ElementsAre("child", "parent", "now other"));
    EXPECT_EQ(Tree.FocusedNode(), nullptr);
    EXPECT_EQ(Tree.SelectedCount(), 0);
}

TEST_F(VirtualTree, ClearingInSlicesEmptiesAtOnceAndFreesTheNodesLater) {
    // The nodes hold copies of this pointer, so its use count tells whether they still live: at 1
    // only the test holds it.
    const auto data = std::make_shared<int>();
    TVirtualNode* parent = Tree.AddChild(nullptr, data);
    Tree.SelectOnly(Tree.AddChild(parent, data));
    Tree.OnEditing = [](TVirtualNode&, int) { return true; };
    ASSERT_TRUE(Tree.EditNode(parent));
    // Starts on a node, so that nullptr afterwards proves that OnFocusChanged was called.
    TVirtualNode* focused = parent;
    Tree.OnFocusChanged.Add([&](TVirtualNode* node) { focused = node; });

    Tree.ClearInSlices();
    EXPECT_EQ(Tree.RootNodeCount(), 0);
    EXPECT_EQ(Tree.First(TWalk::All), nullptr);
    EXPECT_FALSE(Tree.IsEditing());
    EXPECT_EQ(focused, nullptr);
    EXPECT_EQ(Tree.SelectedCount(), 0);
    EXPECT_GT(data.use_count(), 1);
    EXPECT_TRUE(WaitUntil([&] { return data.use_count() == 1; }));

    // Nor do they wait for the tree, which may be gone first.
    auto gone = std::make_unique<TVirtualTree>();
    gone->AddChild(nullptr, data);
    gone->ClearInSlices();
    gone.reset();
    EXPECT_GT(data.use_count(), 1);
    EXPECT_TRUE(WaitUntil([&] { return data.use_count() == 1; }));

    // A handler for their end has them freed at once, as by Clear.
    TStrings freed;
    Tree.OnFreeNode = [&](TVirtualNode& node) { freed.push_back(node.As<std::string>()); };
    Add("child", Add("parent"));
    Tree.ClearInSlices();
    EXPECT_THAT(freed, ElementsAre("child", "parent"));
}

/// A node's children are freed a slice at a time too, not all in the turn that frees the node: a file's million
/// search results are the children of one node.
TEST_F(VirtualTree, ClearingInSlicesFreesTheChildrenOfANodeInSlicesToo) {
    // Each takes its time to free, so that a slice frees a few hundred of them whatever the machine's load.
    struct TSlowToFree {
        std::shared_ptr<int> Token;
        // Keeps the processor busy rather than sleeping, since a sleep can last far longer than 50
        // microseconds. Freeing 2,000 children so takes at least a tenth of a second.
        ~TSlowToFree() {
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
    };
    constexpr int Children = 2'000;
    // Each node's data holds one reference, so the count stands at 2,002 before the clearing: the
    // children, their parent and the test.
    const auto token = std::make_shared<int>();
    TVirtualNode* parent = Tree.AddChild(nullptr, std::make_shared<TSlowToFree>(token));
    Tree.SetChildCount(parent, Children);
    for (int index = 0; index < Children; ++index)
        Tree.Child(parent, index)->Data = std::make_shared<TSlowToFree>(token);

    Tree.ClearInSlices();
    ProcessPostedCalls();
    EXPECT_GT(token.use_count(), Children / 2) << "the node's children were freed in one turn";
    EXPECT_TRUE(WaitUntil([&] { return token.use_count() == 1; }));
}

TEST_F(VirtualTree, EditsInPlaceAndLetsTheOwnerRebuild) {
    TVirtualNode *fixed = Add("fixed"), *name = Add("name");
    std::vector<bool> ends;
    Tree.OnEditing = [&](TVirtualNode& node, int) { return &node != fixed; };
    // Deletes the edited node from inside its own handler, as an owner that rebuilds its list
    // would, so the tree must not use that node once the handler returns.
    Tree.OnNewText = [&](TVirtualNode& node, int, const std::string& text) {
        Tree.DeleteNode(&node);
        name = Add(text);
    };
    Tree.OnEditEnded.Add([&](bool accepted) { ends.push_back(accepted); });
    EXPECT_FALSE(Tree.EditNode(fixed));

    // Escape ends the edit with false and leaves the node alone. Return ends it with true, and the
    // handler puts a node called new in its place. name then points to that node, which the last
    // edit needs.
    for (const auto key : {Qt::Key_Escape, Qt::Key_Return}) {
        const size_t before = ends.size();
        ASSERT_TRUE(Tree.EditNode(name));
        QTest::keyClicks(QApplication::focusWidget(), "new");
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_TRUE(WaitUntil([&] { return ends.size() > before; }));
    }
    EXPECT_EQ(Walk(), "fixed new");

    ASSERT_TRUE(Tree.EditNode(name));
    // Clearing while an editor is open counts as a cancelled edit, hence the third entry, false.
    Tree.Clear();
    EXPECT_FALSE(Tree.IsEditing());
    ASSERT_TRUE(WaitUntil([&] { return ends.size() == 3; }));
    EXPECT_THAT(ends, ElementsAre(false, true, false));
}

TEST_F(VirtualTree, ReportsCheckBoxesAndDoubleClicks) {
    TVirtualNode* node = Add("node");
    Add("child", node);
    Tree.SetChecked(node, false);
    int checks = 0, doubleClicks = 0;
    Tree.OnChecked.Add([&] { ++checks; });
    Tree.OnDoubleClick.Add([&] { ++doubleClicks; });

    const QRect cell = Tree.CellRect(node);
    // Nine pixels in from the cell's left edge lies in the check box, which HitTest confirms
    // before the click relies on it.
    const QPoint box(cell.left() + 9, cell.center().y());
    ASSERT_EQ(Tree.HitTest(box).Part, THitInfo::TPart::CheckBox);
    Click(box);
    EXPECT_EQ(node->CheckState(), TCheckState::Checked);
    EXPECT_EQ(checks, 1);

    Click(cell.center());
    QTest::mouseDClick(Tree.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_FALSE(node->Expanded());
}

TEST_F(VirtualTree, ACtrlClickTakesASelectedRowOutOfTheSelectionAndPutsAnotherIn) {
    Tree.SetMultiSelect(true);
    for (const char* text : {"a", "b", "c"})
        Add(text);
    Tree.OnStartDrag = [](QMimeData&) { return true; };
    ASSERT_TRUE(Tree.dragEnabled());
    // Gives the texts of the selected rows in tree order, whatever the order of the clicks: places
    // 0, 2, 0, 0, 2 give a, ac, c, ac, a.
    const auto ctrlClick = [&](int place) {
        QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          Tree.CellRect(Tree.Child(nullptr, place)).center());
        std::string selected;
        for (TVirtualNode* node : Tree.SelectedNodes())
            selected += node->As<std::string>();
        return selected;
    };
    EXPECT_EQ(ctrlClick(0), "a");
    EXPECT_EQ(ctrlClick(2), "ac");
    EXPECT_EQ(ctrlClick(0), "c");
    EXPECT_EQ(ctrlClick(0), "ac");
    EXPECT_EQ(ctrlClick(2), "a");
}

TEST_F(VirtualTree, ACtrlClickOnTheExpanderOfASelectedRowOpensItAndKeepsTheSelection) {
    Tree.SetMultiSelect(true);
    TVirtualNode *a = Add("a"), *b = Add("b");
    Add("a1", a);
    for (const bool draggable : {false, true}) {
        Tree.OnStartDrag = draggable ? std::function([](QMimeData&) { return true; }) : nullptr;
        // The pass before leaves a open and only b selected, so both are set anew.
        Tree.SetExpanded(a, false);
        Tree.SelectOnly(a);
        Tree.SetSelected(b, true);
        const QPoint expander = Tree.CellRect(a).center() - QPoint(Tree.CellRect(a).width() / 2 + 8, 0);
        QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::ControlModifier, expander);
        EXPECT_TRUE(a->Expanded()) << draggable;
        EXPECT_THAT(Tree.SelectedNodes(), ElementsAre(a, b)) << draggable;
        // A double Ctrl+click on a selected row takes it out once, as its first click does.
        const QPoint onA = Tree.CellRect(a).center();
        QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::ControlModifier, onA);
        QTest::mouseDClick(Tree.viewport(), Qt::LeftButton, Qt::ControlModifier, onA);
        QTest::mouseRelease(Tree.viewport(), Qt::LeftButton, Qt::ControlModifier, onA);
        EXPECT_THAT(Tree.SelectedNodes(), ElementsAre(b)) << draggable;
    }
}

TEST_F(VirtualTree, ACtrlClickOnAnExpanderThatTheTreeRefusesToCloseOrOfAnUnselectedRowKeepsTheSelection) {
    Tree.SetMultiSelect(true);
    TVirtualNode *a = Add("a"), *b = Add("b");
    Add("a1", a);
    Add("b1", b);
    Tree.SetExpanded(a, true);
    Tree.SelectOnly(a);
    // a refuses to close, so the click on its expander changes nothing, selection included. b is
    // closed and not selected; its click opens it without selecting it.
    Tree.OnCollapsing = [&](TVirtualNode& node) { return &node != a; };
    const auto ctrlClickExpander = [&](TVirtualNode* node) {
        const QRect cell = Tree.CellRect(node);
        QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          cell.center() - QPoint(cell.width() / 2 + 8, 0));
    };
    ctrlClickExpander(a);
    EXPECT_TRUE(a->Expanded());
    EXPECT_THAT(Tree.SelectedNodes(), ElementsAre(a));
    ctrlClickExpander(b);
    EXPECT_TRUE(b->Expanded());
    EXPECT_THAT(Tree.SelectedNodes(), ElementsAre(a));
}

TEST_F(VirtualTree, TypingAheadRefinesStepsAndWraps) {
    for (const char* text : {"beta", "alpha", "Bravo", "br x"})
        Add(text);
    // From alpha, b goes on to Bravo, ignoring case; repeating it steps to br x and wraps round to
    // beta. A different second letter refines the search instead, a space counts as part of the
    // text, and q finds nothing, so alpha stays.
    const std::pair<const char*, const char*> cases[] = {{"b", "Bravo"}, {"bb", "br x"},  {"bbb", "beta"},
                                                         {"be", "beta"}, {"br ", "br x"}, {"q", "alpha"}};
    for (const auto& [typed, found] : cases) {
        // Escape ends the search of the case before; otherwise its letters would run on into this
        // one.
        QTest::keyClick(&Tree, Qt::Key_Escape);
        Tree.SelectOnly(Tree.Child(nullptr, 1));
        QTest::keyClicks(&Tree, typed);
        EXPECT_EQ(Tree.SelectedText(), found) << typed;
    }
}

TEST_F(VirtualTree, CtrlSpaceTogglesTheFocusedRowAlsoWhileTypingAhead) {
    Tree.SetMultiSelect(true);
    TVirtualNode *alpha = Add("alpha"), *beta = Add("beta");
    Tree.SelectOnly(alpha);
    QTest::keyClick(&Tree, Qt::Key_B);
    ASSERT_EQ(Tree.FocusedNode(), beta);
    // Right after a typed letter, Ctrl+Space must toggle beta and not add a space to the search:
    // the first press deselects the row, the second selects it again.
    QTest::keyClick(&Tree, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_THAT(Tree.SelectedNodes(), testing::IsEmpty());
    QTest::keyClick(&Tree, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_THAT(Tree.SelectedNodes(), ElementsAre(beta));
}

TEST_F(VirtualTree, CtrlSpaceLeavesTheSearchAsItWasAndTheRowsWhereNoneIsFocused) {
    Tree.SetMultiSelect(true);
    TVirtualNode *alpha = Add("alpha"), *beta = Add("beta"), *spaced = Add("b c");
    Tree.SelectOnly(alpha);
    Tree.SetSelected(spaced, true);
    std::string search;
    Tree.OnSearchTextChanged.Add([&](const std::string& text) { search = text; });
    QTest::keyClick(&Tree, Qt::Key_B);
    ASSERT_EQ(Tree.FocusedNode(), beta);
    Tree.SetSelected(alpha, true);
    // If the space went into the search, "b " would move the focus on to b c. Instead beta is
    // deselected and alpha stays; typing B had already dropped b c from the selection.
    QTest::keyClick(&Tree, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Tree.FocusedNode(), beta);
    EXPECT_THAT(Tree.SelectedNodes(), ElementsAre(alpha));
    // The letter typed next goes on with the search.
    QTest::keyClick(&Tree, Qt::Key_E);
    EXPECT_EQ(search, "be");
    EXPECT_EQ(Tree.FocusedNode(), beta);

    QTest::keyClick(&Tree, Qt::Key_Escape);
    // Without a focused row Ctrl+Space has nothing to toggle, so beta and b c stay selected and
    // the search stays empty.
    Tree.SetFocusedNode(nullptr);
    Tree.SetSelected(spaced, true);
    QTest::keyClick(&Tree, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_THAT(Tree.SelectedNodes(), ElementsAre(beta, spaced));
    EXPECT_EQ(search, "");
}

TEST_F(VirtualTree, OffersADropBetweenRowsAndThenOnTheRow) {
    TVirtualNode* node = Add("node");
    bool onlyOnNodes = false;
    std::vector<TDropMode> modes;
    // Takes what it is offered at first, later only drops on a node. The drop at the row's top is
    // then refused as Above and offered again as OnNode, while the one at 150, below the last row,
    // has no node to fall back on and never arrives. So six tries log five drops.
    Tree.OnDragOver = [&](TTreeDrop& drop) { return !onlyOnNodes || drop.Mode == TDropMode::OnNode; };
    Tree.OnDragDrop = [&](TTreeDrop& drop) { modes.push_back(drop.Mode); };
    const auto dropAt = [&](int y) {
        const QMimeData data;
        QDragEnterEvent enter({50, y}, Qt::CopyAction, &data, Qt::LeftButton, {});
        QDropEvent drop(QPointF(50, y), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(Tree.viewport(), &enter);
        QApplication::sendEvent(Tree.viewport(), &drop);
    };
    const QRect row = Tree.CellRect(node);
    for (const int y : {row.top(), row.center().y(), row.bottom(), 150})
        dropAt(y);
    onlyOnNodes = true;
    dropAt(row.top());
    dropAt(150);
    using enum TDropMode;
    EXPECT_THAT(modes, ElementsAre(Above, OnNode, Below, Nowhere, OnNode));
}

TEST_F(VirtualTree, ScrollsSidewaysToALongRow) {
    TVirtualNode* node = Add(std::string(300, 'x'));
    // The scroll range follows the widest row: it grows for the 300 letters and goes back to 0
    // once that row is deleted.
    EXPECT_TRUE(WaitUntil([&] { return Tree.horizontalScrollBar()->maximum() > 0; }));
    Add("short");
    Tree.DeleteNode(node);
    EXPECT_TRUE(WaitUntil([&] { return Tree.horizontalScrollBar()->maximum() == 0; }));
}

/// With its header or without it, as the Object Inspector's list has them.
TEST(VirtualTreeColumns, FitANarrowViewAndAClickOnAWideCellKeepsTheFirstInSight) {
    NeedApplication();
    for (const auto header : {TVirtualTree::THeader::Shown, TVirtualTree::THeader::Hidden}) {
        SCOPED_TRACE(header == TVirtualTree::THeader::Shown ? "shown" : "hidden");
        TVirtualTree tree;
        tree.OnGetText = [](TVirtualNode&, int column) { return column == 0 ? "i" : "42"; };
        tree.AddColumn("Name", 120, header);
        // The widths add up to 416 for a tree 310 wide, so the last column is cut to what the
        // first leaves over.
        tree.AddColumn("Value", 296, header);
        tree.resize(310, 200);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        EXPECT_EQ(tree.header()->isVisible(), header == TVirtualTree::THeader::Shown);
        tree.AddChild(nullptr);
        tree.AddChild(nullptr);
        const QModelIndex value = tree.model()->index(1, 1);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(value).center());
        ASSERT_TRUE(WaitUntil([&] { return tree.currentIndex() == value; }));
        EXPECT_EQ(tree.horizontalScrollBar()->maximum(), 0);
        // Making a clicked cell current can scroll a view towards it; here the first column must
        // not move.
        EXPECT_EQ(tree.horizontalScrollBar()->value(), 0);
        EXPECT_EQ(tree.columnWidth(0), 120);
        EXPECT_EQ(tree.columnWidth(0) + tree.columnWidth(1), tree.viewport()->width());

        // Wider, the last column takes the rest; narrower than the first, the view scrolls after all.
        tree.resize(600, 200);
        ASSERT_TRUE(WaitUntil([&] { return tree.columnWidth(1) == tree.viewport()->width() - 120; }));
        tree.resize(100, 200);
        EXPECT_TRUE(WaitUntil([&] { return tree.horizontalScrollBar()->maximum() > 0; }));
    }
}

TEST(VirtualTreeSize, AsksOnlyForTheRowsInView) {
    NeedApplication();
    TVirtualTree tree;
    std::set<int> asked;
    tree.OnGetText = [&](TVirtualNode& node, int) {
        // A set of places, so the two columns of a row count once. Fewer than 200 of the 100,000
        // rows may be asked for, although the tree was told to scroll to the last before it was
        // shown.
        asked.insert(node.Index());
        return "row";
    };
    tree.AddColumn("Name", 100);
    tree.AddColumn("Value", 100);
    tree.SetRootNodeCount(100'000);
    tree.ScrollIntoView(tree.Last());
    tree.show();
    EXPECT_TRUE(WaitUntil([&] { return asked.contains(99'999); }));
    EXPECT_LT(asked.size(), 200u);
}

TEST(VirtualTreeSize, InitialisesTheChildrenOfAGreatCountAsTheyAreSeen) {
    NeedApplication();
    TVirtualTree tree;
    std::set<int> initialised;
    size_t freed = 0;
    // Nodes get their data here, when first seen or handed out, not when the count is set. Places
    // ending in 3 also claim children, such as 3 and 50,003.
    tree.OnInitNode = [&](TVirtualNode& node) {
        initialised.insert(node.Index());
        node.Data = "row " + std::to_string(node.Index());
        if (node.Index() % 10 == 3)
            tree.SetHasChildren(&node, true);
    };
    tree.OnInitChildren = [&](TVirtualNode& node) { tree.SetChildCount(&node, 2); };
    tree.OnGetText = [](TVirtualNode& node, int) { return node.DataOr<std::string>(); };
    // Counts only nodes with a text, and a text comes from OnInitNode alone, so at the end freed
    // has to equal the number of initialised nodes.
    tree.OnFreeNode = [&](TVirtualNode& node) { freed += !node.DataOr<std::string>().empty(); };
    tree.SetRootNodeCount(100'000);
    EXPECT_TRUE(initialised.empty());

    tree.resize(300, 200);
    tree.show();
    // The view asks the first row for its height before it paints.
    ASSERT_TRUE(WaitUntil([&] { return initialised.contains(5); }));
    EXPECT_LT(initialised.size(), 200u);
    // A row that gained children as it was shown offers to open.
    const QModelIndex fourth = tree.model()->index(3, 0, {});
    EXPECT_TRUE(tree.model()->hasChildren(fourth));
    EXPECT_EQ(tree.model()->data(fourth).toString(), "row 3");

    // Whatever hands a node out, the tree or the node's neighbours, initialises it first.
    TVirtualNode* far = tree.Child(nullptr, 50'000);
    EXPECT_EQ(far->DataOr<std::string>(), "row 50000");
    EXPECT_EQ(far->NextSibling()->DataOr<std::string>(), "row 50001");
    EXPECT_EQ(far->PreviousSibling()->DataOr<std::string>(), "row 49999");
    EXPECT_EQ(tree.Last()->DataOr<std::string>(), "row 99999");
    EXPECT_TRUE(tree.Child(nullptr, 50'003)->HasChildren());
    EXPECT_EQ(tree.Next(tree.Child(nullptr, 70'000), TWalk::All)->DataOr<std::string>(), "row 70001");
    EXPECT_LT(initialised.size(), 400u);
    // Children inserted among them wait as well.
    tree.InsertChildren(nullptr, 60'000, 2);
    EXPECT_EQ(tree.RootNodeCount(), 100'002);
    EXPECT_FALSE(initialised.contains(60'001));
    EXPECT_EQ(tree.Child(nullptr, 60'001)->DataOr<std::string>(), "row 60001");

    // Only the nodes that were initialised had anything to free.
    const size_t seen = initialised.size();
    tree.Clear();
    EXPECT_EQ(freed, seen);
}

TEST(VirtualTreeSize, SelectsAGreatCountWithoutInitialisingItAndHandsTheSelectedOutInOrder) {
    NeedApplication();
    TVirtualTree tree;
    std::set<std::pair<int, int>> initialised;  // level and place
    tree.OnInitNode = [&](TVirtualNode& node) {
        initialised.emplace(node.Level(), node.Index());
        // Expands the node from inside its own initialisation. That counts its 100,000 children
        // but must not initialise them.
        if (node.Level() == 0 && node.Index() == 0)
            tree.SetExpanded(&node, true);
    };
    tree.OnInitChildren = [&](TVirtualNode& node) { tree.SetChildCount(&node, 100'000); };
    tree.OnGetText = [](TVirtualNode& node, int) { return std::to_string(node.Index()); };
    tree.SetMultiSelect(true);
    tree.SetRootNodeCount(3);
    tree.SetHasChildren(tree.Child(nullptr, 0), true);
    tree.SetExpanded(tree.Child(nullptr, 0), true);
    tree.resize(300, 200);
    tree.show();
    ASSERT_TRUE(WaitUntil([&] { return initialised.contains({1, 3}); }));
    const size_t seen = initialised.size();

    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_A, Qt::ControlModifier);
    // The 3 root nodes and 100,000 children are selected without one more being initialised.
    // InitialisedSelectedNodes gives just the part that had been seen before.
    EXPECT_EQ(tree.SelectedCount(), 100'003);
    EXPECT_EQ(initialised.size(), seen);
    EXPECT_EQ(tree.InitialisedSelectedNodes().size(), seen);
    TVirtualNode* folder = tree.Child(nullptr, 0);
    EXPECT_TRUE(tree.IsSelected(folder->InitialisedChild(0)));

    // Handed out one at a time, in tree order, each only when reached.
    TVirtualNode* node = tree.FirstSelected();
    EXPECT_EQ(node, folder);
    // Steps through the children 0 to 59,999, initialising them on the way, so 60,000 must still
    // be untouched. After the last child the selection goes on with the second root node, and
    // after the third it ends with null.
    for (int place = 0; place < 60'000; ++place)
        ASSERT_EQ(node = tree.NextSelected(node), folder->InitialisedChild(place)) << place;
    EXPECT_FALSE(initialised.contains({1, 60'000}));
    EXPECT_EQ(tree.NextSelected(folder->Child(99'999)), tree.Child(nullptr, 1));
    EXPECT_EQ(tree.NextSelected(tree.Child(nullptr, 2)), nullptr);

    // A run chosen by places is selected as it stands too.
    tree.SelectOnly(nullptr);
    // Both ends are included: 70,000 to 70,009 is ten children, and the third root node makes
    // eleven. Taking out 70,002 to 70,007 removes six and leaves five, so 70,001 is followed by
    // 70,008.
    tree.SelectChildren(folder, 70'000, 70'009);
    tree.SelectChildren(nullptr, 2, 2);
    EXPECT_EQ(tree.SelectedCount(), 11);
    EXPECT_FALSE(initialised.contains({1, 70'000}));
    EXPECT_EQ(tree.FirstSelected(), folder->Child(70'000));
    EXPECT_EQ(tree.NextSelected(folder->Child(70'009)), tree.Child(nullptr, 2));
    EXPECT_EQ(tree.SelectedNodes().size(), 11u);
    // And the selection taken from part of one.
    tree.SelectChildren(folder, 70'002, 70'007, false);
    EXPECT_EQ(tree.SelectedCount(), 5);
    EXPECT_EQ(tree.NextSelected(folder->Child(70'001)), folder->Child(70'008));
}

}  // namespace

// A tree whose only column its header sizes to its contents, as the options dialogs' page tree: once shown it comes to
// rest, where it laid itself out and painted again and again while it was open, its contents narrower than the view.
TEST_F(VirtualTree, AnOnlyColumnThatItsHeaderSizesToItsContentsComesToRest) {
    Tree.header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (int row = 0; row < 40; ++row)
        Add("Row " + std::to_string(row));
    // Lets the tree finish its first layout and painting, since the filter is to count only what
    // comes after.
    QTest::qWait(300);
    struct TPaints : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            Count += event->type() == QEvent::Paint;
            return false;
        }
    } paints;
    Tree.viewport()->installEventFilter(&paints);
    // Nothing changes in this time, so a single paint would mean that the tree is still laying
    // itself out.
    QTest::qWait(300);
    EXPECT_EQ(paints.Count, 0);
}
