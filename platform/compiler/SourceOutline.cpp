#include "compiler/SourceOutline.h"

#include "base/Encodings.h"
#include "base/Text.h"

namespace ormic {
namespace {

bool IsWordChar(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '&' || c < 0;
}
bool IsWord(std::string_view token) {
    return !token.empty() && IsWordChar(token[0]);
}
bool IsKeyword(std::string_view token, std::string_view word) {
    return token.size() == word.size() && AsciiLower(token[0]) == word[0] && SameText(token, word);
}
std::string_view Span(std::string_view first, std::string_view last) {
    return {first.begin(), last.end()};
}

class TOutlineReader {
public:
    TOutlineReader(std::string_view text, TSourceOutline& outline) : FText(text), FOutline(outline) {
        if (text.starts_with(Preamble(TEncoding::Utf8)))
            FPosition = Preamble(TEncoding::Utf8).size();
    }

    void Read() {
        Next();
        ReadHeading();
        const bool package = FOutline.Kind == TMainFileKind::Package;
        while (!FToken.empty()) {
            if (IsKeyword(FToken, package ? "contains" : "uses")) {
                if (package)
                    FOutline.ContainsKeyword = FToken;
                ReadUnits();
            } else if (package && IsKeyword(FToken, "requires")) {
                ReadRequires();
            } else {
                Next();
            }
        }
    }

private:
    void ReadHeading() {
        const int kind = IndexText(FToken, {"unit", "program", "package", "library"});
        if (kind < 0)
            return;
        FOutline.Kind = static_cast<TMainFileKind>(kind);
        FOutline.Keyword = Next();
        FOutline.Name = ReadName();
    }

    void ReadUnits() {
        Next();
        while (IsWord(FToken)) {
            TSourceOutline::TUnitReference unit{ReadName()};
            if (IsKeyword(FToken, "in")) {
                const std::string_view in = Next();
                if (FToken.starts_with('\'')) {
                    unit.QuotedFile = Next();
                    unit.InClause = Span(in, unit.QuotedFile);
                }
            }
            FOutline.Units.push_back(unit);
            while (FToken == ",")
                Next();
        }
    }

    void ReadRequires() {
        const std::string_view keyword = Next();
        while (IsWord(FToken) && !IsKeyword(FToken, "contains") && !IsKeyword(FToken, "end")) {
            FOutline.Requires.push_back(ReadName());
            while (FToken == ",")
                Next();
        }
        if (FToken == ";")
            FOutline.RequiresClause = Span(keyword, Next());
    }

    std::string_view ReadName() {
        if (!IsWord(FToken))
            return {};
        std::string_view name = Next();
        while (FToken == ".") {
            Next();
            if (IsWord(FToken))
                name = Span(name, Next());
        }
        return name;
    }

    /// Answers the token that it leaves. The token is empty at the end.
    std::string_view Next() {
        SkipBlanksAndComments();
        const size_t start = FPosition;
        if (start < FText.size()) {
            const char first = FText[FPosition++];
            if (first == '\'')
                SkipString();
            else if (IsWordChar(first))
                while (FPosition < FText.size() && IsWordChar(FText[FPosition]))
                    ++FPosition;
        }
        return std::exchange(FToken, FText.substr(start, FPosition - start));
    }

    void SkipString() {
        while (FPosition < FText.size() && FText[FPosition] != '\n')
            if (FText[FPosition++] == '\'') {
                if (!At("'"))
                    return;
                ++FPosition;
            }
    }

    void SkipBlanksAndComments() {
        while (FPosition < FText.size()) {
            const char c = FText[FPosition];
            if (IsBlank(c))
                ++FPosition;
            else if (c == '{')
                SkipComment(1, "}");
            else if (c == '(' && At("(*"))
                SkipComment(2, "*)");
            else if (c == '/' && At("//"))
                FPosition = std::min(FText.find_first_of("\r\n", FPosition), FText.size());
            else
                return;
        }
    }

    void SkipComment(size_t openingSize, std::string_view closing) {
        const size_t start = FPosition, inner = start + openingSize, end = FText.find(closing, inner);
        FPosition = end == FText.npos ? FText.size() : end + closing.size();
        if (end == FText.npos || FText[inner] != '$')
            return;
        const std::string_view body = FText.substr(inner + 1, end - inner - 1);
        const size_t nameSize = std::ranges::find_if_not(body, IsWordChar) - body.begin();
        FOutline.Directives.push_back(
            {FText.substr(start, FPosition - start), body.substr(0, nameSize), TrimView(body.substr(nameSize))});
    }

    bool At(std::string_view text) const { return FText.substr(FPosition).starts_with(text); }

    std::string_view FText, FToken;
    size_t FPosition = 0;
    TSourceOutline& FOutline;
};

}  // namespace

TSourceOutline::TSourceOutline(std::string_view text) {
    TOutlineReader(text, *this).Read();
}

}  // namespace ormic
