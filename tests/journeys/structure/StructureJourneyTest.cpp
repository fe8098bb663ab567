/*
 * Runs two journeys through the program's structure windows, feeding them hand-built contexts as a
 * plug-in would. A context holds a tree of nodes and is handed over with SetStructureContext;
 * after a test changes those nodes, StructureChanged makes the window read them again. The
 * contexts also record what comes back, such as activated nodes and Delete commands, so both
 * directions are checked. Rows are looked up by caption each time, and WaitFor bridges the gap
 * between a change and its display.
 */
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QToolBar>

#include "plugin-api/DeskUtil.h"
#include "plugin-api/Services.h"
#include "tavrin/structure/ClassStructureView.h"
#include "tavrin/structure/StructureImages.h"
#include "tests/journeys/Journey.h"
#include "tests/tavrin/structure/TestStructure.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

/// What a plug-in would give the view for a unit: folders of members, and Delete in the Edit menu.
struct TUnitContext : TTestContext, IOTAStructureContextEditActions {
    TEditState GetContextEditState() override { return TEditState{TEditAbility::CanDelete}; }
    bool HandleEditAction(TEditAction action) override {
        // The comparison adds 1 for Delete and 0 for another action, so the count shows that the
        // menu command arrived exactly once. Every action is reported as handled.
        Deleted += action == TEditAction::Delete;
        return true;
    }
    int Deleted = 0;
};

// Adds a list of members to a plain node; the class structure window shows them apart from the
// tree, in its detail list.
struct TClassNode : TTestNode, IOTAClassStructureNode {
    using TTestNode::TTestNode;
    int GetMemberCount() override { return static_cast<int>(Members.size()); }
    Ref<IOTAStructureNode> GetMember(int index) override { return Members.at(index); }
    std::vector<Ref<IOTAStructureNode>> Members;
};

/// Classes from the base down, or from the derived up; its one button turns them round.
struct TClassContext : TTestContext, IOTAStructureContextToolbar {
    // Builds both trees at once, then keeps only the first in Roots: TShape with TCircle below it.
    // The second, TCircle with TShape below it, waits in Inverted until the button is pressed.
    // Both TCircle nodes share the same member nodes.
    TClassContext() {
        auto base = New<TClassNode>("TShape");
        base->Members = {New<TTestNode>("Create"), New<TTestNode>("Paint")};
        auto derived = New<TClassNode>("TCircle");
        derived->Members = {New<TTestNode>("Radius")};
        AddRoot()->Add(base)->Add(derived);
        auto up = New<TClassNode>("TCircle");
        up->Members = derived->Members;
        AddRoot()->Add(up)->Add(New<TClassNode>("TShape"));
        Inverted = Roots[1];
        Roots.pop_back();
    }
    int GetButtonCount() override { return 1; }
    std::string GetButtonCaption(int) override { return "Base to Derived"; }
    // Enabled until the first Invoke; as the flag is never reset, the trees are swapped once and
    // not back.
    bool GetButtonEnabled(int) override { return !BaseToDerived; }
    bool GetButtonEnableDropDown(int) override { return false; }
    bool GetButtonHasDropDown(int) override { return false; }
    std::string GetButtonHint(int) override { return "Base to Derived"; }
    int GetButtonImageIndex(int) override { return ImageIndex(TStructureImage::BaseToDerived); }
    Ref<IOTAStructureNodeMenuItem> GetButtonMenu(int) override { return nullptr; }
    bool GetButtonSeparator(int) override { return false; }
    bool GetButtonVisible(int) override { return true; }
    void Invoke(int) override {
        // The flag and the roots change before the view is told, so that whatever it reads in
        // answer is already the new state.
        BaseToDerived = true;
        std::swap(Roots[0], Inverted);
        Service<IOTAClassStructureView>()->StructureChanged(false);
    }
    Ref<TTestNode> Inverted;
    bool BaseToDerived = false;
};

struct StructureJourney : Journey {
    static TVirtualNode* Row(TVirtualTree& tree, std::string_view caption) {
        return tree.Find([&](TVirtualNode& row) { return tree.OnGetText(row, 0) == caption; });
    }
    /// A row lives until the view next rebuilds its tree, which any turn of the event loop may bring: it is looked up
    /// again after each.
    static void DoubleClick(TVirtualTree& tree, std::string_view caption) {
        tree.ScrollIntoView(Row(tree, caption));
        Settle();
        // The cell is measured only after the scroll has settled, as scrolling moves it. The event
        // goes to the viewport, whose coordinates CellRect is used in.
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(Row(tree, caption)).center());
    }
    // Does not scroll, so the row must already be in view.
    static void Click(TVirtualTree& tree, std::string_view caption) {
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(Row(tree, caption)).center());
    }
};

TEST_F(StructureJourney, TheStructureWindowShowsFoldersFollowsDoubleClicksAndKeepsThemOpen) {
    Run({"-NS"}, [&] {
        // The default desktop shows it beside the Project Manager.
        TStructureViewForm& form = *StructureViewForm();
        WaitFor([&] { return form.isVisible(); });
        EXPECT_TRUE(GetDesktopForm("ProjectManager")->isVisible());
        EXPECT_TRUE(FindItem("ViewStructureItem") && FindItem("ViewClassStructureItem"));

        auto context = New<TUnitContext>();
        auto root = context->AddRoot();
        auto fields = root->Add("Fields");
        fields->Add("FCount");
        root->Add("Uses")->Add("SysUtils");
        Service<IOTAStructureView>()->SetStructureContext(context);
        TVirtualTree& tree = form.Tree();
        DoubleClick(tree, "Fields");
        // FCount has a row to click only once the folder's double-click has opened it.
        WaitFor([&] { return Row(tree, "FCount"); });
        DoubleClick(tree, "FCount");
        // A double-click on the folder both opens it and reaches the context, as one on a field
        // does.
        EXPECT_THAT(context->Actions, ElementsAre("Fields", "FCount"));

        // A new field after a pause in typing: it appears, and the open folder stays open.
        fields->Add("FName");
        Service<IOTAStructureView>()->StructureChanged(true);
        WaitFor([&] { return Row(tree, "FName"); });
        EXPECT_TRUE(Row(tree, "Fields")->Expanded());

        // The Edit menu reaches the context while the window has the focus.
        Menu("ViewStructureItem");
        // The Delete command goes to the window with the focus, so it must not be sent before the
        // tree has it.
        WaitFor([&] { return QApplication::focusWidget() == &tree; });
        Menu("EditDeleteItem");
        EXPECT_EQ(context->Deleted, 1);
        Screenshot("structure-window");
    });
}

TEST_F(StructureJourney, TheClassStructureListsMembersAndTurnsRound) {
    Run({"-NS"}, [&] {
        Menu("ViewClassStructureItem");
        TClassStructureViewForm& form = *ClassStructureViewForm();
        WaitFor([&] { return form.isVisible(); });
        auto context = New<TClassContext>();
        Service<IOTAClassStructureView>()->SetStructureContext(context);
        TVirtualTree& tree = form.Tree();
        WaitFor([&] { return Row(tree, "TShape"); });
        Click(tree, "TShape");
        // TShape's two members, Create and Paint, must arrive in the order in which the node gives
        // them.
        WaitFor([&] { return form.DetailView().count() == 2; });
        EXPECT_EQ(FromQt(form.DetailView().item(1)->text()), "Paint");

        QAction* button = form.StructureToolbar().actions().front();
        EXPECT_EQ(FromQt(button->text()), "Base to Derived");
        QTest::mouseClick(form.StructureToolbar().widgetForAction(button), Qt::LeftButton);
        // TShape was the top class before the click and now lies below TCircle, so its missing row
        // tells the turned tree from the first one.
        WaitFor([&] { return Row(tree, "TCircle") && !Row(tree, "TShape"); });
        WaitFor([&] { return !button->isEnabled(); });
        Screenshot("class-structure");
    });
}

}  // namespace
}  // namespace tavrin
