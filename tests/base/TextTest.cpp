/*
 * Checks the text library: case-blind comparison and hashing, number and identifier parsing, UTF-8
 * stepping, encodings, formatting, string lists, and line and character diffs. Much of it runs as
 * tables of cases, where the failure message streams the inputs so that a failing row names
 * itself. Where a table would prove too little, the result is held against a second calculation
 * instead: a lower-cased std::string compare, another converter, or a plainly counted longest
 * common subsequence. The tests share no state, so they can run in any order.
 */
#include <algorithm>
#include <random>
#include <tuple>

#include <gmock/gmock.h>

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/StringList.h"
#include "base/TextDiff.h"
#include "base/TextHash.h"
#include "base/Utf8.h"
#include "base/Variant.h"

using namespace std::literals;

namespace {

// Invalid bytes must not fold to one common replacement character, or \xFF and \xFE would count as
// the same text. A tail longer than the text it should end is no match, rather than a read before
// the text's start. In the last line both "Äa" and "äA" match "äa", which leaves "x--".
TEST(Text, CaseIsIgnoredInEveryScriptButInvalidBytesDiffer) {
    EXPECT_TRUE(SameText("ÄrgerЖ", "äRGERж"));
    EXPECT_FALSE(SameText("\xFF", "\xFE"));
    EXPECT_EQ(UpperCase("aé\xFF"), "AÉ\xFF");
    EXPECT_TRUE(EndsText("Datei.ÄB", ".äb"));
    EXPECT_FALSE(EndsText("b", "ab"));
    EXPECT_EQ(ReplaceText("xÄaäA", "äa", "-"), "x--");
}

// The rows move the first difference about: at the first byte, at the eighth, just past it, at the
// sixteenth, and at the end of the shorter text. A comparison that takes several bytes at once has
// to give the same answer at each of these places.
TEST(Text, OrdersTextWithoutCaseWhereverTheFirstDifferenceLies) {
    const struct {
        std::string_view A, B;
        int Order;
    } cases[] = {
        {"Editor\\Source Options", "EDITOR\\source options", 0},
        {"Editor\\Source Options", "Editor\\Source Optionz", -1},
        {"Editor\\Source Options", "Editor\\Source", 1},
        {"", "a", -1},
        {"abcdefghB", "ABCDEFGHa", 1},
        {"abcdefgh_", "abcdefghA", -1},  // Letters fold to lower case, which stands after the underscore.
        {"Schlüssel mit Ä", "schlÜssel mit ä", 0},
        {"Schlüssel mit Ä", "Schlüssel mit Ö", -1},
        {"abcdefghijklmnoÄ", "abcdefghijklmnop", 1},
        {"abcdefghijklmno\xFF", "abcdefghijklmno\xFE", 1},
        {"ABCDEFGX", "abcdefgy", -1},
        {"abcdefg[", "ABCDEFGA", -1},  // The bytes beside the capitals do not fold.
        {"@ABCDEFGHI", "`abcdefghi", -1},
        {"Editor\\Source\\Options", "eDITOR\\sOURCE\\oPTIONS\\", -1},
    };
    for (const auto& [a, b, order] : cases) {
        // The result is compared exactly, so CompareText must return -1, 0 or 1 and not just a
        // number of the right sign. The swapped call checks that the order is the same from both
        // sides, which sorting relies on.
        EXPECT_EQ(CompareText(a, b), order) << a << " / " << b;
        EXPECT_EQ(CompareText(b, a), -order) << b << " / " << a;
    }
}

// '@' and '[' stand directly beside 'A' and 'Z', '`' and '{' beside 'a' and 'z'. A fold whose
// range is off by one would therefore change the order of some pair.
TEST(Text, OrdersAsciiTextAsItsLettersMadeSmallCompare) {
    // The letters' neighbours on either side of both cases, in names long enough to be compared a word at a time.
    constexpr std::string_view letters = "aAzZ@[`{_0";
    // The fixed seed gives the same names in each run, so a failure can be repeated. Taking
    // remainders instead of using a standard distribution keeps the names the same across standard
    // libraries too.
    std::mt19937 random(7);
    const auto name = [&] {
        // Lengths run from 0 to 19, so empty names occur as well as ones shorter and longer than a
        // machine word.
        std::string text(random() % 20, ' ');
        for (char& c : text)
            c = letters[random() % letters.size()];
        return text;
    };
    const auto small = [](std::string text) {
        std::ranges::transform(text, text.begin(), AsciiLower);
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        // Two random names mostly differ within their first letters. In odd rounds b therefore
        // starts with a in small letters, so the comparison has to pass the whole of a; when the
        // added tail is empty, the two are equal but for case.
        std::string a = name(), b = i % 2 ? small(a) + name() : name();
        // Overwriting one letter puts a difference at a random place, also inside the shared
        // beginning: round 3 is odd and divisible by three, so it gets both treatments.
        if (i % 3 == 0 && !b.empty())
            b[random() % b.size()] = letters[random() % letters.size()];
        // std::string's compare promises just a sign, so the next line reduces it to -1, 0 or 1
        // before comparing.
        const int order = small(a).compare(small(b));
        EXPECT_EQ(CompareText(a, b), (order > 0) - (order < 0)) << a << " / " << b;
    }
}

TEST(Text, AHashedTableFindsANameAsSameTextDoes) {
    TTextHashMap<int> table;
    // The size is read before the insertion, so each name's value is its place in the list:
    // "clBlack" gets 0 and the empty name 5.
    for (const std::string_view name : {"clBlack", "Schlüssel", "ÄrgerЖ", "\xFF", "K", ""})
        table.emplace(name, static_cast<int>(table.size()));
    const struct {
        std::string_view Asked;
        int Found;
    } cases[] = {
        {"CLBLACK", 0},
        {"clblack", 0},
        {"clBlack ", -1},
        {"clBlac", -1},
        {"SCHLÜSSEL", 1},
        {"schlüssel", 1},
        {"SCHLUSSEL", -1},
        {"äRGERж", 2},
        {"ärgerЖ", 2},
        {"\xFF", 3},
        {"\xFE", -1},
        {"\xC3", -1},
        // The Kelvin sign is a capital K as SameText sees it.
        {"k", 4},
        {"\u212A", 4},
        {"", 5},
    };
    // Here -1 stands for a name that is not in the table. The Kelvin sign takes three bytes in
    // UTF-8 and "K" one, so neither the hash nor the equality may depend on the raw bytes or their
    // count.
    for (const auto& [asked, found] : cases) {
        const auto at = table.find(asked);
        EXPECT_EQ(at == table.end() ? -1 : at->second, found) << asked;
        if (at != table.end())
            EXPECT_TRUE(SameText(at->first, asked)) << asked;
    }
    // A name that differs just in case counts as a duplicate, so the insertion is refused. Texts
    // that are equal without case must also hash equally, or a lookup could search the wrong
    // bucket.
    EXPECT_FALSE(table.emplace("CLBLACK", 9).second);
    EXPECT_EQ(HashText("Editor\\Source Options"), HashText("EDITOR\\source options"));
}

// Text before a number decides first: "Edit1" follows "Button10" because E follows B, whatever the
// numbers are. Numbers count when the text before them is equal, so 2 comes before 10 although the
// character '2' is greater than '1'.
TEST(Text, NamesCompareTheirNumbersAsNumbers) {
    const struct {
        std::string_view a, b;
        int expected;
    } cases[] = {
        {"Button1: TButton", "Button10: TButton", -1},  // not by the colon's code
        {"Button2", "Button10", -1},
        {"button10", "Button2", 1},  // case-blind
        {"Edit1", "Button10", 1},
        {"Label007", "Label7", 1},  // equal numbers: the leading zeros decide last
        {"Label7", "label7", 0},
        {"Panel", "Panel1", -1},
        {"Ärger2", "ärger10", -1},
    };
    for (const auto& [a, b, expected] : cases) {
        EXPECT_EQ(CompareNames(a, b), expected) << a << " " << b;
        EXPECT_EQ(CompareNames(b, a), -expected) << b << " " << a;
    }
}

TEST(Text, SplitsLinesAndQuotes) {
    // A return with a line feed is one line end, and either alone is one as well. The end after
    // the last line adds no empty item here, whereas AdjustLineBreaks keeps it as a final
    // separator.
    EXPECT_EQ(SplitLines("a\r\n\nb\rc\n"), (TStrings{"a", "", "b", "c"}));
    EXPECT_EQ(AdjustLineBreaks("a\r\n\nb\r", "|"), "a||b|");
    for (const char* text : {"", "'", "it's", "''a''"})
        EXPECT_EQ(DequotedStr(QuotedStr(text)), text);
    // Without a closing quote, the opening one is still removed and the rest is kept.
    EXPECT_EQ(DequotedStr("'open"), "open");
    // A doubled ampersand stands for one real ampersand; a single one is dropped, even at the very
    // end.
    EXPECT_EQ(StripHotkey("&Save && Exit&"), "Save & Exit");
}

// A mask must cover the whole text, "*.*" also takes names without a dot, "?" takes a whole
// character even if it has two bytes, and an unclosed "[" stands for itself. In "abcabd" the mask
// "*ab?*d" fits with nothing for the first star, "c" for the question mark and "ab" for the second
// star.
TEST(Text, MatchesMasks) {
    const struct {
        const char *text, *mask;
        bool matches;
    } cases[] = {
        {"Unit1.PAS", "*.pas", true}, {"Makefile", "*.*", true},  {"a.pas.bak", "*.pas", false},
        {"é.x", "?.x", true},         {"b1", "[a-c][!2]", true},  {"b2", "[a-c][!2]", false},
        {"[a", "[a", true},           {"abcabd", "*ab?*d", true}, {"", "?", false},
    };
    for (const auto& [text, mask, matches] : cases)
        EXPECT_EQ(MatchesMask(text, mask), matches) << text << " against " << mask;
}

TEST(Text, ReadsIntegers) {
    // Hexadecimal text may fill all 32 bits, so $FFFFFFFF gives -1, while a decimal number past
    // the largest int gives no value. Leading blanks are accepted; trailing letters, a second sign
    // and empty text are not.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {" -12", -12},      {"$FFFFFFFF", -1}, {"0x1f", 31}, {"-2147483648", INT32_MIN},
        {"2147483648", {}}, {"1a", {}},        {"", {}},     {"--1", {}},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(TryStrToInt(text), value) << text;
    EXPECT_TRUE(TVariant("true").AsBoolean());
    EXPECT_THROW(TVariant("x").AsInteger(), EConvertError);
}

TEST(Text, WritesNumbersAsFormatDoes) {
    for (const uint64_t value : {uint64_t{0}, uint64_t{0xABC}, UINT64_MAX})
        for (const int digits : {0, 4, 20})
            EXPECT_EQ(IntToHex(value, digits), Format("%.*x", digits, value)) << value << " in " << digits;
    // The loop above shows just that the two functions agree, so this line fixes the text itself:
    // capital digits, padded to the width. The line for 1E+300 does the same for FloatToStr.
    EXPECT_EQ(IntToHex(0xbeef, 8), "0000BEEF");
    for (const double value : {0.0, -1.5, 1e300, 1.0 / 3, 123456789012345678.0, 5e-324})
        EXPECT_EQ(FloatToStr(value), Format("%g", value)) << value;
    EXPECT_EQ(FloatToStr(1e300), "1E+300");
    // Caught by hand because the message is checked as well as the type.
    try {
        StrToInt("1a");
        ADD_FAILURE() << "1a was read as an integer";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "'1a' is not a valid integer value");
    }
}

TEST(Text, KnowsIdentifiers) {
    EXPECT_TRUE(IsValidIdent("_Größe1"));
    EXPECT_TRUE(IsValidIdent("A.B", true));
    // Dots are allowed in this loop, so each text fails for another reason: an empty part, a part
    // that starts with a digit, a blank or an invalid byte.
    for (const char* bad : {"", "1a", "a b", "A.", "A..B", "A.1", "a\xFF"})
        EXPECT_FALSE(IsValidIdent(bad, true)) << bad;
}

TEST(Utf8, StepsBackAsItStepsForward) {
    // Mixes whole characters with a cut-off three-byte sequence, a stray continuation byte and a
    // lead byte at the very end, since broken text must be stepped through as consistently as
    // sound text.
    const std::string text = "a\xE2\x82é\x80😀\xF0";
    for (size_t at = 0; at < text.size();) {
        const size_t next = at + DecodeUtf8(text, at).Length;
        // The step back from the end of each character must land where the step forward began.
        // std::exchange hands over that old offset and moves on to the next in one go.
        EXPECT_EQ(PreviousCharOffset(text, next), std::exchange(at, next));
    }
    // The long plain beginnings put the deciding bytes far into the text: a four-byte character
    // from offset 255, and a lead byte with nothing after it at offset 300.
    EXPECT_TRUE(IsValidUtf8(std::string(255, 'a') + "😀"));
    EXPECT_FALSE(IsValidUtf8(std::string(300, 'a') + "\xC3"));
}

/// A byte beyond ASCII counts wherever it stands: in the many taken at once, or among the last few.
TEST(Utf8, FindsABytePastAsciiAnywhere) {
    // The lengths lie on and around multiples of 32, so that text is checked with no remainder,
    // with a remainder of one byte and with a longer one.
    for (const size_t length : {0, 1, 31, 32, 33, 64, 100}) {
        const std::string text(length, 'a');
        EXPECT_TRUE(IsAscii(text)) << length;
        for (size_t at = 0; at < length; ++at) {
            std::string marked = text;
            marked[at] = '\x80';
            ASSERT_FALSE(IsAscii(marked)) << length << " " << at;
        }
    }
    // 0x7F is the highest ASCII value and must still pass.
    EXPECT_TRUE(IsAscii(std::string_view("\x7F\x01", 2)));
    const std::string plain(300, 'a');
    // One byte becomes the three bytes of the euro sign, so the plain text after it moves in the
    // result and must still arrive whole.
    EXPECT_EQ(Decode(plain + "\x80" + plain, TEncoding::Ansi), plain + "€" + plain);
}

TEST(Format, FillsInFields) {
    // A field without an index takes the argument after the last one used: after %0:s comes
    // argument 1, hence the second "b".
    EXPECT_EQ(Format("%1:s %0:s %s 100%%", "a", "b"s), "b a b 100%");
    // A negative number is written in hexadecimal or unsigned form at the width of its own type,
    // so an int8_t of -1 gives 255.
    EXPECT_EQ(Format("%.8x %x %u", 255, -1, int8_t{-1}), "000000FF FFFFFFFF 255");
    // The star takes the width from the arguments. Width counts characters, not bytes, so "é" gets
    // three blanks, and precision counts digits without the sign.
    EXPECT_EQ(Format("[%*d] [%-4s] [%.3d]", 4, 7, "é", -5), "[   7] [é   ] [-005]");
    EXPECT_EQ(Format("%.1f %.0n %g", 0.26, -1234567.0, 0.1), "0.3 -1,234,567 0.1");
    for (const char* bad : {"%d", "%s%s", "%", "%q"})
        EXPECT_THROW(Format(bad, "a"), EConvertError) << bad;
}

TEST(StringList, CommaTextSurvivesARoundTrip) {
    // An empty list and a list of one empty string must be written differently, or reading one
    // back would give the other.
    for (const TStrings& items : {TStrings{}, {""}, {"", ""}, {"a b", "\"", "c,d", ""}})
        for (bool strict : {false, true})
            EXPECT_EQ(ParseDelimitedText(ToDelimitedText(items, {.Strict = strict}), {.Strict = strict}), items);
    // With the default options blanks separate items too, and the blanks around a comma produce no
    // empty items.
    EXPECT_EQ(ParseDelimitedText(" a b , c"), (TStrings{"a", "b", "c"}));
}

TEST(StringList, ObjectsFollowTheirItems) {
    TStringList list;
    list.Add("c=3", 3);
    list.Insert(0, "B=2", 2);
    list.Add("a=1", 1);
    // Before sorting the order is B, c, a; afterwards it is a, B, c, and each object must have
    // moved with its item.
    list.SetSorted(true);
    // The list already holds this text but for case, so Add returns the place of the existing
    // item, 1, and adds nothing: a second copy would show in the comma text below.
    EXPECT_EQ(list.Add("b=2"), 1);
    EXPECT_EQ(list.ObjectAs<int>(list.IndexOfName("C")), 3);
    // Setting an empty value removes the item, which leaves two, so index 2 is out of range below.
    list.SetValue("b", "");
    EXPECT_EQ(list.CommaText(), "a=1,c=3");
    EXPECT_THROW(list[2], EListError);
}

TEST(Encodings, ConvertBothWays) {
    // DecodeText is not told the encoding; it has to recognise it by the preamble.
    for (auto encoding :
         {TEncoding::Utf8, TEncoding::Utf16LE, TEncoding::Utf16BE, TEncoding::Utf32LE, TEncoding::Utf32BE})
        EXPECT_EQ(DecodeText(Concat({Preamble(encoding), Encode("aé€😀", encoding)})), "aé€😀");
    EXPECT_EQ(Encode("€😀", TEncoding::Utf16BE), Transcode("€😀", "UTF-8", "UTF-16BE"));
    // Without a preamble, text that is not valid UTF-8 is read as code page 1252.
    EXPECT_EQ(DecodeText("\x80\x9F\xE9"), Transcode("\x80\x9F\xE9", "CP1252", "UTF-8"));

    std::string everyByte;
    // Code page 1252 leaves a few byte values undefined; these must also survive the way there and
    // back, or saving a file would change it.
    for (int byte = 0; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    // Starts as true so that the check below proves that Encode clears the flag, and does not
    // merely leave it alone.
    bool lossy = true;
    EXPECT_EQ(Encode(Decode(everyByte, TEncoding::Ansi), TEncoding::Ansi, &lossy), everyByte);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(Encode("Ж", TEncoding::Ansi, &lossy), "?");
    EXPECT_TRUE(lossy);
    // ASCII between, before and after the others.
    EXPECT_EQ(Decode("s := '\xE9t\xE9';\r\n\x80", TEncoding::Ansi), "s := 'été';\r\n€");
    EXPECT_EQ(Encode("s := 'été';\r\n€", TEncoding::Ansi), "s := '\xE9t\xE9';\r\n\x80");
    EXPECT_EQ(Encode("aЖb", TEncoding::Ansi), "a?b");
}

/// The look that a save takes before it converts a large text elsewhere agrees with what the conversion finds.
TEST(Encodings, TellWhetherATextEncodesWithoutLoss) {
    // Some of the texts are invalid UTF-8. The test does not say which answer is right for them,
    // just that both functions give the same one.
    const std::string_view texts[] = {"", "plain", "s := 'été' + '€';", "aЖb", "Ж", "語", "😀", "caf\xE9", "\xC3"};
    for (const TEncoding encoding : {TEncoding::Ansi, TEncoding::Utf8, TEncoding::Utf16LE, TEncoding::Utf32BE})
        for (const std::string_view text : texts) {
            bool lossy = false;
            Encode(text, encoding, &lossy);
            EXPECT_EQ(EncodesWithoutLoss(text, encoding), !lossy) << text << " in " << static_cast<int>(encoding);
        }
}

TEST(TextDiff, ShowsEachChangeWithItsContextInUnifiedForm) {
    const struct {
        std::string_view before, after, expected;
    } cases[] = {
        {"a\nb\nc\n", "a\nb\nc\n", ""},
        {"a\r\nb\r\n", "a\nb\n", ""},  // line ends are not a change
        {"a\nb\nc\n", "a\nB\nc\n", "--- o\n+++ n\n@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
        {"", "x\n", "--- o\n+++ n\n@@ -0,0 +1,1 @@\n+x\n"},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n",
         "--- o\n+++ n\n@@ -1,3 +1,4 @@\n+0\n 1\n 2\n 3\n@@ -9,4 +10,3 @@\n 9\n 10\n 11\n-12\n"},
    };
    for (const auto& [before, after, expected] : cases)
        EXPECT_EQ(UnifiedDiff("o", before, "n", after), expected) << before << "|" << after;
}

TEST(TextDiff, PairsChangedLinesSideBySideAndFindsEachChange) {
    using enum TDiffRowKind;
    // A row holds a line index for each side, with -1 where that side has no line. The changes
    // list the row at which each run starts, so the two lines added in rows 2 and 3 count once, as
    // 2.
    const struct {
        std::string_view left, right;
        std::vector<TDiffRow> rows;
        std::vector<int> changes;
    } cases[] = {
        {"a\nb\n", "a\nb\n", {{Same, 0, 0}, {Same, 1, 1}}, {}},
        {"a\nb\nc\n", "a\nB\nc\n", {{Same, 0, 0}, {Changed, 1, 1}, {Same, 2, 2}}, {1}},
        {"a\nb\nc\n", "a\nc\n", {{Same, 0, 0}, {Removed, 1, -1}, {Same, 2, 1}}, {1}},
        {"a\n", "x\na\ny\nz\n", {{Added, -1, 0}, {Same, 0, 1}, {Added, -1, 2}, {Added, -1, 3}}, {0, 2}},
        {"a\nb\nc\nd\n",
         "a\nB\nc\nD\nE\n",
         {{Same, 0, 0}, {Changed, 1, 1}, {Same, 2, 2}, {Changed, 3, 3}, {Added, -1, 4}},
         {1, 3}},
        {"", "", {}, {}},
    };
    for (const auto& [left, right, rows, changes] : cases) {
        const TSideBySide view(DiffLinesOf(left), DiffLinesOf(right));
        EXPECT_EQ(view.Rows(), rows) << left << "|" << right;
        EXPECT_EQ(view.Changes(), changes) << left << "|" << right;
        // The same result is required for views into the text as for copied lines.
        const TSideBySide ofViews(DiffLineViewsOf(left), DiffLineViewsOf(right));
        EXPECT_EQ(ofViews.Rows(), rows) << left << "|" << right;
        EXPECT_EQ(ofViews.Changes(), changes) << left << "|" << right;
    }
    const TSideBySide view(DiffLinesOf("a\nb\nc\nd\ne\n"), DiffLinesOf("a\nB\nc\nd\nE\n"));
    // The search excludes the row it starts from, so -1 finds a change in row 0 or later, and -1
    // as a result means that there is none.
    EXPECT_EQ(view.NextChange(-1), 1);
    EXPECT_EQ(view.NextChange(1), 4);
    EXPECT_EQ(view.NextChange(4), -1);
    EXPECT_EQ(view.PreviousChange(4), 1);
    EXPECT_EQ(view.PreviousChange(3), 1);
    EXPECT_EQ(view.PreviousChange(1), -1);
}

TEST(TextDiff, SplitsLinesAtEveryKindOfLineEndIntoViewsOfTheText) {
    const struct {
        std::string_view text;
        std::vector<std::string_view> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"\n", {""}},
        {"a\n\n", {"a", ""}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},  // a line feed then a return is two line ends
    };
    for (const auto& [text, lines] : cases) {
        const std::vector<std::string_view> views = DiffLineViewsOf(text);
        EXPECT_EQ(views, lines) << text;
        EXPECT_EQ(DiffLinesOf(text), TStrings(lines.begin(), lines.end())) << text;
        // Each view must lie inside the text passed in, which shows that no line was copied; empty
        // lines are held to this too.
        for (const std::string_view line : views)
            EXPECT_TRUE(line.data() >= text.data() && line.data() + line.size() <= text.data() + text.size());
    }
}

TEST(TextDiff, KeepsTheLongestRunOfSameLinesAmongManyRepeatedOnes) {
    // Texts of a few distinct lines repeated, and of many mostly distinct, against the longest common subsequence
    // counted plainly.
    auto text = [](int count, int seed, int kinds) {
        TStrings lines;
        for (int line = 0; line < count; ++line)
            lines.push_back(std::to_string((line * seed + line / 7) % kinds));
        return lines;
    };
    for (const auto& [before, after] :
         {std::pair{text(300, 3, 5), text(280, 7, 5)}, std::pair{text(1, 1, 5), text(400, 2, 5)},
          std::pair{text(1200, 1, 1000), text(1300, 1, 1100)}}) {
        // Each cell holds the longest common run of lines, gaps allowed, from line i of one text
        // and line j of the other to their ends. The extra row and column of zeros stand for the
        // ends, and filling backwards means the cells needed are ready.
        std::vector<std::vector<int>> common(before.size() + 1, std::vector<int>(after.size() + 1));
        for (size_t i = before.size(); i-- > 0;)
            for (size_t j = after.size(); j-- > 0;)
                common[i][j] =
                    before[i] == after[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
        int same = 0, old = 0, now = 0;
        // Replays the script: old and now count the lines used so far, and each step must start
        // exactly there. Reaching both sizes at the end shows that no line was skipped.
        for (const TDiffStep& step : DiffLines(before, after)) {
            ASSERT_EQ(step.Old, old);
            ASSERT_EQ(step.New, now);
            if (step.Edit == TDiffEdit::Same) {
                EXPECT_EQ(before[old], after[now]);
                ++same;
            }
            old += step.Edit != TDiffEdit::Added;
            now += step.Edit != TDiffEdit::Removed;
        }
        EXPECT_EQ(old, static_cast<int>(before.size()));
        EXPECT_EQ(now, static_cast<int>(after.size()));
        // Several scripts can be equally good, so the number of kept lines is compared, not which
        // ones were kept.
        EXPECT_EQ(same, common[0][0]);
    }
}

// A text whose every line changed is one run, its removals first, each removal and addition at the place it takes
// in the text as the run leaves it. How long a long run takes is measured in bench/base.
TEST(TextDiff, ALongRunOfChangesListsItsRemovalsFirst) {
    constexpr int lines = 5'000;
    const TStrings before(lines, "  x := x + 1; { beta }"), after(lines, "  x := x + 1; { delta }");
    const std::vector<TDiffStep> script = DiffLines(before, after);
    ASSERT_EQ(script.size(), 2u * lines);
    for (int step = 0; step < 2 * lines; ++step) {
        const bool removed = step < lines;
        // Removals walk through the old text while the new one stays at 0; additions then walk
        // through the new text with the old one at its end. Step 5001, for instance, is an
        // addition at 5000 and 1.
        const TDiffStep expected{removed ? TDiffEdit::Removed : TDiffEdit::Added, removed ? step : lines,
                                 removed ? 0 : step - lines};
        ASSERT_TRUE(script[step].Edit == expected.Edit && script[step].Old == expected.Old &&
                    script[step].New == expected.New)
            << step;
    }
    const std::vector<TDiffStep> mixed = DiffLines(TStrings{"a", "b", "c", "d"}, TStrings{"a", "x", "y", "d", "e"});
    // The removals of b and c keep the new position at 1. The additions of x and y then keep the
    // old one at 3, the line after the removed run.
    const std::vector<std::tuple<TDiffEdit, int, int>> steps = {
        {TDiffEdit::Same, 0, 0},  {TDiffEdit::Removed, 1, 1}, {TDiffEdit::Removed, 2, 1}, {TDiffEdit::Added, 3, 1},
        {TDiffEdit::Added, 3, 2}, {TDiffEdit::Same, 3, 3},    {TDiffEdit::Added, 4, 4}};
    ASSERT_EQ(mixed.size(), steps.size());
    for (size_t step = 0; step < steps.size(); ++step)
        EXPECT_TRUE(std::tuple(mixed[step].Edit, mixed[step].Old, mixed[step].New) == steps[step]) << step;
}

TEST(TextDiff, MarksChangedCharactersWithoutSplittingOne) {
    const struct {
        std::string_view left, right;
        // Ranges are a start and a length in bytes: in "été" the second é starts at byte 3 and is
        // two bytes long.
        std::vector<TTextRange> inLeft, inRight;
    } cases[] = {
        {"x := 1;", "x := 12;", {}, {{6, 1}}},
        {"x := 1;", "y := 1;", {{0, 1}}, {{0, 1}}},
        {"été", "ete", {{0, 2}, {3, 2}}, {{0, 1}, {2, 1}}},  // two-byte characters stay whole
        {"abc", "", {{0, 3}}, {}},
        {"same", "same", {}, {}},
    };
    for (const auto& [left, right, inLeft, inRight] : cases) {
        const TCharChanges changes = DiffCharacters(left, right);
        EXPECT_EQ(changes.Left, inLeft) << left << "|" << right;
        EXPECT_EQ(changes.Right, inRight) << left << "|" << right;
    }
}

TEST(TextDiff, MergesBothSidesAndFlagsOverlappingChanges) {
    using enum TMergeRegion::TKind;
    // Writes a merge as short text so that a case fits on one line: a letter for the kind, then
    // the lines, and for a conflict both versions with a slash between them.
    auto merged = [](std::string_view base, std::string_view mine, std::string_view theirs) {
        std::string text;
        for (const TMergeRegion& region : MergeLines(DiffLinesOf(base), DiffLinesOf(mine), DiffLinesOf(theirs))) {
            // The letters follow the order of the enumeration's values, so reordering those means
            // reordering this string.
            text += std::string(1, "=MTBC"[static_cast<int>(region.Kind)]) + ":";
            for (const std::string& line : region.Kind == Theirs ? region.Theirs : region.Mine)
                text += line;
            text += region.Kind == Conflict ? "/" + Join(region.Theirs, "") + " " : " ";
        }
        return text;
    };
    // Equal changes on both sides are one region and no conflict, while different insertions at
    // the same place are one. A deletion shows as a region without lines, "M: ".
    const struct {
        std::string_view base, mine, theirs, expected;
    } cases[] = {
        {"a\nb\nc\n", "a\nb\nc\n", "a\nb\nc\n", "=:abc "},
        {"a\nb\nc\nd\n", "A\nb\nc\nd\n", "a\nb\nc\nD\n", "M:A =:bc T:D "},
        {"a\nb\nc\n", "a\nX\nc\n", "a\nY\nc\n", "=:a C:X/Y =:c "},
        {"a\nb\nc\n", "a\nX\nc\n", "a\nX\nc\n", "=:a B:X =:c "},
        {"a\nb\n", "a\nm\nb\n", "a\nt\nb\n", "=:a C:m/t =:b "},  // two insertions at one place
        {"a\nb\nc\n", "a\nc\n", "a\nb\nc\nd\n", "=:a M: =:c T:d "},
        {"", "x\n", "", "M:x "},
    };
    for (const auto& [base, mine, theirs, expected] : cases)
        EXPECT_EQ(merged(base, mine, theirs), expected) << base << "|" << mine << "|" << theirs;
}

}  // namespace
