/*
 * Finds the word, file name or expression at a place in a text, and toggles line comments. A
 * search first walks left from the place to find the start, then reads forward from there, with
 * TTokenRules deciding at each character whether to go on. The public functions differ in the
 * rules they build and meet in RipFromView, which prefers a marked block where the caller allows
 * it. Commenting plans its edits on the unchanged text and then writes them through one undoable
 * writer.
 */
#include "tavrin/editor-core/views/EditorTokens.h"

#include "base/Utf8.h"
#include "edit-engine/Queries.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/buffer/BufferAccess.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/views/EditView.h"

namespace tavrin {
namespace {

/// An unmatched bracket must not make a walk take in the whole file.
constexpr int MaxCharsToTheLeft = 65536;

/// Steps through a text by characters. A line end is one, and beyond it lie spaces.
struct TWalker {
    const TTextStore& Text;
    TCharPos Pos;

    /// Empty at the end of the text.
    std::string_view Current() const {
        const std::string_view line = Text.Line(Pos.LineNum);
        if (Pos.Index < std::ssize(line))
            return line.substr(Pos.Index, DecodeUtf8(line, Pos.Index).Length);
        return Pos.Index == std::ssize(line) ? LineBreakText(Text.Info(Pos.LineNum).Break) : " ";
    }

    // Must not be called where Current is empty, since it would step onto a line after the last;
    // RipToken checks that before each step.
    void Forward() {
        const bool atLineEnd = Pos == Text.LineEnd(Pos.LineNum);
        Pos = atLineEnd ? TCharPos{0, Pos.LineNum + 1} : TCharPos{Pos.Index + int(Current().size()), Pos.LineNum};
    }

    bool Back() {
        const std::string_view line = Text.Line(Pos.LineNum);
        if (Pos.Index > std::ssize(line))
            --Pos.Index;
        else if (Pos.Index > 0)
            Pos.Index = static_cast<int>(PreviousCharOffset(line, Pos.Index));
        else if (Pos.LineNum > 1)
            Pos = Text.LineEnd(Pos.LineNum - 1);
        else
            return false;
        return true;
    }
};

// Without Left the token starts at the given place, and without Right it ends there. Characters
// outside ASCII skip both tests and are accepted just when ExtChars is reAll.
struct TTokenRules {
    /// Is asked about the ASCII character at the walker.
    std::function<bool(const TWalker&)> Left;
    TCharTest Right;
    TRipExtCharMode ExtChars;
    // In bytes, or in characters with CountsChars. The part left of the place counts towards it
    // but is not cut by it.
    int MaxLen;
    bool CountsChars = false;
};

// The character at the place itself is not tested here. In "foo.bar" with index 5 and a test for
// letters, 'b' at 4 is accepted and '.' at 3 refused, so the token starts at 4.
TCharPos TokenStart(TWalker walker, const TTokenRules& rules) {
    TCharPos start = walker.Pos;
    for (int count = 0; rules.Left && count < MaxCharsToTheLeft && walker.Back(); ++count) {
        const std::string_view character = walker.Current();
        if (character.empty() || !(IsAscii(character) ? rules.Left(walker) : rules.ExtChars == reAll))
            break;
        start = walker.Pos;
    }
    return start;
}

TEditorToken RipToken(const TEditorBuffer& buffer, TEdPos at, const TTokenRules& rules) {
    at.LineNum = std::clamp(at.LineNum, 1, buffer.LastLine());
    const TCharPos origin = buffer.ToCharPos(at);
    TWalker walker{buffer.Text(), TokenStart({buffer.Text(), origin}, rules)};
    TEditorToken token{.StartPos = buffer.ToEdPos(walker.Pos)};
    for (int length = 0;;) {
        const std::string_view character = walker.Current();
        // TokenStart has already accepted these characters, so neither Right nor the limit may
        // stop the reading before the place is reached.
        const bool isLeft = walker.Pos < origin;
        if (character.empty() || (!isLeft && (length >= rules.MaxLen || !rules.Right)))
            break;
        if (!isLeft && !(IsAscii(character) ? rules.Right(character.front()) : rules.ExtChars == reAll))
            break;
        length += rules.CountsChars ? 1 : static_cast<int>(character.size());
        walker.Forward();
        // Leading blanks are left out of the text and push the start past them, while blanks after
        // the first other character stay. This runs after Forward, so the start lies behind the
        // blank.
        if (token.Text.empty() && IsBlank(character.front()))
            token.StartPos = buffer.ToEdPos(walker.Pos);
        else
            token.Text += character;
    }
    token.EndPos = buffer.ToEdPos(walker.Pos);
    return token;
}

TEditorToken RipFromView(TEditView* view, bool useBlock, const TTokenRules& rules, std::optional<TEdPos> at = {}) {
    if (!view && !(view = FindTopEditView()))
        return {};
    const TEditorBuffer& buffer = *view->EkView.Editor;
    // A marked block overrides `at` as well as the caret. The positions are those of the whole
    // block, whatever length its text is limited to.
    if (const auto block = useBlock ? queries::MarkedBlock(buffer) : std::nullopt)
        return {ReadTextBlock(view->EkView, rules.MaxLen), buffer.ToEdPos(block->Range.Start),
                buffer.ToEdPos(block->Range.After)};
    return RipToken(buffer, at.value_or(view->EkView.Cursor), rules);
}

TTokenRules RulesOf(TCharTest left, TCharTest right, TRipExtCharMode extChars, int maxLen) {
    // Left stays null when there is no test. A wrapper around an empty test would look set, and
    // TokenStart would call it.
    TTokenRules rules{nullptr, std::move(right), extChars, maxLen};
    if (left)
        rules.Left = [left](const TWalker& walker) { return left(walker.Current().front()); };
    return rules;
}

TCharTest MemberOf(const TCharSet& chars) {
    // Holds a copy of the set, as the test can outlive the caller's argument.
    return [chars](char c) { return chars.Has(c); };
}

/// Decides how far to the left an expression reaches. Closing brackets come first on that way.
class TExpressionTest {
public:
    explicit TExpressionTest(std::string_view personality)
        : FIdent(EvalIdent(personality)),
          FChars(EvalChars(personality)),
          FSyms(EvalSyms(personality)),
          FLegal(EvalLegal(personality)),
          FString(EvalString(personality)) {}

    // Keeps state from one character to the next, so an object serves a single walk and needs its
    // characters in order from right to left. Accepting by bracket or string leaves the identifier
    // flags untouched.
    bool operator()(const TWalker& walker) {
        const char c = walker.Current().front();
        if (InBrackets(c))
            return true;
        if (FPending > 0) {
            --FPending;
            return true;
        }
        if (EndsWithString(walker)) {
            // The match is found at the string's last character; the count carries the walk
            // through the rest of it untested.
            FPending = static_cast<int>(FString.size());
            return true;
        }
        // FSyms decides for a member of FChars when the character to its right was no identifier
        // character but the last FChars member seen was one. Otherwise FLegal decides. Both flags
        // start true, so FLegal judges the first character.
        const bool accepted = !FLastIdent && FAllowSyms && FChars.Has(c) ? FSyms.Has(c) : FLegal.Has(c);
        FLastIdent = FIdent.Has(c);
        if (FChars.Has(c))
            FAllowSyms = FLastIdent;
        return accepted;
    }

private:
    bool InBrackets(char c) {
        FParentheses += c == ')';
        FBrackets += c == ']';
        // Taken before the opening bracket is subtracted, so that bracket still counts as inside.
        // In "a[i+1]", read from the right, everything from ']' to '[' is accepted and 'a' gets
        // the ordinary test. An unmatched opening bracket leaves the count at zero.
        const bool inside = FParentheses > 0 || FBrackets > 0;
        FParentheses -= c == '(' && FParentheses > 0;
        FBrackets -= c == '[' && FBrackets > 0;
        return inside;
    }

    bool EndsWithString(const TWalker& walker) const {
        return !FString.empty() &&
               walker.Text.Line(walker.Pos.LineNum).substr(0, walker.Pos.Index + 1).ends_with(FString);
    }

    TCharSet FIdent, FChars, FSyms, FLegal;
    std::string FString;
    int FParentheses = 0, FBrackets = 0, FPending = 0;
    bool FLastIdent = true, FAllowSyms = true;
};

std::string_view WithoutIndent(std::string_view line) {
    // A line of blanks gives npos, which substr would throw on; the minimum turns it into an empty
    // view.
    return line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
}

bool IsDocumentation(std::string_view code, std::string_view comment, std::string_view keepPrefix) {
    // With "//" and "///", the line "/// text" is documentation, but "////" is not, nor is a bare
    // "///". The size test must come before the index.
    return keepPrefix.starts_with(comment) && code.starts_with(keepPrefix) && code.size() > keepPrefix.size() &&
           code[keepPrefix.size()] != keepPrefix.front();
}

// Offset refers to the text before any of the edits.
struct TCommentEdit {
    int Offset;
    bool Removes;
};

std::vector<TCommentEdit> PlanComments(const TTextStore& text, int first, int last, std::string_view comment,
                                       std::string_view keepPrefix) {
    bool adding = false;
    for (int line = first; line <= last && !adding; ++line) {
        const std::string_view code = WithoutIndent(text.Line(line));
        // One line with code and no comment makes the whole range gain comments. So "a" and "//b"
        // become "//a" and "////b", and the next run restores both.
        adding = !code.empty() && !code.starts_with(comment);
    }
    std::vector<TCommentEdit> edits;
    for (int line = first; line <= last; ++line) {
        const std::string_view code = WithoutIndent(text.Line(line));
        const bool removes = !adding && code.starts_with(comment) && !IsDocumentation(code, comment, keepPrefix);
        // A comment is removed behind the indent but added at the line's start: "  //x" has length
        // 5 and code of length 3, so the removal is at index 2.
        const int index = removes ? text.LineLength(line) - static_cast<int>(code.size()) : 0;
        edits.push_back({static_cast<int>(text.OffsetOf({index, line})), removes});
    }
    return edits;
}

}  // namespace

TEditorToken RipEditorToken(TEditView* view, int maxLen, const TCharTest& leftTest, const TCharTest& rightTest,
                            bool useBlock, TRipExtCharMode extChars) {
    return RipFromView(view, useBlock, RulesOf(leftTest, rightTest, extChars, maxLen));
}

TEditorToken GetEditorTokenBlock(TEditView* view, int maxLen, const TCharSet& chars, bool useBlock,
                                 TRipExtCharMode extChars) {
    return RipEditorToken(view, maxLen, MemberOf(chars), MemberOf(chars), useBlock, extChars);
}

std::string GetEditorToken(TEditView* view, int maxLen, const TCharSet& chars, bool useBlock,
                           TRipExtCharMode extChars) {
    return GetEditorTokenBlock(view, maxLen, chars, useBlock, extChars).Text;
}

std::string GetFileNameEditorToken(TEditView* view, int maxLen, const TCharSet& chars) {
    TTokenRules rules = RulesOf(MemberOf(chars), MemberOf(chars), reAll, maxLen);
    rules.CountsChars = true;
    return RipFromView(view, false, rules).Text;
}

TEditorToken GetEvalTokenBlock(TEditView* view, int maxLen, bool useBlock, std::optional<TEdPos> at) {
    // The view is settled here already, because its file name picks the personality.
    if (!view && !(view = FindTopEditView()))
        return {};
    const std::string personality = PersonalityServices()->GetFilePersonality(view->GetFileName());
    const TRipExtCharMode extChars = SupportsUnicodeIdentifiers(personality) ? reAll : reNone;
    // The left side may take in a whole expression, the right side just the rest of the
    // identifier. With the caret in "b" of "a.b.c", the result is "a.b" if the personality accepts
    // the dot.
    return RipFromView(view, useBlock,
                       {TExpressionTest(personality), MemberOf(EvalIdent(personality)), extChars, maxLen}, at);
}

void OpenFileAtCursor(TEditView& view) {
    if (!view.GetEditBuffer())
        return;
    if (const auto trait = PersonalityServices()->FindFileTrait<IOpenFileAtCursorFileTrait>(view.GetFileName()))
        trait->OpenFileAtCursor(view);
}

void BlockComment(TEditView& view, std::string_view comment, std::string_view keepPrefix) {
    TEditorBuffer& buffer = *view.EkView.Editor;
    const std::optional<TMarkedBlock> marked = queries::MarkedBlock(buffer);
    const int first = marked ? marked->Range.Start.LineNum : view.EkView.Cursor.LineNum;
    const int last = marked ? std::max(first, marked->Range.After.LineNum - (marked->Range.After.Index == 0)) : first;
    if (comment.empty() || !view.GetEditBuffer() || TCharPos{0, first} >= buffer.Text().End())
        return;

    const auto edits = PlanComments(buffer.Text(), first, std::min(last, buffer.LastLine()), comment, keepPrefix);
    const int length = static_cast<int>(comment.size());
    // Saved before writing, so that the block can be put back adjusted to the edits.
    TBlockState block = buffer.BlockState();
    const auto writer = view.GetEditBuffer()->CreateUndoableWriter();
    // The edits run in ascending order and need no correction for earlier ones, as the writer
    // takes offsets of the original text.
    for (const auto [offset, removes] : edits) {
        writer->CopyTo(offset);
        if (removes)
            writer->DeleteTo(offset + length);
        else
            writer->Insert(comment);
    }
    if (!marked)
        return;
    // An end on the last edited line moves with its text: index 3 becomes 5 when "//" is added. On
    // removal it stops at 0. An end at the start of the following line stays.
    if (TCharPos& end = block.Range.After; end.LineNum == last)
        end.Index = std::max(0, end.Index + (edits.back().Removes ? -length : length));
    buffer.SetBlockState(block);
    view.EkView.ForEachInRing([](TEkView& each) { each.MarkAllDirty(); });
}

}  // namespace tavrin
