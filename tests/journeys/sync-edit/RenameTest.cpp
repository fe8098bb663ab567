#include <QScrollBar>
#include <QTest>

#include "base/Format.h"
#include "plugin-api/EditView.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/options/EditorOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/syncedit/SyncButton.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/Journey.h"
#include "ui/Components.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// A routine whose local name is repeated, beside one that only begins with it.
constexpr std::string_view Unit =
    "unit Unit1;\n"
    "\n"
    "interface\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure Run;\n"
    "var\n"
    "  Count: Integer;\n"
    "  Counter: Integer;\n"
    "begin\n"
    "  Count := 0;\n"
    "  Counter := Count + 1;\n"
    "  Count := Count * Counter;\n"
    "end;\n"
    "\n"
    "end.\n";

class SyncEdit : public Journey {
protected:
    static TEditControl& Editor() { return *FindComponent<TEditControl>(&GetTopEditWindow(), "Editor"); }
    static TSyncButton* Button() { return FindSyncButton(&Editor()); }
    static std::string Line(int line) { return Editor().Lines().Get(line - 1); }
    static std::string Routine() {
        std::string text;
        for (int line = 7; line <= 15; ++line)
            text += Line(line) + "\n";
        return text;
    }

    /// Marks the routine from its first line to the line after its end, as a user does with the keys: after the
    /// file has been read, so that nothing but the keys makes the editor paint.
    static void MarkRoutine() {
        // Keys go where the focus is: on a slow start the editor may not have it yet.
        WaitFor([] { return Editor().hasFocus() && IsElisionTreePresent(*Editor().EkView()); });
        Settle();
        Press("Ctrl+Home");
        for (int line = 1; line < 7; ++line)
            Press("Down");
        for (int line = 7; line <= 15; ++line)
            Press("Shift+Down");
        // The user sees the button as soon as the block holds a repeated word, not at the next full repaint.
        Settle();
        ASSERT_TRUE(Button() && Button()->isVisible());
    }

    static void ClickButton() {
        TSyncButton& button = *Button();
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        Settle();
    }

    /// Renames Count to Total, then Counter to a name outside ASCII, and leaves.
    static void Rename(const std::function<void()>& start) {
        const std::string before = Routine();
        MarkRoutine();
        // The button sits in the gutter, on the block's first line while the caret is at the block's end.
        TSyncButton& button = *Button();
        const QRect lineRect = Editor().Geometry().RangeRect({1, 7}, {2, 7});
        EXPECT_LT(button.geometry().left(), Editor().Geometry().LeftGutter());
        EXPECT_NEAR(button.geometry().center().y(), lineRect.center().y(), 2);
        EXPECT_EQ(button.toolTip().toStdString(), "Sync Edit Mode (Shift+Ctrl+J)");
        start();
        ASSERT_TRUE(button.Down());
        // The first linked word is selected: typing replaces it and every other occurrence, not Counter.
        Type("Total");
        EXPECT_EQ(Line(9), "  Total: Integer;");
        EXPECT_EQ(Line(10), "  Counter: Integer;");
        EXPECT_EQ(Line(13), "  Counter := Total + 1;");
        EXPECT_EQ(Line(14), "  Total := Total * Counter;");
        // Tab: Integer, then Counter.
        Press("Tab Tab");
        Type("Z\u00E4hler");
        EXPECT_EQ(Line(10), "  Z\u00E4hler: Integer;");
        EXPECT_EQ(Line(13), "  Z\u00E4hler := Total + 1;");
        EXPECT_EQ(Line(14), "  Total := Total * Z\u00E4hler;");
        Type("1");
        EXPECT_EQ(Line(14), "  Total := Total * Z\u00E4hler1;");
        Press("Esc");
        EXPECT_FALSE(button.Down());
        // What is typed after the run is no longer linked.
        Type("x");
        EXPECT_EQ(Line(10), "  Z\u00E4hler1x: Integer;");
        EXPECT_EQ(Line(13), "  Z\u00E4hler1 := Total + 1;");
        Press("Ctrl+Z");
        Press("Ctrl+Z");
        EXPECT_EQ(Routine(), before);
        EXPECT_FALSE(button.Down());
    }
};

TEST_F(SyncEdit, TheGutterButtonRenamesEveryOccurrenceAndOneUndoRevertsIt) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] {
        Rename(ClickButton);
        Screenshot("sync-edit-reverted");
    });
}

TEST_F(SyncEdit, TheKeyStartsTheRunAsTheButtonDoes) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] { Rename([] { Press("Ctrl+Shift+J"); }); });
}

TEST_F(SyncEdit, UndoInARunTakesBackTheWholeRunAtOnce) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] {
        const std::string before = Routine();
        MarkRoutine();
        Press("Ctrl+Shift+J");
        ASSERT_TRUE(Button()->Down());
        Type("Total");
        // A blank would split the word: it is refused. Backspace takes a character from every occurrence.
        Type(" ");
        EXPECT_EQ(Line(9), "  Total: Integer;");
        Press("Backspace");
        EXPECT_EQ(Line(14), "  Tota := Tota * Counter;");
        Type("l");
        // Scrolling by the scroll bar keeps the run.
        Editor().verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        Editor().verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        ASSERT_TRUE(Button()->Down());
        Press("Tab Tab");
        Type("Sum");
        EXPECT_EQ(Line(14), "  Total := Total * Sum;");
        // What the run typed is one step: undoing it takes back every occurrence and ends the run.
        Press("Ctrl+Z");
        EXPECT_EQ(Routine(), before);
        EXPECT_FALSE(Button()->Down());
        WaitFor([] { return Button()->isVisible(); });
        // Redo brings it all back, in a run again; leaving it and undoing once more reverts it all again.
        Press("Shift+Ctrl+Z");
        EXPECT_EQ(Line(14), "  Total := Total * Sum;");
        EXPECT_TRUE(Button()->Down());
        Press("Esc");
        EXPECT_FALSE(Button()->Down());
        Press("Ctrl+Z");
        EXPECT_EQ(Routine(), before);
        EXPECT_FALSE(Button()->Down());
    });
}

TEST_F(SyncEdit, TheOtherOccurrencesAreFramedAndOtherLinkedWordsUnderlined) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] {
        MarkRoutine();
        Press("Ctrl+Shift+J");
        Screenshot("sync-edit-run");
        const QImage image = Editor().viewport()->grab().toImage();
        const QRgb pen = ToQColor(Editor().ViewOptions().SyntaxAttributes()[aiSyncEditHighlight].Foreground()).rgb();
        const int height = Editor().Geometry().CharHeight();
        // Pixels a little way into a word's top edge and into its underline.
        const auto top = [&](int line, int col) {
            const QRect rect = Editor().Geometry().RangeRect({col, line}, {col + 5, line});
            return image.pixel(rect.left() + 2, rect.top()) == pen;
        };
        const auto under = [&](int line, int col) {
            const QRect rect = Editor().Geometry().RangeRect({col, line}, {col + 5, line});
            return image.pixel(rect.left() + 2, rect.top() + height - 2) == pen;
        };
        EXPECT_FALSE(top(9, 3)) << "the word being typed in has no frame";
        EXPECT_TRUE(top(12, 3)) << "its other occurrences have";
        EXPECT_TRUE(top(14, 12));
        EXPECT_FALSE(top(10, 3)) << "another linked word is underlined, not framed";
        EXPECT_TRUE(under(10, 3));
        EXPECT_FALSE(top(11, 3)) << "begin is never linked";
        EXPECT_FALSE(under(11, 3));
        Press("Esc");
    });
}

TEST_F(SyncEdit, TheButtonIsOfferedOnlyForALineBlockWithARepeatedWord) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] {
        Press("Ctrl+Home");
        for (int line = 1; line < 9; ++line)
            Press("Down");
        // Count once, then a second time as the block grows.
        Press("Shift+Down");
        Settle();
        EXPECT_FALSE(Button() && Button()->isVisible());
        Press("Shift+Down Shift+Down Shift+Down Shift+Down");
        WaitFor([] { return Button() && Button()->isVisible(); });
        Press("Ctrl+Home");
        Settle();
        EXPECT_FALSE(Button()->isVisible()) << "no block, no button";
        // A column block over the same lines offers none.
        const Ref<IOTAEditView> view = Service<IOTAEditorServices>()->GetTopView();
        const Ref<IOTAEditBlock> block = view->GetBlock();
        view->GetPosition()->Move(9, 1);
        block->BeginBlock();
        view->GetPosition()->Move(13, 8);
        block->EndBlock();
        block->SetStyle(TOTABlockType::Column);
        Editor().EdRefresh(true);
        Settle();
        ASSERT_TRUE(block->GetIsValid());
        EXPECT_EQ(block->GetStyle(), TOTABlockType::Column);
        EXPECT_FALSE(Button()->isVisible());
    });
}

/// Lines that begin with the linked word, so that the region starts with an occurrence.
constexpr std::string_view Program =
    "program P;\n"
    "var\n"
    "  n: Integer;\n"
    "begin\n"
    "n := 1;\n"
    "n := n + 1;\n"
    "end.\n";

TEST_F(SyncEdit, ARegionThatStartsWithAWordKeepsItLinked) {
    Run({"-NS", Write("P.pas", Program)}, [&] {
        Press("Ctrl+Home");
        for (int line = 1; line < 5; ++line)
            Press("Down");
        Press("Shift+Down Shift+Down");
        WaitFor([] { return Button() && Button()->isVisible(); });
        Press("Ctrl+Shift+J");
        ASSERT_TRUE(Button()->Down());
        Type("total");
        EXPECT_EQ(Line(5), "total := 1;");
        EXPECT_EQ(Line(6), "total := total + 1;");
        // A change outside every occurrence reads the region again: the first word is still in it.
        Press("End");
        Type(" ");
        Press("Home");
        Type("k");
        EXPECT_EQ(Line(5), "ktotal := 1; ");
        EXPECT_EQ(Line(6), "ktotal := ktotal + 1;");
        Press("Esc");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
}  // namespace tavrin
