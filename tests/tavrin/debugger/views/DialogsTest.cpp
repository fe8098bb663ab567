/*
 * Drives the debugger's input dialogs through their child widgets, found by object name, and
 * checks that a tree gets its expanded nodes back from a stored state. Where a function opens its
 * own dialog, the test first registers a handler that fills it in and presses a button, then makes
 * the call and checks the returned value. The tree tests share a fixture whose duplicate node
 * names force the restore to tell equal texts apart by position.
 */
#include <QLineEdit>
#include <QRadioButton>

#include "controls/VirtualTree.h"
#include "tavrin/debugger/views/ExprDlg.h"
#include "tavrin/debugger/views/TreeViewState.h"
#include "tavrin/debugger/views/WatchEd.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/views/StoppedDebugger.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using DebuggerDialogs = TStoppedTest;

TEST_F(DebuggerDialogs, AnExpressionMustNotBeBlank) {
    std::string message;
    OnNextDialog([&](QWidget& dialog) {
        dialog.findChild<QComboBox*>("edExpression")->setEditText("   ");
        // The answer is registered before the click, because the click itself brings up the
        // message. The refused dialog stays open, so the same handler can go on to enter a valid
        // name, which comes back trimmed: " Team " gives "Team".
        AnswerNextMessage("OKButton", &message);
        ClickButton(dialog, "OKButton");
        EXPECT_TRUE(dialog.isVisible());
        dialog.findChild<QComboBox*>("edExpression")->setEditText(" Team ");
        ClickButton(dialog, "OKButton");
    });
    EXPECT_EQ(AddWatchGroupDialog(), "Team");
    EXPECT_EQ(message, "Group name cannot be blank");

    OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "CancelButton"); });
    EXPECT_EQ(InspectDialog(), std::nullopt);
}

TEST_F(DebuggerDialogs, TheProposedTextIsSelectedSoThatTypingReplacesIt) {
    QString selected;
    OnNextDialog([&](QWidget& dialog) {
        // Read inside the handler, while the dialog and its line edit still exist.
        selected = dialog.findChild<QComboBox*>("edExpression")->lineEdit()->selectedText();
        ClickButton(dialog, "CancelButton");
    });
    EXPECT_EQ(ChangeDialog("Count", "41"), std::nullopt);
    EXPECT_EQ(selected, "41");
}

TEST_F(DebuggerDialogs, WatchPropertiesRefuseCountsOutOfRange) {
    TWatchItem watch;
    watch.Expr = "x";
    watch.TabName = "Watches";
    TWatchEditDlg dialog(AllWatchFormats);
    // The dialog keeps hold of this watch: a successful ValidateContents writes the edited values
    // into it, as the checks at the end show.
    dialog.SetData(watch);
    auto* repeat = dialog.findChild<QLineEdit*>("edRepeatCount");
    auto* digits = dialog.findChild<QLineEdit*>("edDigits");
    std::string message;
    for (const auto& [control, text, expected] :
         {std::tuple{repeat, "256", "Repeat count must be an integer between 0 and 255"},
          std::tuple{digits, "19", "Digits must be an integer between 0 and 18"}}) {
        // Both fields go back to accepted values first, so that each pass has one bad field.
        // Otherwise the 256 of the first pass would still be there when the digits are tested.
        SetText(repeat, "0");
        SetText(digits, "18");
        SetText(control, text);
        AnswerNextMessage("OKButton", &message);
        EXPECT_FALSE(dialog.ValidateContents());
        EXPECT_EQ(message, expected);
    }
    SetText(digits, "7");
    dialog.findChild<QComboBox*>("edTabName")->setEditText("New group");
    dialog.findChild<QRadioButton*>("rbHex")->setChecked(true);
    EXPECT_TRUE(dialog.ValidateContents());
    EXPECT_EQ(watch.Digits, 7);
    EXPECT_EQ(watch.TabName, "New group");
    EXPECT_EQ(watch.Format, TWatchFormats(TWatchFormat::Hexadecimal));
}

TEST_F(DebuggerDialogs, WatchPropertiesShowOnlyWhatTheDebuggerSupports) {
    TWatchEditDlg dialog(TWatchFormats::FromBits(0x1FF));  // formats 0 to 8
    // Without this the visibility checks would prove nothing, as a child of a hidden window is
    // never visible.
    dialog.show();
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("edRepeatCount")->isVisible());
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("edDigits")->isVisible());
    EXPECT_FALSE(dialog.findChild<QWidget*>("cbAllowSideEffects")->isVisible());
    // Checks the pointer, not the visibility: no such button exists, whereas the controls above
    // exist but are hidden.
    EXPECT_FALSE(dialog.findChild<QWidget*>("rbFloatingPoint"));
    EXPECT_TRUE(dialog.findChild<QWidget*>("rbDefault")->isVisible());
}

// As a base class it is constructed before the members of the derived fixture, so the application
// exists by the time the tree widget is built.
struct TWithApplication : testing::Test {
    TWithApplication() { NeedApplication(); }
};

/// A tree whose nodes are named by the test.
struct TTreeState : TWithApplication {
    TTreeState() {
        Tree.OnGetText = [](TVirtualNode& node, int) { return node.DataOr<std::string>(); };
        Tree.OnInitChildren = [this](TVirtualNode& node) {
            for (const char* name : {"x", "x", "y"})
                Tree.AddChild(&node, node.DataOr<std::string>() + "." + name);
        };
        for (const char* name : {"a", "b", "a"})
            Tree.SetHasChildren(Tree.AddChild(nullptr, std::string(name)), true);
    }
    // Walks down by child index, having each level's children made before it picks one. {2, 1}
    // takes the second "a", then the second of its two "a.x" children; an empty path gives null.
    TVirtualNode* At(std::initializer_list<int> path) {
        TVirtualNode* node = nullptr;
        for (const int index : path) {
            Tree.EnsureChildren(node);
            node = Tree.Child(node, index);
        }
        return node;
    }

    TVirtualTree Tree;
};

TEST_F(TTreeState, ExpandsAgainWhatIsStillThere) {
    Tree.SetExpanded(At({2}), true);
    Tree.SetExpanded(At({2, 1}), true);
    Tree.SetExpanded(At({1}), true);
    TTreeNodeArray states;
    std::string top;
    StoreTreeViewState(Tree, states, top);
    // Three nodes are expanded but two states are stored at the top level, for nodes 1 and 2 in
    // tree order; {2, 1} lies beneath node 2.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[1].NodeIndex, 2);
    EXPECT_EQ(top, "a;");

    Tree.FullCollapse();
    LoadTreeViewState(Tree, states, top);
    EXPECT_FALSE(At({0})->Expanded()) << "the first a has the text, but not the place";
    EXPECT_TRUE(At({1})->Expanded());
    EXPECT_TRUE(At({2})->Expanded());
    EXPECT_TRUE(At({2, 1})->Expanded());
    EXPECT_FALSE(At({2, 0})->Expanded());

    Tree.FullCollapse();
    // The index still matches but the text no longer does, so neither this node nor the one below
    // it is expanded, while its sibling "b" is.
    Tree.Child(nullptr, 2)->Data = std::string("changed");
    LoadTreeViewState(Tree, states, top);
    EXPECT_TRUE(At({1})->Expanded());
    EXPECT_FALSE(At({2})->Expanded());
    EXPECT_FALSE(At({2, 1})->Expanded());
}

TEST_F(TTreeState, APathThatIsGoneLeavesTheViewAlone) {
    TVirtualNode* before = Tree.TopNode();
    LoadTreeViewState(Tree, {}, "nothing;here;");
    EXPECT_EQ(Tree.TopNode(), before);
    LoadTreeViewState(Tree, {}, "");
    EXPECT_EQ(Tree.TopNode(), before);
    // A path is made of node texts from the root down, each ended by a semicolon.
    EXPECT_EQ(NodePath(Tree, At({2, 1})), "a;a.x;");
}

}  // namespace
}  // namespace tavrin
