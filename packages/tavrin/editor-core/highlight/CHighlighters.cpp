#include "base/Identifiers.h"
#include "tavrin/editor-core/highlight/Highlighters.h"

namespace tavrin {
namespace {

enum TLineClass : uint8_t { lcNone, lcDirective, lcComment, lcString, lcCharacter };
enum class TDialect { Cpp, IDL, CSharp };

class TCLine {
public:
    TCLine(TDialect dialect, TLineScanner& line, TReservedWords& words)
        : FDialect(dialect), FLine(line), FWords(words) {}

    uint8_t Scan(uint8_t startClass) {
        FInDirective = startClass == lcDirective;
        if (startClass == lcComment)
            FinishComment();
        else if (startClass == lcString && IsCSharp())
            FinishVerbatimString();
        else if (startClass == lcString || startClass == lcCharacter)
            FinishLiteral(startClass == lcString ? '"' : '\'');

        while (!FLine.AtEnd()) {
            if (FLine.Take("//")) {
                FLine.TakeRest();
                FLine.Paint(scComment);
                return lcNone;
            }
            ScanToken();
        }
        return FOpen == lcNone && FInDirective && IsContinued() ? lcDirective : FOpen;
    }

private:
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
        if (!closed && IsContinued())
            FOpen = quote == '"' ? lcString : lcCharacter;
    }

    void FinishVerbatimString() {
        do
            FOpen = FLine.TakeThrough("\"") ? lcNone : lcString;
        while (FLine.Take("\""));
        FLine.Paint(scString);
    }

    bool TakeWord() {
        const bool afterWord = !FLine.Before().empty() && IsWordChar(FLine.Before().back());
        if (IsCSharp() && !afterWord && IsAsciiLetter(FLine.Peek(1)))
            FLine.Take("@");
        for (;;) {
            FLine.TakeWhile(IsWordChar);
            const auto next = IsCSharp() && IsHighByte(FLine.Peek()) ? FLine.PeekChar() : TDecodedChar{};
            if (!(FLine.Token().empty() ? IsIdentifierStartChar : IsIdentifierPartChar)(next.Code))
                return !FLine.Token().empty();
            FLine.Advance(next.Length);
        }
    }

    void FinishWord() {
        constexpr std::string_view CppPrefixes[] = {"L", "u", "U", "R", "LR", "uR", "UR", "u8", "u8R"};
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
        if (whole.size() == 1 || whole.front() != '0')
            return scNumber;
        return whole.find_first_of("89") == whole.npos ? scOctal : scIllegal;
    }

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

uint8_t TCppHighlighter::Scan(uint8_t startClass, TLineScanner& line) {
    return TCLine(TDialect::Cpp, line, FWords).Scan(startClass);
}

uint8_t TIDLHighlighter::Scan(uint8_t startClass, TLineScanner& line) {
    return TCLine(TDialect::IDL, line, FWords).Scan(startClass);
}

uint8_t TCSharpHighlighter::Scan(uint8_t startClass, TLineScanner& line) {
    return TCLine(TDialect::CSharp, line, FWords).Scan(startClass);
}

}  // namespace tavrin
