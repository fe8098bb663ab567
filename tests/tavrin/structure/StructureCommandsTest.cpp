/*
 * Checks how commands given in the structure window reach whoever handles them: keys, activation,
 * renames, menus, toolbar buttons, Edit commands and drags. Which interfaces a node or context
 * implements decides where a command goes, and activation tries the node before the context. The
 * test nodes, menu items and contexts write to one shared Log, while activations that reach the
 * context land in its Actions. The fixture shows one node with commands of its own beside a plain
 * one, so both routes can be compared. Setting another context on the service shows that the
 * toolbar, the Edit commands and the control in the window follow the current context.
 */
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QToolBar>

#include "tavrin/structure/StructureMenuItems.h"
#include "tests/support/Undo.h"
#include "tests/tavrin/structure/TestStructure.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

/// A command of a node's or a context's menu.
struct TTestMenuItem : IOTAStructureNodeMenuItem {
    TTestMenuItem(std::string caption, std::vector<std::string>& log) : Caption(std::move(caption)), Log(log) {}
    std::string GetCaption() override { return Caption; }
    // The menu test reads this back as the action's object name: "Rename" becomes "RenameItem".
    std::string GetName() override { return Caption + "Item"; }
    bool GetChecked() override { return false; }
    bool GetEnabled() override { return true; }
    bool GetVisible() override { return true; }
    std::string GetShortCut() override { return {}; }
    int GetImageIndex() override { return -1; }
    void Invoke() override { Log.push_back(Caption); }
    std::string Caption;
    std::vector<std::string>& Log;
};

/// A node that handles its own activation, takes a new name unless it is empty, and offers a command.
struct TActiveNode : TTestNode, IOTANavigableStructureNode, IOTAEditableStructureNode, IOTAStructureNodePopup {
    TActiveNode(std::string caption, std::vector<std::string>& log) : TTestNode(std::move(caption)), Log(log) {}
    // Logs before it answers, so an entry shows that the node was asked, not that it handled the
    // activation. With Handles false the context gets its turn.
    bool Navigate(unsigned) override {
        Log.push_back("navigate " + Caption);
        return Handles;
    }
    bool GetCanEdit() override { return true; }
    // Differs from Caption on purpose: an editor that opens with "Button1Click()" shows that its
    // text came from here.
    std::string GetEditCaption() override { return Caption + "()"; }
    void SetValue(std::string_view value) override {
        // Throws before Caption is assigned, so a refused name leaves the old one in place.
        if (value.empty())
            throw Exception("A name cannot be empty.");
        Caption = value;
    }
    void InitPopupMenu(const Ref<IOTAStructureNodeMenuItem>& menu) override {
        menu->InsertItem(-1, New<TTestMenuItem>("Rename", Log));
        menu->InsertItem(-1, New<TTestMenuItem>("-", Log));
    }
    std::vector<std::string>& Log;
    bool Handles = true;
};

/// A context with keys, Edit menu commands, menu items and a toolbar of its own.
struct TCommandContext : TTestContext,
                         IOTAStructureContextKeyHandler,
                         IOTAStructureContextEditActions,
                         IOTAStructureContextToolbar {
    explicit TCommandContext(std::vector<std::string>& log) : Log(log) {}

    void HandleKeyDown(const Ref<IOTAStructureNode>&, unsigned, int& key) override {
        // The key is passed by reference; setting it to 0 tells the window that nothing is left to
        // handle.
        if (SwallowKeys)
            key = 0;
    }
    void HandleKeyAction(const Ref<IOTAStructureNode>&, unsigned, int&) override {}
    TEditState GetContextEditState() override { return TEditState{TEditAbility::CanDelete}; }
    bool HandleEditAction(TEditAction action) override {
        Log.push_back(action == TEditAction::Delete ? "delete" : "other");
        return true;
    }
    void InitPopupMenu(const Ref<IOTAStructureNode>& node, const Ref<IOTAStructureNodeMenuItem>& menu) override {
        menu->InsertItem(-1, New<TTestMenuItem>("Find " + node->GetCaption(), Log));
    }

    // The captions in Buttons choose how each button behaves: "Off" is disabled, "Menu" has a
    // drop-down and "-" is a separator.
    int GetButtonCount() override { return static_cast<int>(Buttons.size()); }
    std::string GetButtonCaption(int index) override { return Buttons.at(index); }
    bool GetButtonEnabled(int index) override { return Buttons.at(index) != "Off"; }
    bool GetButtonEnableDropDown(int) override { return true; }
    bool GetButtonHasDropDown(int index) override { return Buttons.at(index) == "Menu"; }
    std::string GetButtonHint(int index) override { return Buttons.at(index) + " hint"; }
    int GetButtonImageIndex(int) override { return -1; }
    Ref<IOTAStructureNodeMenuItem> GetButtonMenu(int index) override {
        return GetButtonHasDropDown(index) ? New<TStructureNodeMenuItemList>() : nullptr;
    }
    bool GetButtonSeparator(int index) override { return Buttons.at(index) == "-"; }
    bool GetButtonVisible(int) override { return true; }
    void Invoke(int index) override { Log.push_back("button " + Buttons.at(index)); }

    /// An empty menu.
    struct TStructureNodeMenuItemList : TTestMenuItem {
        // The base is constructed before Dummy, which is allowed because it only binds a
        // reference; TTestMenuItem's constructor must not write to the log.
        TStructureNodeMenuItemList() : TTestMenuItem("", Dummy) {}
        std::vector<std::string> Dummy;
    };

    std::vector<std::string>& Log;
    std::vector<std::string> Buttons;
    bool SwallowKeys = false;
};

class StructureCommands : public StructureTest {
protected:
    StructureCommands() {
        auto root = Context->AddRoot();
        Node = root->Add(New<TActiveNode>("Button1Click", Log));
        root->Add("FCount");
        Service->SetStructureContext(Context);
        Tree().setFocus();
    }

    void Focus(std::string_view caption) { Tree().SelectOnly(Row(caption)); }
    // Casting to a reference throws std::bad_cast if Node is ever of another type, instead of
    // giving a null pointer.
    TActiveNode& Active() { return dynamic_cast<TActiveNode&>(*Node); }
    std::vector<std::string> ToolbarTexts() const {
        std::vector<std::string> texts;
        for (QAction* action : Form->StructureToolbar().actions())
            texts.push_back(action->isSeparator() ? "-" : FromQt(action->text()));
        return texts;
    }

    // Stands before Context, whose initialiser takes a reference to it.
    std::vector<std::string> Log;
    Ref<TCommandContext> Context = New<TCommandContext>(Log);
    Ref<TTestNode> Node;
};

TEST_F(StructureCommands, ActivationGoesToTheNodeFirstThenToTheContext) {
    Focus("Button1Click");
    QTest::keyClick(&Tree(), Qt::Key_Return);
    EXPECT_THAT(Log, ElementsAre("navigate Button1Click"));
    EXPECT_THAT(Context->Actions, ElementsAre());

    // Navigate now answers false, so the same activation goes on to the context and appears in
    // Actions.
    Active().Handles = false;
    Form->DefaultNodeAction();  // as a double click does
    EXPECT_THAT(Context->Actions, ElementsAre("Button1Click"));

    // A node without its own navigation goes straight to the context; a key that the context swallows does nothing.
    Focus("FCount");
    QTest::keyClick(&Tree(), Qt::Key_Return);
    EXPECT_THAT(Context->Actions, ElementsAre("Button1Click", "FCount"));
    Context->SwallowKeys = true;
    QTest::keyClick(&Tree(), Qt::Key_Return);
    EXPECT_THAT(Context->Actions, ElementsAre("Button1Click", "FCount"));
}

TEST_F(StructureCommands, ARefusedNameIsReportedAndTheUpdateForItEnds) {
    std::string reported;
    const int before = Service->Refreshes;
    {
        // The reporter stays in place until messages have been processed, so an error reported in
        // a later turn of the event loop is caught too.
        const TScopedErrorReporter reporter([&](const std::exception& error) { reported = error.what(); });
        EXPECT_TRUE(Service->EditNode(Node, false));
        auto* editor = Tree().findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(FromQt(editor->text()), "Button1Click()");
        editor->clear();
        Tree().EndEditNode();
        Application().ProcessMessages();
    }
    EXPECT_EQ(reported, "A name cannot be empty.");
    EXPECT_EQ(Active().Caption, "Button1Click");
    // Nothing asked for a refresh meanwhile, so none follows; the update is closed, so the next one is at once.
    EXPECT_EQ(Service->Refreshes, before);
    // If the refused name had left its update open, this request would only be put off and the
    // count would stay at before.
    Service->StructureChanged(false);
    EXPECT_EQ(Service->Refreshes, before + 1);

    // The first editor goes once the event loop has deleted it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Service->EditNode(Node, false));
    // findChild takes a QLineEdit found below the tree, so an earlier editor still waiting for
    // deletion could be mistaken for the new one.
    Tree().findChild<QLineEdit*>()->setText("OkClick");
    Tree().EndEditNode();
    Application().ProcessMessages();
    EXPECT_EQ(Active().Caption, "OkClick");
}

TEST_F(StructureCommands, ARefreshWaitsForTheEditThatIsUnderWay) {
    const int before = Service->Refreshes;
    ASSERT_TRUE(Service->EditNode(Node, false));
    Service->StructureChanged(false);  // as a parse that ends while the user types the new name
    auto* editor = Tree().findChild<QLineEdit*>();
    ASSERT_TRUE(editor && Tree().IsEditing());
    // A rebuild makes the rows anew, which would pull the row from under the open editor, so the
    // request has to wait.
    EXPECT_EQ(Service->Refreshes, before);
    editor->setText("OkClick");
    Tree().EndEditNode();
    Application().ProcessMessages();
    EXPECT_EQ(Active().Caption, "OkClick");
    // The request made during the edit is neither lost nor doubled: one refresh comes once the
    // edit has ended.
    EXPECT_EQ(Service->Refreshes, before + 1);
}

TEST_F(StructureCommands, ANodesMenuHasItsCommandsThenTheContextsThenTheWindows) {
    // The second pass shows that asking for the menu again does not pile new items on those of the
    // first.
    for (int time = 0; time < 2; ++time) {
        TMenu* menu = Form->NodePopupMenu(Row("Button1Click"));
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> items;
        for (QAction* action : menu->actions())
            if (action->isVisible())
                items.push_back(action->isSeparator() ? "-" : FromQt(action->objectName()));
        // An item captioned "-" is a line between the node's commands and the context's, not a command.
        EXPECT_THAT(items, ElementsAre("RenameItem", "-", "Find Button1ClickItem", "-", "StayOnTopCmd", "DockableCmd"));
    }
    // FCount offers no commands of its own, yet its menu still has the window's items and, below,
    // the context's.
    EXPECT_NE(FindMenuItem(Form->NodePopupMenu(Row("FCount")), "StayonTopItem"), nullptr);
    FindMenuItem(Form->NodePopupMenu(Row("FCount")), "Find FCountItem")->trigger();
    EXPECT_THAT(Log, ElementsAre("Find FCount"));
    // Without a row there is no menu, not an empty one.
    EXPECT_EQ(Form->NodePopupMenu(nullptr), nullptr);
}

TEST_F(StructureCommands, TheToolbarFollowsTheContext) {
    Context->Buttons = {"A", "-", "Menu"};
    // The context was first set with no buttons, and filling Buttons tells nobody. Taking the
    // context away and setting it again makes the window read them.
    Service->SetStructureContext(nullptr);
    Service->SetStructureContext(Context);
    EXPECT_THAT(ToolbarTexts(), ElementsAre("A", "-", "Menu"));
    EXPECT_FALSE(Form->StructureToolbar().isHidden());
    // A drop-down button whose menu is empty acts as a plain one.
    for (QAction* action : Form->StructureToolbar().actions())
        if (!action->isSeparator())
            action->trigger();
    EXPECT_THAT(Log, ElementsAre("button A", "button Menu"));

    auto other = New<TCommandContext>(Log);
    other->Buttons = {"Off"};
    other->AddRoot()->Add("X");
    Service->SetStructureContext(other);
    EXPECT_THAT(ToolbarTexts(), ElementsAre("Off"));
    EXPECT_FALSE(Form->StructureToolbar().actions().front()->isEnabled());

    // This context offers no toolbar, so the old buttons must go and the bar must hide instead of
    // standing empty.
    Service->SetStructureContext(Unit());
    EXPECT_THAT(ToolbarTexts(), ElementsAre());
    EXPECT_TRUE(Form->StructureToolbar().isHidden());
}

TEST_F(StructureCommands, TheEditMenuReachesTheContext) {
    EXPECT_TRUE(Form->GetEditState().Has(TEditAbility::CanDelete));
    EXPECT_TRUE(Form->EditAction(TEditAction::Delete));
    EXPECT_THAT(Log, ElementsAre("delete"));
    // With a context that has no Edit commands the action is refused; it must not reach the
    // context shown before.
    Service->SetStructureContext(Unit());
    EXPECT_FALSE(Form->EditAction(TEditAction::Delete));
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

TEST_F(StructureCommands, OnlySiblingsAreDraggedTogether) {
    struct TDraggable : TTestNode, IOTADragStructureNode {
        using TTestNode::TTestNode;
        bool CanDrag() override { return true; }
    };
    auto context = New<TTestContext>();
    // Without multi-select the three rows below could not be selected together.
    context->Options = unsigned(TOTAStructureTreeOption::MultiSelect);
    auto root = context->AddRoot();
    auto fields = root->Add("Fields");
    fields->Add(New<TDraggable>("FCount"));
    fields->Add(New<TDraggable>("FName"));
    root->Add(New<TDraggable>("Uses"));
    Service->SetStructureContext(context);
    Tree().SetExpanded(Row("Fields"), true);
    // Selected in the reverse of tree order, so the text expected below shows that the drag
    // follows the tree, not the order of choice.
    for (const char* caption : {"Uses", "FName", "FCount"})
        Tree().SetSelected(Row(caption), true);
    // The focused row decides whose siblings are dragged. FCount and FName share the parent
    // Fields; Uses lies directly under the root, so it is left out of the text and also loses its
    // selection.
    Tree().SetFocusedNode(Row("FCount"));

    QMimeData data;
    ASSERT_TRUE(Tree().OnStartDrag(data));
    EXPECT_EQ(FromQt(data.text()), "FCount\nFName");
    EXPECT_FALSE(Tree().IsSelected(Row("Uses")));
    // A node that is not draggable, in a context that decides nothing, stays put.
    Tree().SetFocusedNode(Row("Fields"));
    EXPECT_FALSE(Tree().OnStartDrag(data));
}

TEST_F(StructureCommands, AContextMayShowAControlOfItsOwn) {
    struct TControlContext : TTestContext, IOTAStructureContextControl, IOTAStructureContextActivation {
        QWidget* GetControl() override { return &Control; }
        void ContextActivated() override { ++Activated; }
        // A member of the context, not an object on the heap: a Qt parent deletes its children, so
        // a window that still held the label when it was destroyed would delete part of the
        // context.
        QLabel Control{"Designing"};
        int Activated = 0;
    };
    // childAt answers the innermost child at the centre of the area, which may lie inside the
    // widget asked about, so an ancestor counts as in front too.
    const auto inFront = [this](const QWidget& widget) {
        QWidget* area = Tree().parentWidget();
        QWidget* front = area->childAt(area->rect().center());
        return front == &widget || widget.isAncestorOf(front);
    };
    auto context = New<TControlContext>();
    Service->SetStructureContext(context);
    EXPECT_TRUE(context->Control.isVisible() && inFront(context->Control));
    // Setting the context tells it once that it is active.
    EXPECT_EQ(context->Activated, 1);
    Service->SetStructureContext(Unit());
    EXPECT_TRUE(inFront(Tree()));
    // The control stays the context's: the window lets go of it when it goes.
    delete Form;
    // The window is gone, so the pointer is cleared before anything can use or delete it again;
    // the local reference keeps the context alive for the last check.
    Form = nullptr;
    EXPECT_EQ(context->Control.parentWidget(), nullptr);
}

}  // namespace
}  // namespace tavrin
