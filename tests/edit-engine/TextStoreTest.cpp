/*
 * Checks the text store against a deliberately simple model, a plain string with one info record a
 * line, whose lines are worked out afresh whenever they are asked for. TFixture makes each edit on
 * both sides, and ExpectSame then compares bytes, line ends, positions and infos. Around that the
 * tests load texts in pieces, edit near chunk edges, hold snapshots and shared blocks through
 * later edits, and run a long seeded series of random edits.
 */
#include <gtest/gtest.h>

#include <random>

#include "base/Format.h"
#include "edit-engine/text/TextStore.h"

namespace qvreditu {
namespace {

/// The same text as plain bytes, with what each line carries.
struct TPlainText {
    // Start counts bytes from the start of the text, and Length leaves out the line end. The last
    // line keeps the break None.
    struct TLine {
        size_t Start = 0, Length = 0;
        TLineBreakStyle Break = TLineBreakStyle::None;
    };

    std::string Text;
    // One info from the start, as even an empty text has one line.
    std::vector<TLineInfo> Infos{1};

    // Scans the whole text on each call, so nothing has to be kept up to date after an edit. There
    // is always one line more than there are line ends: "a\n" gives "a" and an empty second line.
    std::vector<TLine> Lines() const {
        std::vector<TLine> lines{{}};
        for (size_t at = 0; at < Text.size(); ++at) {
            if (Text[at] != '\r' && Text[at] != '\n') {
                ++lines.back().Length;
                continue;
            }
            // Only a CR directly followed by an LF makes a pair; in "\r\r\n\n\r" the breaks are
            // CR, CR LF, LF, CR, which makes five lines.
            bool crlf = Text[at] == '\r' && at + 1 < Text.size() && Text[at + 1] == '\n';
            lines.back().Break = crlf               ? TLineBreakStyle::CRLF
                                 : Text[at] == '\r' ? TLineBreakStyle::CR
                                                    : TLineBreakStyle::LF;
            // Steps over the LF of a pair, so that it neither ends a second line nor becomes the
            // start of the next one.
            at += crlf;
            lines.push_back({at + 1});
        }
        return lines;
    }

    TCharPos PosOf(size_t offset) const {
        std::vector<TLine> lines = Lines();
        for (size_t line = 0;; ++line) {
            if (line + 1 == lines.size() || offset < lines[line + 1].Start)
                return {static_cast<int>(std::min(offset - lines[line].Start, lines[line].Length)),
                        static_cast<int>(line) + 1};
        }
    }

    /// Follows the store: the line of the range's end keeps its info, and those before it get a blank one.
    void Replace(TCharRange range, size_t from, size_t to, const std::string& text) {
        Text.replace(from, to - from, text);
        auto first = Infos.erase(Infos.begin() + range.Start.LineNum - 1, Infos.begin() + range.After.LineNum - 1);
        // One blank info for each line end in the inserted text. Counting the text by itself is
        // right only while no CR LF pair forms or breaks at its edges.
        Infos.insert(first, TPlainText{text}.Lines().size() - 1, TLineInfo{});
    }
};

// The view is a copy that the lambda shortens from the front, so each read goes on where the last
// one stopped and the end shows as a count of 0.
TTextStore LoadPlain(std::string_view text, size_t piece = 1 << 16) {
    return TTextStore::Load([&](char* buffer, size_t size) {
        size_t count = text.copy(buffer, std::min(size, piece));
        text.remove_prefix(count);
        return count;
    });
}

/// Every line, line end, offset and info of the store against the plain text.
void ExpectSame(const TTextStore& store, const TPlainText& plain) {
    // The sizes are asserted first because the loop below indexes lines and infos by the store's
    // line numbers. An ASSERT leaves this function only, which is why callers that must stop wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(store.Size(), std::ssize(plain.Text));
    ASSERT_EQ(store.Bytes(0, store.Size()), plain.Text);
    std::vector<TPlainText::TLine> lines = plain.Lines();
    ASSERT_EQ(store.LineCount(), std::ssize(lines));
    ASSERT_EQ(plain.Infos.size(), lines.size());
    for (int line = 1; line <= store.LineCount(); ++line) {
        const auto& [start, length, style] = lines[line - 1];
        SCOPED_TRACE(Format("line %d", line));
        ASSERT_EQ(store.Line(line), std::string_view(plain.Text).substr(start, length));
        ASSERT_EQ(store.Break(line), style);
        ASSERT_EQ(store.OffsetOf({0, line}), static_cast<int64_t>(start));
        ASSERT_EQ(store.PosOf(static_cast<int64_t>(start)), (TCharPos{0, line}));
        // Inside a CR LF is the line's end.
        ASSERT_EQ(store.PosOf(static_cast<int64_t>(start + length + (style == TLineBreakStyle::CRLF))),
                  (TCharPos{static_cast<int>(length), line}));
        TLineInfo info = store.Info(line), expected = plain.Infos[line - 1];
        ASSERT_EQ(info.Class, expected.Class);
        ASSERT_EQ(info.Flags, expected.Flags);
        ASSERT_EQ(info.Frozen, expected.Frozen);
        // Compared with the style found in the text, since the model never fills in Break in its
        // infos.
        ASSERT_EQ(info.Break, style);
    }
}

/// Short lines with every kind of line end, enough for several chunks.
std::string ManyLines(int count, bool finalBreak = true) {
    // The kinds repeat every five lines. A CR is always followed by the word of the next line, so
    // it never joins an LF by accident.
    static constexpr std::string_view breaks[] = {"\n", "\r\n", "\r", "\n", "\n"};
    std::string text;
    for (int line = 0; line < count; ++line)
        text += Format("line %d", line) + std::string(breaks[line % std::size(breaks)]);
    // Without its final break the text has count lines; with it there is an empty one more, so
    // 1500 gives 1501.
    if (!finalBreak)
        text.erase(text.find_last_not_of("\r\n") + 1);
    return text;
}

/// The plain text loaded into a store, with its line positions.
struct TFixture {
    // The store is loaded in the initializer, before the body moves the text into the model.
    explicit TFixture(std::string text) : Store(LoadPlain(text)) {
        Plain.Text = std::move(text), Plain.Infos.resize(Store.LineCount());
    }

    TCharPos Pos(size_t offset) const { return Plain.PosOf(offset); }
    // Adds the index without checking it against the line's length, so the position has to lie on
    // the line already.
    size_t Offset(TCharPos pos) const { return Plain.Lines()[pos.LineNum - 1].Start + pos.Index; }

    void Replace(TCharPos start, TCharPos after, const std::string& text) {
        // Both offsets are worked out while the model still holds the old text, as its own Replace
        // needs them in those terms.
        size_t from = Offset(start), to = Offset(after);
        TCharPos end = Store.Replace({start, after}, text);
        Plain.Replace({start, after}, from, to, text);
        // The returned position must be the end of the inserted text, so the model looks it up in
        // the new text.
        EXPECT_EQ(end, Pos(from + text.size()));
    }

    TTextStore Store;
    TPlainText Plain;
};

/// A text whose line ends lie close together, and a CR LF split between any two of its blocks of 32 bytes.
std::string DenseLineEnds() {
    std::string text;
    for (int line = 0; line < 200; ++line)
        text += std::string(line % 33, 'x') + (line % 4 == 0 ? "\r" : line % 4 == 1 ? "\n" : "\r\n");
    return text;
}

// In the last text the CR is byte 131071, the final one of the first 128 KiB, and the LF opens the
// next.
TEST(TextStore, KeepsEveryKindOfText) {
    const std::string texts[] = {"",
                                 "no line end",
                                 "\n",
                                 "\r\n",
                                 "\r",
                                 "a\r\nb\nc\rd",
                                 "\r\r\n\n\r",
                                 ManyLines(1500),
                                 ManyLines(1500, false),
                                 DenseLineEnds(),
                                 DenseLineEnds() + "\r",
                                 ManyLines(3) + std::string(70'000, 'x'),
                                 std::string(70'000, 'x') + "\n" + ManyLines(600),
                                 // More than one read, cut up as it comes; a CR LF split between the reads.
                                 ManyLines(30000),
                                 std::string((128 << 10) - 1, 'x') + "\r\n" + ManyLines(100)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        for (size_t piece : {size_t{1} << 16, size_t{7}}) {
            // Pieces of seven bytes are tried on the shorter texts only, where they cut through
            // words and line ends alike.
            if (piece < 100 && text.size() > 20'000)
                continue;
            TPlainText plain{text};
            TTextStore store = LoadPlain(text, piece);
            plain.Infos.resize(store.LineCount());
            ExpectSame(store, plain);
        }
    }
}

/// Each edit at every line around the first edges between chunks, and at both ends of the text.
TEST(TextStore, EditsAcrossChunkEdgesKeepLinesAndInfo) {
    const struct {
        const char* name;
        int lines;  ///< Reached from the start of the line, and then its end.
        std::string text;
    } edits[] = {
        {"typing", 0, "z"},
        {"joining lines", 1, ""},
        {"breaking lines of each kind", 0, "x\r\ny\rz\n"},
        {"deleting lines", 3, ""},
        {"pasting many lines", 1, ManyLines(1100)},
        {"pasting a line longer than a chunk", 0, std::string(70'000, 'x') + "\n"},
    };
    const std::string base = ManyLines(1500);
    std::vector<int> lines = {1, 2, 1499, 1500, 1501};
    for (int line = 508; line <= 516; ++line)
        lines.insert(lines.end(), {line, line + 512});
    for (const auto& [name, reach, text] : edits) {
        for (int line : lines) {
            SCOPED_TRACE(Format("%s at line %d", name, line));
            TFixture fixture(base);
            // Info on the lines about the edit, to see which lines keep it.
            for (int each = std::max(1, line - 2); each <= std::min(line + reach + 2, fixture.Store.LineCount());
                 ++each) {
                // Neighbouring lines get different classes and flags, so an info that slid by one
                // line would show up.
                fixture.Store.SetClass(each, static_cast<uint8_t>(each % 7 + 1));
                fixture.Store.SetMarks(each, 0, static_cast<uint16_t>(each));
                fixture.Plain.Infos[each - 1] = {0, static_cast<uint16_t>(each), static_cast<uint8_t>(each % 7 + 1)};
            }
            int last = std::min(line + reach, fixture.Store.LineCount());
            TCharPos start{2, std::min(line, last)}, after{reach ? 1 : 3, last};
            start = fixture.Store.Clamp(start);
            // Near the end of the text the clamped end could come before the start; the maximum
            // turns such a range into an empty one.
            after = std::max(start, fixture.Store.Clamp(after));
            std::string removed =
                fixture.Plain.Text.substr(fixture.Offset(start), fixture.Offset(after) - fixture.Offset(start));
            fixture.Replace(start, after, text);
            ASSERT_NO_FATAL_FAILURE(ExpectSame(fixture.Store, fixture.Plain));
            // And back, as undo does it.
            fixture.Replace(start, fixture.Pos(fixture.Offset(start) + text.size()), removed);
            // Only the text is expected to be as it was. Infos of lines that the first edit took
            // out come back blank, and the model follows that same rule.
            ASSERT_EQ(fixture.Plain.Text, base);
            ASSERT_NO_FATAL_FAILURE(ExpectSame(fixture.Store, fixture.Plain));
        }
    }
}

/// Random edits of every size against plain bytes, with classes, flags and frozen numbers set on the way.
std::string Joined(const TTextSnapshot& snapshot) {
    std::string text;
    snapshot.Write([&](std::string_view piece) { text += piece; });
    return text;
}

TEST(TextStore, SnapshotsAndCopiesKeepTheirTextWhileTheStoreIsEdited) {
    TFixture fixture(ManyLines(3000));
    TTextStore& store = fixture.Store;
    // Each snapshot is paired with a copy of the model's text at that moment.
    std::vector<std::pair<TTextSnapshot, std::string>> taken;
    const auto take = [&] {
        taken.emplace_back(store.Snapshot(), fixture.Plain.Text);
        EXPECT_EQ(taken.back().first.Size, std::ssize(fixture.Plain.Text));
    };
    take();
    // Made before the first edit, so it has to match the first text taken.
    const TTextStore copy = store;
    // Typing inside a chunk, a line end inside one, an edit across chunk edges and one that empties the text.
    fixture.Replace({3, 10}, {3, 10}, "typed");
    take();
    fixture.Replace({0, 20}, {2, 20}, "one\ntwo\n");
    take();
    fixture.Replace({2, 100}, {4, 2400}, std::string(40000, 'x') + "\n");
    take();
    fixture.Replace({0, 1}, store.End(), "");
    take();
    ASSERT_NO_FATAL_FAILURE(ExpectSame(store, fixture.Plain));
    // Looked at only after the last edit, so a snapshot that shared bytes with something changed
    // later would show it here.
    for (const auto& [snapshot, text] : taken) {
        EXPECT_EQ(Joined(snapshot), text);
        EXPECT_EQ(snapshot.Size, std::ssize(text));
    }
    EXPECT_EQ(copy.Bytes(0, copy.Size()), taken.front().second);
}

TEST(TextStore, AJoinedTextIsOneBlockSharedUntilItsLinesChange) {
    TFixture fixture(ManyLines(3000));
    TTextStore& store = fixture.Store;
    // Held through the edits below, to see that the block it points to is left alone.
    const auto loaded = store.Whole();
    ASSERT_TRUE(loaded) << "a text that came in one read is cut up where it lies";
    EXPECT_EQ(*loaded, fixture.Plain.Text);
    fixture.Replace({0, 2000}, {0, 2000}, "x");
    EXPECT_FALSE(store.Whole()) << "the edited lines lie in a chunk of their own";
    EXPECT_EQ(*loaded, ManyLines(3000));
    const auto joined = store.Join();
    ASSERT_TRUE(joined);
    EXPECT_EQ(*joined, fixture.Plain.Text);
    // This and the next compare the pointers, not the texts: an equal copy would fail.
    EXPECT_EQ(store.Whole(), joined);
    EXPECT_EQ(store.Join(), joined) << "joined once";
    const TTextSnapshot snapshot = store.Snapshot();
    ASSERT_FALSE(snapshot.Pieces.empty());
    EXPECT_EQ(snapshot.Pieces.front().Block, joined) << "a snapshot of a joined text holds parts of its block";

    const std::string before = fixture.Plain.Text;
    fixture.Replace({3, 10}, {3, 10}, "typed");
    fixture.Replace({2, 100}, {4, 2400}, "across\n");
    EXPECT_FALSE(store.Whole());
    EXPECT_EQ(*joined, before) << "the shared block stays as it was";
    EXPECT_EQ(Joined(snapshot), before);
    ASSERT_NO_FATAL_FAILURE(ExpectSame(store, fixture.Plain));
    const auto again = store.Join();
    const std::string edited = fixture.Plain.Text;
    EXPECT_EQ(*again, edited);
    ASSERT_NO_FATAL_FAILURE(ExpectSame(store, fixture.Plain));
    fixture.Replace({0, 1}, store.End(), "");
    EXPECT_EQ(*again, edited) << "nor does the next";
    ASSERT_TRUE(store.Whole()) << "an empty text is whole";
    EXPECT_EQ(*store.Whole(), "");
}

TEST(TextStore, AnAdoptedTextIsItsBytesWhole) {
    // The last: a CR LF split where the bytes are looked at in pieces.
    const std::string texts[] = {ManyLines(30000), ManyLines(10, false), DenseLineEnds(), "",
                                 std::string((128 << 10) - 1, 'x') + "\r\n" + ManyLines(100)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        const auto bytes = std::make_shared<const std::string>(text);
        const TTextStore store = TTextStore::Adopt(bytes);
        TPlainText plain{text};
        plain.Infos.resize(store.LineCount());
        ASSERT_NO_FATAL_FAILURE(ExpectSame(store, plain));
        ASSERT_TRUE(store.Whole());
        EXPECT_EQ(*store.Whole(), text);
        // For an empty text only the contents are checked, not whether the block is the one handed
        // in.
        if (!text.empty())
            EXPECT_EQ(store.Whole(), bytes) << "shared, not copied";
    }
}

TEST(TextStore, RandomEditsAgreeWithPlainText) {
    // A fixed seed, so a failing step comes up again on the next run.
    std::mt19937 random(7);
    // The count must be at least 1, as 0 - 1 would wrap to the largest size. A text always has a
    // line, and the line length below gets 1 added.
    auto below = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    TFixture fixture(ManyLines(1200, false));
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(Format("step %d", step));
        TTextStore& store = fixture.Store;
        auto somewhere = [&] {
            int line = static_cast<int>(below(store.LineCount())) + 1;
            return TCharPos{static_cast<int>(below(store.LineLength(line) + 1)), line};
        };
        TCharPos start = somewhere(), after = somewhere();
        if (after < start)
            std::swap(start, after);
        if (below(3))  // Mostly short spans, as typing makes.
            after = start.LineNum + 3 < after.LineNum ? TCharPos{0, start.LineNum + 2} : after;
        static constexpr std::string_view pieces[] = {"a", "bc", "\n", "\r\n", "\r", "word "};
        std::string text;
        // Three times in four there are 0 to 3 pieces, otherwise up to 1999, enough to add many
        // lines at once.
        for (size_t count = below(4) ? below(4) : below(2000); count > 0; --count)
            text += pieces[below(std::size(pieces))];
        // The edit may not bring a CR before an LF at its edges.
        size_t from = fixture.Offset(start), to = fixture.Offset(after);
        const std::string& bytes = fixture.Plain.Text;
        // A zero byte stands for the edge of the text, where nothing can pair up. With an empty
        // insertion the bytes on both sides of the range meet each other, so they are compared
        // directly. Such a pair would join two line ends into one, which the model's count of
        // infos does not follow.
        char before = from ? bytes[from - 1] : 0, next = to < bytes.size() ? bytes[to] : 0;
        if ((before == '\r' && (text.empty() ? next : text.front()) == '\n') ||
            (next == '\n' && (text.empty() ? before : text.back()) == '\r'))
            continue;
        fixture.Replace(start, after, text);

        int line = static_cast<int>(below(store.LineCount())) + 1;
        // Taken after the edit, as the edit inserts and erases infos and could leave an earlier
        // reference dangling.
        TLineInfo& info = fixture.Plain.Infos[line - 1];
        // Values 5 to 7 leave the infos alone, so three steps in eight check an edit by itself.
        switch (below(8)) {
            case 0: store.SetClass(line, info.Class = static_cast<uint8_t>(below(4))); break;
            // SetMarks takes both marks at once, so the one not being changed is passed again; the
            // assignment in the argument updates the model along with the store.
            case 1: store.SetMarks(line, info.Frozen, info.Flags = static_cast<uint16_t>(below(3))); break;
            case 2: store.SetMarks(line, info.Frozen = -static_cast<int>(below(3)), info.Flags); break;
            case 3:
                store.FreezeNumbers();
                for (size_t each = 0; each < fixture.Plain.Infos.size(); ++each)
                    fixture.Plain.Infos[each].Frozen = static_cast<int>(each) + 1;
                break;
            case 4:
                // The product is an int, and the cast brings it back to 16 bits, so repeated steps
                // wrap on both sides in the same way.
                store.ChangeFlags([](uint16_t flags) { return static_cast<uint16_t>(flags * 4); });
                for (TLineInfo& each : fixture.Plain.Infos)
                    each.Flags *= 4;
                break;
            default: break;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSame(store, fixture.Plain));
    }
}

}  // namespace
}  // namespace qvreditu
