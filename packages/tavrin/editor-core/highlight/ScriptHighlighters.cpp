#include "tavrin/editor-core/highlight/Highlighters.h"

/// SQL, JavaScript, PHP and ini files.
namespace tavrin {
namespace {

enum TLineClass : uint8_t { lcNone, lcComment, lcDoubleQuoted, lcSingleQuoted };

/// Paints the rest of a comment or string, and answers what is still open.
uint8_t Finish(uint8_t open, TLineScanner& line) {
    if (open == lcNone)
        return lcNone;
    const bool closed =
        open == lcComment ? line.TakeThrough("*/") : line.TakeThroughQuote(open == lcDoubleQuoted ? '"' : '\'');
    line.Paint(open == lcComment ? scComment : scString);
    return closed ? uint8_t{lcNone} : open;
}

/// Scans a language with "//" and "/*" comments. `scanToken` paints any other token and answers what it leaves open.
uint8_t ScanWithComments(uint8_t startClass, TLineScanner& line, const auto& scanToken) {
    uint8_t open = Finish(startClass, line);
    while (!line.AtEnd()) {
        if (line.TakeWhile(IsSpaceOrTab)) {
            line.Paint(scWhiteSpace);
        } else if (line.Take("/*")) {
            open = Finish(lcComment, line);
        } else if (line.Take("//")) {
            line.TakeRest();
            line.Paint(scComment);
        } else {
            open = scanToken();
        }
    }
    return open;
}

void ScanScriptToken(TLineScanner& line, TReservedWords& words, std::string_view symbols) {
    if (line.TakeWhile(IsDigit))
        line.Paint(scNumber);
    else if (line.TakeWhile(IsWordChar))
        line.Paint(words.CodeOf(line));
    else if (line.Take("&&") || line.Take("&=") || line.Take("||") || line.Take("|=") || line.TakeOneOf(symbols))
        line.Paint(scSymbol);
    else
        line.PaintNext(scIllegal);
}

void TakeSQLNumber(TLineScanner& line) {
    line.TakeWhile(IsDigit);
    if (line.Peek(1) != '.' && line.Take("."))
        line.TakeWhile(IsDigit);
    if (line.TakeOneOf("eE")) {
        line.TakeOneOf("+-");
        line.TakeWhile(IsDigit);
    }
}

}  // namespace

uint8_t TSQLHighlighter::Scan(uint8_t startClass, TLineScanner& line) {
    return ScanWithComments(startClass, line, [&] {
        const char first = line.Peek();
        if (line.TakeOneOf("\"'")) {
            line.TakeThrough({&first, 1});
            line.Paint(scString);
        } else if (IsDigit(first)) {
            TakeSQLNumber(line);
            line.Paint(scNumber);
        } else if (IsWordChar(first) || IsLetter(line.PeekChar().Code)) {
            line.TakeWhile([](char c) { return IsWordChar(c) || c == '@' || IsHighByte(c); });
            line.Paint(FWords.CodeOf(line));
        } else {
            line.PaintNext(IsHighByte(first) ? scIllegal : IsBlank(first) || first == '\x7F' ? scWhiteSpace : scSymbol);
        }
        return lcNone;
    });
}

uint8_t TJavaScriptHighlighter::Scan(uint8_t startClass, TLineScanner& line) {
    return ScanWithComments(startClass, line, [&] {
        if (line.Take("\""))
            Finish(lcDoubleQuoted, line);
        else
            ScanScriptToken(line, FWords, "/|!%()*+,-.:;<=>?[]{}");
        return lcNone;
    });
}

uint8_t TPHPHighlighter::Scan(uint8_t startClass, TLineScanner& line) {
    return ScanWithComments(startClass, line, [&]() -> uint8_t {
        if (line.TakeOneOf("\"'"))
            return Finish(line.Token() == "'" ? lcSingleQuoted : lcDoubleQuoted, line);
        if (line.Take("$")) {
            line.TakeWhile(IsWordChar);
            line.Paint(scIdentifier);
        } else {
            ScanScriptToken(line, FWords, "/!%()*+,-.:;<=>?@[]^`{}~");
        }
        return lcNone;
    });
}

uint8_t TIniHighlighter::Scan(uint8_t, TLineScanner& line) {
    bool inSection = false, afterEquals = false;
    while (!line.AtEnd()) {
        if (line.TakeWhile(IsSpaceOrTab)) {
            line.Paint(scWhiteSpace);
        } else if (line.Take(";")) {
            line.TakeRest();
            line.Paint(scComment);
        } else if (line.TakeOneOf("[]")) {
            inSection = line.Token() == "[";
            line.Paint(scSymbol);
        } else if (line.Take("=")) {
            afterEquals = true;
            line.Paint(scSymbol);
        } else if (inSection) {
            line.TakeWhile([](char c) { return c != ']'; });
            line.Paint(scReservedWord);
        } else {
            line.PaintNext(afterEquals ? scString : scIdentifier);
        }
    }
    return lcNone;
}

}  // namespace tavrin
