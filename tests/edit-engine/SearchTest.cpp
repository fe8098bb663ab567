#include <chrono>

#include "TestEditor.h"
#include "edit-engine/search/SearchPattern.h"

namespace qvreditu {
namespace {

constexpr TEdSearchFlags Forward{sfWholeFile, sfGoForward}, Regex = Forward | sfRegExp;

TEST(SearchPattern, NamesWhatIsWrongWithAnExpression) {
    const std::pair<std::string, TSearchResult> cases[] = {
        {"", SearchEmptyString},
        {"(a", SearchUnmatchedParen},
        {"a)", SearchUnmatchedParen},
        {"{a", SearchUnmatchedBrace},
        {"(a*)+", SearchEmptyOperand},
        {"a*?", SearchNestedStarPlus},
        {"[z-a]", SearchInvalidBracketRange},
        {"[a", SearchUnmatchedBracket},
        {"a|*", SearchFollowsNothing},
        {"a\\", SearchTrailingSlash},
        {"{}{}{}{}{}{}{}{}{}{}", SearchTooManySubPatterns},
        {std::string(100000, '('), SearchPatternTooBig},
        {"[]-][a-]", SearchOk},
    };
    for (const auto& [pattern, error] : cases)
        EXPECT_EQ(TSearchPattern(pattern, sfRegExp).Error(), error) << pattern.substr(0, 30);
}

TEST(SearchPattern, GivesUpOnEndlessBacktracking) {
    TSearchPattern pattern("(a|aa)+$", sfRegExp);
    EXPECT_FALSE(pattern.Find(std::string(200, 'a') + "!"));
    EXPECT_EQ(pattern.Error(), SearchInternalError);
}

TEST(SearchPattern, GivesUpOnManyLinesThatAreEachJustBearable) {
    const std::string line = std::string(18, 'a') + "!";
    TSearchPattern pattern("(a+)+$", sfRegExp);
    pattern.Find(line);
    ASSERT_EQ(pattern.Error(), SearchOk);
    pattern.LimitDelay(std::chrono::milliseconds(5));
    for (int count = 0; count < 10'000; ++count)
        pattern.Find(line);
    EXPECT_EQ(pattern.Error(), SearchInternalError);
}

std::string ReplaceAll(TTestEditor& editor, TEdSearchFlags flags, std::string_view pattern, std::string_view by) {
    TSearchState state;
    bool found = false;
    editor.Run({TSearchArgs{flags, pattern, &state, &found}});
    for (int count = 0; found && count < 100; ++count)
        editor.Run({TReplaceArgs{&state, by}, TSearchAgainArgs{&state, &found}});
    return editor.Text();
}

/// The same in one call, as Replace All does once nothing is asked.
std::string ReplaceAllAtOnce(TTestEditor& editor, TEdSearchFlags flags, std::string_view pattern, std::string_view by,
                             int* count = nullptr) {
    TSearchState state;
    bool found = false;
    int replaced = 0;
    editor.Run({TSearchArgs{flags, pattern, &state, &found}});
    if (found)
        editor.Run({TReplaceArgs{&state, by, &replaced}});
    if (count)
        *count = replaced;
    return editor.Text();
}

/// The same in calls that each go on from where the last stopped, as Replace All in a large text does between the
/// window's turns, given no time at all: each call replaces a match, or a line of them. All of it is one undo step.
std::string ReplaceAllInSlices(TTestEditor& editor, TEdSearchFlags flags, std::string_view pattern, std::string_view by,
                               int* count = nullptr, int* calls = nullptr) {
    TSearchState state;
    bool found = false;
    int replaced = 0, slices = 0;
    editor.Run({TEdOp::StartPlayback, TSearchArgs{flags, pattern, &state, &found}});
    for (bool unfinished = found; unfinished; ++slices)
        editor.Run({TReplaceArgs{&state, by, &replaced, std::chrono::steady_clock::now(), &unfinished}});
    editor.Run({TEdOp::StopPlayback});
    if (count)
        *count = replaced;
    if (calls)
        *calls = slices;
    return editor.Text();
}

TEST(Search, ReplacesEveryMatchOnce) {
    const struct {
        TEdSearchFlags flags;
        std::string text, pattern, by, result;
    } cases[] = {
        {Forward, "É a.b é", "é", "\\1", "\\1 a.b \\1"},
        {Forward, "a.b axb", "A.B", "x", "x axb"},
        {Forward | sfCase, "aA", "a", "aa", "aaA"},
        {Forward | sfWord, "in inc éin in_ (in)", "in", "x", "x inc éin in_ (x)"},
        {Forward, "a\xFF\xFE b", "\xFE", "x", "a\xFFx b"},
        {Forward,
         "\xFF"
         "ab\xFF",
         "B", "x",
         "\xFF"
         "ax\xFF"},
        {sfWholeFile, "aaa\naa", "aa", "baa", "abaa\nbaa"},
        {Regex, "x := 12;\r\n", "{\\w+} := {[0-9]+}", "\\2\\n\\1\\\\\\0", "12\r\nx\\x := 12;\r\n"},
        {Regex, "a\n\nb", "^", "//", "//a\n//\n//b"},
        {Regex, "a\nb", "$", ";", "a;\nb;"},
        {Regex - sfGoForward, "a\nb", "^", "-", "-a\n-b"},
        {Regex - sfGoForward, "12 345", "\\d+", "n", "n n"},
        {Regex, "ab cab", "\\<(a|c)", "_", "_b _ab"},
        // Back-references: parentheses capture unless braces do, "$" names a group as "\" does, "\$" is a "$".
        {Regex, "Add('abc', 1)", "Add\\('(\\w+)'", "Add('x_\\1'", "Add('x_abc', 1)"},
        {Regex, "b = a", "(\\w+) = (\\w+)", "$2 = $1 ($0) \\$1 $x", "a = b (b = a) $1 $x"},
        {Regex, "ab", "{a}(b)", "\\2[\\1]", "[a]"},
        {Regex, "ab", "(x)?a", "[$1$9]", "[]b"},
        {Forward, "a", "a", "$1\\1", "$1\\1"},
    };
    for (const auto& [flags, text, pattern, by, result] : cases) {
        TTestEditor editor(text);
        EXPECT_EQ(ReplaceAll(editor, flags, pattern, by), result) << pattern;
        editor.Run({TEdOp::Undo});
        EXPECT_EQ(editor.Text(), text);
        TTestEditor atOnce(text);
        EXPECT_EQ(ReplaceAllAtOnce(atOnce, flags, pattern, by), result) << pattern << ", at once";
        TTestEditor inSlices(text);
        EXPECT_EQ(ReplaceAllInSlices(inSlices, flags, pattern, by), result) << pattern << ", in slices";
        inSlices.Run({TEdOp::Undo});
        EXPECT_EQ(inSlices.Text(), text) << pattern << ", in slices";
    }
}

// Replaced one by one, each match of a long line would move the rest of the line: a line's matches go in one edit,
// whose undo and redo take the caret to its start and its end. The matches are those that the search finds one after
// the other, each after the replacement before it.
TEST(Search, ReplacingAllEditsALineOfMatchesOnce) {
    std::string line;
    for (int word = 0; word < 1000; ++word)
        line += "ab ";
    const std::string text = "x " + line + "\naab\nabab";
    TTestEditor editor(text, {TEdMode::GroupUndo});
    const uint64_t before = editor.Buffer().Revision();
    int count = 0;
    const std::string replaced = ReplaceAllAtOnce(editor, Forward, "ab", "c", &count);
    EXPECT_EQ(replaced, "x " + ReplaceStr(line, "ab", "c") + "\nac\ncc");
    EXPECT_EQ(count, 1003);
    EXPECT_EQ(editor.Buffer().Revision() - before, 3u);
    EXPECT_EQ(editor.View.Cursor.LineNum, 3);
    EXPECT_EQ(editor.View.Cursor.Col, 3);
    editor.Run({TEdOp::Undo});
    EXPECT_EQ(editor.Text(), text);
    editor.Run({TEdOp::Redo});
    EXPECT_EQ(editor.Text(), replaced);
    // What the replacement makes is not searched again, and one that holds the pattern leaves no match behind.
    TTestEditor growing("aaaa aa");
    EXPECT_EQ(ReplaceAllAtOnce(growing, Forward, "aa", "aaa", &count), "aaaaaa aaa");
    EXPECT_EQ(count, 3);

    // In slices, each line of matches still goes in one edit, and the slices replace what one call does.
    TTestEditor inSlices(text, {TEdMode::GroupUndo});
    int calls = 0;
    EXPECT_EQ(ReplaceAllInSlices(inSlices, Forward, "ab", "c", &count, &calls), replaced);
    EXPECT_EQ(count, 1003);
    EXPECT_EQ(calls, 3);
    inSlices.Run({TEdOp::Undo});
    EXPECT_EQ(inSlices.Text(), text);
    TTestEditor growingInSlices("aaaa aa");
    EXPECT_EQ(ReplaceAllInSlices(growingInSlices, Forward, "aa", "aaa", &count), "aaaaaa aaa");
    EXPECT_EQ(count, 3);
}

TEST(Search, KeepsToTheBlockAsItGrows) {
    TTestEditor editor("aaa\naaa");
    TSearchState state;
    bool found = false;
    EXPECT_EQ(editor.Run({TSearchArgs{sfGoForward, "a", &state, &found}}), TEdResult::SearchError);
    EXPECT_EQ(state.Error, SearchNoMarkedRange);
    editor.Select(TBlockType::NonInclusive, {3, 1}, {2, 2});
    EXPECT_EQ(ReplaceAll(editor, sfGoForward, "a", "bb"), "aabb\nbbaa");
    editor.Select(TBlockType::Column, {2, 1}, {4, 2});
    EXPECT_EQ(ReplaceAll(editor, sfGoForward, "a", "c"), "acbb\nbbca");

    TTestEditor atOnce("aaa\naaa");
    atOnce.Select(TBlockType::NonInclusive, {3, 1}, {2, 2});
    EXPECT_EQ(ReplaceAllAtOnce(atOnce, sfGoForward, "a", "bb"), "aabb\nbbaa");
    atOnce.Select(TBlockType::Column, {2, 1}, {4, 2});
    EXPECT_EQ(ReplaceAllAtOnce(atOnce, sfGoForward, "a", "c"), "acbb\nbbca");

    TTestEditor inSlices("aaa\naaa");
    inSlices.Select(TBlockType::NonInclusive, {3, 1}, {2, 2});
    EXPECT_EQ(ReplaceAllInSlices(inSlices, sfGoForward, "a", "bb"), "aabb\nbbaa");
    inSlices.Select(TBlockType::Column, {2, 1}, {4, 2});
    EXPECT_EQ(ReplaceAllInSlices(inSlices, sfGoForward, "a", "c"), "acbb\nbbca");
}

TEST(Search, OpensAFoldOnlyForAsLongAsItShowsAMatch) {
    TTestEditor editor("a\nx\nb\nx");
    editor.Buffer().Folds.Add({{{1, 1}, {1, 3}}, {}, true});
    TSearchState state;
    bool found = false;
    editor.Run({TSearchArgs{Forward, "x", &state, &found}});
    EXPECT_FALSE(editor.Buffer().Folds.IsHidden(2));
    editor.Run({TSearchAgainArgs{&state, &found}});
    EXPECT_TRUE(editor.Buffer().Folds.IsHidden(2));
    EXPECT_EQ(editor.View.Cursor.LineNum, 4);
}

}  // namespace
}  // namespace qvreditu
