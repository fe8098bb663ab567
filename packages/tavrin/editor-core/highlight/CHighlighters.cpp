/*
 * Colours one line of a C-family language at a time and works out in which state the next line
 * starts. The highlighter makes a fresh TCLine for each call, so nothing is remembered between
 * lines but the class byte, and nothing between two parts of a line but the scan point. ScanOn
 * drives both uses: it first finishes what the previous line left open, then takes token after
 * token until the limit or the end. The dialect decides on verbatim strings, continued lines,
 * prefixes and suffixes.
 */
#include "base/Identifiers.h"
#include "tavrin/editor-core/highlight/Highlighters.h"

namespace tavrin {
namespace {

// What one line hands to the next. lcNone is 0, which is also the class the manager's container
// answers when a highlighter is gone or throws.
enum TLineClass : uint8_t { lcNone, lcDirective, lcComment, lcString, lcCharacter };
using TDialect = TCFamilyHighlighter::TDialect;

class TCLine {
public:
    TCLine(TDialect dialect, TLineScanner& line, TReservedWords& words)
        : FDialect(dialect), FLine(line), FWords(words) {}

    // With both limits at npos the scan runs to the end of the line and notes no points.
    uint8_t Scan(uint8_t startClass) {
        std::vector<TScanPoint> none;
        return static_cast<uint8_t>(
            ScanOn({0, startClass}, std::string_view::npos, std::string_view::npos, none).State);
    }

    /// Goes on from a point of a scan of the line, and stops at the first token that starts at or past `until`.
    /// Between tokens nothing is open: what a token leaves open runs to the line's end.
    TScanPoint ScanOn(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points) {
        // State has two meanings: at index 0 it is a line class, further on it is a set of the
        // bits below. So 2 means an open comment at the start of a line, but "only blanks so far"
        // inside it.
        if (from.Index == 0) {
            StartLine(static_cast<uint8_t>(from.State));
        } else {
            FInDirective = (from.State & InDirective) != 0;
            FOnlyBlanksSoFar = (from.State & OnlyBlanksSoFar) != 0;
            FLine.StartAt(from.Index);
        }
        // Points are noted at token starts at least `spacing` apart. With spacing 10 and tokens at
        // 0, 4, 9, 12, 20 and 23, the points are 12 and 23.
        for (size_t noted = FLine.At(); !FLine.AtEnd();) {
            if (const size_t at = FLine.At(); at >= until)
                return {at, State()};
            else if (at - noted >= spacing)
                points.push_back({noted = at, State()});
            // Tested ahead of ScanToken, so that it is also recognised within a directive, where
            // other text is painted piece by piece.
            if (FLine.Take("//")) {
                FLine.TakeRest();
                FLine.Paint(scComment);
                return {FLine.At(), lcNone};
            }
            ScanToken();
        }
        // An open comment outranks the directive it began in: the next line then starts as
        // lcComment and not as lcDirective.
        return {FLine.At(), FOpen == lcNone && FInDirective && IsContinued() ? lcDirective : FOpen};
    }

private:
    /// What a point of a scan inside the line holds.
    static constexpr uint32_t InDirective = 1, OnlyBlanksSoFar = 2;

    uint32_t State() const { return (FInDirective ? InDirective : 0) | (FOnlyBlanksSoFar ? OnlyBlanksSoFar : 0); }

    // In C# lcString can only come from a verbatim string, as ordinary literals there do not run
    // on. In the other dialects it means a literal continued by a backslash.
    void StartLine(uint8_t startClass) {
        FInDirective = startClass == lcDirective;
        if (startClass == lcComment)
            FinishComment();
        else if (startClass == lcString && IsCSharp())
            FinishVerbatimString();
        else if (startClass == lcString || startClass == lcCharacter)
            FinishLiteral(startClass == lcString ? '"' : '\'');
    }

    bool IsCSharp() const { return FDialect == TDialect::CSharp; }
    bool IsContinued() const { return !IsCSharp() && FLine.Before().ends_with('\\'); }

    void ScanToken() {
        if (FLine.Take("/*"))
            return FinishComment();
        if (FInDirective)
            return FLine.PaintNext(scPreprocessor);
        if (FLine.TakeWhile(IsSpaceOrTab))
            return FLine.Paint(scWhiteSpace);

        const char first = FLine.Peek();
        // The first other token clears the flag, so a later # on the line is no directive.
        FInDirective = std::exchange(FOnlyBlanksSoFar, false) && first == '#';
        if (FInDirective)
            FLine.PaintNext(scPreprocessor);
        else if (IsCSharp() && FLine.Take("@\""))
            FinishVerbatimString();
        else if (FLine.TakeOneOf("\"'"))
            FinishLiteral(first);
        else if (IsDigit(first) || (first == '.' && IsDigit(FLine.Peek(1))))
            ScanNumber();
        else if (TakeWord())
            FinishWord();
        else if (IsHighByte(first))
            ScanOtherCharacter();
        else
            FLine.PaintNext(IsBlank(first) || IsOneOf(first, "#\\$@`\x7F") ? scIllegal : scSymbol);
    }

    void FinishComment() {
        FOpen = FLine.TakeThrough("*/") ? lcNone : lcComment;
        FLine.Paint(scComment);
    }

    void FinishLiteral(char quote) {
        const bool closed = FLine.TakeThroughQuote(quote);
        FLine.Paint(quote == '"' ? scString : scCharacter);
        // An unclosed literal without a backslash at the end leaves FOpen alone, so a stray quote
        // spoils no more than its own line.
        if (!closed && IsContinued())
            FOpen = quote == '"' ? lcString : lcCharacter;
    }

    void FinishVerbatimString() {
        // A quote right after the closing one is a doubled quote inside the string. For `@"a""b"`
        // the loop runs twice and ends after b. If the line ends just after a doubled quote, the
        // string stays open.
        do
            FOpen = FLine.TakeThrough("\"") ? lcNone : lcString;
        while (FLine.Take("\""));
        FLine.Paint(scString);
    }

    bool TakeWord() {
        // The @ belongs to a word only if a letter follows and no word character stands before it.
        // It stays part of the token that FinishWord looks up.
        const bool afterWord = !FLine.Before().empty() && IsWordChar(FLine.Before().back());
        if (IsCSharp() && !afterWord && IsAsciiLetter(FLine.Peek(1)))
            FLine.Take("@");
        for (;;) {
            FLine.TakeWhile(IsWordChar);
            // Only C# decodes characters beyond ASCII here. Elsewhere the empty TDecodedChar ends
            // the word, and such a character is painted on its own.
            const auto next = IsCSharp() && IsHighByte(FLine.Peek()) ? FLine.PeekChar() : TDecodedChar{};
            if (!(FLine.Token().empty() ? IsIdentifierStartChar : IsIdentifierPartChar)(next.Code))
                return !FLine.Token().empty();
            FLine.Advance(next.Length);
        }
    }

    void FinishWord() {
        constexpr std::string_view CppPrefixes[] = {"L", "u", "U", "R", "LR", "uR", "UR", "u8", "u8R"};
        // The prefix has not been painted yet, so `L"x"` gets one colour from the L to the closing
        // quote.
        const bool isPrefix =
            FDialect == TDialect::Cpp ? std::ranges::count(CppPrefixes, FLine.Token()) > 0 : FLine.Token() == "L";
        const char next = FLine.Peek();
        if (isPrefix && FLine.TakeOneOf("\"'"))
            FinishLiteral(next);
        else
            FLine.Paint(FWords.CodeOf(FLine));
    }

    void ScanOtherCharacter() {
        const auto [code, length, valid] = FLine.PeekChar();
        FLine.Advance(length);
        if (IsCSharp())
            FLine.Paint(IsWhiteSpaceChar(code) ? scWhiteSpace : scIllegal);
        else
            FLine.Paint(valid ? scIdentifier : scIllegal);
    }

    void ScanNumber() {
        const uint8_t code = FLine.Take("0x") || FLine.Take("0X") ? TakeHexNumber() : TakeDecimalNumber();
        // Word characters left after the number make all of it illegal, as in `12ab`.
        FLine.Paint(FLine.TakeWhile(IsWordChar) ? uint8_t{scIllegal} : code);
    }

    uint8_t TakeHexNumber() {
        if (!FLine.TakeWhile(IsHexDigit)) {
            FLine.Advance();
            return scIllegal;
        }
        TakeIntegerSuffix();
        return scHex;
    }

    uint8_t TakeDecimalNumber() {
        FLine.TakeWhile(IsDigit);
        const std::string_view whole = FLine.Token();
        bool real = FLine.Take(".");
        FLine.TakeWhile(IsDigit);
        if (FLine.TakeOneOf("eE")) {
            FLine.TakeOneOf("+-");
            if (!FLine.TakeWhile(IsDigit))
                return scIllegal;
            real = true;
        }
        if (real)
            FLine.TakeOneOf(IsCSharp() ? "fFdDmMlL" : "fFlL");
        if (real || (IsCSharp() && FLine.TakeOneOf("fFdDmM")))
            return scFloat;
        TakeIntegerSuffix();
        // `.5` leaves `whole` empty, but it has returned as a float by now, so front() has a digit
        // to read. 0 is a plain number, 017 octal and 089 illegal.
        if (whole.size() == 1 || whole.front() != '0')
            return scNumber;
        return whole.find_first_of("89") == whole.npos ? scOctal : scIllegal;
    }

    // Takes `uLL`, `LU` or `i64`. After a sized suffix nothing more is taken, so the last u of
    // `10i64u` makes ScanNumber call it illegal.
    void TakeIntegerSuffix() {
        const bool isUnsigned = FLine.TakeOneOf("uU");
        for (std::string_view sized : {"i8", "i16", "i32", "i64"})
            if (StartsText(FLine.Rest(), sized))
                return FLine.Advance(sized.size());
        FLine.TakeOneOf("lL");
        FLine.TakeOneOf("lL");
        if (!isUnsigned)
            FLine.TakeOneOf("uU");
    }

    const TDialect FDialect;
    TLineScanner& FLine;
    TReservedWords& FWords;
    TLineClass FOpen = lcNone;
    bool FInDirective = false;
    bool FOnlyBlanksSoFar = true;
};

}  // namespace

uint8_t TCFamilyHighlighter::Scan(uint8_t startClass, TLineScanner& line) {
    return TCLine(FDialect, line, FWords).Scan(startClass);
}

std::optional<TScanPoint> TCFamilyHighlighter::ScanFrom(TScanPoint from, size_t until, size_t spacing,
                                                        std::vector<TScanPoint>& points, TLineScanner& line) {
    // TCLine answers a point each time, so for these languages a scan can be resumed anywhere a
    // point was noted.
    return TCLine(FDialect, line, FWords).ScanOn(from, until, spacing, points);
}

}  // namespace tavrin
