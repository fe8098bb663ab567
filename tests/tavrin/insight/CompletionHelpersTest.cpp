/*
 * Checks the small parts under the completion list and the parameter hints: identifier comparison,
 * the symbol hash list, the layout of the hint window and the drawing of a list row. The hash list
 * tests follow one record from SymEnter to SymLookup and show when the list copies a key and when
 * it keeps the caller's pointer. The window and row tests work out the expected sizes from the
 * font in use, so they hold whatever font the machine has.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/insight/completion/CompletionRow.h"
#include "tavrin/insight/completion/SymHashList.h"
#include "tavrin/services/ui/TokenWindow.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/editor-core/Buffers.h"

namespace tavrin {
namespace {

// Reduces a comparison to -1, 0 or 1, because IdentCmp promises a sign and not a certain number: 5
// becomes 1 - 0 = 1 and -5 becomes 0 - 1 = -1.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(IdentCmp, OrdersIdentifiersWithoutCaseAndEndsThemAtASpace) {
    // The order shows that letters are folded to capitals: "_" is 95, above "Z" at 90 but below
    // "z" at 122, so "Ab_" comes after "Abz". A space ends the identifier, which makes "Format
    // Float" equal to "Format".
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"Format", "FORMAT", 0},  {"Format", "Format Float", 0}, {"Format x", "Format", 0},
        {"Ab_", "Abz", 1},        {"Ab", "Abc", -1},              {"B9", "B_", -1},
        {"", "", 0},              {"a", "", 1},
    };
    for (const auto& [a, b, sign] : cases)
        EXPECT_EQ(Sign(IdentCmp(a, b)), sign) << a << " / " << b;
    EXPECT_EQ(IdentCmpSensitive("Format", "Format"), 0);
    // The second letters decide: "O" is 79 and "o" is 111.
    EXPECT_LT(IdentCmpSensitive("FORMAT", "Format"), 0);
    EXPECT_LT(IdentCmpSensitive("\xC3\xA4", "a"), 0);  // high bytes count as negative
}

TEST(IdentCmp, CaseHelpersTouchOnlyAsciiCapitals) {
    EXPECT_EQ(LowCase('Q'), U'q');
    EXPECT_EQ(LowCase(U'\u00C4'), U'\u00C4');
    EXPECT_EQ(LowCase('_'), U'_');
    // The first three letters stay as they are and the rest become small, so texts of up to three
    // letters come back unchanged.
    for (const auto& [in, out] : {std::pair{"ABCDEF", "ABCdef"}, {"ABC", "ABC"}, {"AB", "AB"}, {"", ""}}) {
        std::string s = in;
        CamelStr(s);
        EXPECT_EQ(s, out);
    }
}

TEST(SymHashList, EntersOnceAndKeepsTheFirstValue) {
    TSymHashList list(false);
    char key[] = "Format";
    // The last argument asks for a copy of the key. With false the record keeps the caller's
    // pointer, and that text must then live as long as the record is used.
    TSymHash* first = list.SymEnter(key, "first", true);
    EXPECT_STREQ(first->Ident, "first");
    EXPECT_NE(first->Key, key);  // its own copy
    EXPECT_EQ(list.SymEnter("Format", "second", true), first);
    EXPECT_STREQ(first->Ident, "first");
    EXPECT_EQ(list.SymLookup("Format"), first);
    // The hash is case-exact: another spelling is another record, unless the stored key is re-cased.
    EXPECT_EQ(list.SymLookup("FORMAT"), nullptr);
    // Without a value of its own a record uses its key as the value, by the same pointer.
    TSymHash* plain = list.SymEnter("Count", nullptr, false);
    EXPECT_EQ(plain->Ident, plain->Key);
    char begin[] = "begin";
    TSymHash* word = list.SymEnter(begin, nullptr, false);
    begin[0] = 'B';
    // The caller changed the stored text to "Begin" after its hash was taken. The lookup of
    // "begin" still reaches the right bucket, and the comparison there ignores case.
    EXPECT_EQ(list.SymLookup("begin"), word);
}

TEST(SymHashList, SensitiveListsTellCaseApart) {
    TSymHashList list(true);
    char stored[] = "begin";
    list.SymEnter(stored, nullptr, false);
    stored[0] = 'B';
    // The same change hides the record here: the bucket is found, but the exact comparison of
    // "begin" with "Begin" fails.
    EXPECT_EQ(list.SymLookup("begin"), nullptr);
    EXPECT_TRUE(list.Sensitive());
}

TEST(SymHashList, GrowsAtTwoRecordsABucketAndRefillsIntoOneBlock) {
    TSymHashList list(false);
    std::vector<std::string> keys;
    for (int i = 0; i < 16384; ++i)
        keys.push_back("Ident" + std::to_string(i));
    // The table starts with 4096 buckets, so 2 x 4096 = 8192 records is its limit. These 8191
    // entries stop one short of it.
    for (int i = 0; i < 8191; ++i)
        list.SymEnter(keys[i].c_str(), nullptr, true);
    EXPECT_EQ(list.BucketCount(), 4096u);
    // The 8192nd record doubles the table. The next limit is 2 x 8192 = 16384, which the loop
    // below again misses by one.
    list.SymEnter(keys[8191].c_str(), nullptr, true);
    EXPECT_EQ(list.BucketCount(), 8192u);
    for (int i = 8192; i < 16383; ++i)
        list.SymEnter(keys[i].c_str(), nullptr, true);
    EXPECT_EQ(list.BucketCount(), 8192u);
    list.SymEnter(keys[16383].c_str(), nullptr, true);
    EXPECT_EQ(list.BucketCount(), 16384u);
    // Growing moves the records to new buckets, and none may get lost on the way.
    for (const std::string& key : keys)
        ASSERT_NE(list.SymLookup(key.c_str()), nullptr) << key;

    // The count is taken before the list is emptied, because the size of the next block is derived
    // from it.
    const size_t blocks = list.StringBlockCount();
    // The records go but the buckets stay. If the keys had filled three blocks, the next block
    // would be three times the least size, so the same keys fit into one.
    list.InvalidateSymCache();
    EXPECT_EQ(list.SymLookup("Ident1"), nullptr);
    EXPECT_EQ(list.BucketCount(), 16384u);
    EXPECT_EQ(list.StringBlockChunkSize(), blocks * TSymHashList::MinBlockSize);
    for (const std::string& key : keys)
        list.SymEnter(key.c_str(), nullptr, true);
    EXPECT_EQ(list.StringBlockCount(), 1u);
}

TEST(SymHashList, KeepsAKeyLongerThanABlock) {
    TSymHashList list(false);
    const std::string longKey(10000, 'x');
    // The comparison runs to the closing null, so the key must be stored whole and terminated.
    EXPECT_STREQ(list.SymEnter(longKey.c_str(), nullptr, true)->Key, longKey.c_str());
    EXPECT_NE(list.SymLookup(longKey.c_str()), nullptr);
}

struct TokenWindow : TBufferTest {};

TEST_F(TokenWindow, EachOverloadIsAGroupAndTheWindowFitsItsLines) {
    TTokenWindow window;
    window.BeginUpdate();
    for (int i = 0; i < 3; ++i)
        window.AddGroup({"A: Integer", "B: string"});
    window.EndUpdate();
    ASSERT_EQ(window.GetGroupCount(), 3);
    // An item that has another one after it in its group gets "; " added to its text, and the last
    // one does not.
    EXPECT_EQ(window.TokenData()[0][0].Text, "A: Integer; ");
    EXPECT_EQ(window.TokenData()[0][1].Text, "B: string");
    // Each group adds 3 pixels to its lines and the window adds 2. With a line height of 14 that
    // makes 42 + 9 + 2 = 53.
    EXPECT_EQ(window.height(), window.LineHeight() * 3 + 3 * 3 + 2);
    // The group's text is given back as it was handed in, without the separators and with a line
    // end after each item.
    EXPECT_EQ(window.GetGroupString(1), "A: Integer\nB: string\n");
}

TEST_F(TokenWindow, AnItemThatDoesNotFitStartsANewLineOfItsGroup) {
    TTokenWindow window;
    window.AddGroup({"First: Integer", "Second: Integer", "Third: Integer"});
    // The width has room for exactly two items with their separators, so the third one must wrap.
    window.SetMaxWidth(window.fontMetrics().horizontalAdvance("First: Integer; Second: Integer; ") + 2);
    ASSERT_EQ(window.TokenData().size(), 1u);
    EXPECT_FALSE(window.TokenData()[0][1].NewLine);
    EXPECT_TRUE(window.TokenData()[0][2].NewLine);
    EXPECT_EQ(window.DisplayLineCount(), 2);
    // Two lines of one group add the 3 pixels once, which shows that this space belongs to the
    // group and not to the line.
    EXPECT_EQ(window.height(), window.LineHeight() * 2 + 3 + 2);
}

TEST_F(TokenWindow, TheBoldItemIsTheSameIndexInEveryGroup) {
    TTokenWindow window;
    window.AddGroup({"A: Integer"});
    window.AddGroup({"A: Integer", "B: Integer"});
    // The first group has no item 1, so nothing in it is bold and its widths are those of the
    // plain font.
    window.SetItemIndex(1);
    QFont bold = window.font();
    bold.setBold(true);
    EXPECT_EQ(window.TokenData()[1][1].ItemWidth, QFontMetrics(bold).horizontalAdvance("B: Integer"));
    EXPECT_EQ(window.TokenData()[0][0].ItemWidth, window.fontMetrics().horizontalAdvance("A: Integer"));
}

TEST_F(TokenWindow, StaysOnTheScreenAndGoesAboveTheLineNearTheBottom) {
    TTokenWindow window;
    window.BeginUpdate();
    window.AddGroup({"A: Integer"});
    window.EndUpdate();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.VerticalSpacing = 15;
    window.SetCursorPos({screen.left() + 10, screen.bottom() - 2});
    // There is no room under the line, so the window's lower end goes 15 pixels, the line's
    // height, above the cursor position.
    EXPECT_EQ(window.CursorPos().y(), screen.bottom() - 2 - 15 - window.height());
    window.SetCursorPos({screen.left() - 50, screen.top() - 50});
    EXPECT_EQ(window.CursorPos(), screen.topLeft());
    window.SetCursorPos({screen.right(), screen.top() + 10});
    // QRect's right edge is its last pixel, hence the 1. On a screen from 0 to 799 a window 100
    // wide starts at 700.
    EXPECT_EQ(window.CursorPos().x(), screen.right() + 1 - window.width());
}

// Draws one completion row into an image. The image is declared before the painter because members
// are built in that order and the painter needs it.
struct RowDrawing : TBufferTest {
    RowDrawing() : Image(600, 40, QImage::Format_ARGB32), Painter(&Image) {
        Painter.setPen(QApplication::palette().color(QPalette::Text));
    }
    // The option is global, so it is put back for the tests that follow.
    ~RowDrawing() override {
        Painter.end();
        EnvironmentOptions().CodeInsightUseEditorFontPropField.Set(false);
    }
    // DrawText takes the rectangle by reference and narrows it to the space it used, which is the
    // value the tests measure.
    QRect Draw(std::string_view classText, std::string_view text, int classWidth) {
        QRect rect(0, 0, 600, 20);
        DrawText(rect, Painter, true, false, classText, text, "", "", false, classWidth, -1);
        return rect;
    }
    int BoldWidth(const char* text) {
        QFont bold = Painter.font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(text);
    }
    QImage Image;
    QPainter Painter;
};

TEST_F(RowDrawing, TheKindColumnHasItsFixedWidthAndTheIndentIsNotCounted) {
    // Without a kind the column is left out altogether, though its width of 80 was passed in.
    EXPECT_EQ(Draw("", "Format ", 80).width(), BoldWidth("Format "));
    EXPECT_EQ(Draw("function", "Format ", 80).width(), 80 + BoldWidth("Format "));
    // A kind wider than its column still moves the text by the column's width.
    EXPECT_EQ(Draw("constructor", "Create ", 10).width(), 10 + BoldWidth("Create "));
}

TEST_F(RowDrawing, TheEditorFontDrawsTheSymbolPlain) {
    // With this option the symbol takes the editor's family and size and is not bold, unlike in
    // the test above.
    EnvironmentOptions().CodeInsightUseEditorFontPropField.Set(true);
    QFont plain = Painter.font();
    plain.setFamily(QString::fromStdString(EnvironmentOptions().GetEdFont().Name()));
    plain.setPointSize(EnvironmentOptions().GetEdFont().Size());
    EXPECT_EQ(Draw("", "Format ", 0).width(), QFontMetrics(plain).horizontalAdvance("Format "));
}

}  // namespace
}  // namespace tavrin
