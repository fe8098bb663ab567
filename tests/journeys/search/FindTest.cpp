#include "plugin-api/ModuleServices.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/buffer/BufferAccess.h"
#include "tavrin/editor/search/VClient.h"
#include "tests/journeys/search/Searching.h"
#include "tests/support/Undo.h"
#include "ui/QtText.h"

namespace {

constexpr char Sample[] = "unit One;\n\tvar Count, count2: Integer;\n// größe count\nend.\n";

struct Find : Searching {
    /// Whether the cell has the colour of a further match.
    static bool Marked(int line, int cell) {
        const QImage picture = Editor().viewport()->grab().toImage();
        const QColor mark = ToQColor(Editor().ViewOptions().SyntaxAttributes()[aiAdditionalSearchMatch].Background());
        return picture.pixelColor(Editor().Geometry().XFromCol(cell), Editor().Geometry().LineRect(line).top()) == mark;
    }

    static void WaitForBar() {
        WaitFor([] { return Get("SearchCloseButton").parentWidget()->y() == 0; });
    }

    static void Seek(std::string_view text, std::string_view key = "Return") {
        Press("Ctrl+F");
        Fill("SearchTextBox", text);
        Press(key);
    }

    void ExpectWrap(std::string question, TStrings clicks) {
        ExpectDialog("SearchWrapDlg", [=](QWidget&) {
            EXPECT_THAT(Shown("Message"), testing::HasSubstr(question));
            Screenshot("search-wrap-question");
            Tick(clicks);
        });
    }

    void Replace(std::string from, std::string to, TStrings clicks) {
        ExpectDialog("RplcDialog", [=](QWidget&) {
            Fill("SearchText", from);
            Fill("ReplaceText", to);
            Screenshot("search-replace");
            Tick(clicks);
        });
    }
};

TEST_F(Find, CountsMarksAndWraps) {
    With(Sample, [&] {
        Menu("SearchFindItem");
        EXPECT_EQ(Shown("SearchTextBox"), "unit");
        Type("count\n");
        EXPECT_EQ(Caret(), "2:12");
        EXPECT_EQ(Shown("MatchesFoundLabel"), "3 matches found");
        EXPECT_TRUE(Marked(2, 14) && Marked(2, 18) && Marked(3, 10));
        EXPECT_FALSE(Marked(2, 7) || Marked(2, 19) || Marked(3, 9));

        Press("F3 F3");
        ExpectWrap("beginning", {"NoButton"});
        Press("F3");
        EXPECT_EQ(Caret(), "3:17");
        ExpectWrap("beginning", {"CheckBox", "YesButton"});
        Press("F3");
        EXPECT_EQ(Caret(), "2:12");
        EXPECT_EQ(Shown("WrappedLabel"), "Wrapped around");
        WaitForBar();
        Screenshot("search-matches");
        Press("Shift+F3");
        EXPECT_EQ(Caret(), "3:12");

        Press("Escape");
        EXPECT_FALSE(Get("SearchPanel").isVisible() || Marked(2, 14));
        Press("Ctrl+F Escape F3");
        EXPECT_EQ(Caret(), "2:12");
    });
}

TEST_F(Find, CountsAnewWhenTheTextOrAnOptionChanges) {
    WithSettings([](TRegistryIniFile& settings) { settings.WriteString("Globals", "TopSearchBar", "1"); });
    With("ab Ab ab\n", [&] {
        Seek("ab");
        EXPECT_LT(Get("SearchPanel").mapToGlobal(QPoint()).y(), Editor().mapToGlobal(QPoint()).y());
        ClickText(1, 3);
        Type(" ab");
        Press("F3");
        EXPECT_EQ(Shown("MatchesFoundLabel"), "4 matches found");
        Click("CaseSenseBox");
        Press("Return");
        EXPECT_EQ(Shown("MatchesFoundLabel"), "3 matches found");
        Menu("FileSaveItem");
    });
}

TEST_F(Find, HeedsItsOptionsAndTheSelection) {
    With(Sample, [&] {
        Press("Ctrl+F Alt+C Alt+W");
        Type("count\n");
        EXPECT_EQ(Caret(), "3:17");
        EXPECT_EQ(Shown("MatchesFoundLabel"), "1 match found");

        Press("Escape Ctrl+Home Shift+Down Shift+Down");
        Seek("Count");
        EXPECT_EQ(Caret(), "2:12");
        ExpectMessage("Search string 'Count' not found");
        Press("F3");
        Press("Escape Ctrl+Home Shift+End Ctrl+F");
        EXPECT_EQ(Shown("SearchTextBox"), "unit One;");
        EXPECT_TRUE(EnvironmentOptions().GetSearchFlags().HasAll({sfWholeFile, sfFromCursor}));

        MainWindow().resize(700, 500);
        WaitFor([] { return Get("SearchPopupSpeedButton").isVisible(); });
        EXPECT_FALSE(Get("EntireScopeBox").isVisible());
        EXPECT_TRUE(FindMenuItem(&Get("SearchPopupMenu"), "EntireScopeMenuItem")->isVisible());
    });
}

TEST_F(Find, ReportsEachFailureOnce) {
    With("one\n" + std::string(60, 'a') + "!\n", [&] {
        Press("Down");
        ExpectMessage("Search string 'a&b' not found");
        Seek("a&b");
        EXPECT_EQ(Shown("MatchesFoundLabel"), "0 matches found");

        EnvironmentOptions().ShowAllSearchMatches.Set(false);
        ExpectWrap("beginning", {"YesButton"});
        ExpectMessage("not found");
        Seek("two");
        EXPECT_EQ(Caret(), "2:1");

        EnvironmentOptions().SearchRegularExp.Set(true);
        ExpectMessage("Unmatched []s");
        Seek("[a");
        ExpectDialog("MessageDialog", [](QWidget&) {
            EXPECT_THAT(Shown("Message"), testing::HasSubstr("takes too long to match"));
            Screenshot("search-given-up");
            Click("OKButton");
        });
        Seek("^(a+)+$");
        Seek("$", "Ctrl+Return");
        Press("F3");
        EXPECT_EQ(Caret(), "2:62");

        EnvironmentOptions().ShowAllSearchMatches.Set(true);
        EnvironmentOptions().BRIEFRegEx.Set(true);
        Seek("o?e", "Shift+Return");
        EXPECT_EQ(Caret(), "1:1");
        EXPECT_EQ(Shown("MatchesFoundLabel"), "1 match found");
        // Read as it stands, this would be a plain "@" that nothing matches.
        Press("Escape Ctrl+End");
        Seek("n@e", "Shift+Return");
        EXPECT_EQ(Caret(), "1:2");
        EXPECT_EQ(Shown("MatchesFoundLabel"), "1 match found");
    });
}

TEST_F(Find, IncrementallyFollowsEachKey) {
    With("x\ncat\ncount\ncow count\n", [&] {
        Menu("SearchIncrementalSearchItem");
        const auto state = [] { return Caret() + " " + Shown("SearchTextBox") + " " + Shown("MatchesFoundLabel"); };
        Type("c");
        EXPECT_EQ(state(), "2:1 c 4 matches found");
        Type("owz");
        EXPECT_EQ(state(), "4:1 cow 1 match found");
        Press("Backspace");
        EXPECT_EQ(state(), "3:1 co 3 matches found");
        WaitForBar();
        Screenshot("search-incremental");
        Press("F3 F3");
        ExpectWrap("beginning", {"YesButton"});
        Press("F3");
        Type("u");
        EXPECT_EQ(state(), "3:1 cou 2 matches found");

        Press("Right");
        Type("!");
        EXPECT_EQ(Contents(), "x\ncat\ncoun!t\ncow count\n");
        Press("Ctrl+E Escape F3");
        EXPECT_EQ(Caret(), "4:8");

        EnvironmentOptions().SearchForward.Set(false);
        Press("Ctrl+End Ctrl+E");
        Type("cow");
        EXPECT_EQ(Caret(), "4:4");
        Press("Return");
        Type("?");
        EXPECT_EQ(Contents(), "x\ncat\ncoun!t\ncow? count\n");
        Menu("FileSaveItem");
    });
}

TEST_F(Find, EnterInTheBarSearchesAgainAndNeverEdits) {
    const std::string text = "\none two\none\none\n";
    With(text, [&] {
        Seek("one");
        TStrings carets{Caret()};
        for (int again = 0; again < 2; ++again) {
            Press("Return");
            carets.push_back(Caret());
        }
        EXPECT_THAT(carets, testing::ElementsAre("2:4", "3:4", "4:4"));
        Type("s");
        EXPECT_EQ(Shown("SearchTextBox"), "ones");
        EXPECT_EQ(Contents(), text);

        Press("Escape");
        Type("!");
        EXPECT_EQ(Contents(), "\none two\none\none!\n");
        Menu("FileSaveItem");
    });
}

TEST_F(Find, ReplaceKeepsWhatTheGroupsCaught) {
    With("List.Add('alpha');\nItems.Add('beta');\n", [&] {
        Replace("(\\w+)\\.Add\\('(\\w+)'", "$1.Add('x_\\2'", {"RegExp", "PromptOnReplace", "EntireScope", "ChangeAll"});
        Menu("SearchReplaceItem");
        EXPECT_EQ(Contents(), "List.Add('x_alpha');\nItems.Add('x_beta');\n");
        Menu("FileSaveItem");
    });
}

TEST_F(Find, ReplacesAsOneStepOfUndo) {
    const std::string text = "a1 a2\na3\na4 a5";
    With(text, [&] {
        Replace("a", "b", {"ChangeAll"});
        for (const char* answer : {"YesButton", "NoButton", "AllButton"})
            ExpectMessage("Replace this occurrence of 'a'?", answer);
        Menu("SearchReplaceItem");
        EXPECT_EQ(Contents(), "b1 a2\nb3\nb4 b5");
        Press("Ctrl+Z");
        EXPECT_EQ(Contents(), text);

        Replace("a{[0-9]}", "\\1a\\n", {"RegExp", "PromptOnReplace", "EntireScope", "ChangeAll"});
        Press("Ctrl+H");
        EXPECT_EQ(Contents(), "1a\n 2a\n\n3a\n\n4a\n 5a\n");
        Press("Ctrl+Z Ctrl+Home Down Shift+Down");

        Replace("a", "aa", {"BackwardDir", "ChangeAll"});
        Press("Ctrl+H");
        EXPECT_EQ(Contents(), "a1 a2\naa3\na4 a5");
        EXPECT_TRUE(EnvironmentOptions().ReplaceGlobal.Value());
        Press("Ctrl+Z Ctrl+Home");

        Replace("a", "", {"ForwardDir", "CancelButton"});
        Press("Ctrl+H");
        EXPECT_FALSE(EnvironmentOptions().ReplaceForward.Value());

        Editor().CurEditView()->GetEditBuffer()->SetReadOnly(true);
        Replace("a", "", {"ChangeAll"});
        ExpectMessage("read-only");
        Menu("SearchReplaceItem");
        EXPECT_EQ(Contents(), text);
    });
}

/// Lines of two matches each.
std::string ManyMatches(int lines) {
    std::string text;
    for (int line = 0; line < lines; ++line)
        text += "a1 a2\n";
    return text;
}

bool Replacing() {
    const QList<QWidget*> widgets = QApplication::allWidgets();
    return std::ranges::any_of(widgets, [](const QWidget* widget) {
        return widget->objectName() == "ReplaceProgressDlg" && widget->isVisible();
    });
}

/// Each slice of a Replace All replaces one line's matches, so that a run lasts for as many of the window's turns as
/// the text has lines, however fast the machine: more than the steps below serve.
struct ReplaceAll : Find {
    static constexpr int Lines = 3'000;

    void With(std::string_view text, const std::function<void()>& steps) {
        Find::With(text, [&] {
            ReplaceSlices = {{}, {}};
            Engine().ReversalPart = {};
            Engine().ReversalEditsAtOnce = 0;
            steps();
        });
    }

    static qvreditu::TEditorBuffer& Engine() { return *Editor().CurEditView()->GetEditBuffer()->GetEkView().Editor; }

    /// Replace All of each "a" with "bc", chosen to replace them all when the first asks, run to its end.
    void ReplaceEveryAToTheEnd() {
        Replace("a", "bc", {"PromptOnReplace", "ChangeAll"});
        Menu("SearchReplaceItem");
        WaitFor([] { return !Replacing(); });
    }

    /// Undo or Redo, to its end.
    static void TakeBack(std::string_view keys) {
        Press(keys);
        WaitFor([] { return !Engine().Reversing(); });
    }

    static std::string Said() { return GetTopEditWindow().StatusBar().SimpleText(); }

    /// After a run that stopped: it replaced whole lines from the top and left the rest as they were.
    static void ExpectStoppedAtALine(const std::string& text) {
        const std::string stopped = Contents();
        // Each match grows the text by one, and a line's two matches go together.
        const size_t replaced = stopped.size() - text.size();
        EXPECT_GT(replaced, 0u);
        EXPECT_LT(replaced, 2u * Lines);
        EXPECT_EQ(replaced % 2, 0u);
        EXPECT_TRUE(stopped.substr(0, 4 * replaced) == ReplaceStr(text.substr(0, 3 * replaced), "a", "bc"));
        EXPECT_TRUE(stopped.substr(4 * replaced) == text.substr(3 * replaced));
        EXPECT_EQ(Said(), Format("Replace All stopped: %d occurrences replaced", replaced));
    }
};

TEST_F(ReplaceAll, GoesOnBetweenTheWindowsTurns) {
    const std::string text = ManyMatches(Lines);
    With(text, [&] {
        // The text says why it takes no keys meanwhile.
        Replace("a", "bc", {"PromptOnReplace", "ChangeAll"});
        Menu("SearchReplaceItem", [&] {
            ASSERT_TRUE(Replacing());
            EXPECT_TRUE(Contents() != text);
            // As if the user went back to the text before the progress window took the keys.
            Editor().setFocus();
            ExpectMessage("Replace All is still replacing in this text");
            Type("x");
        });
        WaitFor([&] { return !Replacing(); });
        EXPECT_TRUE(Contents() == ReplaceStr(text, "a", "bc"));
        EXPECT_EQ(Said(), Format("%d occurrences replaced", 2 * Lines));
        TakeBack("Ctrl+Z");
        EXPECT_TRUE(Contents() == text);

        // Esc stops it where it is, and what it replaced is one step of undo.
        Press("Ctrl+Home");
        Replace("a", "bc", {"ChangeAll"});
        Menu("SearchReplaceItem");
        WaitFor([] { return FrontWindow().objectName() == "ReplaceProgressDlg"; });
        Press("Escape");
        EXPECT_FALSE(Replacing());
        ExpectStoppedAtALine(text);
        TakeBack("Ctrl+Z");
        EXPECT_TRUE(Contents() == text);

        // So does Esc in the text, once the user clicked back into it.
        Press("Ctrl+Home");
        Replace("a", "bc", {"ChangeAll"});
        Menu("SearchReplaceItem");
        ASSERT_TRUE(Replacing());
        Editor().window()->activateWindow();
        ClickText(1, 1);
        ASSERT_TRUE(Editor().isAncestorOf(QApplication::focusWidget()) || Editor().hasFocus());
        Press("Escape");
        EXPECT_FALSE(Replacing());
        ExpectStoppedAtALine(text);
        TakeBack("Ctrl+Z");
        EXPECT_TRUE(Contents() == text);
    });
}

TEST_F(ReplaceAll, UndoAndRedoGiveBackTheTextsAndKeepTheMarksOnTheirLines) {
    const std::string text = ManyMatches(Lines);
    With(text, [&] {
        const std::string unit = Editor().CurEditView()->GetFileName();
        const auto breakpoints = [] {
            std::vector<int> lines;
            for (const auto& breakpoint : DebugMgr->Breakpoints.Items())
                lines.push_back(breakpoint->GetLineNumber());
            return lines;
        };
        DebugMgr->ToggleBreakpoint(unit, 5);
        Press("Ctrl+End Up Up Up");
        Press("Ctrl+Shift+1");
        Press("Ctrl+Home");
        ReplaceEveryAToTheEnd();
        const std::string replaced = ReplaceStr(text, "a", "bc");
        ASSERT_TRUE(Contents() == replaced);

        // Each part of an undo or a redo takes back one edit, so that each lasts for as many turns as the text has
        // lines, and the text takes no keys meanwhile. The page stays where it was, and the status bar tells how far
        // the step has come.
        qvreditu::TEditorBuffer& engine = Engine();
        for (const auto& [keys, expected, doing] :
             {std::tuple{"Ctrl+Z", &text, "Undoing\u2026 "}, std::tuple{"Ctrl+Shift+Z", &replaced, "Redoing\u2026 "},
              std::tuple{"Ctrl+Z", &text, "Undoing\u2026 "}}) {
            SCOPED_TRACE(keys);
            const int caretBefore = Editor().PageState().CaretY();
            Press(keys);
            ASSERT_TRUE(engine.Reversing());
            EXPECT_TRUE(Contents() != *expected);
            WaitFor([&] { return engine.ReversalProgress()->Done > 10; });
            EXPECT_EQ(Editor().PageState().CaretY(), caretBefore);
            EXPECT_THAT(Said(), testing::StartsWith(doing));
            EXPECT_THAT(Said(), testing::EndsWith("%"));
            ExpectMessage("Undo is still taking back its edits in this text");
            Type("x");
            WaitFor([&] { return !engine.Reversing(); });
            EXPECT_TRUE(Contents() == *expected);
            EXPECT_THAT(Said(), testing::Not(testing::StartsWith(doing)));
            EXPECT_THAT(breakpoints(), testing::ElementsAre(5));
            Press("Ctrl+Home Ctrl+1");
            EXPECT_EQ(Editor().PageState().CaretY(), Lines - 2);
        }
        EXPECT_FALSE(Editor().CurEditView()->GetEditBuffer()->GetIsModified());

        // A save waits for the whole of a redo under way, the window served meanwhile, and writes what it leaves.
        Press("Ctrl+Shift+Z");
        ASSERT_TRUE(engine.Reversing());
        Menu("FileSaveItem");
        EXPECT_TRUE(engine.Reversing());
        WaitFor([&] { return !Editor().CurEditView()->GetEditBuffer()->GetIsModified(); });
        EXPECT_FALSE(engine.Reversing());
        EXPECT_TRUE(Read("src/Unit1.pas") == replaced);
        EXPECT_THAT(breakpoints(), testing::ElementsAre(5));

        // So does Save All.
        Press("Ctrl+Z");
        ASSERT_TRUE(engine.Reversing());
        Menu("FileSaveAllItem");
        EXPECT_TRUE(engine.Reversing());
        WaitFor([&] { return !Editor().CurEditView()->GetEditBuffer()->GetIsModified(); });
        EXPECT_TRUE(Read("src/Unit1.pas") == text);
    });
}

TEST_F(ReplaceAll, EndsBeforeAnEditASaveOrAClose) {
    const std::string text = ManyMatches(Lines);
    With(text, [&] {
        // A plug-in's edit and a save end the run first, and find a whole text.
        Replace("a", "bc", {"PromptOnReplace", "ChangeAll"});
        Menu("SearchReplaceItem", [&] {
            ASSERT_TRUE(Replacing());
            const auto writer = Editor().CurEditView()->GetEditBuffer()->CreateUndoableWriter();
            writer->Insert("{ first }");
        });
        EXPECT_FALSE(Replacing());
        EXPECT_THAT(Contents(), testing::StartsWith("{ first }bc1 bc2\n"));
        EXPECT_THAT(Said(), testing::StartsWith("Replace All stopped: "));
        TakeBack("Ctrl+Z");
        EXPECT_THAT(Contents(), testing::StartsWith("bc1 bc2\n"));
        TakeBack("Ctrl+Z");
        EXPECT_TRUE(Contents() == text);

        Press("Ctrl+Home");
        Replace("a", "bc", {"ChangeAll"});
        Menu("SearchReplaceItem", [&] {
            ASSERT_TRUE(Replacing());
            Editor().CurEditView()->GetEditBuffer()->SaveFile();
        });
        EXPECT_FALSE(Replacing());
        EXPECT_TRUE(Read("src/Unit1.pas") == Contents());
        EXPECT_TRUE(Contents() != text);
        TakeBack("Ctrl+Z");
        EXPECT_TRUE(Contents() == text);
        Menu("FileSaveItem");

        // Closing the page keeps the file as it was.
        Press("Ctrl+Home");
        Replace("a", "bc", {"ChangeAll"});
        Menu("SearchReplaceItem", [&] {
            ASSERT_TRUE(Replacing());
            ExpectMessage("Save changes", "NoButton");
            Menu("FileCloseItem");
        });
        WaitForDialogs();
        Settle();
        EXPECT_TRUE(Read("src/Unit1.pas") == text);
    });
}

// A close that waits for an undo under way finds the text as it is on the disk, and has nothing to ask.
TEST_F(ReplaceAll, AnUndoUnderWayBackToTheSavedTextClosesWithoutAQuestion) {
    const std::string text = ManyMatches(Lines);
    With(text, [&] {
        ReplaceEveryAToTheEnd();
        Press("Ctrl+Z");
        ASSERT_TRUE(Engine().Reversing());
        Menu("FileCloseItem");
        // The close waits for the undo's end, the window served meanwhile.
        EXPECT_TRUE(Engine().Reversing());
        WaitFor([&] { return !Service<IOTAModuleServices>()->FindModule(Path("src/Unit1.pas")); });
        EXPECT_TRUE(Read("src/Unit1.pas") == text);
    });
}

// A plug-in's save, which answers only once done, takes in the rest of an undo under way, writes the text that the
// undo leaves, and the close after it has nothing to ask. The unit shows as saved as soon as the save has answered,
// however busy the disk's writer is with what came before.
TEST_F(ReplaceAll, APluginsSaveDuringAnUndoLeavesNothingToAskOnClose) {
    const std::string text = ManyMatches(Lines);
    With(text, [&] {
        ReplaceEveryAToTheEnd();
        Menu("FileSaveItem");
        WaitFor([&] { return !Editor().CurEditView()->GetEditBuffer()->GetIsModified(); });
        Press("Ctrl+Z");
        ASSERT_TRUE(Engine().Reversing());
        {
            const THeldWritesAside held(Path("Busy.txt"));
            EXPECT_TRUE(Service<IOTAActionServices>()->SaveFile(Path("src/Unit1.pas")));
            EXPECT_FALSE(Engine().Reversing());
            EXPECT_FALSE(Editor().CurEditView()->GetEditBuffer()->GetIsModified());
        }
        EXPECT_TRUE(Read("src/Unit1.pas") == text);
        Settle();
        EXPECT_FALSE(Editor().CurEditView()->GetEditBuffer()->GetIsModified());
        Menu("FileCloseItem");
        WaitFor([&] { return !Service<IOTAModuleServices>()->FindModule(Path("src/Unit1.pas")); });
        EXPECT_TRUE(Read("src/Unit1.pas") == text);
    });
}

// A close that waits for a redo under way asks about the text that the redo leaves, as it would have after it.
TEST_F(ReplaceAll, ARedoUnderWayAsksOnCloseAboutTheTextItLeaves) {
    const std::string text = ManyMatches(Lines);
    With(text, [&] {
        ReplaceEveryAToTheEnd();
        TakeBack("Ctrl+Z");
        Press("Ctrl+Shift+Z");
        ASSERT_TRUE(Engine().Reversing());
        ExpectMessage("Save changes to Unit1.pas?", "NoButton");
        Press("Ctrl+F4");
        EXPECT_TRUE(Engine().Reversing());
        WaitFor([&] { return !Service<IOTAModuleServices>()->FindModule(Path("src/Unit1.pas")); });
        WaitForDialogs();
        EXPECT_TRUE(Read("src/Unit1.pas") == text);
    });
}

TEST_F(ReplaceAll, EndsBeforeTheFileIsReadAnew) {
    const std::string text = ManyMatches(Lines);
    With(text, [&] {
        // The file, changed elsewhere, is read anew with nothing of the run replaced in it.
        Replace("a", "bc", {"PromptOnReplace", "ChangeAll"});
        Menu("SearchReplaceItem", [&] {
            ASSERT_TRUE(Replacing());
            AnswerReload(Write("src/Unit1.pas", text), TReloadQuestion::OverChangesInMemory);
        });
        EXPECT_FALSE(Replacing());
        Settle();
        EXPECT_TRUE(Contents() == text);
        EXPECT_FALSE(Editor().CurEditView()->GetEditBuffer()->GetIsModified());
    });
}

}  // namespace
