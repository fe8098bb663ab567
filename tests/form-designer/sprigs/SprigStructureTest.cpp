/*
 * Plays both neighbours of the structure context, a designer and a tree view, against one small
 * form. The fixture builds the form on a fake designer. Its tests then announce changes as the
 * designer would, or mark rows and notify the context as the view would. Outcomes are read from
 * the rows as text or from what the fake designer recorded. The last two tests get contexts from
 * the lookup function instead and check how long one lives.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMimeData>

#include "form-designer/sprigs/SprigStructure.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"

namespace {

using testing::ElementsAre;

/// The rows as "caption(children)", with a "*" on the selected ones.
std::string Shape(IOTAStructureNode& node) {
    std::string result = node.GetCaption() + (node.GetSelected() ? "*" : "");
    if (node.GetChildCount() == 0)
        return result;
    result += "(";
    // The space goes before each child but the first, and a row without children gets no
    // parentheses: "Panel1: TPanel(Button1: TButton Label1: TLabel)".
    for (int i = 0; i < node.GetChildCount(); ++i)
        result += (i ? " " : "") + Shape(*node.GetChild(i));
    return result + ")";
}

struct SprigStructure : testing::Test {
    // The members are initialised before this body runs, so the context exists before the
    // components do; the tests still expect them in its rows.
    SprigStructure() {
        NeedApplication();
        Panel = Designer->Add("Panel1", "TPanel");
        Button = Designer->Add("Button1", "TButton", true, Panel);
        Edit = Designer->Add("Edit1", "TEdit");
    }
    // Runs while the members are still alive; they then go in reverse order, the context's
    // reference before the designer's.
    ~SprigStructure() override { Context->DesignerClosed(Designer, false); }

    std::string Rows() {
        // EXPECT and not ASSERT, because a failing ASSERT returns void and this function returns a
        // string.
        EXPECT_EQ(Context->GetRootNodeCount(), 1);
        auto top = Context->GetRootNode(0);
        EXPECT_EQ(top->GetChildCount(), 1);  // the view shows the root's row as its top level
        return Shape(*top->GetChild(0));
    }

    Ref<fake::TDesigner> Designer = New<fake::TDesigner>("Form1");
    Ref<fake::TComponent> Panel, Button, Edit;
    // Must stay declared after Designer, from which it is initialised.
    Ref<TSprigStructureContext> Context = New<TSprigStructureContext>(Designer);
};

TEST_F(SprigStructure, ShowsTheFormsItemsAsTheTreeDoesWithTheDesignersSelection) {
    EXPECT_EQ(Context->GetStructureType(), "Designer.StructureType");
    // Edit1 was added last but stands before Panel1, so the order added doesn't decide.
    EXPECT_EQ(Rows(), "Form1: TForm1(Edit1: TEdit Panel1: TPanel(Button1: TButton))");
    EXPECT_TRUE(Context->RootItemNode()->GetExpanded());

    Context->SelectionChanged(Designer, {Button, Edit});
    EXPECT_EQ(Rows(), "Form1: TForm1(Edit1: TEdit* Panel1: TPanel(Button1: TButton*))");
    // Another designer's selection is none of this structure's business.
    auto other = New<fake::TDesigner>("Form2", "TForm2");
    // If this empty selection were taken as the context's own, both stars would go.
    Context->SelectionChanged(other, {});
    EXPECT_EQ(Rows(), "Form1: TForm1(Edit1: TEdit* Panel1: TPanel(Button1: TButton*))");
}

TEST_F(SprigStructure, SelectingRowsSelectsTheirComponentsInTheDesigner) {
    auto button = Context->NodeOf(Button);
    auto edit = Context->NodeOf(Edit);
    ASSERT_TRUE(button && edit);
    // As the view does: it marks the rows, then tells the context.
    button->SetSelected(true);
    edit->SetSelected(true);
    // One node is passed, but the selection is gathered from all marked rows.
    Context->ContextNodeSelected(edit);
    // The order is that of the rows, Edit1 before Button1, although the button was marked first.
    EXPECT_THAT(Designer->Selection, ElementsAre(Ref<IDesignComponent>(Edit), Ref<IDesignComponent>(Button)));

    // The root's row is the form itself.
    button->SetSelected(false);
    edit->SetSelected(false);
    // With no row marked and no node given, the designer's selection is emptied.
    Context->ContextNodeSelected(nullptr);
    EXPECT_TRUE(Designer->Selection.empty());
    Context->RootItemNode()->SetSelected(true);
    Context->ContextNodeSelected(Context->RootItemNode());
    EXPECT_THAT(Designer->Selection, ElementsAre(Ref<IDesignComponent>(Designer->RootComponent)));
}

TEST_F(SprigStructure, AChangeOfTheItemsRebuildsTheRowsKeepingWhatWasOpen) {
    auto panel = Context->NodeOf(Panel);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->GetExpanded());
    panel->SetExpanded(true);
    Designer->Add("Label1", "TLabel", true, Panel);
    Context->ItemInserted(Designer, nullptr);
    EXPECT_EQ(Rows(), "Form1: TForm1(Edit1: TEdit Panel1: TPanel(Button1: TButton Label1: TLabel))");
    // The rebuild makes new nodes, so one obtained before a change must be looked up again with
    // NodeOf. The open state is carried over to the new node.
    EXPECT_NE(Context->NodeOf(Panel), panel);
    EXPECT_TRUE(Context->NodeOf(Panel)->GetExpanded());
}

TEST_F(SprigStructure, EditCommandsAndDoubleClicksGoToTheDesigner) {
    Designer->EditState = {TEditAbility::CanDelete};
    EXPECT_TRUE(Context->GetContextEditState().Has(TEditAbility::CanDelete));
    // Set on the designer without telling the context: the delete acts on the designer's own
    // selection, not on marked rows.
    Designer->Selection = {Edit};
    EXPECT_TRUE(Context->HandleEditAction(TEditAction::Delete));
    EXPECT_THAT(Designer->Actions, ElementsAre(TEditAction::Delete));
    Context->ItemDeleted(Designer, nullptr);
    EXPECT_EQ(Rows(), "Form1: TForm1(Panel1: TPanel(Button1: TButton))");

    EXPECT_TRUE(Context->ContextDefaultNodeAction(Context->NodeOf(Button), 0));
    EXPECT_THAT(Designer->Edited, ElementsAre("Button1"));
}

TEST_F(SprigStructure, ARowsMenuOffersTheDesignersCommands) {
    auto menu = New<fake::TStructureMenu>();
    // As the view does on a right click: the row is selected first.
    Context->NodeOf(Button)->SetSelected(true);
    Context->ContextNodeSelected(Context->NodeOf(Button));
    Context->InitPopupMenu(Context->NodeOf(Button), menu);
    ASSERT_EQ(menu->Items.size(), 1u);
    EXPECT_EQ(menu->Items[0]->GetCaption(), "Edit Button1");
    EXPECT_EQ(menu->Items[0]->GetName(), "LocalEditItem");
    EXPECT_TRUE(menu->Items[0]->GetEnabled());
    // The command ends where the double click does, with the component's name in Edited.
    menu->Items[0]->Invoke();
    EXPECT_THAT(Designer->Edited, ElementsAre("Button1"));
}

TEST_F(SprigStructure, RowsDraggedOntoAnotherGoWhereItsSprigTakesThem) {
    // Only panels take children here, which is why the button refuses the drop below.
    Designer->Containers = {"TPanel"};
    EXPECT_FALSE(Context->CanDragNode(Context->RootItemNode()));
    ASSERT_TRUE(Context->CanDragNode(Context->NodeOf(Edit)));
    QMimeData data;
    EXPECT_FALSE(Context->GetDragData(data));  // nothing selected
    Context->NodeOf(Edit)->SetSelected(true);
    ASSERT_TRUE(Context->GetDragData(data));

    // Each of the three refusals differs in one thing from the accepted call after them: the
    // target, the drop mode or the data.
    EXPECT_FALSE(Context->DragOverNode(Context->NodeOf(Button), data, 0, TOTADropMode::OnNode));
    EXPECT_FALSE(Context->DragOverNode(Context->NodeOf(Panel), data, 0, TOTADropMode::Above));
    EXPECT_FALSE(Context->DragOverNode(Context->NodeOf(Panel), QMimeData(), 0, TOTADropMode::OnNode));
    ASSERT_TRUE(Context->DragOverNode(Context->NodeOf(Panel), data, 0, TOTADropMode::OnNode));
    Context->DragDropOnNode(Context->NodeOf(Panel), data, 0, TOTADropMode::OnNode);
    EXPECT_EQ(Edit->Parent, Panel);
    // The test sends no notification after the drop, yet the rows already show the move, and the
    // panel, closed by default, is open.
    EXPECT_EQ(Rows(), "Form1: TForm1(Panel1: TPanel(Button1: TButton Edit1: TEdit))");
    EXPECT_TRUE(Context->NodeOf(Panel)->GetExpanded());
}

TEST(SprigStructureContexts, OneDesignerHasOneContextUntilItCloses) {
    NeedApplication();
    auto designer = New<fake::TDesigner>("Form1");
    auto first = SprigStructureContext(designer);
    EXPECT_EQ(SprigStructureContext(designer), first);
    EXPECT_TRUE(first->SameContext(SprigStructureContext(designer)));

    // The lookup hands out the interface, so the concrete type is needed to reach the notification
    // and designer calls.
    auto context = Ref<TSprigStructureContext>(dynamic_cast<TSprigStructureContext*>(first.Get()));
    context->DesignerClosed(designer, false);
    // The closed context is still held here and must answer harmlessly: no designer, no rows, no
    // edit handled.
    EXPECT_EQ(context->Designer(), nullptr);
    EXPECT_EQ(context->GetRootNodeCount(), 0);
    EXPECT_FALSE(context->HandleEditAction(TEditAction::Delete));
    auto second = SprigStructureContext(designer);
    EXPECT_NE(second, first);
    Supports<IDesignNotification>(second)->DesignerClosed(designer, false);
}

TEST(SprigStructureContexts, AContextNobodyHoldsEndsWhileItsDesignerIsOpen) {
    NeedApplication();
    auto designer = New<fake::TDesigner>("Form1");
    // Counted relative to the start, since other listeners may already be registered.
    const auto listeners = DesignNotifications().size();
    auto context = SprigStructureContext(designer);
    EXPECT_EQ(DesignNotifications().size(), listeners + 1);
    TWeak<IOTAStructureContext> weak = context;

    // The structure view let go of it; the designers' listeners alone keep nothing alive.
    context = nullptr;
    EXPECT_FALSE(weak.Lock());
    EXPECT_EQ(DesignNotifications().size(), listeners);
    // Walking the list would reach the ended context if its entry had stayed behind.
    for (const auto& notification : DesignNotifications())
        notification->ItemsModified(designer);
    EXPECT_NE(SprigStructureContext(designer), nullptr);
}

}  // namespace
