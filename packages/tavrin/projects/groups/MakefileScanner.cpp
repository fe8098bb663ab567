/*
 * Splits a make file into names, numbers, quoted strings, comments and single symbols, one token
 * for each call of NextToken.
 */
#include "tavrin/projects/groups/MakefileScanner.h"

#include "base/Text.h"

namespace tavrin {
namespace {

// Each of these is a token by itself, whose value is the character's own code. As the colon is
// among them, "a:b.c" gives three tokens.
constexpr std::string_view Symbols = "!$&()*+,-:;<=>@[]^{}";

bool IsNameChar(char c) {
    // Bytes from 0x80 up keep names in UTF-8 whole; the cast is needed where char is signed.
    return IsAsciiLetter(c) || IsDigit(c) || c == '.' || c == '/' || c == '\\' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

TToken TMakefileScanner::NextToken() {
    SkipBlanks();
    FTokenPos = FSourcePos;
    return FToken = FSourcePos < TextSize() ? ScanToken() : tk::EndOfFile;
}

TToken TMakefileScanner::ScanToken() {
    const char first = Text()[FSourcePos++];
    if (IsNameChar(first)) {
        while (IsNameChar(Text()[FSourcePos]))
            ++FSourcePos;
        return IsDigit(first) ? tk::Number : tk::Ident;
    }
    if (first == '"' || first == '\'') {
        ScanString(first);
        return tk::StringLiteral;
    }
    if (first == '#') {
        FSourcePos = LineEndFrom(FSourcePos);
        return tk::Comment;
    }
    return Symbols.find(first) == Symbols.npos ? tk::Invalid : static_cast<TToken>(first);
}

void TMakefileScanner::ScanString(char quote) {
    // An unclosed string ends with its line. A backslash takes the next character along, so an
    // escaped quote does not close it.
    for (const int lineEnd = LineEndFrom(FSourcePos); FSourcePos < lineEnd;) {
        const char c = Text()[FSourcePos++];
        if (c == quote)
            return;
        if (c == '\\' && FSourcePos < lineEnd)
            ++FSourcePos;
    }
}

}  // namespace tavrin
