#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "base/Scope.h"
#include "base/Threads.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/structure/TestStructure.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

/// A context whose nodes keep their own states, as a parsed unit's do.
struct TNodesKeepStates : TTestContext, IOTAStructureNodeStatePreserver {
    TOTANodePreservationMode GetNodePreservationMode() override { return TOTANodePreservationMode::ByNode; }
    void PreserveNodeStates() override {}
    void RestoreNodeState(const Ref<IOTAStructureNode>&) override {}
};

/// How many of the folder's nodes have rows that the tree initialised.
auto InitialisedRows(const TTestNode& folder) {
    return std::ranges::count_if(folder.Children, [](const auto& node) { return node->Data != 0; });
}

/// The context, multi-select with one open folder of 20,000 routines, is shown, and once the folder's first row is made
/// the user presses Ctrl+A in the tree. Answers the folder; null when its first row never came.
Ref<TTestNode> SelectAllOfAGreatFolder(TTestStructureService& service, TVirtualTree& tree,
                                       const Ref<TNodesKeepStates>& context) {
    context->Options = unsigned(TOTAStructureTreeOption::MultiSelect);
    auto folder = AddOpenFolder(*context, 20'000);
    service.SetStructureContext(context);
    if (!WaitUntil([&] { return folder->Children[0]->Data != 0; }))
        return nullptr;
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_A, Qt::ControlModifier);
    return folder;
}

TEST_F(StructureTest, ShowsTheChildrenOfAllRootsAndMakesRowsWhenFirstShown) {
    auto context = Unit();
    context->AddRoot();  // no children
    context->AddRoot()->Add("Extra");
    Service->SetStructureContext(context);
    EXPECT_EQ(Rows(), "Classes+ Uses+ Extra");
    Tree().SetExpanded(Row("Classes"), true);
    EXPECT_EQ(Rows(), "Classes(TForm1+ TData+) Uses+ Extra");
    EXPECT_TRUE(context->Roots[0]->Children[0]->Expanded);

    // A context whose roots have no children empties the tree.
    auto empty = New<TTestContext>();
    empty->AddRoot();
    Service->SetStructureContext(empty);
    EXPECT_EQ(Rows(), "");
}

TEST_F(StructureTest, ARebuildKeepsExpandedAndSelectedRowsByTheirCaptions) {
    auto context = Unit();
    Service->SetStructureContext(context);
    Tree().SetExpanded(Row("Classes"), true);
    Tree().SetExpanded(Row("TForm1"), true);
    Tree().SelectOnly(Row("FCount"));
    ASSERT_EQ(Rows(), "Classes(TForm1([FCount] Button1Click) TData+) Uses+");

    // The user types a new field and pauses: the parser gives new nodes of the same captions, and one more.
    auto typed = Unit();
    auto form = typed->Roots[0]->Children[0]->Children[0];
    form->Children.insert(form->Children.begin() + 1, New<TTestNode>("FName"));
    form->Children[1]->Parent = form;
    typed->Roots[0]->Children[0]->Caption = "CLASSES";  // captions compare ignoring case
    Service->SetStructureContext(typed);
    EXPECT_EQ(Rows(), "CLASSES(TForm1([FCount] FName Button1Click) TData+) Uses+");

    // Renaming an ancestor loses what lay below it.
    auto renamed = Unit();
    renamed->Roots[0]->Children[0]->Children[0]->Caption = "TMainForm";
    Service->SetStructureContext(renamed);
    EXPECT_EQ(Rows(), "Classes(TMainForm+ TData+) Uses+");
}

TEST_F(StructureTest, NodesOrTheContextMayKeepTheStatesThemselves) {
    struct TPreservingContext : TTestContext, IOTAStructureNodeStatePreserver {
        TOTANodePreservationMode GetNodePreservationMode() override { return Mode; }
        void PreserveNodeStates() override { ++Preserved; }
        void RestoreNodeState(const Ref<IOTAStructureNode>& node) override { Restored.push_back(node->GetCaption()); }
        TOTANodePreservationMode Mode = TOTANodePreservationMode::ByNode;
        int Preserved = 0;
        std::vector<std::string> Restored;
    };
    auto context = New<TPreservingContext>();
    auto root = context->AddRoot();
    auto a = root->Add("A");
    a->Add("A1")->Selected = true;
    a->Expanded = true;
    root->Add("B")->Add("B1");
    Service->SetStructureContext(context);
    EXPECT_EQ(Rows(), "A([A1]) B+");

    // What the tree showed does not count: only what the nodes say.
    Tree().SetExpanded(Row("B"), true);
    context->Roots[0]->Children[1]->Expanded = false;
    a->Children[0]->Selected = false;
    a->Children[0]->Focused = true;
    Service->StructureChanged(false);
    EXPECT_EQ(Rows(), "A(A1) B+");
    EXPECT_EQ(Tree().FocusedNode(), Row("A1"));
    EXPECT_EQ(context->Preserved, 0);

    context->Mode = TOTANodePreservationMode::ByContext;
    Service->StructureChanged(false);
    EXPECT_EQ(context->Preserved, 1);
    EXPECT_THAT(context->Restored, ElementsAre("A", "A1", "B"));
}

TEST_F(StructureTest, NodesKeepTheStatesOfRowsFarBelowTheVisiblePartAcrossARebuild) {
    auto context = New<TNodesKeepStates>();
    auto folder = AddOpenFolder(*context, 5000);
    folder->Children[4800]->Add("Inner");
    folder->Children[4800]->Expanded = true;
    folder->Children[4000]->Selected = true;
    folder->Children[4500]->Focused = true;
    // Rows far below are initialised when first shown or asked for; those whose nodes keep a selection or the focus
    // get theirs in the turns after the rebuild.
    const auto restored = [&](int selected) {
        return WaitUntil([&] { return Tree().FocusedNode() && Tree().SelectedCount() == selected; });
    };
    Service->SetStructureContext(context);
    ASSERT_EQ(Tree().ChildCount(Row("Folder")), 5000);
    // A plug-in that asks at once already meets them.
    EXPECT_EQ(Service->GetSelectedCount(), 1);
    EXPECT_EQ(Service->GetFirstSelected(), folder->Children[4000]);
    ASSERT_TRUE(restored(1));
    EXPECT_EQ(Service->GetSelectedCount(), 1);
    EXPECT_TRUE(Tree().IsSelected(Row("P4000")));
    EXPECT_EQ(Tree().FocusedNode(), Row("P4500"));
    EXPECT_TRUE(Row("P4800")->Expanded());
    EXPECT_EQ(Tree().SelectedNodes().size(), 1u);

    // The states move to other rows far below, and the old ones are given up.
    folder->Children[4000]->Selected = false;
    folder->Children[4999]->Selected = true;
    folder->Children[4500]->Focused = false;
    folder->Children[4998]->Focused = true;
    folder->Children[4800]->Expanded = false;
    folder->Children[4900]->Add("Other");
    folder->Children[4900]->Expanded = true;
    Service->StructureChanged(false);
    ASSERT_TRUE(restored(1));
    EXPECT_FALSE(Tree().IsSelected(Row("P4000")));
    EXPECT_TRUE(Tree().IsSelected(Row("P4999")));
    EXPECT_EQ(Tree().SelectedNodes().size(), 1u);
    EXPECT_EQ(Tree().FocusedNode(), Row("P4998"));
    EXPECT_FALSE(Row("P4800")->Expanded());
    EXPECT_TRUE(Row("P4900")->Expanded());
    EXPECT_NE(Row("Other"), nullptr);
}

TEST_F(StructureTest, ARebuildKeepsTheRowsInViewBelowOpenRowsThatItHasNotShownAgain) {
    auto context = New<TNodesKeepStates>();
    auto folder = AddOpenFolder(*context, 3000);
    for (int i = 2; i < 8; ++i) {
        for (int member = 0; member < 5; ++member)
            folder->Children[i]->Add(Format("M%d", member));
        folder->Children[i]->Expanded = true;
    }
    Service->SetStructureContext(context);
    // The user sees the open rows at the top, then scrolls far below them.
    ASSERT_TRUE(WaitUntil([&] {
        const TVirtualNode* open = Row("Folder")->InitialisedChild(7);
        return open && open->Expanded();
    }));
    const auto top = [&] {
        TVirtualNode* row = Tree().NodeAt({0, 0});
        return row ? Tree().OnGetText(*row, 0) : std::string();
    };
    Tree().SetTopNode(Tree().Child(Row("Folder"), 2000));
    ASSERT_TRUE(WaitUntil([&] { return top() == "P2000"; }));

    // The open rows above the view, not shown since, still count where the view stands.
    Service->StructureChanged(false);
    EXPECT_TRUE(WaitUntil([&] { return top() == "P2000"; })) << top();
}

TEST_F(StructureTest, TheRowThatTheUserFocusedFarBelowKeepsTheFocusAcrossARebuild) {
    auto context = New<TNodesKeepStates>();
    auto folder = AddOpenFolder(*context, 5000);
    Service->SetStructureContext(context);
    Tree().SetFocusedNode(Tree().Child(Row("Folder"), 4500));
    ASSERT_TRUE(folder->Children[4500]->Focused);

    // The context's nodes stay as they are; the rows are made anew.
    Service->StructureChanged(false);
    EXPECT_TRUE(WaitUntil([&] { return Tree().FocusedNode(); }));
    EXPECT_TRUE(folder->Children[4500]->Focused);
    EXPECT_EQ(Tree().FocusedNode(), Tree().Child(Row("Folder"), 4500));
}

TEST_F(StructureTest, ARowSelectedBelowAnOpenRowFarBelowIsSelectedAfterARebuild) {
    auto context = New<TNodesKeepStates>();
    auto folder = AddOpenFolder(*context, 5000);
    folder->Children[4800]->Expanded = true;
    auto inner = folder->Children[4800]->Add("Inner");
    folder->Children[4800]->Add("Focused")->Focused = true;
    inner->Selected = true;
    Service->SetStructureContext(context);
    ASSERT_TRUE(WaitUntil([&] { return Tree().SelectedCount() == 1 && Tree().FocusedNode(); }));
    EXPECT_EQ(Service->GetFirstSelected(), inner);
    EXPECT_EQ(Tree().OnGetText(*Tree().FocusedNode(), 0), "Focused");

    // What the user selects after it stays the only selection when the rows below come into view.
    Tree().SelectOnly(Tree().Child(Row("Folder"), 1));
    ASSERT_NE(Row("Inner"), nullptr);
    EXPECT_EQ(Tree().SelectedCount(), 1);
    EXPECT_FALSE(inner->Selected);
}

TEST_F(StructureTest, ASelectionMadeRightAfterARebuildIsNotTakenBackByRowsFarBelow) {
    auto context = New<TNodesKeepStates>();
    auto folder = AddOpenFolder(*context, 5000);
    folder->Children[4000]->Selected = true;
    folder->Children[4500]->Focused = true;
    Service->SetStructureContext(context);
    ASSERT_TRUE(WaitUntil([&] { return Tree().SelectedCount() == 1 && Tree().FocusedNode(); }));

    // The editor selects the node at the caret as soon as the structure is refreshed; the nodes' earlier selection
    // and focus are given up as their rows are reached.
    Service->StructureChanged(false);
    Service->SelectNode(folder->Children[1]);
    ASSERT_TRUE(WaitUntil([&] { return !folder->Children[4000]->Selected && !folder->Children[4500]->Focused; }));
    EXPECT_EQ(Tree().SelectedCount(), 1);
    EXPECT_EQ(Service->GetFirstSelected(), folder->Children[1]);
    EXPECT_EQ(Tree().FocusedNode(), Tree().Child(Row("Folder"), 1));
}

TEST_F(StructureTest, SelectAllInAGreatFolderLeavesTheRowsAsTheyStandAndCountsAndHandsOutEveryNode) {
    auto context = New<TNodesKeepStates>();
    context->Options = unsigned(TOTAStructureTreeOption::MultiSelect);
    auto folder = AddOpenFolder(*context, 20'000);
    Service->SetStructureContext(context);
    const auto initialised = [&] { return InitialisedRows(*folder); };
    ASSERT_TRUE(WaitUntil([&] { return initialised() > 0; }));
    const auto shown = initialised();
    ASSERT_LT(shown, 100);

    Tree().setFocus();
    QTest::keyClick(&Tree(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(initialised(), shown);
    EXPECT_EQ(Service->GetSelectedCount(), 20'001);
    // Each node learns of it in the turns after, and is told of, in tree order.
    EXPECT_LT(std::ssize(context->Selections), shown + 1);
    EXPECT_TRUE(WaitUntil(
        [&] { return std::ranges::all_of(folder->Children, [](const auto& node) { return node->Selected; }); }));
    ASSERT_EQ(std::ssize(context->Selections), 20'001);
    for (int i = 0; i < 20'001; ++i)
        ASSERT_EQ(context->Selections[i], i == 0 ? "Folder" : folder->Children[i - 1]->Caption);
    // A plug-in walks them all in order.
    int walked = 0;
    for (auto node = Service->GetFirstSelected(); node; node = Service->GetNextSelected(node))
        ASSERT_EQ(node, walked++ == 0 ? Ref<IOTAStructureNode>(folder) : folder->Children[walked - 2]);
    EXPECT_EQ(walked, 20'001);

    // A rebuild keeps the selection, counted at once, without initialising the rows far below.
    for (const auto& node : folder->Children)
        node->Data = 0;
    Service->StructureChanged(false);
    EXPECT_EQ(Service->GetSelectedCount(), 20'001);
    ASSERT_TRUE(WaitUntil([&] { return Tree().SelectedCount() == 20'001; }));
    EXPECT_LT(initialised(), 100);
    EXPECT_EQ(Service->GetSelectedCount(), 20'001);

    // One row chosen, the others leave the selection, also for a rebuild that comes before the turns after.
    Tree().SelectOnly(Tree().Child(Row("Folder"), 3));
    Service->StructureChanged(false);
    EXPECT_EQ(Service->GetSelectedCount(), 1);
    EXPECT_TRUE(Tree().IsSelected(Tree().Child(Row("Folder"), 3)));
    EXPECT_TRUE(WaitUntil(
        [&] { return std::ranges::count_if(folder->Children, [](const auto& node) { return node->Selected; }) == 1; }));
}

TEST_F(StructureTest, AfterSelectAllEachNodeIsToldOnceInOrderWhateverComesBeforeTheTurnsAfter) {
    auto context = New<TNodesKeepStates>();
    context->Options = unsigned(TOTAStructureTreeOption::MultiSelect);
    auto folder = AddOpenFolder(*context, 3000);
    Service->SetStructureContext(context);
    ASSERT_TRUE(WaitUntil([&] { return folder->Children[0]->Data != 0; }));
    const auto selected = [&] {
        return std::ranges::count_if(folder->Children, [](const auto& node) { return node->Selected; });
    };
    const auto told = [&](std::vector<std::string> expected) {
        SCOPED_TRACE(expected.size());
        EXPECT_TRUE(WaitUntil([&] { return context->Selections.size() >= expected.size(); }));
        EXPECT_EQ(context->Selections, expected);
    };
    const auto everyNode = [&](int added) {
        std::vector<std::string> captions{"Folder"};
        for (int i = 0; i < 3000 + added; ++i)
            captions.push_back(folder->Children[i]->Caption);
        return captions;
    };
    const auto selectAll = [&] {
        Tree().SelectOnly(nullptr);
        ASSERT_TRUE(WaitUntil([&] { return selected() == 0; }));
        context->Selections.clear();
        Tree().setFocus();
        QTest::keyClick(&Tree(), Qt::Key_A, Qt::ControlModifier);
    };

    // A plug-in that walks the selection at once makes every row; each node is still told once, in order.
    selectAll();
    int walked = 0;
    for (auto node = Service->GetFirstSelected(); node; node = Service->GetNextSelected(node), ++walked)
        EXPECT_TRUE(node->GetSelected()) << walked;
    EXPECT_EQ(walked, 3001);
    told(everyNode(0));

    // A rebuild before the turns after: those not told yet are told over the rows rebuilt, in the turns after.
    selectAll();
    Service->StructureChanged(false);
    EXPECT_EQ(Service->GetSelectedCount(), 3001);
    told(everyNode(0));
    Application().ProcessMessages();
    EXPECT_EQ(context->Selections, everyNode(0));

    // A node put in far below meanwhile.
    selectAll();
    auto added = New<TTestNode>("Added");
    added->Parent = folder;
    folder->Children.push_back(added);
    Service->NodeChanged(folder, added, TOTANodeChange::Added);
    Tree().SetSelected(Tree().Child(Row("Folder"), 3000), true);
    told(everyNode(1));
    // One row taken out of it is told of at once.
    Tree().SetSelected(Tree().Child(Row("Folder"), 3), false);
    EXPECT_EQ(context->Selections.back(), folder->Children[3]->Caption);
    EXPECT_FALSE(folder->Children[3]->Selected);

    // Another choice before the turns after: the nodes far below are told of nothing, and keep no selection.
    selectAll();
    Tree().SelectOnly(Tree().Child(Row("Folder"), 2));
    EXPECT_TRUE(WaitUntil([&] { return selected() == 1 && folder->Children[2]->Selected; }));
    EXPECT_TRUE(std::ranges::find(context->Selections, folder->Children[2000]->Caption) == context->Selections.end());
    // The row chosen had not been told of Select All yet, and is told of now.
    EXPECT_TRUE(std::ranges::find(context->Selections, folder->Children[2]->Caption) != context->Selections.end());

    // Select All again right after a row chosen: the nodes of the rows shown that left the selection in between are
    // told of it anew, once each, and the row chosen and those far below that never lost it are not. A node put in at
    // the end in between, which nobody was told of, is told of last: then the runs are through.
    selectAll();
    told(everyNode(1));
    Tree().SelectOnly(Tree().Child(Row("Folder"), 2));
    const auto last = folder->Add("Last");
    Service->NodeChanged(folder, last, TOTANodeChange::Added);
    context->Selections.clear();
    QTest::keyClick(&Tree(), Qt::Key_A, Qt::ControlModifier);
    const auto toldOf = [&](int place) {
        return std::ranges::count(context->Selections, folder->Children[place]->Caption);
    };
    ASSERT_TRUE(WaitUntil([&] { return !context->Selections.empty() && context->Selections.back() == "Last"; }));
    EXPECT_EQ(selected(), 3002);
    EXPECT_EQ(toldOf(0), 1);
    EXPECT_EQ(toldOf(2), 0);
    EXPECT_EQ(toldOf(2000), 0);
    EXPECT_EQ(toldOf(3001), 1);

    // The window goes before the turns after.
    selectAll();
    delete std::exchange(Form, nullptr);
    Service->Form = nullptr;
    Application().ProcessMessages();
    EXPECT_LT(selected(), 3000);
}

TEST_F(StructureTest, ARowTakenOutWhileSelectAllIsToldOfAfterRowsScrolledIntoBeingIsToldAtOnceAndTheRestInOrder) {
    // Taken out before the turns after Select All, and after the first of them.
    for (const bool afterATurn : {false, true}) {
        SCOPED_TRACE(afterATurn);
        auto context = New<TNodesKeepStates>();
        const auto folder = SelectAllOfAGreatFolder(*Service, Tree(), context);
        ASSERT_TRUE(folder);
        if (afterATurn)
            ASSERT_TRUE(WaitUntil([&] { return !context->Selections.empty(); }));

        // The user scrolls far down, which brings rows into being, and Ctrl+clicks one of them.
        const auto shown = InitialisedRows(*folder);
        QScrollBar& bar = *Tree().verticalScrollBar();
        bar.setValue(bar.maximum() * 9 / 10);
        Tree().viewport()->repaint();
        ASSERT_GT(InitialisedRows(*folder), shown);
        const QRect top = Tree().CellRect(Tree().NodeAt({5, 5}));
        const QPoint at = top.center() + QPoint(0, 3 * top.height());
        const TVirtualNode* clicked = Tree().NodeAt(at);
        ASSERT_TRUE(clicked);
        const auto node = TBaseStructureViewServices::NodeOf(clicked);
        ASSERT_TRUE(node);
        const size_t toldBefore = context->Selections.size();
        const bool toldOfSelectAll = std::ranges::count(context->Selections, node->GetCaption()) > 0;
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        ASSERT_FALSE(Tree().IsSelected(clicked));
        EXPECT_FALSE(node->GetSelected());
        // It is told of at once, and nothing else is in that turn.
        ASSERT_EQ(context->Selections.size(), toldBefore + 1);
        EXPECT_EQ(context->Selections.back(), node->GetCaption());

        // Every other node is told of Select All once, in tree order, the rows that came into being among them.
        EXPECT_TRUE(WaitUntil([&] { return context->Selections.size() >= 20'000 + toldOfSelectAll; }));
        Application().ProcessMessages();
        std::vector<std::string> expected{"Folder"}, told = context->Selections;
        for (const auto& child : folder->Children)
            if (child != node || toldOfSelectAll)
                expected.push_back(child->Caption);
        told.erase(told.begin() + toldBefore);
        EXPECT_EQ(told, expected);
        EXPECT_EQ(Service->GetSelectedCount(), 20'000);
        Service->SetStructureContext(nullptr);
        Application().ProcessMessages();
    }
}

TEST_F(StructureTest, SelectAllUnderASiblingOrLevelRuleInAGreatFolderKeepsTheRowsAsTheyStand) {
    for (const auto rule :
         {TOTAStructureTreeOption::SiblingSelectConstraint, TOTAStructureTreeOption::LevelSelectConstraint}) {
        auto context = New<TNodesKeepStates>();
        context->Options = unsigned(TOTAStructureTreeOption::MultiSelect) | unsigned(rule);
        auto folder = AddOpenFolder(*context, 20'000);
        Service->SetStructureContext(context);
        const auto initialised = [&] { return InitialisedRows(*folder); };
        ASSERT_TRUE(WaitUntil([&] { return initialised() > 0; }));
        const auto shown = initialised();
        Tree().SetFocusedNode(Tree().Child(Row("Folder"), 1));
        Tree().setFocus();
        QTest::keyClick(&Tree(), Qt::Key_A, Qt::ControlModifier);
        // The folder is left out, as it is no sibling of the focused row, nor at its level.
        EXPECT_EQ(initialised(), shown);
        EXPECT_EQ(Service->GetSelectedCount(), 20'000);
        EXPECT_FALSE(Tree().IsSelected(Row("Folder")));
        EXPECT_TRUE(WaitUntil(
            [&] { return std::ranges::all_of(folder->Children, [](const auto& node) { return node->Selected; }); }));
        EXPECT_FALSE(folder->Selected);
        // Each is told of it, in order.
        EXPECT_TRUE(WaitUntil([&] { return context->Selections.size() >= 20'000; }));
        ASSERT_EQ(context->Selections.size(), 20'000u);
        EXPECT_EQ(context->Selections.back(), folder->Children.back()->Caption);
    }
}

TEST_F(StructureTest, ARebuildRightAfterSelectAllIsNarrowedKeepsTheNarrowedSelectionAndTellsNoNodeAgain) {
    auto context = New<TNodesKeepStates>();
    const auto folder = SelectAllOfAGreatFolder(*Service, Tree(), context);
    ASSERT_TRUE(folder);
    ASSERT_TRUE(WaitUntil([&] { return context->Selections.size() >= 20'001; }));
    Application().ProcessMessages();

    // The folder and its first five routines leave the selection, which is told of at once; the tree is rebuilt
    // before the nodes far below are looked at.
    context->Selections.clear();
    Tree().SetSelected(Row("Folder"), false);
    Tree().SelectChildren(Row("Folder"), 0, 4, false);
    const size_t toldOfLeaving = context->Selections.size();
    EXPECT_EQ(toldOfLeaving, 6u);
    Service->StructureChanged(false);
    EXPECT_EQ(Service->GetSelectedCount(), 19'995);
    const auto selectedAsNarrowed = [&] {
        for (int i = 0; i < 20'000; ++i)
            if (folder->Children[i]->Selected != (i >= 5))
                return false;
        return true;
    };
    EXPECT_TRUE(WaitUntil(selectedAsNarrowed));
    Application().ProcessMessages();
    EXPECT_TRUE(selectedAsNarrowed());
    EXPECT_EQ(Service->GetSelectedCount(), 19'995);
    EXPECT_FALSE(Tree().IsSelected(Row("Folder")));
    EXPECT_EQ(context->Selections.size(), toldOfLeaving) << "a node told again";
}

// Another unit's structure shown while the nodes of Select All are told of it, also after a rebuild that left them to
// the turns after and once some of them were told: those not told yet are told in the turns after, while the new
// context shows, once each and in order, to the context that they are of, and the new context's nodes are neither told
// nor selected.
TEST_F(StructureTest, AnotherContextWhileTheNodesOfSelectAllAreToldTellsTheRestOfTheirOwnContextInTheTurnsAfter) {
    struct TToldWhenGone : TNodesKeepStates {
        void ContextNodeSelected(const Ref<IOTAStructureNode>& node) override {
            TNodesKeepStates::ContextNodeSelected(node);
            if (View->GetStructureContext().Get() != static_cast<IOTAStructureContext*>(this))
                ++ToldWhenGone;
            // The first node told takes its turn's whole time, as a slow context's would: the nodes after it are left
            // to the turns after however fast the machine tells the rest, which would otherwise all fit in one turn.
            if (Selections.size() == 1)
                for (const auto until = std::chrono::steady_clock::now() + PostedCallsSlice;
                     std::chrono::steady_clock::now() < until;) {
                }
        }
        IOTABaseStructureView* View = nullptr;
        size_t ToldWhenGone = 0;
    };
    for (const auto& [rebuilt, toldSome] : {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
        SCOPED_TRACE(testing::Message() << rebuilt << toldSome);
        auto context = New<TToldWhenGone>();
        context->View = Service.Get();
        const auto folder = SelectAllOfAGreatFolder(*Service, Tree(), context);
        ASSERT_TRUE(folder);
        if (toldSome)
            ASSERT_TRUE(WaitUntil([&] { return context->Selections.size() > 1; }));
        if (rebuilt)
            Service->StructureChanged(false);
        ASSERT_LT(context->Selections.size(), 20'001u);

        auto other = New<TNodesKeepStates>();
        other->Options = context->Options;
        auto otherFolder = AddOpenFolder(*other, 20'000);
        Service->SetStructureContext(other);
        std::vector<std::string> expected{"Folder"};
        for (const auto& child : folder->Children)
            expected.push_back(child->Caption);
        EXPECT_TRUE(WaitUntil([&] { return context->Selections.size() >= expected.size(); }));
        EXPECT_EQ(context->Selections, expected);
        EXPECT_GT(context->ToldWhenGone, 0u) << "all told in the turn that showed the other context";
        EXPECT_TRUE(std::ranges::all_of(folder->Children, [](const auto& node) { return node->Selected; }));
        for (int turn = 0; turn < 10; ++turn)
            Application().ProcessMessages();
        EXPECT_EQ(context->Selections.size(), expected.size());
        EXPECT_TRUE(other->Selections.empty());
        EXPECT_TRUE(std::ranges::none_of(otherFolder->Children, [](const auto& node) { return node->Selected; }));
        EXPECT_EQ(Service->GetSelectedCount(), 0);
        Service->SetStructureContext(nullptr);
        Application().ProcessMessages();
    }
}

/// A plug-in that changes the tree from its NodeSelected while the nodes after Select All are told of it.
TEST_F(StructureTest, ATreeChangedFromNodeSelectedAfterSelectAllTellsEveryNodeLeftOnce) {
    struct TChangingContext : TNodesKeepStates {
        void ContextNodeSelected(const Ref<IOTAStructureNode>& node) override {
            TNodesKeepStates::ContextNodeSelected(node);
            if (node && node->GetCaption() == "P1500" && Change)
                std::exchange(Change, nullptr)();
        }
        std::function<void()> Change;
    };
    const struct {
        const char* Name;
        void (*Change)(TBaseStructureViewServices&, TTestNode& folder);
    } cases[] = {
        {"a node added far below",
         [](TBaseStructureViewServices& service, TTestNode& folder) {
             auto added = folder.Add("Added");
             service.NodeChanged(&folder, added, TOTANodeChange::Added);
         }},
        {"a node far below removed",
         [](TBaseStructureViewServices& service, TTestNode& folder) {
             const Ref<IOTAStructureNode> removed = folder.Children[2500];
             folder.Children.erase(folder.Children.begin() + 2500);
             service.NodeChanged(&folder, removed, TOTANodeChange::Removed);
         }},
        {"a node told already removed",
         [](TBaseStructureViewServices& service, TTestNode& folder) {
             const Ref<IOTAStructureNode> removed = folder.Children[10];
             folder.Children.erase(folder.Children.begin() + 10);
             service.NodeChanged(&folder, removed, TOTANodeChange::Removed);
         }},
        {"the tree rebuilt", [](TBaseStructureViewServices& service, TTestNode&) { service.StructureChanged(false); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        auto context = New<TChangingContext>();
        context->Options = unsigned(TOTAStructureTreeOption::MultiSelect);
        auto folder = AddOpenFolder(*context, 3000);
        Service->SetStructureContext(context);
        ASSERT_TRUE(WaitUntil([&] { return folder->Children[0]->Data != 0; }));
        // The change tells nobody in its own turn: the nodes left are told in the turns after.
        size_t toldWithTheChange = 0;
        context->Change = [&, change = test.Change] {
            change(*Service, *folder);
            toldWithTheChange = context->Selections.size();
        };
        Tree().setFocus();
        QTest::keyClick(&Tree(), Qt::Key_A, Qt::ControlModifier);

        const auto before = [](const std::string& caption) { return caption.starts_with("P"); };
        // Every node holds the selection, and as many are told of it as there are.
        ASSERT_TRUE(WaitUntil([&] {
            return std::ranges::all_of(folder->Children,
                                       [&](const auto& node) { return node->Selected || !before(node->Caption); }) &&
                   std::ranges::count_if(context->Selections, before) >=
                       std::ranges::count_if(folder->Children, [&](const auto& node) { return before(node->Caption); });
        }));
        EXPECT_FALSE(context->Change) << "the change was made";
        EXPECT_LE(toldWithTheChange, 1502u);
        std::vector<std::string> told;
        for (const std::string& caption : context->Selections)
            if (before(caption))
                told.push_back(caption);
        std::vector<std::string> expected;
        for (const auto& node : folder->Children)
            if (before(node->Caption))
                expected.push_back(node->Caption);
        EXPECT_TRUE(std::ranges::is_sorted(told)) << "in tree order";
        EXPECT_EQ(told.size(), std::set<std::string>(told.begin(), told.end()).size()) << "each node once";
        for (const std::string& caption : expected)
            ASSERT_TRUE(std::ranges::binary_search(told, caption)) << caption << " was told";
        Service->SetStructureContext(nullptr);
        Application().ProcessMessages();
    }

    // One that selects another node alone: that is the selection, and the nodes far below are told of nothing more.
    auto context = New<TChangingContext>();
    context->Options = unsigned(TOTAStructureTreeOption::MultiSelect);
    auto folder = AddOpenFolder(*context, 3000);
    Service->SetStructureContext(context);
    ASSERT_TRUE(WaitUntil([&] { return folder->Children[0]->Data != 0; }));
    context->Change = [&] { Service->SelectNode(folder->Children[2800]); };
    Tree().setFocus();
    QTest::keyClick(&Tree(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil(
        [&] { return std::ranges::count_if(folder->Children, [](const auto& node) { return node->Selected; }) == 1; }));
    EXPECT_TRUE(folder->Children[2800]->Selected);
    EXPECT_EQ(Service->GetSelectedCount(), 1);
    EXPECT_EQ(context->Selections.back(), "P2800") << "the node chosen had not been told of Select All yet";
    EXPECT_EQ(std::ranges::count(context->Selections, "P2000"), 0);

    // One that sets another context: the nodes of the one before are told of nothing more.
    context->Selections.clear();
    auto other = New<TChangingContext>();
    AddOpenFolder(*other, 10);
    context->Change = [&] { Service->SetStructureContext(other); };
    Tree().SelectOnly(nullptr);
    Tree().setFocus();
    QTest::keyClick(&Tree(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return Row("P   9") && !Row("P1000"); }));
    Application().ProcessMessages();
    EXPECT_FALSE(context->Change);
    EXPECT_EQ(std::ranges::count(context->Selections, "P2000"), 0);
}

TEST_F(StructureTest, RequestsBetweenBeginAndEndUpdateGiveOneRefresh) {
    Service->SetStructureContext(Unit());
    const int before = Service->Refreshes;
    Service->BeginUpdate();
    Service->BeginUpdate();
    for (int i = 0; i < 3; ++i)
        Service->StructureChanged(false);
    Service->EndUpdate();
    EXPECT_EQ(Service->Refreshes, before);
    Service->EndUpdate();
    EXPECT_EQ(Service->Refreshes, before + 1);
    Service->EndUpdate();  // unmatched: nothing
    EXPECT_EQ(Service->Refreshes, before + 1);

    // A deferred refresh waits for the event loop.
    Service->StructureChanged(true);
    EXPECT_EQ(Service->Refreshes, before + 1);
    EXPECT_TRUE(WaitUntil([&] { return Service->Refreshes == before + 2; }));
}

TEST_F(StructureTest, AHiddenViewIsNotRebuiltUntilItShows) {
    auto context = Unit();
    Service->SetStructureContext(context);
    Form->hide();
    context->Roots[0]->Add("Added");
    const int before = Service->Refreshes;
    Service->StructureChanged(false);
    EXPECT_EQ(Service->Refreshes, before);
    EXPECT_EQ(Rows(), "Classes+ Uses+");
    Form->show();
    EXPECT_EQ(Rows(), "Classes+ Uses+ Added");

    // Without a context a hidden view is still emptied.
    Form->hide();
    Service->SetStructureContext(nullptr);
    EXPECT_EQ(Rows(), "");
}

TEST_F(StructureTest, OtherThreadsHandContextsOverWhileTheMainThreadWaits) {
    auto context = Unit();
    TSignal done;
    std::thread worker([&] {
        Service->SetStructureContext(context);
        // The caller waited for it: the context is applied.
        EXPECT_EQ(Service->GetStructureContext(), context);
        Service->StructureChanged(false);  // queued, not waited for
        done.Set();
    });
    // A wait of the main thread keeps serving the hand-over.
    EXPECT_TRUE(done.Wait(TMilliseconds(10'000)));
    worker.join();
    EXPECT_EQ(Rows(), "Classes+ Uses+");
    const int before = Service->Refreshes;
    EXPECT_TRUE(WaitUntil([&] { return Service->Refreshes >= before + 1; }));
}

TEST_F(StructureTest, NotifiersHearNewestFirstAndKeepTheirIndexes) {
    struct TNotifier : IOTAStructureNotifier {
        TNotifier(std::vector<std::string>& log, std::string name) : Log(log), Name(std::move(name)) {}
        void NodeSelected(const Ref<IOTAStructureNode>& node) override {
            Log.push_back(Name + ":" + (node ? node->GetCaption() : "nil"));
            if (Name == "bad")
                throw Exception("a plug-in fails");
        }
        std::vector<std::string>& Log;
        std::string Name;
    };
    std::vector<std::string> log;
    auto usual = SetErrorReporter([](const std::exception&) {});
    const int first = Service->AddNotifierToList(New<TNotifier>(log, "first"));
    const int removed = Service->AddNotifierToList(New<TNotifier>(log, "removed"));
    Service->AddNotifierToList(New<TNotifier>(log, "bad"));
    Service->RemoveNotifier(removed);
    EXPECT_EQ(Service->AddNotifierToList(New<TNotifier>(log, "last")), removed + 2);
    Service->NodeSelected(nullptr);
    SetErrorReporter(usual);
    EXPECT_THAT(log, ElementsAre("last:nil", "bad:nil", "first:nil"));
    EXPECT_EQ(first, 0);
}

TEST_F(StructureTest, TheContextAndTheServiceHearOfTheUsersSelection) {
    auto context = Unit();
    context->Options = unsigned(TOTAStructureTreeOption::MultiSelect);
    Service->SetStructureContext(context);
    Tree().SetExpanded(Row("Classes"), true);
    Tree().SetSelected(Row("TForm1"), true);
    Tree().SetSelected(Row("TData"), true);
    EXPECT_THAT(context->Selections, ElementsAre("TForm1", "TData"));
    EXPECT_EQ(Service->GetSelectedCount(), 2);
    EXPECT_EQ(Service->GetFirstSelected()->GetCaption(), "TForm1");
    EXPECT_EQ(Service->GetNextSelected(Service->GetFirstSelected())->GetCaption(), "TData");
    EXPECT_EQ(Service->GetNextSelected(New<TTestNode>("stranger")), nullptr);

    context->Selections.clear();
    Tree().SetSelected(Row("TForm1"), false);
    EXPECT_THAT(context->Selections, ElementsAre("TForm1"));
    EXPECT_FALSE(context->Roots[0]->Children[0]->Children[0]->Selected);
    Service->ClearSelection();
    EXPECT_THAT(context->Selections, ElementsAre("TForm1", "nil"));

    // A context that selects only siblings together keeps the first choice's siblings.
    context->Options |= unsigned(TOTAStructureTreeOption::SiblingSelectConstraint);
    Tree().SelectOnly(Row("TForm1"));
    Tree().SetSelected(Row("Uses"), true);
    Tree().SetSelected(Row("TData"), true);
    EXPECT_EQ(Rows(Row("Classes")), "[TForm1]+ [TData]+");
    EXPECT_FALSE(Tree().IsSelected(Row("Uses")));
}

TEST_F(StructureTest, SelectNodeOpensTheWayAndNodeChangedFollowsTheContext) {
    auto context = Unit();
    Service->SetStructureContext(context);
    auto form = context->Roots[0]->Children[0]->Children[0];
    Tree().SetExpanded(Row("Classes"), true);
    Tree().SetExpanded(Row("TForm1"), true);
    Service->SelectNode(form->Children[1]);
    EXPECT_EQ(Rows(), "Classes(TForm1(FCount [Button1Click]) TData+) Uses+");

    auto added = New<TTestNode>("FName");
    added->Parent = form;
    form->Children.insert(form->Children.begin() + 1, added);
    Service->NodeChanged(form, added, TOTANodeChange::Added);
    EXPECT_EQ(Rows(), "Classes(TForm1(FCount FName [Button1Click]) TData+) Uses+");
    Service->NodeChanged(form, form->Children[0], TOTANodeChange::Removed);
    form->Children.erase(form->Children.begin());
    EXPECT_EQ(Rows(), "Classes(TForm1(FName [Button1Click]) TData+) Uses+");

    // A parent that was never shown gets the child when it opens.
    auto data = context->Roots[0]->Children[0]->Children[1];
    Service->NodeChanged(data, data->Add("Other"), TOTANodeChange::Added);
    EXPECT_EQ(Rows(Row("TData")), "");
    Tree().SetExpanded(Row("TData"), true);
    EXPECT_EQ(Rows(Row("TData")), "Value Other");
}

TEST_F(StructureTest, SelectNodeAndNodeChangedReachRowsFarBelowThatWereNeverShown) {
    auto context = New<TTestContext>();
    auto folder = AddOpenFolder(*context, 3000);
    Service->SetStructureContext(context);
    const auto caption = [&](int index) { return Tree().OnGetText(*Tree().Child(Row("Folder"), index), 0); };
    Service->SelectNode(folder->Children[2500]);
    ASSERT_EQ(Tree().SelectedCount(), 1);
    EXPECT_EQ(Tree().OnGetText(*Tree().FirstSelected(), 0), "P2500");

    // The rows after one removed or added far below still show their own nodes.
    Service->NodeChanged(folder, folder->Children[2000], TOTANodeChange::Removed);
    folder->Children.erase(folder->Children.begin() + 2000);
    auto added = New<TTestNode>("Q");
    added->Parent = folder;
    folder->Children.insert(folder->Children.begin() + 2800, added);
    Service->NodeChanged(folder, added, TOTANodeChange::Added);
    ASSERT_EQ(Tree().ChildCount(Row("Folder")), 3000);
    EXPECT_EQ(caption(2000), "P2001");
    EXPECT_EQ(caption(2799), "P2800");
    EXPECT_EQ(caption(2800), "Q");
    EXPECT_EQ(caption(2999), "P2999");
}

TEST_F(StructureTest, NodeChangedRemovesARowFarBelowAfterTheContextTookItsNodeOut) {
    auto context = New<TTestContext>();
    auto folder = AddOpenFolder(*context, 3000);
    Service->SetStructureContext(context);
    const auto caption = [&](int index) { return Tree().OnGetText(*Tree().Child(Row("Folder"), index), 0); };
    EXPECT_EQ(caption(2600), "P2600");

    // The context takes the nodes out first, then tells; one of them has a row that was asked for, one has not.
    for (const int index : {2600, 2000}) {
        const Ref<IOTAStructureNode> removed = folder->Children[index];
        folder->Children.erase(folder->Children.begin() + index);
        Service->NodeChanged(folder, removed, TOTANodeChange::Removed);
    }
    ASSERT_EQ(Tree().ChildCount(Row("Folder")), 2998);
    EXPECT_EQ(caption(1999), "P1999");
    EXPECT_EQ(caption(2000), "P2001");
    EXPECT_EQ(caption(2598), "P2599");
    EXPECT_EQ(caption(2599), "P2601");
    EXPECT_EQ(caption(2997), "P2999");
}

TEST_F(StructureTest, NodeChangedRemovesEachRowWhenTheContextTookSeveralOutBeforeTellingOfAny) {
    // Shown has a row that was asked for (none where -1), the others have not; LaterFirst tells of them in the
    // reverse order.
    const struct {
        int Shown;
        int Unshown;
        int AlsoUnshown;
        bool LaterFirst;
    } cases[] = {{2600, 2000, -1, false}, {2600, 2000, -1, true}, {-1, 2500, 1000, false},
                 {-1, 2500, 1000, true},  {1500, 2999, 0, false}, {1500, 2999, 0, true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << each.Shown << " " << each.Unshown << " " << each.AlsoUnshown << " "
                                        << each.LaterFirst);
        const auto [context, folder] = ShownFolderOf3000(each.Shown);
        const auto caption = [&](int index) { return FolderCaption(index); };

        std::vector<int> out;
        for (const int index : {each.Shown, each.Unshown, each.AlsoUnshown})
            if (index >= 0)
                out.push_back(index);
        decltype(folder->Children) removed;
        for (const int index : out)
            removed.push_back(folder->Children[index]);
        for (const auto& node : removed)
            std::erase(folder->Children, node);
        if (each.LaterFirst)
            std::reverse(removed.begin(), removed.end());
        for (const auto& node : removed)
            Service->NodeChanged(folder, node, TOTANodeChange::Removed);

        ASSERT_EQ(Tree().ChildCount(Row("Folder")), 3000 - int(out.size()));
        for (int place = 0, index = 0; index < 3000; ++index)
            if (std::ranges::find(out, index) == out.end())
                ASSERT_EQ(caption(place++), Format("P%04d", index)) << "at " << place - 1;
    }
}

TEST_F(StructureTest, NodeChangedAddsEachRowWhenTheContextPutSeveralInBeforeTellingOfAny) {
    // The places among the nodes once all are in. Shown has a row that was asked for before (none where -1), the
    // others have not; LaterFirst tells of the additions in the reverse order.
    const struct {
        int Shown;
        std::vector<int> Added;
        bool LaterFirst;
    } cases[] = {{-1, {2000, 2501}, false},  {-1, {2000, 2501}, true},       {2600, {2000, 2501}, true},
                 {2600, {2600, 2602}, true}, {-1, {1000, 1001, 2999}, true}, {-1, {0, 3001}, true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << each.Shown << " " << each.Added.front() << " " << each.LaterFirst);
        const auto [context, folder] = ShownFolderOf3000(each.Shown);
        const auto caption = [&](int index) { return FolderCaption(index); };

        decltype(folder->Children) added;
        for (const int index : each.Added) {
            added.push_back(New<TTestNode>(Format("Q%04d", index)));
            added.back()->Parent = folder;
            folder->Children.insert(folder->Children.begin() + index, added.back());
        }
        if (each.LaterFirst)
            std::reverse(added.begin(), added.end());
        for (const auto& node : added)
            Service->NodeChanged(folder, node, TOTANodeChange::Added);

        const int count = 3000 + int(each.Added.size());
        ASSERT_EQ(Tree().ChildCount(Row("Folder")), count);
        for (int index = 0; index < count; ++index)
            ASSERT_EQ(caption(index), folder->Children[index]->Caption) << "at " << index;
    }
}

TEST_F(StructureTest, TheRightButtonSelectsOnlyWhenTheContextAsksForIt) {
    const auto rightPress = [this](const char* caption) {
        QTest::mousePress(Tree().viewport(), Qt::RightButton, {}, Tree().CellRect(Row(caption)).center());
        QTest::mouseRelease(Tree().viewport(), Qt::RightButton, {}, Tree().CellRect(Row(caption)).center());
    };
    auto context = Unit();
    context->Options = unsigned(TOTAStructureTreeOption::RightClickSelect);
    Service->SetStructureContext(context);
    rightPress("Uses");
    EXPECT_TRUE(Tree().IsSelected(Row("Uses")));

    auto other = Unit();
    Service->SetStructureContext(other);
    Tree().SelectOnly(Row("Classes"));
    rightPress("Uses");
    EXPECT_TRUE(Tree().IsSelected(Row("Classes")));
    EXPECT_FALSE(Tree().IsSelected(Row("Uses")));
    EXPECT_EQ(Tree().FocusedNode(), Row("Classes"));
}

TEST_F(StructureTest, SelectNodeOpensTheNodeItselfAsWellAsItsAncestors) {
    auto context = Unit();
    Service->SetStructureContext(context);
    Service->SelectNode(context->Roots[0]->Children[0]->Children[1]);
    EXPECT_EQ(Rows(), "Classes(TForm1+ [TData](Value)) Uses+");
}

TEST_F(StructureTest, SortableNodesOrderTheirChildrenStrictly) {
    struct TSortable : TTestNode, IOTASortableStructureNode {
        TSortable(std::string caption, int index, bool byIndex)
            : TTestNode(std::move(caption)), Index(index), ByIndex(byIndex) {}
        bool GetSortByIndex() override { return ByIndex; }
        int GetSortIndex() override { return Index; }
        int Index;
        bool ByIndex;
    };
    auto context = New<TTestContext>();
    auto root = context->AddRoot();
    auto byCaption = root->Add(New<TSortable>("ByCaption", 0, false));
    for (const char* caption : {"b", "B", "a", "A", "Button10: TButton", "Button2: TButton", "Button1: TButton"})
        byCaption->Add(caption);
    auto byIndex = root->Add(New<TSortable>("ByIndex", 0, true));
    // Equal indexes keep the context's order.
    for (const auto& [caption, index] : {std::pair{"x", 2}, {"y", 1}, {"z", 2}, {"w", 1}})
        byIndex->Add(New<TSortable>(caption, index, false));
    Service->SetStructureContext(context);
    Tree().SetExpanded(Row("ByCaption"), true);
    Tree().SetExpanded(Row("ByIndex"), true);
    // Numbers in captions count as numbers.
    EXPECT_EQ(Rows(), "ByCaption(A B Button1: TButton Button2: TButton Button10: TButton a b) ByIndex(y w x z)");
}

TEST_F(StructureTest, FollowsTheContextOfTheEditorsView) {
    auto unit = Unit();
    auto other = Unit();
    // No context yet: the view takes the new one.
    Service->OnEditorViewsChanged(unit, "Test");
    EXPECT_EQ(Service->GetStructureContext(), unit);
    // A view without a context, of the same type, empties the view.
    Service->OnEditorViewsChanged(nullptr, "test");
    EXPECT_EQ(Service->GetStructureContext(), nullptr);
    Service->OnEditorViewsChanged(other, "Test");
    // A view of another type without a context empties the view and reports that type.
    Service->OnEditorViewsChanged(nullptr, "Form");
    EXPECT_EQ(Service->GetStructureContext(), nullptr);
    EXPECT_EQ(Service->GetStructureType(), "Form");
    const int before = Service->Refreshes;
    Service->OnEditorViewsChanged(nullptr, "Text");
    EXPECT_EQ(Service->GetStructureType(), "Text");
    EXPECT_EQ(Service->Refreshes, before + 1);
}

}  // namespace
// With the parser indicator on, the caption's dots move while the parser is at work, as its start and end are heard,
// and go once it has ended.
TEST_F(StructureTest, TheParserIndicatorFollowsTheParsersStartAndEnd) {
    InitAppIniFile().WriteBool("Globals", "BackgroundParserIndicator", true);
    TParseThread parser;
    const TScopedValue current(ParseThread, &parser);
    TTestStructureForm indicated(*Service);
    indicated.SetCaption("Structure");
    indicated.show();

    parser.ParsingChanged.Send(true);
    ASSERT_TRUE(WaitUntil([&] { return indicated.Caption() == "Structure."; }));
    parser.ParsingChanged.Send(false);
    EXPECT_EQ(indicated.Caption(), "Structure");
    QTest::qWait(1000);
    EXPECT_EQ(indicated.Caption(), "Structure");
}

}  // namespace tavrin
