#include <gmock/gmock.h>

#include "base/Streams.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/kernel/EdTrackr.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor/syncedit/SyncSymbols.h"
#include "tests/support/Gui.h"
#include "tests/support/SyncEditPoints.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

/// The linked words with their occurrences, "word@line:index ...".
std::vector<std::string> Linked(std::string_view text, TSyncParseOptions options = {}) {
    std::vector<std::string> linked;
    for (const TSyncSymbol& symbol : ParseSyncIdentifiers(text, {0, 1}, options).Symbols) {
        if (symbol.Locations.size() < 2)
            continue;
        std::string entry = symbol.FSymbol;
        for (const TCharPos location : symbol.Locations)
            entry += " " + std::to_string(location.LineNum) + ":" + std::to_string(location.Index);
        linked.push_back(entry);
    }
    return linked;
}

TEST(SyncEditParsing, LinksRepeatedWordsWhole) {
    const struct {
        std::string_view Text;
        std::vector<std::string> Expected;
    } cases[] = {
        {"Count := Count + Counter", {"Count 1:0 1:9"}},
        {"a-Count; Count", {"Count 1:2 1:9"}},       // a minus does not swallow the C
        {"0..Size; Size", {"Size 1:3 1:9"}},          // nor do the digits before a range
        {"1e5 e5 e5", {"e5 1:4 1:7"}},                // an exponent after digits is the number's
        {"x := 1.5D; 2S S", {}},                      // suffixes after digits, when no word goes on
        {"2Sum Sum", {"Sum 1:1 1:5"}},                // ... but a word that goes on is a word
        {"'Name' Name 'it''s Name' Name", {"Name 1:7 1:25"}},
        {"List\n  list", {"List 1:0 2:2"}},           // case-blind, with the text of the first
        {"\xD0\xB8\xD0\xBC\xD1\x8F + \xD0\xB8\xD0\xBC\xD1\x8F", {"\xD0\xB8\xD0\xBC\xD1\x8F 1:0 1:9"}},
        {"a\xE3\x80\x80" "a", {"a 1:0 1:4"}},          // the ideographic space is a blank
        {"{ Total } Total", {"Total 1:2 1:10"}},      // comments are text like any other
    };
    for (const auto& [text, expected] : cases)
        EXPECT_THAT(Linked(text), ElementsAreArray(expected)) << text;
}

TEST(SyncEditParsing, ATraitExcludesWordsAndMayKeepCase) {
    TSyncParseOptions options;
    options.IsExcluded = [](std::string_view word) { return word == "begin"; };
    EXPECT_THAT(Linked("begin x begin x", options), ElementsAre("x 1:6 1:14"));
    options.CaseSensitive = true;
    EXPECT_THAT(Linked("List list List", options), ElementsAre("List 1:0 1:10"));
    EXPECT_THAT(Linked(R"("a\"b" b)", {}), ElementsAre());
}

/// A personality's say in the parse, and none.
struct TTrait : ISyncEditIdentifierExclusionTrait {
    explicit TTrait(bool caseSensitive) : CaseSensitive(caseSensitive) {}
    bool IsExcluded(std::string_view word) override { return word == "begin"; }
    bool IsCaseSensitive() override { return CaseSensitive; }
    bool CaseSensitive;
};

TEST(SyncEditParsing, WithoutATraitQuotedTextKnowsBackslashesAndCaseIsIgnored) {
    // With backslash escapes the quoted run holds both x; without, they stand outside it after "x\".
    constexpr std::string_view escaped = R"("x\" x x" begin begin)";
    const struct {
        Ref<ISyncEditIdentifierExclusionTrait> Trait;
        std::string_view Text;
        std::vector<std::string> Expected;
    } cases[] = {
        {nullptr, escaped, {"begin 1:10 1:16"}},
        {New<TTrait>(false), escaped, {"x 1:5 1:7"}},
        {New<TTrait>(true), escaped, {}},
        {nullptr, "List list", {"List 1:0 1:5"}},
        {New<TTrait>(true), "List list", {}},
    };
    for (const auto& [trait, text, expected] : cases)
        EXPECT_THAT(Linked(text, SyncParseOptionsFor(trait, false)), ElementsAreArray(expected))
            << text << (trait ? trait->IsCaseSensitive() ? " case-sensitive" : " case-blind" : " no trait");
}

/// The tokens of a template text, "kind:text@start-end" for names and the kind alone for the rest.
std::vector<std::string> TemplateTokens(std::string_view text, std::string_view delimiter) {
    std::vector<std::string> tokens;
    TSyncEditTemplateParser parser(text, delimiter);
    for (; parser.Token() != 0; parser.NextToken())
        tokens.push_back(parser.Token() == 1 ? std::string(parser.TokenString()) + "@" +
                                                   std::to_string(parser.TokenStart()) + "-" +
                                                   std::to_string(parser.TokenEnd())
                                             : std::to_string(parser.Token()));
    return tokens;
}

TEST(SyncEditTemplateParsing, FindsNamesBetweenDelimiters) {
    const struct {
        std::string_view Text, Delimiter;
        std::vector<std::string> Expected;
    } cases[] = {
        {"for $i$ := $from$ to", "", {"i@4-7", "from@11-17"}},
        {"a $$name$$ b", "$$", {"name@2-10"}},
        {"\xC3\xA4$\xC3\xB6$", "", {"\xC3\xB6@2-6"}},  // names and the text around them in UTF-8
        {"$ x $$y$$", "$$", {"32", "y@4-9"}},                 // a delimiter that stops matching
        {"$$open", "$$", {}},                                 // left open at the end
        {"$$a$", "$$", {}},                                   // the closing one cut short by the end
        {"#a# b", "#", {"a@0-3"}},
    };
    for (const auto& [text, delimiter, expected] : cases)
        EXPECT_THAT(TemplateTokens(text, delimiter), ElementsAreArray(expected)) << text;
    TSyncEditTemplateParser parser("x\ny\n$name$", {});
    EXPECT_EQ(parser.SourceLine(), 3);
}

struct SyncTracking : testing::Test {
    SyncTracking() {
        NeedApplication();
        InitEditorKernel();
        NewEditor(View);
    }
    ~SyncTracking() override { DoneEditorKernel(); }

    void Load(std::string text) {
        TMemoryStream stream(std::move(text));
        ReadFromStream(View, stream);
    }
    void Insert(TCharPos at, std::string_view text) { EkEval(View, {TReplaceRangeArgs{{at, at}, std::string(text)}}); }

    /// The table of the text's identifiers, tracked.
    void Track(std::string_view text) {
        Table.Symbols = ParseSyncIdentifiers(text, {0, 1}, {}).Symbols;
        Tracker.OnPosMoved = [this](TCharPos oldPos, TCharPos newPos, void*& data) {
            Table.PositionMoved(oldPos, newPos, data);
        };
        Table.BuildLineIndex({0, 1}, {0, 1}, 1, &Tracker);
    }

    TEkView View;
    TSyncSymbolTable Table;
    TEdTracker Tracker{nullptr};
};

TEST_F(SyncTracking, OccurrencesFollowTheTextWhileTheTableChanges) {
    Load("ab ab cd cd");
    Tracker.SetEditBuffer(&View);
    Track("ab ab cd cd");
    // Growing the table would move the slots; positions are found by index, not by address.
    Table.Symbols.reserve(Table.Symbols.capacity() + 16);
    Table.Symbols[1].Locations.reserve(64);
    Insert({3, 1}, "xy");
    EXPECT_THAT(Table.Symbols[0].Locations, ElementsAre(TCharPos{0, 1}, TCharPos{5, 1}));
    EXPECT_THAT(Table.Symbols[1].Locations, ElementsAre(TCharPos{8, 1}, TCharPos{11, 1}));
}

TEST_F(SyncTracking, EveryOccurrenceIsTrackedBeyond32767) {
    std::string text;
    for (int i = 0; i < 32770; ++i)
        text += "a ";
    Load(text);
    Tracker.SetEditBuffer(&View);
    Track(text);
    ASSERT_EQ(Table.Symbols[0].Locations.size(), 32770U);
    EXPECT_EQ(Tracker.Count(), 32770);
    Insert({0, 1}, "b");
    EXPECT_EQ(Table.Symbols[0].Locations.back(), (TCharPos{2 * 32769 + 1, 1}));
    EXPECT_EQ(Table.Row(1)->size(), 32770U);
}

TEST(SyncEditPoints, EachLocationGoesBackToThePointItCameFrom) {
    const auto first = New<TPoint>("i", "i", std::vector<TOTACharPos>{{1, 4}});
    const auto second = New<TPoint>("i", "i", std::vector<TOTACharPos>{{1, 9}, {2, 3}});
    const auto points = New<TPoints>();
    points->AddPoint(first);
    points->AddPoint(second);
    bool found = false;
    TSyncSymbolTable table = SymbolsFromPoints(*points, false, found);
    ASSERT_TRUE(found);
    ASSERT_EQ(table.Symbols.size(), 1U);
    for (TCharPos& location : table.Symbols[0].Locations)
        location.Index += 2;
    table.BuildLineIndex({0, 1}, {0, 2}, 0, nullptr);
    EXPECT_THAT(first->Offsets, ElementsAre(TOTACharPos{1, 6}));
    EXPECT_THAT(second->Offsets, ElementsAre(TOTACharPos{1, 11}, TOTACharPos{2, 5}));
}

TEST_F(SyncTracking, TemplatePointsFollowTheText) {
    Load("for i := 1 to n do i\nn");
    const auto i = New<TPoint>("i", "i", std::vector<TOTACharPos>{{1, 4}, {1, 19}});
    const auto n = New<TPoint>("n", "n", std::vector<TOTACharPos>{{1, 14}, {2, 0}});
    const auto first = New<TPoints>(), second = New<TPoints>();
    first->AddPoint(i);
    second->AddPoint(n);
    {
        TPointTracker tracker(View, first);
        tracker.AddPoints(second);
        Insert({0, 1}, "ab");
        Insert({17, 1}, "xyz");  // after n, before the second i
        EXPECT_THAT(i->Offsets, ElementsAre(TOTACharPos{1, 6}, TOTACharPos{1, 24}));
        EXPECT_THAT(n->Offsets, ElementsAre(TOTACharPos{1, 16}, TOTACharPos{2, 0}));
        // An offset that the plug-in moved itself is left where it put it.
        i->Offsets[0] = {1, 0};
        Insert({0, 1}, "c");
        EXPECT_THAT(i->Offsets, ElementsAre(TOTACharPos{1, 0}, TOTACharPos{1, 25}));
    }
    EXPECT_THAT(n->Offsets, ElementsAre(TOTACharPos{1, 17}, TOTACharPos{2, 0}));
    Insert({0, 1}, "d");  // no longer tracked
    EXPECT_THAT(n->Offsets, ElementsAre(TOTACharPos{1, 17}, TOTACharPos{2, 0}));
}

/// Two points on line 1: "name" at 0 and 10, "Größe" (seven bytes) at 20, and "name" again on line 2.
struct SyncPointDeletion : testing::Test {
    SyncPointDeletion() {
        name->Text = "name";
        size->Text = "Gr\xC3\xB6\xC3\x9F" "e";
        points->AddPoint(name);
        points->AddPoint(size);
        bool found = false;
        table = SymbolsFromPoints(*points, false, found);
        table.BuildLineIndex({0, 1}, {0, 2}, 0, nullptr);
    }
    const Ref<TPoint> name = New<TPoint>("name", "name", std::vector<TOTACharPos>{{1, 0}, {1, 10}, {2, 0}});
    const Ref<TPoint> size = New<TPoint>("size", "size", std::vector<TOTACharPos>{{1, 20}});
    const Ref<TPoints> points = New<TPoints>();
    TSyncSymbolTable table;
};

TEST_F(SyncPointDeletion, AnOccurrenceDeletedWholeLeavesItsPoint) {
    EXPECT_FALSE(table.DeleteRange({8, 1}, {16, 1}, points.Get(), nullptr));
    EXPECT_THAT(name->Offsets, ElementsAre(TOTACharPos{1, 0}, TOTACharPos{2, 0}));
    EXPECT_EQ(name->Text, "name");
    ASSERT_EQ(table.Symbols[0].Locations.size(), 2U);
    // The index still finds every remaining occurrence, in its new place among the locations.
    for (const auto& row : table.Lines)
        for (const TSymbolCharPos& entry : row)
            EXPECT_NE(table.LocationOf(entry), nullptr);
    EXPECT_EQ(table.Lines[0].size(), 2U);
    // The last place of the last editable point: the points are to be dropped.
    name->Editable = false;
    EXPECT_TRUE(table.DeleteRange({19, 1}, {28, 1}, points.Get(), nullptr));
    EXPECT_THAT(points->Items, ElementsAre(Ref<IOTASyncEditPoint>(name)));
}

TEST_F(SyncPointDeletion, APointLosesWhatIsCutFromItsText) {
    table.DeleteRange({12, 1}, {16, 1}, points.Get(), nullptr);  // the tail of the second "name"
    EXPECT_EQ(name->Text, "na");
    table.DeleteRange({20, 1}, {27, 1}, points.Get(), nullptr);  // exactly the occurrence: it stays, empty
    EXPECT_EQ(size->Text, "");
    EXPECT_THAT(size->Offsets, ElementsAre(TOTACharPos{1, 20}));
    table.DeleteRange({0, 1}, {2, 1}, points.Get(), nullptr);  // its head: the text stays until the replay
    EXPECT_EQ(name->Text, "na");
}

TEST_F(SyncPointDeletion, DeleteAndBackspaceTakeWholeCharactersFromTheirEnd) {
    const int last = static_cast<int>(table.Lines[0].size()) - 1;  // "Größe"
    table.DeleteAtPointBoundary(0, last, false, points.Get(), nullptr);
    EXPECT_EQ(size->Text, "Gr\xC3\xB6\xC3\x9F");
    table.DeleteAtPointBoundary(0, last, false, points.Get(), nullptr);
    EXPECT_EQ(size->Text, "Gr\xC3\xB6");
    table.DeleteAtPointBoundary(0, last, true, points.Get(), nullptr);
    EXPECT_EQ(size->Text, "r\xC3\xB6");
    // An empty point goes from the text when a character beside it is deleted.
    size->Text.clear();
    EXPECT_FALSE(table.DeleteAtPointBoundary(0, last, true, points.Get(), nullptr));
    EXPECT_TRUE(size->Offsets.empty());
    EXPECT_THAT(points->Items, ElementsAre(Ref<IOTASyncEditPoint>(name)));
}

TEST(SyncEditGuard, RefusesEditsBesideAnOccurrenceCountingBytes) {
    // "имя" is six bytes and three UTF-16 units: its end is at byte 10.
    TSyncSymbolTable table;
    table.Symbols = ParseSyncIdentifiers("x = \xD0\xB8\xD0\xBC\xD1\x8F + \xD0\xB8\xD0\xBC\xD1\x8F", {0, 1}, {}).Symbols;
    table.BuildLineIndex({0, 1}, {0, 1}, 1, nullptr);
    table.Symbols[table.Symbols.size() - 1].Active = true;
    using enum TQueryEdit;
    const struct {
        TQueryEdit Event;
        int Caret;
        bool Refused;
    } cases[] = {
        {DeleteLeft, 10, false},   // the occurrence's last character
        {DeleteLeft, 11, true},    // the blank after it
        {DeleteLeft, 7, false},    // inside, the UTF-16 length would have refused this
        {DeleteLeft, 4, true},     // the blank before it
        {DeleteRight, 3, true},
        {DeleteRight, 10, true},
        {DeleteRight, 6, false},
    };
    for (const auto& [event, caret, refused] : cases)
        EXPECT_EQ(SyncEditRefuses(table, event, {caret, 1}, true, {}, false), refused)
            << static_cast<int>(event) << " at " << caret;
    EXPECT_TRUE(SyncEditRefuses(table, InsertChar, {6, 1}, true, " ", false));
    EXPECT_FALSE(SyncEditRefuses(table, InsertChar, {6, 1}, true, " ", true));
    EXPECT_TRUE(SyncEditRefuses(table, InsertText, {6, 1}, true, "a\nb", true));
    EXPECT_TRUE(SyncEditRefuses(table, InsertChar, {10, 1}, false, "z", false));  // overwriting the blank after it
    EXPECT_FALSE(CanDeleteSyncRange(table, {8, 1}, {12, 1}));
    EXPECT_TRUE(CanDeleteSyncRange(table, {5, 1}, {9, 1}));
    EXPECT_TRUE(CanDeleteSyncRange(table, {0, 1}, {2, 1}));
}

}  // namespace
}  // namespace tavrin
