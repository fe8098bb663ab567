#include "tavrin/editor-core/buffer/BufferAccess.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/insight/BlockCompletion.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tests/journeys/editor-window/EditWindows.h"

namespace {

/// A user at a Pascal unit.
class EditorInsight : public EditorWindow {
protected:
    static TEkView& Page() { return *Editor().EkView(); }
    static std::string Text() {
        const TTextStore& text = Page().Editor->Text();
        return text.Bytes(0, text.Size());
    }
    static TEdPos Caret() { return Page().Cursor; }
    static bool Folded(int line) { return BlockIsElided(Page(), line); }
    /// Until the parser has given the page its folds.
    static void WaitForFolds() {
        WaitFor([] { return IsElisionTreePresent(Page()); });
    }
    /// The editor's local menu, as the user opens it from the keyboard, and one of its items.
    static void LocalMenu(std::string_view item) {
        Press("Alt+F10");
        Choose("EditorLocalMenu", item);
    }
    /// Puts the caret at the end of the first line that holds `text`.
    static void GoToLineWith(std::string_view text) {
        const std::string all = Text();
        const size_t at = all.find(text);
        if (at == std::string::npos)
            throw Exception(Format("No line holds %s", text));
        Editor().Navigation().GotoLine(static_cast<int>(std::count(all.begin(), all.begin() + at, '\n')) + 1);
        Press("End");
    }
};

constexpr std::string_view Routines =
    "unit Unit1;\n\ninterface\n\nimplementation\n\n"
    "{$REGION 'Helpers'}\nprocedure Helper;\nbegin\nend;\n{$ENDREGION}\n\n"
    "procedure Main;\nvar\n  I: Integer;\nbegin\n  I := 1;\nend;\n\n"
    "procedure Last;\nbegin\n  Main;\nend;\n\nend.\n";

TEST_F(EditorInsight, EnterAfterOpeningABlockClosesIt) {
    const struct {
        std::string_view Typed, Expected;
    } cases[] = {
        {"begin", "  begin\n  \n  end;\n"},
        {"try", "  try\n  \n  finally\n\n  end;\n"},
        {"case I of", "  case I of\n  \n  end;\n"},
    };
    Run({"-NS", Write("Unit1.pas", Routines)}, [&] {
        for (const auto& [typed, expected] : cases) {
            GoToLineWith("I := 1;");
            Press("Enter");
            Type(typed);
            const std::string typedOnly = Text();
            Press("Enter");
            EXPECT_THAT(Text(), testing::HasSubstr("I := 1;\n" + std::string(expected))) << typed;
            EXPECT_EQ(Caret().Col, 5) << typed;
            Press("Ctrl+Z");
            EXPECT_EQ(Text(), typedOnly) << typed;
            Press("Ctrl+Z");
        }
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(EditorInsight, DeclarationsGetTheirEnd) {
    Run({"-NS", Write("Unit1.pas", "unit Unit1;\n\ninterface\n\ntype\n\nimplementation\n\nend.\n")}, [&] {
        GoToLineWith("type");
        Press("Enter");
        Type("  TPoint = record");
        Press("Enter");
        EXPECT_THAT(Text(), testing::HasSubstr("type\n  TPoint = record\n  \n  end;\n"));
        EXPECT_EQ(Caret().Col, 5);
        GoToLineWith("  end;");
        Press("Enter");
        Type("TShape = class(TObject)");
        Press("Enter");
        EXPECT_THAT(Text(), testing::HasSubstr("  end;\n  TShape = class(TObject)\n  \n  end;\n"));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(EditorInsight, ALineEndOfTheFileIsKept) {
    Run({"-NS", Write("Unit1.pas", ReplaceStr(Routines, "\n", "\r\n"))}, [&] {
        GoToLineWith("I := 1;");
        Press("Enter");
        Type("begin");
        Press("Enter");
        EXPECT_THAT(Text(), testing::HasSubstr("I := 1;\r\n  begin\r\n  \r\n  end;\r\n"));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(EditorInsight, RegionsStartFoldedAndFoldsSurviveTheNextParse) {
    Run({"-NS", Write("Unit1.pas", Routines)}, [&] {
        WaitForFolds();
        EXPECT_TRUE(Folded(7)) << "the region";
        EXPECT_FALSE(Folded(13)) << "a routine";

        GoToLineWith("procedure Main;");
        LocalMenu("ElideNearestAction");
        EXPECT_TRUE(Folded(13));
        GoToLineWith("  Main;");
        Type(" ");
        const uint64_t revision = Page().Editor->Folds.Revision();
        WaitFor([&] { return Page().Editor->Folds.Revision() != revision; });
        EXPECT_TRUE(Folded(7));
        EXPECT_TRUE(Folded(13));
        Screenshot("folded-routine");

        LocalMenu("UnElideAllAction");
        EXPECT_FALSE(Folded(7));
        EXPECT_FALSE(Folded(13));
        LocalMenu("ElideMethodsAction");
        EXPECT_TRUE(Folded(8));
        EXPECT_TRUE(Folded(13));
        EXPECT_TRUE(Folded(20));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(EditorInsight, TurningFoldingOffAndOnGivesThePageItsFoldsAgain) {
    Run({"-NS", Write("Unit1.pas", Routines)}, [&] {
        WaitForFolds();
        Press("Shift+Ctrl+K O");
        // A parse that runs after folding went off, or one that was under way then, brings no folds back.
        ASSERT_TRUE(tavrin::ParseThread->WaitForParse(false, TMilliseconds(60'000)));
        Settle();
        EXPECT_FALSE(IsElisionTreePresent(Page()));
        EXPECT_FALSE(IsStartOfElisionBlock(Page(), 13));

        Press("Shift+Ctrl+K O");
        WaitFor([] { return IsStartOfElisionBlock(Page(), 13); });
        GoToLineWith("procedure Main;");
        LocalMenu("ElideNearestAction");
        EXPECT_TRUE(Folded(13));
    });
}

/// A text that changes elsewhere while the page is parsed, as when another buffer is loaded or closed, drops that
/// parse: the next one gives the page its folds, without waiting for a key.
TEST_F(EditorInsight, FoldsComeBackWhenAnotherTextChangedDuringTheirParse) {
    Run({"-NS", Write("Unit1.pas", Routines)}, [&] {
        WaitForFolds();
        Press("Shift+Ctrl+K O");
        Settle();
        ASSERT_FALSE(IsElisionTreePresent(Page()));
        Press("Shift+Ctrl+K O");
        // The window waits for the parse, so that its result is not taken before the change below.
        ASSERT_TRUE(tavrin::ParseThread->WaitForParse(false, TMilliseconds(60'000)));
        ++tavrin::BufferModificationCount;
        WaitFor([] { return IsStartOfElisionBlock(Page(), 13); });
    });
}

/// A long unit that the user opens shows its text at once and gets its folds from the parser thread, the same folds
/// that the window would have found itself.
TEST_F(EditorInsight, ALongUnitShowsAtOnceAndGetsItsFoldsLater) {
    std::string source(Routines.substr(0, Routines.rfind("end.")));
    for (int routine = 0; source.size() < (size_t{1} << 20) + 4'096; ++routine)
        source += Format("procedure Step%d;\nbegin\nend;\n\n", routine);
    const int lastRoutine = static_cast<int>(std::ranges::count(source, '\n')) - 3;
    source += "end.\n";
    const std::string file = Write("Long.pas", source);
    Run({"-NS"}, [&] {
        ExpectFileDialog({file});
        Menu("FileOpenItem", [&] {
            EXPECT_EQ(Text().size(), source.size());
            EXPECT_FALSE(IsElisionTreePresent(Page())) << "the window folded the long unit itself";
        });
        WaitForFolds();
        EXPECT_TRUE(IsStartOfElisionBlock(Page(), 7));
        EXPECT_TRUE(Folded(7)) << "a region starts folded";
        EXPECT_TRUE(IsStartOfElisionBlock(Page(), 13));
        EXPECT_FALSE(Folded(13));
        EXPECT_TRUE(IsStartOfElisionBlock(Page(), lastRoutine));
        EXPECT_FALSE(IsStartOfElisionBlock(Page(), lastRoutine + 1));
    });
}

TEST_F(EditorInsight, RegionsStayOpenWhenTheyAreNotToFoldByThemselves) {
    WithSettings([](TRegistryIniFile& settings) { settings.WriteBool("Editor\\Options", "Auto Collapse Region Blocks", false); });
    Run({"-NS", Write("Unit1.pas", Routines)}, [&] {
        WaitForFolds();
        EXPECT_TRUE(IsStartOfElisionBlock(Page(), 7));
        EXPECT_FALSE(Folded(7));
    });
}

TEST_F(EditorInsight, TheTokensAroundTheCaretDecideWhatIsCompleted) {
    Run({"-NS", Write("Unit1.pas", "x := foo_bar(1);\nbegin  \n\tbegin\n")}, [&] {
        IOTAEditView& view = *Editor().CurEditView()->GetOTAEditView();
        const auto at = [&](int line, int col) {
            view.SetCursorPos({col, line});
            Settle();
            return GetPrevEditorToken(view) + "|" + GetNextEditorToken(view);
        };
        EXPECT_EQ(at(2, 8), "begin|begin") << "blanks and line ends between";
        EXPECT_EQ(at(1, 6), ":=|foo");
        EXPECT_EQ(at(1, 9), "foo|_");
        EXPECT_EQ(at(1, 10), "_|bar");
        EXPECT_EQ(at(1, 14), "(|1");

        // A tab before the block's first word is indented as it shows, with spaces.
        const int tabbed = Editor().EkView()->Editor->ToEdPos({1, 3}).Col;
        EXPECT_TRUE(CompleteBlock(view, {tabbed + 5, 3}, {tabbed, 3}, "|end;", {}));
        EXPECT_THAT(Text(), testing::EndsWith("\tbegin\n" + std::string(tabbed - 1, ' ') + "end;\n"));
        EXPECT_EQ(Caret(), (TEdPos{tabbed, 4}));
        // From the indent column itself, and with the caret at its line's end.
        EXPECT_TRUE(
            CompleteBlock(view, {7, 2}, {3, 2}, "' +|'", {.CaretToLineEnd = true, .IndentFromIndentColumn = true}));
        EXPECT_THAT(Text(), testing::HasSubstr("begin ' +\n  ' \n"));
        EXPECT_EQ(Caret(), (TEdPos{5, 3}));
        EXPECT_FALSE(CompleteBlock(view, {1, 1}, {1, 1}, "", {}));
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
