/*
 * Presses real keys through the key maps and checks the completion list, the parameter hints and
 * the text left in the editor. The fixture binds the control's completion event to a manager, and
 * the manager gets its symbols and overloads from a fake language. In a key script quoted text is
 * typed and bare names are keys, and the bar in a text marks the caret. The list reads its options
 * again when it opens, so a test that changes one has to save it as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tavrin/services/ui/TokenWindow.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/insight/FakeInsight.h"
#include "tests/tavrin/keyboard/Keyboards.h"
#include "ui/Application.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

/// The user's keys, through the real key maps, into an editor whose file a fake language completes.
struct CompletionKeys : TKeyboardTest {
    CompletionKeys() {
        Fake->Extension = ".txt";
        Fake->Symbols = {{"Sorted", "Boolean", "property"}, {"Add", "(const S: string): Integer"},
                         {"Count", "Integer", "property"}, {"Sort", "", "procedure"}};
        // One string is one overload, with its parameters on separate lines.
        Fake->Overloads = {"const Format: string\nconst Args: array of const"};
        // The fake works out its filter from the text between the start of the line and the caret,
        // read afresh on each call, so it follows typing and caret moves alike.
        Fake->TextBeforeCaret = [this] {
            return Control->PageState().LineText().substr(0, Control->PageState().CharXIndex());
        };
        Manager->AddCodeInsightManager(Fake);
        // As the edit window binds its control.
        Control->OnCodeCompletion.Add(Manager.Get(), [this](char32_t key, bool automatic) {
            Manager->Invoke(*Control, key, automatic);
        });
        // With the value 1 a typed trigger opens its window at once. From 2 on it has to wait,
        // which the dot test makes use of.
        EnvironmentOptions().CodeCompleteDelay.Set(1);
    }
    ~CompletionKeys() override {
        // Requests are ended before the windows are deleted, because a running request still uses
        // them.
        Manager->CancelCodeInsightProcessing();
        delete Manager->Viewer();
        delete Manager->TokenWindow();
        UseMapping("Internal");
        EnvironmentOptions().CodeCompleteDelay.Set(1);
        // Saved as well as set, for a test may have stored another delay that would reach the next
        // list.
        EnvironmentOptions().CodeInsight.SavePropValues();
    }

    bool ListShown() const { return Manager->Viewer() && Manager->Viewer()->isVisible(); }
    bool HintsShown() const { return Manager->TokenWindow() && Manager->TokenWindow()->isVisible(); }
    // Gives no rows for a hidden list, even if the list still holds some.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int i = 0; ListShown() && i < Manager->Viewer()->ItemCount(); ++i)
            rows.push_back(Manager->GetSymbolText(i));
        return rows;
    }

    // The fake is built from the manager, so the manager has to be declared first. It also goes
    // last.
    Ref<TCodeCompletionManager> Manager = New<TCodeCompletionManager>();
    Ref<TFakeInsightManager> Fake = New<TFakeInsightManager>(*Manager);
};

TEST_F(CompletionKeys, CtrlSpaceListsTypingFiltersAndEnterInserts) {
    Show("L.|");
    Press("Ctrl+Space");
    ASSERT_TRUE(ListShown());
    EXPECT_TRUE(Control->hasFocus());
    EXPECT_THAT(Rows(), ElementsAre("Sorted", "Add", "Count", "Sort"));
    Press("'so'");
    EXPECT_THAT(Rows(), ElementsAre("Sorted", "Sort"));
    Press("Backspace");
    EXPECT_THAT(Rows(), ElementsAre("Sorted", "Sort")) << "the list follows what is taken back";
    Press("'o'");
    // Down moves from "Sorted" to "Sort", and Return puts the whole name in place of the typed
    // "so".
    Press("Down Return");
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Shown(), "L.Sort|");
}

TEST_F(CompletionKeys, TakingBackAllThatWasTypedKeepsTheListOpen) {
    Show("L.|");
    Press("Ctrl+Space 'c' Backspace");
    EXPECT_TRUE(ListShown());
    // The empty filter lets all four symbols back in.
    EXPECT_EQ(Rows().size(), 4U);
}

TEST_F(CompletionKeys, TabAcceptsAndEscapeLeavesTheText) {
    Show("L.|");
    Press("Ctrl+Space 'c' Tab");
    EXPECT_EQ(Shown(), "L.Count\t|");  // the fake language inserts the key that accepted
    Show("L.|");
    Press("Ctrl+Space 'co' Escape");
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Shown(), "L.co|");
    // A closed list must let go of the editor, or the manager would go on following it.
    EXPECT_EQ(Manager->Editor(), nullptr);
}

TEST_F(CompletionKeys, LeftAndRightShortenAndLengthenTheFilterAsTheyMoveTheCaret) {
    Show("L.Sorte|");
    Press("Ctrl+Space");
    ASSERT_THAT(Rows(), ElementsAre("Sorted"));
    // The filter ends at the caret, not at the end of the word: before the "e" it is "Sort", which
    // fits two symbols.
    Press("Left");
    EXPECT_THAT(Rows(), ElementsAre("Sorted", "Sort"));
    EXPECT_EQ(Shown(), "L.Sort|e");
    Press("Right");
    EXPECT_THAT(Rows(), ElementsAre("Sorted"));
    EXPECT_EQ(Shown(), "L.Sorte|");
}

TEST_F(CompletionKeys, TypingADotOpensTheListAfterTheDelay) {
    Show("L|");
    Press("'.'");
    EXPECT_EQ(Shown(), "L.|");
    EXPECT_TRUE(ListShown());
    Press("Escape");

    // As the options page leaves it: saved, for the list reads its options again when it opens.
    EnvironmentOptions().CodeCompleteDelay.Set(2);
    EnvironmentOptions().CodeInsight.SavePropValues();
    Show("L|");
    Press("'.'");
    EXPECT_FALSE(ListShown());
    EXPECT_TRUE(WaitUntil([this] { return ListShown(); }));
    Press("Escape");
    EXPECT_FALSE(ListShown());
    // A key typed before the delay is over cancels the list.
    Show("L|");
    Press("'.'");
    // The trigger is waiting here and has shown nothing yet. The "a" that follows ends the wait
    // for good.
    EXPECT_TRUE(Manager->InvokePending());
    EXPECT_FALSE(ListShown());
    Press("'a'");
    EXPECT_FALSE(Manager->InvokePending());
    EXPECT_FALSE(ListShown());
}

TEST_F(CompletionKeys, AParenthesisShowsTheParametersAndTheBoldOneFollowsTheCommas) {
    Show("Format|");
    Press("'('");
    ASSERT_TRUE(HintsShown());
    EXPECT_EQ(Manager->TokenWindow()->ItemIndex(), 0);
    Press("'x,'");
    // One comma stands before the caret, so the second parameter is bold. Taking the comma back
    // makes it the first again.
    EXPECT_EQ(Manager->TokenWindow()->ItemIndex(), 1);
    Press("Backspace");
    EXPECT_EQ(Manager->TokenWindow()->ItemIndex(), 0);
    Press("Escape");
    EXPECT_FALSE(HintsShown());
    EXPECT_EQ(Shown(), "Format(x|");
}

TEST_F(CompletionKeys, F1OnTheOpenListAsksForItsHelp) {
    std::vector<int> asked;
    // The handler writes to a vector of this test, so it has to be removed before the test ends.
    Application().HelpRequested.Add(Manager.Get(), [&](int context) { asked.push_back(context); });
    Show("L.|");
    Press("Ctrl+Space F1");
    EXPECT_THAT(asked, ElementsAre(5900));
    EXPECT_TRUE(ListShown());
    Application().HelpRequested.Remove(Manager.Get());
}

// The key maps agree except for two: VisualBasic shows the parameters with Ctrl+I, and Epsilon
// lists with Alt+/.
TEST_F(CompletionKeys, EachMappingHasItsKeysForTheListAndTheParameters) {
    const struct { const char *mapping, *complete, *parameters; } cases[] = {
        {"Internal", "Ctrl+Space", "Shift+Ctrl+Space"},
        {"VisualStudio", "Ctrl+Space", "Shift+Ctrl+Space"},
        {"Classic", "Ctrl+Space", "Shift+Ctrl+Space"},
        {"Brief", "Ctrl+Space", "Shift+Ctrl+Space"},
        {"VisualBasic", "Ctrl+Space", "Ctrl+I"},
        {"Epsilon", "Alt+/", "Shift+Ctrl+Space"},
        {"Marrow32", "Ctrl+Space", "Shift+Ctrl+Space"},
    };
    for (const auto& [mapping, complete, parameters] : cases) {
        SCOPED_TRACE(mapping);
        UseMapping(mapping);
        QApplication::processEvents();
        // The caret is inside a call and has no word before it, so both the list and the
        // parameters can be asked for at this spot.
        Show("Format(|");
        Press(complete);
        EXPECT_TRUE(ListShown());
        Press("Escape");
        Press(parameters);
        EXPECT_TRUE(HintsShown());
        Press("Escape");
        EXPECT_FALSE(HintsShown());
    }
}

}  // namespace
}  // namespace tavrin
