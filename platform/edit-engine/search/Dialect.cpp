/*
 * Rewrites a search expression from the editor's dialect into a pattern for TRegex. TTranslator
 * eats the input from the front and appends to the pattern as it goes: Alternatives reads pieces,
 * a piece is an anchor or an atom with an optional repeat, and a group leads back to Alternatives.
 * Each of these reports whether it can match nothing, which is how a repeat of an empty operand is
 * found. TranslateExpression may need two runs, because only a full reading shows whether braces
 * occur.
 */
#include "edit-engine/search/Dialect.h"

#include <charconv>

#include "base/Format.h"
#include "base/Text.h"
#include "base/Utf8.h"

namespace qvreditu {
namespace {

constexpr int MostTags = 9, DeepestNesting = 100;

char32_t TakeChar(std::string_view& text) {
    TDecodedChar c = DecodeUtf8(text, 0);
    text.remove_prefix(c.Length);
    return c.Code;
}

/// A recursive descent that writes as it reads. Its routines answer whether what they read can match nothing.
/// The first error empties the input, which ends them all.
class TTranslator {
public:
    TTranslator(std::string_view expression, bool parensCapture) : FRest(expression), FParensCapture(parensCapture) {}

    TTranslation Run() {
        Alternatives();
        // Alternatives stops early only at a closer, so whatever is left starts with one that
        // nobody opened.
        if (!FRest.empty())
            Fail(FRest.front() == ')' ? SearchUnmatchedParen : SearchUnmatchedBrace);
        return std::move(FResult);
    }

    bool UsedBraces() const { return FTags > 0; }

private:
    bool AtOneOf(std::string_view chars) const { return !FRest.empty() && chars.find(FRest.front()) != chars.npos; }

    bool Take(std::string_view text) {
        bool found = FRest.starts_with(text);
        if (found)
            FRest.remove_prefix(text.size());
        return found;
    }

    bool TakeAs(std::string_view text, std::string_view translation) {
        bool found = Take(text);
        if (found)
            Emit(translation);
        return found;
    }

    bool TakeClass() { return TakeAs("\\d", "0-9") || TakeAs("\\w", "\\w") || TakeAs("\\s", " \\t"); }
    void Emit(std::string_view text) { FResult.Pattern += text; }
    void EmitChar(char32_t code) { Emit(Format("\\x{%x}", static_cast<uint32_t>(code))); }

    // The first error stays. Later ones merely follow from the input having been emptied.
    bool Fail(TSearchResult error) {
        if (FResult.Error == SearchOk)
            FResult.Error = error;
        FRest = {};
        return false;
    }

    bool Alternatives() {
        bool anyEmpty = false;
        do {
            bool empty = true;
            // A branch can match nothing only if all its pieces can, while one such branch is
            // enough for the whole: "a|" can match nothing. The "&=" still calls Piece when the
            // flag is already false, which a short-circuit would not.
            while (!FRest.empty() && !AtOneOf("|)}"))
                empty &= Piece();
            anyEmpty |= empty;
        } while (TakeAs("|", "|"));
        return anyEmpty;
    }

    bool Piece() {
        if (AtOneOf("*+?"))
            return Fail(SearchFollowsNothing);
        // These must be tried before Atom, which would read them as plain characters.
        bool anchor =
            TakeAs("^", "^") || TakeAs("$", "$") || TakeAs("\\<", "\\b(?=\\w)") || TakeAs("\\>", "\\b(?<=\\w)");
        bool empty = anchor || Atom();
        if (!AtOneOf("*+?"))
            return empty;
        char repeat = static_cast<char>(TakeChar(FRest));
        // An anchor takes no repeat at all. A group that can match nothing takes only "?", so
        // "(a*)?" passes and "(a*)*" fails.
        if (empty && (anchor || repeat != '?'))
            return Fail(SearchEmptyOperand);
        // TRegex would give a second sign a meaning of its own, as in the lazy "a+?", so it is
        // refused.
        if (AtOneOf("*+?"))
            return Fail(SearchNestedStarPlus);
        Emit({&repeat, 1});
        return repeat != '+';
    }

    bool Atom() {
        if (TakeAs("(", FParensCapture ? "(" : "(?:"))
            return Group(")", SearchUnmatchedParen);
        if (TakeAs("{", "("))
            return ++FTags > MostTags ? Fail(SearchTooManySubPatterns) : Group("}", SearchUnmatchedBrace);
        if (TakeAs(".", "."))
            return false;
        // A single character is written as a set with its code, so "a" becomes "[\x{61}]". No
        // character of the expression can then act as an operator in the pattern, and classes such
        // as "0-9" have the brackets they need.
        Emit("[");
        if (Take("["))
            SetMembers();
        else if (!TakeClass())
            EmitChar(Literal());
        Emit("]");
        return false;
    }

    bool Group(std::string_view closer, TSearchResult unmatched) {
        // Bounds the recursion. The depth is not restored after an error, as nothing is read from
        // then on.
        if (++FDepth > DeepestNesting)
            return Fail(SearchPatternTooBig);
        bool empty = Alternatives();
        --FDepth;
        return TakeAs(closer, ")") ? empty : Fail(unmatched);
    }

    /// A "]" that comes first is a member, and so is a "-" that comes first or last.
    void SetMembers() {
        TakeAs("^", "^");
        do {
            if (FRest.empty()) {
                Fail(SearchUnmatchedBracket);
                return;
            }
            if (!TakeClass())
                CharOrRange();
        } while (!Take("]"));
    }

    void CharOrRange() {
        char32_t first = Literal();
        EmitChar(first);
        // In "[a-]" the "-" is followed by "]", so it is left for the next round and becomes a
        // member. A member "-" is written as a code, so a bare "-" in the pattern is a range.
        if (FRest.size() < 2 || FRest[1] == ']' || !TakeAs("-", "-"))
            return;
        char32_t last = Literal();
        EmitChar(last);
        if (last < first)
            Fail(SearchInvalidBracketRange);
    }

    char32_t Literal() {
        if (!Take("\\"))
            return TakeChar(FRest);
        if (!FRest.empty())
            return TakeEscapedChar(FRest);
        Fail(SearchTrailingSlash);
        return 0;
    }

    std::string_view FRest;
    const bool FParensCapture;
    TTranslation FResult;
    int FTags = 0;
    int FDepth = 0;
};

}  // namespace

TTranslation TranslateExpression(std::string_view expression) {
    // Where braces name the groups, parentheses only group, so that \1 keeps naming the first braces.
    TTranslator translator(expression, true);
    TTranslation translation = translator.Run();
    // The second run needs a fresh translator, since the first has used up its input and counts.
    // "{a}(b)" ends up as "([\x{61}])(?:[\x{62}])".
    return translator.UsedBraces() ? TTranslator(expression, false).Run() : translation;
}

char32_t TakeEscapedChar(std::string_view& text) {
    char32_t code = TakeChar(text);
    // "x41" gives "A", but an "x" without two hex digits after it stands for itself, as do other
    // characters without a meaning here.
    if (code == 'x' && text.size() >= 2 && IsHexDigit(text[0]) && IsHexDigit(text[1])) {
        unsigned value = 0;
        std::from_chars(text.data(), text.data() + 2, value, 16);
        text.remove_prefix(2);
        return value;
    }
    return code == 't' ? '\t' : code == 'n' ? '\n' : code == 'r' ? '\r' : code;
}

}  // namespace qvreditu
