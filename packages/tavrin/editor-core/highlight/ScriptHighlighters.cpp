/*
 * Colours SQL, JavaScript and PHP through one shared loop, and ini files through a small loop of
 * their own. ScanWithComments deals with blanks and comments and calls the language's lambda for
 * any other token; the lambda answers the class that the token leaves open. Scan is ScanFrom run
 * from index 0 over the whole line, with limits that are never reached, and its end state is the
 * next line's class. Inside a line the points carry no state, as tokens are noted only where
 * nothing is open.
 */
#include "tavrin/editor-core/highlight/Highlighters.h"

/// SQL, JavaScript, PHP and ini files.
namespace tavrin {
namespace {

// The values are stored as line classes. lcNone has to stay 0, the class that a line starts with
// when nothing is open.
enum TLineClass : uint8_t { lcNone, lcComment, lcDoubleQuoted, lcSingleQuoted };

/// Paints the rest of a comment or string, and answers what is still open.
uint8_t Finish(uint8_t open, TLineScanner& line) {
    // Without this test lcNone would be treated as an open single-quoted string.
    if (open == lcNone)
        return lcNone;
    // A token's opener, if just taken, is still unpainted and gets the same colour as the rest. On
    // an empty line no closer is found, so an open comment or string carries on through it.
    const bool closed =
        open == lcComment ? line.TakeThrough("*/") : line.TakeThroughQuote(open == lcDoubleQuoted ? '"' : '\'');
    line.Paint(open == lcComment ? scComment : scString);
    return closed ? uint8_t{lcNone} : open;
}

/// Scans a language with "//" and "/*" comments from a point of a scan of the line, up to the first token that starts
/// at or past `until`. `scanToken` paints any other token and answers what it leaves open. Between tokens nothing is
/// open: what a token leaves open runs to the line's end.
TScanPoint ScanWithComments(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points,
                            TLineScanner& line, const auto& scanToken) {
    uint8_t open = lcNone;
    // Only at index 0 does the state tell what the line before left open. Any other point lies
    // between tokens, and its state is lcNone.
    if (from.Index == 0)
        open = Finish(static_cast<uint8_t>(from.State), line);
    else
        line.StartAt(from.Index);
    for (size_t noted = line.At(); !line.AtEnd();) {
        if (const size_t at = line.At(); at >= until)
            return {at, lcNone};
        else if (at - noted >= spacing)
            points.push_back({noted = at, lcNone});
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
    return {line.At(), open};
}

// Digits are tried first because IsWordChar accepts them too: "12ab" becomes the number 12 and the
// word "ab". The last branch takes one byte whatever it is, so the scan always moves on.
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
    // In "1..5" the first dot is followed by another, so the number ends at 1. "1.5e-3" is taken
    // whole.
    if (line.Peek(1) != '.' && line.Take("."))
        line.TakeWhile(IsDigit);
    if (line.TakeOneOf("eE")) {
        line.TakeOneOf("+-");
        line.TakeWhile(IsDigit);
    }
}

}  // namespace

uint8_t TSQLHighlighter::Scan(uint8_t startClass, TLineScanner& line) {
    std::vector<TScanPoint> none;
    const size_t whole = std::string_view::npos;
    // ScanWithComments always answers a point, so the optional holds a value here.
    return static_cast<uint8_t>(ScanFrom({0, startClass}, whole, whole, none, line)->State);
}

std::optional<TScanPoint> TSQLHighlighter::ScanFrom(TScanPoint from, size_t until, size_t spacing,
                                                    std::vector<TScanPoint>& points, TLineScanner& line) {
    return ScanWithComments(from, until, spacing, points, line, [&] {
        const char first = line.Peek();
        if (line.TakeOneOf("\"'")) {
            // Backslashes mean nothing in this search. A doubled quote reads as two strings side
            // by side: 'it''s' is painted as 'it' and 's', in one colour. An unclosed string ends
            // with its line.
            line.TakeThrough({&first, 1});
            line.Paint(scString);
        } else if (IsDigit(first)) {
            TakeSQLNumber(line);
            line.Paint(scNumber);
        } else if (IsWordChar(first) || IsLetter(line.PeekChar().Code)) {
            // Accepts any high byte, so a word is not cut inside a multi-byte character. "@" can
            // continue a word but not begin one.
            line.TakeWhile([](char c) { return IsWordChar(c) || c == '@' || IsHighByte(c); });
            line.Paint(FWords.CodeOf(line));
        } else {
            line.PaintNext(IsHighByte(first) ? scIllegal : IsBlank(first) || first == '\x7F' ? scWhiteSpace : scSymbol);
        }
        return lcNone;
    });
}

uint8_t TJavaScriptHighlighter::Scan(uint8_t startClass, TLineScanner& line) {
    std::vector<TScanPoint> none;
    const size_t whole = std::string_view::npos;
    return static_cast<uint8_t>(ScanFrom({0, startClass}, whole, whole, none, line)->State);
}

std::optional<TScanPoint> TJavaScriptHighlighter::ScanFrom(TScanPoint from, size_t until, size_t spacing,
                                                           std::vector<TScanPoint>& points, TLineScanner& line) {
    return ScanWithComments(from, until, spacing, points, line, [&] {
        if (line.Take("\""))
            Finish(lcDoubleQuoted, line);
        else
            ScanScriptToken(line, FWords, "/|!%()*+,-.:;<=>?[]{}");
        return lcNone;
    });
}

uint8_t TPHPHighlighter::Scan(uint8_t startClass, TLineScanner& line) {
    std::vector<TScanPoint> none;
    const size_t whole = std::string_view::npos;
    return static_cast<uint8_t>(ScanFrom({0, startClass}, whole, whole, none, line)->State);
}

std::optional<TScanPoint> TPHPHighlighter::ScanFrom(TScanPoint from, size_t until, size_t spacing,
                                                    std::vector<TScanPoint>& points, TLineScanner& line) {
    // The return type is spelled out because the branches answer both uint8_t and TLineClass, from
    // which none could be deduced.
    return ScanWithComments(from, until, spacing, points, line, [&]() -> uint8_t {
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
    // Both last for one line. In "[Main]" the "[" sets inSection, "Main" gets the reserved colour
    // and "]" clears it; in "a=b" the "=" turns the colour from name to value.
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
            // Takes at least one byte, as a "]" here would have been taken above. Spaces, "=" and
            // ";" further inside a section name belong to it.
            line.TakeWhile([](char c) { return c != ']'; });
            line.Paint(scReservedWord);
        } else {
            line.PaintNext(afterEquals ? scString : scIdentifier);
        }
    }
    return lcNone;
}

}  // namespace tavrin
