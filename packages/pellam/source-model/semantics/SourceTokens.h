#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pellam/source-model/scanner/Conditionals.h"
#include "pellam/source-model/semantics/TokenList.h"

namespace pellam::semantics {

/// A comment, with where its text stands without the marks around it. Sixteen bytes.
struct TSourceComment {
    TSourceComment() = default;
    TSourceComment(int start, int end, int textStart, size_t textLength, bool line)
        : Start(start), End(end), TextStart(textStart), TextLength(uint32_t(textLength)), Line(line) {}

    int Start = 0, End = 0;
    int TextStart = 0;
    uint32_t TextLength : 31 = 0;
    /// A line comment, which goes on to the end of its line.
    uint32_t Line : 1 = false;
};
static_assert(sizeof(TSourceComment) == 16);

/// A text cut into tokens once, for the declarations parser and for questions at a position. Conditionals are
/// evaluated and macros expanded as the scanner does. Holds the text, its own copy or one shared with its source.
class TSourceTokens {
public:
    /// A text larger than this keeps most of its tokens as the spans of plain code that they stand in, and cuts such
    /// a span again when its tokens are read (`TTokenList::CutAgainWhenRead`): a unit of a million lines holds some
    /// four million tokens, and code insight reads a few hundred of them at a time.
    static constexpr size_t LargeText = 4 << 20;

    explicit TSourceTokens(std::string text, std::string_view fileName = {}, size_t cutAgainAbove = LargeText);
    /// Shares the text, which nobody changes, with whoever gave it, such as the editor whose text it is.
    explicit TSourceTokens(std::shared_ptr<const std::string> text, std::string_view fileName = {},
                           size_t cutAgainAbove = LargeText);
    TSourceTokens(const TSourceTokens&) = delete;
    TSourceTokens& operator=(const TSourceTokens&) = delete;

    /// The tokens of `text`, an edit of the previous text that changed only what stands between the tokens `first`
    /// and `last` of `previous` (a block's BEGIN and END), and moved what follows by `shift` bytes: only that block is
    /// cut again. Null, with `text` left as it was, where the scanner's state there cannot be had without reading
    /// from the start: with macros on, a directive in the block, or a condition above it that asks what is declared.
    static std::shared_ptr<const TSourceTokens> AfterEdit(const TSourceTokens& previous,
                                                          std::shared_ptr<const std::string>& text, size_t first,
                                                          size_t last, ptrdiff_t shift);

    const std::string& Text() const { return *FText; }
    const std::shared_ptr<const std::string>& SharedText() const { return FText; }
    const TTokenList& Tokens() const { return FTokens; }
    const std::vector<TSourceComment>& Comments() const { return FComments; }
    /// The compiler mode that the first `{$mode}` directive sets, in lower case; empty when none does.
    const std::string& Mode() const { return FMode; }
    /// Whether a condition asked what a unit declares while that was being read, so that the tokens may be cut
    /// otherwise once it has been; and what the conditions were told that used units declare.
    bool AwaitsUnitNames() const { return FAwaitsUnitNames; }
    const TUnitNamesAsked& UnitNamesAsked() const { return FUnitNamesAsked; }

    std::string_view TextOf(const TSourceToken& t) const {
        return std::string_view(*FText).substr(size_t(t.Pos), size_t(t.End() - t.Pos));
    }
    std::string_view TextOf(const TSourceComment& c) const {
        return std::string_view(*FText).substr(size_t(c.TextStart), c.TextLength);
    }
    /// 1-based line and byte column of an offset.
    int LineOf(int position) const;
    int ColumnOf(int position) const;
    std::pair<int, int> LineAndColumnOf(int position) const;
    /// The offset of a 1-based line and column, clamped to the text.
    int PositionOf(int line, int column) const;

    /// Where the token is written: where it stands, or for a token of a macro's value, where the macro's name does.
    /// In the order of the tokens.
    std::pair<int, int> WrittenAt(size_t token) const;
    /// The index of the first token that is written at or after the position.
    size_t TokenAt(int position) const;
    /// Whether the position lies inside a comment or a string literal, where nothing is completed.
    bool InCommentOrString(int position) const;
    /// The comment right above the token (with only blanks between), or at the end of the line before the next one.
    std::string CommentAbove(int position) const;
    /// The compiler directives that stand before the position, each followed by a line break: scanned in front of the
    /// text from there, they give the scanner the state that it has there, but for conditions that ask what is
    /// declared.
    std::string DirectivesBefore(int position) const;

private:
    TSourceTokens() = default;
    /// Finds the lines of the text.
    void FindLines();
    /// Where a line of the text starts, 1-based; there must be such a line.
    int StartOfLine(int line) const;

    std::shared_ptr<const std::string> FText;
    TTokenList FTokens;
    /// The tokens that a macro's value gave, by index, with where the macro's name stands.
    std::vector<std::pair<size_t, std::pair<int, int>>> FExpanded;
    std::vector<TSourceComment> FComments;
    std::string FMode;
    /// The start of every `LineStride`th line from the first: any other line's start is found from there, through
    /// the line breaks that come before it. A unit of a million lines keeps 62 kB for its lines in place of 4 MB.
    static constexpr int LineStride = 64;
    std::vector<int> FLineStarts;
    int FLineCount = 1;
    /// Where the compiler directives stand, in the order of the text.
    std::vector<std::pair<int, int>> FDirectives;
    /// Whether macros were on anywhere, so that a name may have stood for other tokens.
    bool FMacrosOn = false;
    /// Whether the tokens of plain code are cut again when read, as they are in a large text and its edits.
    bool FCutAgain = false;
    /// The file that the text is of, for the project's symbols and the units beside it.
    std::string FFileName;
    bool FAwaitsUnitNames = false;
    TUnitNamesAsked FUnitNamesAsked;
};

/// Compares a word with the token's text as Pascal compares names.
bool WordIs(std::string_view text, std::string_view word);
/// Whether the token is a name or keyword that reads as the word, as Pascal compares names.
bool IsWord(const TSourceTokens& tokens, const TSourceToken& token, std::string_view word);

}  // namespace pellam::semantics
