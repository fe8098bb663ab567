/*
 * Exercises the completion manager in a real editor control with fake languages. A request passes
 * from the manager to the languages that take the file, then to the list or the hint window, and
 * ends when that window closes. Whatever way it ends, by accepting, by Escape, by an error or by
 * the caret moving off, the manager must hold no editor afterwards. Typed triggers may wait for a
 * delay first, while the user's commands act at once. The last tests let sync edit fill in a call
 * in place of the hints.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "base/Threads.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/PackageGroups.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor/syncedit/SyncEditManager.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tavrin/insight/completion/CompletionPoints.h"
#include "tavrin/insight/help-insight/HelpInsight.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/ui/TokenWindow.h"
#include "tests/support/Gui.h"
#include "tests/support/OfferedService.h"
#include "tests/tavrin/editor-control/Controls.h"
#include "tests/tavrin/insight/FakeInsight.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// The order is the scope order and differs from the alphabet, so the tests can tell the two sort
// orders apart. Two names start with "So" and three with "S", which gives the filters something to
// narrow.
const std::vector<TFakeSymbol> Members = {
    {"Sorted", "Boolean", "property"},
    {"Add", "(const S: string): Integer"},
    {"Count", "Integer", "property"},
    {"Sort", "", "procedure"},
    {"Strings", "[Index: Integer]: string", "property"},
};

// Sets up one manager with one fake language and offers it as the IDE's code insight. Options are
// global, so the ones that the tests rely on are set before and after.
struct Completion : TControlTest {
    Completion() {
        Fake->Symbols = Members;
        Fake->TextBeforeCaret = [this] {
            return Control->PageState().LineText().substr(0, Control->PageState().CharXIndex());
        };
        Manager->AddCodeInsightManager(Fake);
        Offered.Add(Manager);
        // The value 1 means no waiting. Tests that need a pending trigger raise it.
        Options().CodeCompleteDelay.Set(1);
        Options().ScopeSort.Set(true);
    }
    ~Completion() override {
        // One test drops the manager itself, so there may be none left here.
        if (Manager) {
            Manager->CancelCodeInsightProcessing();
            if (Manager->TokenWindow())
                delete Manager->TokenWindow();
        }
        Offered.Remove();
        Options().CodeInsightAutoInvoke.Set(false);
        Options().CodeCompleteDelay.Set(1);
    }

    static TEnvironmentOptions& Options() { return EnvironmentOptions(); }

    /// Shows the text with the caret where "|" is.
    void ShowAt(std::string text) {
        // The text must hold a bar: without one find gives npos, and the erase below would throw.
        const size_t caret = text.find('|');
        std::string before = text.substr(0, caret);
        text.erase(caret, 1);
        Show(text);
        const int line = static_cast<int>(std::count(before.begin(), before.end(), '\n')) + 1;
        const size_t start = before.rfind('\n');
        const int col = static_cast<int>(before.size() - (start == std::string::npos ? 0 : start + 1)) + 1;
        MoveCaret(col, line);
    }
    // Sets the position in the view directly. The control hears of it through Refresh, and what it
    // posts is handled before the function returns.
    void MoveCaret(int col, int line) {
        View().Cursor = {col, line};
        Control->Refresh();
        QApplication::processEvents();
    }
    // The last argument tells the manager that the call is not an automatic one.
    void Invoke(char32_t key) { Manager->Invoke(*Control, key, false); }
    TCodeCompleteListView* List() const { return Manager->Viewer(); }
    bool ListShown() const { return List() && List()->isVisible(); }
    // Unlike ListShown this does not ask whether the list is visible, so a test must check that
    // apart.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int i = 0; List() && i < List()->ItemCount(); ++i)
            rows.push_back(Manager->GetSymbolText(i));
        return rows;
    }
    // An empty text means that no row is selected.
    std::string Selected() const {
        return List() && List()->ItemIndex() >= 0 ? Manager->GetSymbolText(List()->ItemIndex()) : std::string();
    }
    void Type(const char* text) { QTest::keyClicks(Control.get(), text); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(Control.get(), key, modifiers); }
    std::string Line() const { return Control->PageState().LineText(); }

    // The fake is built from the manager, so this member has to come before it.
    Ref<TCodeCompletionManager> Manager = New<TCodeCompletionManager>();
    /// The manager answers the editor as the IDE's code insight.
    TOTAExtensionSlot Offered;
    Ref<TFakeInsightManager> Fake = New<TFakeInsightManager>(*Manager);
};

TEST_F(Completion, RegistryKeepsSlotsAndIdentities) {
    const auto other = New<TFakeInsightManager>(*Manager, "Other.CodeInsight");
    const auto sameId = New<TFakeInsightManager>(*Manager, "test.codeinsight");
    // The manager already registered under an id keeps its slot: the newcomer is not stored, and
    // the caller gets the slot of the old one.
    EXPECT_EQ(Manager->AddCodeInsightManager(sameId), 0);  // ids ignore case
    EXPECT_EQ(Manager->GetCodeInsightManager(0), Fake);
    EXPECT_EQ(Manager->AddCodeInsightManager(other), 1);
    EXPECT_EQ(Manager->AddCodeInsightManager(nullptr), -1);
    // Removing empties the slot and does not close the gap, so the other indexes stay valid. The
    // indexes -1 and 2 lie outside and change nothing.
    Manager->RemoveCodeInsightManager(0);
    Manager->RemoveCodeInsightManager(-1);
    Manager->RemoveCodeInsightManager(2);
    EXPECT_EQ(Manager->GetCodeInsightManagerCount(), 2);
    EXPECT_EQ(Manager->GetCodeInsightManager(0), nullptr);
    // An empty slot found before the same id wins.
    EXPECT_EQ(Manager->AddCodeInsightManager(New<TFakeInsightManager>(*Manager, "Other.CodeInsight")), 0);
    EXPECT_EQ(Manager->GetCodeInsightManagerCount(), 2);
    EXPECT_EQ(Manager->GetCodeInsightManager(5), nullptr);
}

TEST_F(Completion, ServicesObjectAnswersForTheManager) {
    // The services interfaces are answered by the manager itself, not by a helper object.
    EXPECT_EQ(Supports<IOTACodeInsightServices>(Manager), Manager);
    EXPECT_EQ(Supports<IOTACodeInsightServices60>(Manager), Manager);
}

TEST_F(Completion, ListsTheSeedsMatchesAndEnterInsertsTheSelectedRow) {
    ShowAt("begin\n  L.So|\nend\n");
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    EXPECT_THAT(Rows(), ElementsAre("Sorted", "Sort"));
    EXPECT_EQ(Selected(), "Sorted");
    // The filter is now "Sort", which both rows still fit. One more letter makes it "Sorte" and
    // leaves a single row.
    Type("rt");
    EXPECT_THAT(Rows(), ElementsAre("Sorted", "Sort"));
    Type("e");
    EXPECT_THAT(Rows(), ElementsAre("Sorted"));
    Key(Qt::Key_Return);
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Line(), "  L.Sorted");
    // The language is told once that the list has closed, with true because a row was accepted.
    EXPECT_THAT(Fake->DoneCalls, ElementsAre(true));
    EXPECT_TRUE(Manager->ActiveManagers().empty());
    // The hold on the editor ends together with the request.
    EXPECT_EQ(Manager->Editor(), nullptr);
}

TEST_F(Completion, ArrowsChooseTheRowAndTheAcceptingKeyFollowsIt) {
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(List()->ItemCount(), 5);
    // Nothing is preselected, so the first Down selects the first row.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    // From no selection the keys go to rows 0, 1 and 2 and back to 1, which is "Add" in scope
    // order.
    EXPECT_EQ(Selected(), "Add");
    Type(".");
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(List()->GetCloseKey(), U'.');
    // The dot both accepts the row and is inserted after it.
    EXPECT_EQ(Line(), "  L.Add.");
}

TEST_F(Completion, EscapeClosesWithoutInsertingAndTheKeyIsTaken) {
    ShowAt("begin\n  L.So|\nend\n");
    Invoke(CodeInsightKey::Complete);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Line(), "  L.So");
    EXPECT_THAT(Fake->DoneCalls, ElementsAre(false));
}

TEST_F(Completion, AKeyThatClosesWithoutARowIsTypedButControlKeysAreNot) {
    ShowAt("begin\n  L.Zz|\nend\n");
    Invoke(CodeInsightKey::Complete);
    // The seed matches nothing, so no list shows.
    EXPECT_FALSE(ListShown());
    // A new text with an empty filter, so that the list opens and is then typed empty.
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    Type("Zz");
    EXPECT_TRUE(Rows().empty());
    Type(".");
    EXPECT_FALSE(ListShown());
    // With no row left to insert, the typed text stays and the dot is added to it.
    EXPECT_EQ(Line(), "  L.Zz.");
}

TEST_F(Completion, CaretLeavingTheTokenClosesTheList) {
    ShowAt("begin\n  L.Co|\nend\n");
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    // The token starts at column 5 in "  L.Co", and its first column still counts as inside.
    // Column 4 is before the dot and ends the request.
    MoveCaret(5, 2);  // still in "Co"
    EXPECT_TRUE(ListShown());
    MoveCaret(4, 2);  // before it
    EXPECT_FALSE(ListShown());
    EXPECT_THAT(Fake->DoneCalls, ElementsAre(false));
}

TEST_F(Completion, ACharacterOutsideTheTokenClosesTheListAndIsTyped) {
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    Type("S");
    EXPECT_TRUE(ListShown());
    // A quote cannot belong to an identifier, so it ends the token. It accepts nothing, though "S"
    // had rows to offer.
    Type("'");
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Line(), "  L.S'");
    EXPECT_THAT(Fake->DoneCalls, ElementsAre(false));
}

TEST_F(Completion, ClosingTheListWhileTheEditorHasAChangeToTellLetsGoOfTheEditorOnce) {
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    // A change that ends the token and that the control has not told yet: closing the list tells it, and the list
    // hears of it no more.
    InsertString(*Control->EkView(), "'");
    // Closing the list brings the waiting change to light while the request is already ending. If
    // that change ended the request a second time, the editor would be let go twice.
    Manager->CancelCodeInsightProcessing();
    EXPECT_FALSE(ListShown());
    Type("x");
    EXPECT_EQ(Line(), "  L.'x");
    EXPECT_FALSE(ListShown());
}

TEST_F(Completion, SortsByScopeOrByNameAndRemembersTheChoice) {
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    EXPECT_THAT(Rows(), ElementsAre("Sorted", "Add", "Count", "Sort", "Strings"));
    List()->SortBy(TOTASortOrder::Alpha);
    EXPECT_THAT(Rows(), ElementsAre("Add", "Count", "Sort", "Sorted", "Strings"));
    // The list writes its sort order to the options, which is where the next list finds it.
    EXPECT_FALSE(Options().ScopeSort.Value());
    Key(Qt::Key_Escape);
    Invoke(CodeInsightKey::Complete);
    EXPECT_THAT(Rows(), ElementsAre("Add", "Count", "Sort", "Sorted", "Strings"));
    Options().ScopeSort.Set(true);
}

TEST_F(Completion, MergesTheListsOfAllManagersPrimaryFirst) {
    // Registered after the other one, so its first place in the list can come only from being
    // primary.
    const auto second = New<TPrimaryFakeInsightManager>(*Manager, "Second.CodeInsight");
    second->Symbols = {{"Zeta"}, {"Alpha"}};
    Manager->AddCodeInsightManager(second);
    Fake->Symbols = {{"One"}, {"Two"}, {"Three"}};
    ShowAt("begin\n  |\nend\n");
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    ASSERT_EQ(Manager->ActiveManagers().size(), 2u);
    EXPECT_EQ(Manager->ActiveManagers()[0], second);  // primary, though registered last
    EXPECT_THAT(Rows(), ElementsAre("Zeta", "Alpha", "One", "Two", "Three"));
    // Row numbers run through the joined lists. Zeta and Alpha are rows 0 and 1, so row 3 is entry
    // 1 of the other list, "Two". Row 5 is past the end and gives the index -1.
    EXPECT_EQ(Manager->ResolveSymbol(3).first, Fake->GetSymbolList());
    EXPECT_EQ(Manager->ResolveSymbol(3).second, 1);
    EXPECT_EQ(Manager->ResolveSymbol(5).second, -1);
    EXPECT_EQ(Manager->FindIdent("Two"), 3);
    EXPECT_EQ(Manager->SymbolOwner(4), Fake);
}

TEST_F(Completion, WithoutPrimaryTheManagersComeInReverseRegistryOrderAndDisabledOnesStayOut) {
    const auto second = New<TFakeInsightManager>(*Manager, "Second.CodeInsight");
    const auto disabled = New<TFakeInsightManager>(*Manager, "Disabled.CodeInsight");
    disabled->Enabled = false;
    disabled->Symbols = {{"Never"}};
    second->Symbols = {{"Later"}};
    Manager->AddCodeInsightManager(second);
    Manager->AddCodeInsightManager(disabled);
    Fake->Symbols = {{"Earlier"}};
    ShowAt("begin\n  |\nend\n");
    Invoke(CodeInsightKey::Complete);
    // The registry order is Fake, second, disabled. Taken backwards and without the disabled one,
    // that leaves second and then Fake.
    EXPECT_THAT(Manager->ActiveManagers(), ElementsAre(second, Fake));
    EXPECT_THAT(Rows(), ElementsAre("Later", "Earlier"));
}

TEST_F(Completion, FilesOfOtherLanguagesGetNoList) {
    // The name decides: the fake language does not take a C file, and then the manager must not
    // take hold of the editor either.
    Show("begin\nend\n", "Unit1.c");
    Invoke(CodeInsightKey::Complete);
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Manager->Editor(), nullptr);
}

TEST_F(Completion, AHintRequestThatEndsEarlyDoesNotAnswerTheLastHint) {
    ShowAt("begin\n  Fo|\nend\n");
    Fake->HintText = "function Format(...)";
    EXPECT_EQ(Manager->GetHotlinkHint(*Control, 2, 3), "function Format(...)");
    // The first call has left a hint behind. A request that is refused, or that finds no enabled
    // language, must answer with an empty text and not with that old hint.
    Fake->Allow = false;
    EXPECT_EQ(Manager->GetHotlinkHint(*Control, 2, 3), "");
    Fake->Allow = true;
    Fake->Enabled = false;
    EXPECT_EQ(Manager->GetHotlinkHint(*Control, 2, 3), "");
    EXPECT_EQ(Manager->Editor(), nullptr);
}

TEST_F(Completion, BrowsingToAFileThatIsNotThereSaysWhichFile) {
    ShowAt("begin\n  Fo|\nend\n");
    Fake->DefinitionFound = false;
    Fake->DefinitionFile = "/src/lib/Missing.pas";
    try {
        Invoke(CodeInsightKey::Browse);
        // Reached only if browsing throws nothing, which would be wrong here.
        FAIL();
    } catch (const ENonAIRException& error) {
        // The message names the file without its folder.
        EXPECT_STREQ(error.what(), "Unable to locate file \"Missing.pas\"");
    }
    // The exception leaves in the middle of the request, and the cleanup has to happen all the
    // same.
    EXPECT_EQ(Manager->Editor(), nullptr);
    EXPECT_TRUE(Manager->ActiveManagers().empty());
}

TEST_F(Completion, BrowsingThatFindsNoFileOpensNothingAndSaysNothing) {
    ShowAt("begin\n  Fo|\nend\n");
    Fake->DefinitionFile.clear();
    // Without a file name the result must be the same whether or not the language says that it
    // found something.
    for (const bool found : {true, false}) {
        Fake->DefinitionFound = found;
        EXPECT_NO_THROW(Invoke(CodeInsightKey::Browse)) << found;
        EXPECT_EQ(Manager->Editor(), nullptr);
        EXPECT_TRUE(Manager->ActiveManagers().empty());
    }
}

TEST_F(Completion, CtrlClickGoesWhereTheLanguageTakesItOrElseBrowses) {
    // Stands in for a language that can go to a declaration by itself, and counts how often it is
    // asked.
    struct TDeclaration : ICurrentSymbolDeclaration {
        bool GotoCurrentSymbolDeclaration() override {
            ++Asked;
            return Found;
        }
        bool Found = true;
        int Asked = 0;
    };
    ShowAt("begin\n  Fo|\nend\n");
    Fake->DefinitionFound = false;
    Fake->DefinitionFile = "/src/lib/Missing.pas";
    const auto declaration = New<TDeclaration>();
    TOfferedService offered(declaration);
    // The fake is set up so that browsing would throw. Not throwing therefore proves that browsing
    // was never tried after the declaration was found.
    EXPECT_NO_THROW(Manager->Hotlink(*Control));
    EXPECT_EQ(declaration->Asked, 1);

    declaration->Found = false;
    // The service is asked first again and declines, so browsing runs and fails on the missing
    // file.
    EXPECT_THROW(Manager->Hotlink(*Control), ENonAIRException);
    EXPECT_EQ(declaration->Asked, 2);
}

TEST_F(Completion, ATypedTriggerWaitsForTheDelayAndAKeyCancelsIt) {
    Options().CodeCompleteDelay.Set(3);
    ShowAt("begin\n  L|\nend\n");
    // Passes the trigger straight to the manager without typing it, so the line itself has no dot.
    Invoke('.');
    EXPECT_TRUE(Manager->InvokePending());
    EXPECT_FALSE(ListShown());
    Type("x");
    EXPECT_FALSE(Manager->InvokePending());
    EXPECT_EQ(Manager->Editor(), nullptr);

    ShowAt("begin\n  L.|\nend\n");
    Invoke('.');
    EXPECT_TRUE(Manager->InvokePending());
    // Nothing is typed this time, so the delay runs out and the list opens by itself.
    EXPECT_TRUE(WaitUntil([this] { return ListShown(); }));
    EXPECT_EQ(List()->ItemCount(), 5);
}

TEST_F(Completion, TheUsersCommandTakesOverATypedTriggerThatWaitsOutItsDelay) {
    Fake->Overloads = {"A: Integer"};
    const struct {
        const char* text;
        char32_t typed, asked;
        bool list, hints;
    } cases[] = {
        {"begin\n  F(|\nend\n", '(', CodeInsightKey::Parameters, false, true},
        // The list asked for in the call: its hints were only on their way.
        {"begin\n  F(|\nend\n", '(', CodeInsightKey::Complete, true, false},
        {"begin\n  L.|\nend\n", '.', CodeInsightKey::Complete, true, false},
    };
    for (const auto& [text, typed, asked, list, hints] : cases) {
        SCOPED_TRACE(text);
        ShowAt(text);
        // A list reads the settings anew, as they were stored.
        Options().CodeCompleteDelay.Set(4);
        Invoke(typed);
        // The case means something only while the trigger still waits, so the test stops here if
        // it does not.
        ASSERT_TRUE(Manager->InvokePending());
        Invoke(asked);
        // The command replaces the waiting trigger instead of adding to it. Otherwise the hints
        // could open later over a list that the user asked for.
        EXPECT_FALSE(Manager->InvokePending());
        EXPECT_EQ(ListShown(), list);
        EXPECT_EQ(Manager->TokenWindowActive(), hints);
        Key(Qt::Key_Escape);
        EXPECT_FALSE(ListShown());
        EXPECT_FALSE(Manager->TokenWindowActive());
        // One Escape must be enough: were the dropped trigger still counted, the manager would
        // keep the editor.
        EXPECT_EQ(Manager->Editor(), nullptr);
    }
}

TEST_F(Completion, WhatWaitsForTheManagerIsCalledOnceTheDelayIsOver) {
    Options().CodeCompleteDelay.Set(3);
    ShowAt("begin\n  L|\nend\n");
    Invoke('.');
    ASSERT_TRUE(Manager->Busy());
    int first = 0, second = 0;
    // The first argument names the waiter and serves as the key, so a second call with it replaces
    // the first. That is why the first counter stays at 0 to the end.
    Manager->WhenIdle(this, [&] { ++first; });
    // The same waiter again takes the place of its call that waits.
    Manager->WhenIdle(this, [&] { ++second; });
    // Posted calls are run here to show that the waiting one is not yet among them while the
    // manager is busy.
    ProcessPostedCalls();
    EXPECT_EQ(second, 0);
    Type("x");
    ASSERT_FALSE(Manager->Busy());
    // Becoming idle only posts the call. The waiter does not run inside the key event that ended
    // the request.
    EXPECT_EQ(second, 0);
    ProcessPostedCalls();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Once, and at once while nothing runs.
    ProcessPostedCalls();
    EXPECT_EQ(second, 1);
    Manager->WhenIdle(this, [&] { ++second; });
    ProcessPostedCalls();
    EXPECT_EQ(second, 2);
}

TEST_F(Completion, EndingAPendingRequestLeavesOtherHandlersOfTheEditorsEvents) {
    Options().CodeCompleteDelay.Set(3);
    ShowAt("begin\n  L|\nend\n");
    // Set the key event's ids one ahead of the line event's, so that the request's key handler and the next line
    // handler get the same id.
    const auto nothing = [](auto&) {};
    // Ids are handed out for each event on its own, so handlers of two events can have the same
    // id. Removing a handler by id from the wrong event would hit a stranger.
    TEventBase::THandlerId key = Control->OnKeyPress.Add(nothing), line = Control->EvCaretLineChange.Add(nothing);
    while (key <= line)
        key = Control->OnKeyPress.Add(nothing);
    while (line + 1 < key)
        line = Control->EvCaretLineChange.Add(nothing);
    Invoke('.');
    ASSERT_TRUE(Manager->InvokePending());
    int lineChanges = 0;
    Control->EvCaretLineChange.Add([&](auto&) { ++lineChanges; });

    Type("x");
    ASSERT_FALSE(Manager->InvokePending());
    MoveCaret(1, 1);
    EXPECT_EQ(lineChanges, 1);
}

TEST_F(Completion, WithoutDelayATypedTriggerShowsAtOnce) {
    ShowAt("begin\n  L.|\nend\n");
    Invoke('.');
    // Checked before any event is handled, so the list has opened within the call itself.
    EXPECT_FALSE(Manager->InvokePending());
    EXPECT_TRUE(ListShown());
}

TEST_F(Completion, TypingAnIdentifierOpensTheListOnlyWhereAnIdentifierMayStart) {
    Options().CodeInsightAutoInvoke.Set(true);
    ShowAt("begin\n  x|\nend\n");
    // The letter makes the word "xS" longer, and no new identifier starts there. After the blank
    // in the second text one does.
    Type("S");  // inside a word
    EXPECT_FALSE(ListShown());
    ShowAt("begin\n  x |\nend\n");
    Type("S");
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(Line(), "  x S");
    // The trait asks for no preselection of an empty filter; here "S" filters.
    EXPECT_THAT(Rows(), ElementsAre("Sorted", "Sort", "Strings"));
}

TEST_F(Completion, TypingAnIdentifierOpensNothingWhileATemplateIsFilledIn) {
    // Stands for the template service and reports through Filled whether a template is being
    // filled in.
    struct TTemplates : ICodeTemplateKeys {
        bool ExpandOnKey(TCustomEditControl&, char32_t) override { return false; }
        void ShowTemplates(TCustomEditControl&) override {}
        bool Filling() override { return Filled; }
        bool Filled = true;
    };
    Options().CodeInsightAutoInvoke.Set(true);
    const auto templates = New<TTemplates>();
    TOfferedService offered(templates);
    ShowAt("begin\n  x |\nend\n");
    Type("S");
    EXPECT_FALSE(ListShown());
    // The same text and key as before, so the template alone explains why nothing opened the first
    // time.
    templates->Filled = false;
    ShowAt("begin\n  x |\nend\n");
    Type("S");
    EXPECT_TRUE(ListShown());
    Key(Qt::Key_Escape);

    // Asked for, it opens meanwhile.
    templates->Filled = true;
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    EXPECT_TRUE(ListShown());
}

TEST_F(Completion, AnEmptyFilterPreselectsUnlessTheAutoTraitSaysNo) {
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    // This time the language leaves the choice to the user, and Return would have no row to
    // insert.
    EXPECT_EQ(List()->ItemIndex(), -1);
    Key(Qt::Key_Escape);
    // With the trait off, the same request with the same empty filter selects the first row.
    Fake->AutoEnabled = false;
    Invoke(CodeInsightKey::Complete);
    EXPECT_EQ(List()->ItemIndex(), 0);
}

TEST_F(Completion, ParameterHintsFollowTheCommasAndEscapeClosesThem) {
    Fake->Overloads = {"const Format: string\nconst Args: array of const",
                       "const Format: string\nconst Args: array of const\nconst Settings: TFormatSettings"};
    ShowAt("begin\n  S := Format(|);\nend\n");
    Invoke(CodeInsightKey::Parameters);
    ASSERT_TRUE(Manager->TokenWindowActive());
    TTokenWindow& hints = *Manager->TokenWindow();
    EXPECT_TRUE(hints.isVisible());
    EXPECT_EQ(hints.GetGroupCount(), 2);
    EXPECT_EQ(hints.ItemIndex(), 0);
    // One comma lies before the caret, so index 1 is marked, in both overloads alike.
    Type("'%d',");
    EXPECT_EQ(hints.ItemIndex(), 1);
    EXPECT_EQ(hints.TokenData()[0][0].Text, "const Format: string; ");
    EXPECT_EQ(hints.TokenData()[0][1].Text, "const Args: array of const");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Manager->TokenWindowActive());
    EXPECT_FALSE(hints.isVisible());
    // Escape closes the hints and takes nothing back: the typed argument stays in the call.
    EXPECT_EQ(Line(), "  S := Format('%d',);");
    EXPECT_EQ(Manager->Editor(), nullptr);
}

TEST_F(Completion, ParameterHintsStayInsideTheCallWhileItsSourceDoesNotCompile) {
    Fake->Overloads = {"const Format: string\nconst Args: array of const"};
    ShowAt("begin\n  S := Format(|\nend\n");
    Invoke(CodeInsightKey::Parameters);
    TTokenWindow& hints = *Manager->TokenWindow();
    ASSERT_TRUE(hints.isVisible());
    // Every key re-asks; halfway through an argument the manager finds no call, yet the caret is still in it.
    Fake->ParametersCompile = false;
    // The keys are typed one by one with the events handled in between, so the hints ask again
    // after each. The string ends with a comma and a blank, which leaves the caret in the second
    // argument.
    for (const char c : std::string_view("'%d', ")) {
        Type(std::string(1, c).c_str());
        QApplication::processEvents();
    }
    EXPECT_TRUE(Manager->TokenWindowActive());
    EXPECT_TRUE(hints.isVisible());
    EXPECT_EQ(hints.ItemIndex(), 1);
    // Past the closing bracket the re-ask a moment later ends them.
    Type(")");
    // The hints do not close within the key event, so the test waits for up to three seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Manager->TokenWindowActive(); }, 3000));
    EXPECT_FALSE(hints.isVisible());
    EXPECT_EQ(Manager->Editor(), nullptr);
}

TEST_F(Completion, AcceptingWithAParenthesisOpensTheParameterHints) {
    Fake->Overloads = {"const S: string"};
    ShowAt("begin\n  L.Ad|\nend\n");
    Invoke(CodeInsightKey::Complete);
    Type("(");
    // The bracket accepts "Add" and is inserted after it, which puts the caret inside a new call.
    EXPECT_EQ(Line(), "  L.Add(");
    EXPECT_TRUE(Manager->TokenWindowActive());
    Key(Qt::Key_Escape);

    // Saved, as the options page leaves it: the list reads its options again when it opens.
    Options().CodeParameters.Set(false);
    Options().CodeInsight.SavePropValues();
    ShowAt("begin\n  L.Ad|\nend\n");
    Invoke(CodeInsightKey::Complete);
    Type("(");
    EXPECT_FALSE(Manager->TokenWindowActive());
    // Put back and saved, since a stored value would reach the lists of later tests.
    Options().CodeParameters.Set(true);
    Options().CodeInsight.SavePropValues();
}

TEST_F(Completion, TheListNeverTakesTheFocus) {
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    EXPECT_TRUE(Control->hasFocus());
    EXPECT_TRUE(List()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Qt gives a popup the keyboard and the mouse, which would take the typing away from the
    // editor.
    EXPECT_NE(List()->windowType(), Qt::Popup);
}

TEST_F(Completion, ARowTooWideForTheListShowsInFullUnderTheMouse) {
    // The first row fits the list and the second does not, so the same gesture must give different
    // results.
    Fake->Symbols = {{"Short", "Integer", "var"},
                     {"ReplaceEveryOccurrenceOfThePatternInTheWholeTextOfTheUnit", "(const Text: string)"}};
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    QWidget* rows = List()->findChild<QAbstractScrollArea*>("KibitzList")->viewport();
    // Sends the tooltip event straight to the rows, so there is no wait for Qt's own delay. The
    // point is halfway down the row: with rows 16 high, row 1 is hit at 16 + 8 = 24.
    const auto hintOver = [&](int row) {
        const QPoint at(10, row * List()->ItemHeight() + List()->ItemHeight() / 2);
        QHelpEvent event(QEvent::ToolTip, at, rows->mapToGlobal(at));
        QApplication::sendEvent(rows, &event);
        return List()->HintWindow() && List()->HintWindow()->isVisible();
    };
    EXPECT_FALSE(hintOver(0));
    ASSERT_TRUE(hintOver(1));
    EXPECT_EQ(List()->HintWindow()->Line(), 1);
    EXPECT_GT(List()->HintWindow()->width(), rows->width());
    EXPECT_TRUE(Control->hasFocus());
    // Going back to a row that fits hides the tip left over from the other one.
    EXPECT_FALSE(hintOver(0));
    // Shown once more, so that closing the list has a visible tip to hide.
    hintOver(1);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(List()->HintWindow()->isVisible());
}

TEST_F(Completion, TheListKeepsItsSizeAcrossInvocationsButNeverBelowTheLeast) {
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    // The width is allowed, but 60 is too low. On closing, the height is stored as 100, the least
    // allowed.
    List()->resize(350, 60);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Options().CodeCompleteWidth.Value(), 350);
    EXPECT_EQ(Options().CodeCompleteHeight.Value(), 100);
    Invoke(CodeInsightKey::Complete);
    EXPECT_EQ(List()->width(), 350);
}

TEST_F(Completion, DraggingTheCornerSizesTheListByWholeRowsWithinItsBounds) {
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    QWidget* grip = List()->findChild<QWidget*>("KibitzSizeGrip");
    ASSERT_TRUE(grip);
    const int row = List()->ItemHeight();
    // Presses, moves and releases on the grip, then gives the size that results. The move is built
    // by hand so that it carries the held left button.
    const auto drag = [&](QPoint by) {
        const QPoint from = grip->rect().center();
        QTest::mousePress(grip, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, from + by, grip->mapToGlobal(from + by), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(grip, &move);
        QTest::mouseRelease(grip, Qt::LeftButton, {}, from + by);
        return List()->size();
    };
    // An empty drag gives the size from which the others are counted, as the grip itself leaves
    // it.
    const QSize start = drag({0, 0});
    // With rows 18 high the mouse goes down 72 + 6 = 78 pixels, and the list grows by the 72 of
    // four whole rows. The width follows the mouse pixel by pixel.
    const QSize taller = drag({30, 4 * row + row / 3});
    EXPECT_EQ(taller, start + QSize(30, 4 * row));
    EXPECT_EQ(drag({0, row / 3}).height(), taller.height()) << "less than half a row is no row";
    EXPECT_EQ(drag({0, row - row / 3}).height(), taller.height() + row) << "more than half is one";
    const QSize least = drag({-2000, -2000});
    EXPECT_EQ(least.width(), 200);
    EXPECT_GE(least.height(), 100);
    // Even at the least height the change is a whole number of rows, so the height may end a
    // little above 100.
    EXPECT_EQ((least.height() - start.height()) % row, 0);
    const QSize screen = List()->screen()->geometry().size();
    const QSize most = drag({5000, 5000});
    // The width has no steps and reaches its bound exactly. The height stops at the last whole row
    // within half the screen.
    EXPECT_EQ(most.width(), screen.width() * 2 / 3);
    EXPECT_LE(most.height(), screen.height() / 2);
    EXPECT_EQ((most.height() - start.height()) % row, 0);
}

TEST_F(Completion, TheChosenRowIsDescribedBesideTheList) {
    // "Count" is left without a description to check that the window goes away for such a row.
    Fake->Description = [](const std::string& symbol) {
        return symbol == "Count" ? std::string() : "<p>About <b>" + symbol + "</b></p>";
    };
    // As the window holds it.
    const auto About = [](const std::string& symbol) { return "<p>About <b>" + symbol + "</b></p>\n"; };
    // Gives an empty text both when there is no window and when it is hidden, so "shows none" can
    // be awaited like any page.
    const auto described = [&] {
        const THelpInsightWindow* window = List() ? List()->HelpInsightWindow() : nullptr;
        return window && window->isVisible() ? List()->HelpInsightWindow()->Browser().Page() : std::string();
    };
    // The description comes some time after the row is chosen. Running out of time is no error
    // here: the last page is returned, and the comparison then prints what was really shown.
    const auto waitFor = [&](const std::string& page) {
        (void)QTest::qWaitFor([&] { return described() == page; }, 3000);
        return described();
    };
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    Key(Qt::Key_Down);
    EXPECT_EQ(waitFor(About("Sorted")), About("Sorted"));
    const QRect list = List()->geometry(), beside = List()->HelpInsightWindow()->geometry();
    // QRect's right edge is the list's last pixel, so the next one is where the description
    // starts, with no gap.
    EXPECT_EQ(beside.left(), list.right() + 1);
    EXPECT_EQ(beside.top(), list.top());
    Key(Qt::Key_Down);
    EXPECT_EQ(waitFor(About("Add")), About("Add"));
    // A row without a description shows none.
    Key(Qt::Key_Down);
    EXPECT_EQ(waitFor(""), "");
    Key(Qt::Key_Up);
    EXPECT_EQ(waitFor(About("Add")), About("Add"));
    // Where the screen ends, the description is narrower, or on the list's other side when too little is left.
    const QRect area = List()->screen()->availableGeometry();
    // Puts the list's right edge at the given place, then goes one row down and up again. The
    // selection returns to "Add", and the change makes the list describe the row anew at its new
    // position.
    const auto describeAt = [&](int listRight) {
        List()->HideHelpInsight();
        List()->move(listRight - List()->width() + 1, List()->y());
        Key(Qt::Key_Down);
        Key(Qt::Key_Up);
        waitFor(About("Add"));
        return List()->HelpInsightWindow()->geometry();
    };
    // The list ends 200 pixels before the edge, so the description gets exactly those 200 and
    // stays on the right.
    const QRect narrower = describeAt(area.right() - 200);
    EXPECT_EQ(narrower.left(), List()->geometry().right() + 1);
    EXPECT_EQ(narrower.right(), area.right());
    // Fifty pixels are too few, so the description moves to the left side, where it ends right
    // before the list.
    const QRect left = describeAt(area.right() - 50);
    EXPECT_EQ(left.right(), List()->geometry().left() - 1);
    EXPECT_GE(left.width(), 300);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(List()->HelpInsightWindow()->isVisible()) << "it goes with the list";
    // Turned off in the options, nothing is described.
    Options().CodeInsightHelpInsight.Set(false);
    Invoke(CodeInsightKey::Complete);
    // Nothing is supposed to happen, so the test must outwait the list's delay, plus a margin,
    // before it can say so.
    QTest::qWait(static_cast<int>(TCodeCompleteListView::HelpInsightDelay.count()) + 200);
    EXPECT_EQ(described(), "");
    Options().CodeInsightHelpInsight.Set(true);
}

TEST_F(Completion, AskingAgainWhileTheListIsOpenLeavesNoHoldOnTheEditor) {
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    // The second request starts while the first still holds the editor. Its hold must replace the
    // first one, or the single Escape below would leave one behind.
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Manager->Editor(), nullptr);
}

TEST_F(Completion, CancellingEndsEveryRequestAndReleasesTheEditor) {
    Fake->Overloads = {"A: Integer"};
    ShowAt("begin\n  F(|\nend\n");
    Invoke(CodeInsightKey::Parameters);
    // The list opens while the hints are active, so two requests are under way when the cancel
    // comes.
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    Manager->CancelCodeInsightProcessing();
    EXPECT_FALSE(ListShown());
    EXPECT_FALSE(Manager->TokenWindowActive());
    EXPECT_EQ(Manager->Editor(), nullptr);
}

TEST_F(Completion, TheListGoesWithItsManager) {
    ShowAt("begin\n  L.|\nend\n");
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    // A QPointer turns null when its widget is destroyed, which makes the deletion visible.
    const QPointer<QWidget> list = List();
    // No parent widget will delete the list, so the manager has to do it.
    EXPECT_EQ(list->parentWidget(), nullptr);
    Manager->CancelCodeInsightProcessing();
    Offered.Remove();
    Fake = nullptr;
    // The offer and the fake are dropped first, and this releases the fixture's own reference. The
    // list must be gone as soon as the manager is.
    Manager = nullptr;
    EXPECT_TRUE(list.isNull());
}

TEST_F(Completion, UnloadingAPackageRemovesItsManagers) {
    // The fake was registered outside any package, so it belongs to this group and goes with it.
    // Its slot stays and is empty.
    Manager->UnregisterGroup(NoPackageGroup);
    EXPECT_EQ(Manager->GetCodeInsightManager(0), nullptr);
}

// Describes one overload with two parameters, of which the second has a default value.
struct TFakeQuery : IOTACodeInsightParamQuery {
    int GetQueryParamCount() override { return 2; }
    std::string GetQueryRetVal() override { return "string"; }
    std::string GetQueryParamSymText(int index) override { return index == 0 ? "Format" : "Args"; }
    std::string GetQueryParamTypeText(int index) override { return index == 0 ? "string" : "array of const"; }
    bool GetQueryParamHasDefaultVal(int index) override { return index == 1; }
    std::string GetQueryParamInvokeTypeText(int) override { return "const"; }
};

TEST_F(Completion, TestToolsReadTheOpenListAndTheParameters) {
    Fake->Overloads = {"const Format: string\nconst Args: array of const", "const Format: string"};
    ShowAt("begin\n  L.So|\nend\n");
    Invoke(CodeInsightKey::Complete);
    const Ref<ICodeInsightViewerAutomation> tool = Supports<ICodeInsightViewerAutomation>(Manager->GetViewer());
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->QA_ItemCount(), 2);
    EXPECT_EQ(tool->QA_SymbolText(1), "Sort");
    EXPECT_EQ(tool->QA_SymbolClassText(0), "property");
    EXPECT_EQ(tool->QA_SymbolTypeText(0), "Boolean");
    // Row 7 does not exist, and the answer is an empty text and no error.
    EXPECT_EQ(tool->QA_SymbolText(7), "");
    // The overloads can be read although the list is open and not the hints.
    EXPECT_EQ(tool->QA_ProcedureCount(), 2);
    EXPECT_EQ(tool->QA_ParamCount(), 0);  // the language gives no query
    // Only overload 1 has a query. Choosing overload 0 below gives none, and the answers must then
    // go empty instead of keeping those of the last query.
    Fake->Query = [](int overload) { return overload == 1 ? New<TFakeQuery>() : nullptr; };
    tool->QA_SetParamQueryIndex(1);
    EXPECT_EQ(tool->QA_ParamCount(), 2);
    EXPECT_EQ(tool->QA_FuncRetVal(), "string");
    EXPECT_EQ(tool->QA_ParamSymText(1) + ": " + tool->QA_ParamTypeText(1), "Args: array of const");
    EXPECT_TRUE(tool->QA_ParamHasDefaultValue(1));
    EXPECT_EQ(tool->QA_ParamInvokeTypeText(0), "const");
    tool->QA_SetParamQueryIndex(0);
    EXPECT_EQ(tool->QA_FuncRetVal(), "");
}

TEST(CompletionPoints, HoldWhatTheyAreGivenAndAnswerNothingOutsideTheirIndexes) {
    const auto point = New<TCodeCompletionPoint>();
    EXPECT_EQ(point->GetCount(), 0);
    EXPECT_FALSE(point->GetEditable());
    EXPECT_FALSE(point->GetMultiLine());
    EXPECT_EQ(point->GetName() + point->GetText() + point->GetHint(), "");
    for (const int index : {4, 8, 12})
        point->AddOffset({1, index});
    // The first removal leaves the offsets 8 and 12, which move up to 0 and 1. The removal at 5
    // and the change at -1 are outside and do nothing.
    point->RemoveOffset(0);
    point->RemoveOffset(5);
    point->SetOffset(-1, {9, 9});
    ASSERT_EQ(point->GetCount(), 2);
    EXPECT_EQ(point->GetOffset(0), (TOTACharPos{1, 8}));
    EXPECT_EQ(point->GetOffset(1), (TOTACharPos{1, 12}));
    EXPECT_EQ(point->GetOffset(2), TOTACharPos{});

    const auto points = New<TCodeCompletionPoints>();
    EXPECT_EQ(points->AddPoint(point), 0);
    EXPECT_EQ(points->AddPoint(New<TCodeCompletionPoint>()), 1);
    EXPECT_EQ(points->GetPoints(-1), nullptr);
    EXPECT_EQ(points->GetPoints(2), nullptr);
    points->RemovePoint(point);
    // Removing a point that is no longer there has no effect, so the other one stays.
    points->RemovePoint(point);
    EXPECT_EQ(points->GetCount(), 1);
    EXPECT_NE(points->GetPoints(0), point);
}

struct SyncEditParams : Completion {
    SyncEditParams() {
        // Sync edit follows every buffer made meanwhile, from the buffer events that this test's buffers offer.
        InitSyncEdit();
        AppIniFile().WriteBool("Code Insight", "Sync Edit Params", true);
        Fake->Overloads = {"A: Integer\nB: Integer"};
        // Marks a typed bracket as an automatic request. Sync edit fills in the call for that kind
        // only, as the last test shows.
        Fake->TypedInvokeType = TOTAInvokeType::Auto;
    }
    // This body runs before the base class takes the manager apart. The run and the requests are
    // ended first, since both still use sync edit, which is shut down last.
    ~SyncEditParams() override {
        // Without an edit window cancelling finds no page: the run is ended by hand.
        if (const Ref<ISyncEditServices> sync = SyncEditManager()) {
            sync->CancelSyncEdit();
            sync->SetMode(TOTASyncMode::None);
        }
        AppIniFile().WriteBool("Code Insight", "Sync Edit Params", false);
        Manager->CancelCodeInsightProcessing();
        DoneSyncEdit();
    }
};

TEST_F(SyncEditParams, ACallWhoseParametersOpenByThemselvesIsFilledInBySyncEdit) {
    ShowAt("begin\n  F(|X, Y);\nend\n");
    // A position is a line and an offset that counts from 0. In "  F(X, Y);" the X is at 4 and the
    // Y at 7.
    Fake->Parms = {{"X", {2, 4}}, {"Y", {2, 7}}, {"end", {2, 9}}};
    Fake->CallStart = {2, 2};
    // Offset 9 lies just behind the closing bracket. The call starts at the F, offset 2, and the
    // "end" point has this same position.
    Fake->CallEnd = {2, 9};
    Invoke('(');
    EXPECT_FALSE(Manager->TokenWindowActive());
    // Sync edit takes over the whole job, so the manager ends its request and shows no hints.
    EXPECT_EQ(Manager->Editor(), nullptr);
    const Ref<ISyncEditServices> sync = SyncEditManager();
    ASSERT_EQ(sync->GetMode(), TOTASyncMode::Points);
    const Ref<IOTASyncEditPoints> points = sync->GetPoints();
    ASSERT_EQ(points->GetCount(), 3);
    const struct {
        std::string Name;
        // The point behind the call is a place to reach and not a value to fill in, so it is not
        // editable.
        bool Editable;
    } expected[] = {{"X", true}, {"Y", true}, {"end", false}};
    for (int i = 0; i < 3; ++i) {
        const Ref<IOTASyncEditPoint> point = points->GetPoints(i);
        EXPECT_EQ(point->GetName(), expected[i].Name);
        EXPECT_EQ(point->GetText(), expected[i].Name);
        EXPECT_EQ(point->GetHint(), "the " + expected[i].Name);
        EXPECT_EQ(point->GetEditable(), expected[i].Editable);
    }
}

TEST_F(SyncEditParams, CompletingInsideTheRunLeavesItsBlock) {
    ShowAt("begin\n  F(|Sort, Count);\nend\n");
    Fake->Parms = {{"Sort", {2, 4}}, {"Count", {2, 10}}};
    Fake->CallStart = {2, 2};
    Fake->CallEnd = {2, 16};
    Invoke('(');
    ASSERT_EQ(SyncEditManager()->GetMode(), TOTASyncMode::Points);
    Invoke(CodeInsightKey::Complete);
    ASSERT_TRUE(ListShown());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(SyncEditManager()->GetMode(), TOTASyncMode::Points);
    // Sync edit marks the call with a block. Opening and closing the list within it must leave the
    // block valid, or the run would lose its range.
    EXPECT_TRUE(Control->CurEditView()->GetOTAEditView()->GetBlock()->GetIsValid());
}

TEST_F(SyncEditParams, AskedForOrWithoutPositionsTheHintsShowInstead) {
    ShowAt("begin\n  F(|X, Y);\nend\n");
    // The request is automatic, but the language gives no parameter positions, so there is nothing
    // that sync edit could fill in.
    Invoke('(');  // no positions
    EXPECT_TRUE(Manager->TokenWindowActive());
    Key(Qt::Key_Escape);
    Fake->Parms = {{"X", {2, 4}}};
    // Now there is a position, but the user asked for the parameters, and a command always gets
    // the hints.
    Invoke(CodeInsightKey::Parameters);
    EXPECT_TRUE(Manager->TokenWindowActive());
    EXPECT_EQ(SyncEditManager()->GetMode(), TOTASyncMode::None);
}

}  // namespace
}  // namespace tavrin
