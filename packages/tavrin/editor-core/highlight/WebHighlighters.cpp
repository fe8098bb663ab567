/*
 * Colours style sheets with TStyleLine and HTML with THtmlLine, which hands the text of a STYLE
 * element over to a TStyleLine on the same scanner. Each keeps its whole state in one byte, so the
 * same value serves as line class and as the state of a point within the line. The ">" of a STYLE
 * tag sets InStyleElement; from then on the byte is read as a TStyleState, until the style scanner
 * meets the closing tag and answers 0, which is an HTML state with nothing open.
 */
#include <bit>

#include "tavrin/editor-core/highlight/Highlighters.h"
#include "tavrin/editor-core/options/EditorOptions.h"

/// Style sheets and HTML.
namespace tavrin {
namespace {

// Stored in three bits of the line class, so there is room for values up to 7.
enum class TOpen : uint8_t { None, MarkupComment, BlockComment, SingleQuoted, DoubleQuoted, Script };

/// The two kinds of line class. Both end in the same bit, which tells them apart in an HTML file.
struct TStyleState {
    // The fields of each struct must add up to exactly eight bits, as std::bit_cast turns them to
    // and from a uint8_t. Unused fills the gap and keeps InStyleElement in the same place in both
    // structs.
    TOpen Open : 3;
    bool InValue : 1, InBlock : 1, InUrl : 1, Unused : 1, InStyleElement : 1;
};
struct THtmlState {
    TOpen Open : 3;
    bool InTag : 1, ValueExpected : 1, TagIsStyle : 1, Unused : 1, InStyleElement : 1;
};

TOpen QuoteKind(std::string_view quote) {
    return quote == "'" ? TOpen::SingleQuoted : TOpen::DoubleQuoted;
}

char QuoteOf(TOpen kind) {
    return kind == TOpen::SingleQuoted ? '\'' : '"';
}

class TStyleLine {
public:
    TStyleLine(uint8_t startClass, TLineScanner& line, TReservedWords& properties)
        : FState(std::bit_cast<TStyleState>(startClass)), FLine(line), FProperties(properties) {}

    /// In a STYLE element it stops before the closing tag, and answers 0.
    uint8_t Scan() {
        std::vector<TScanPoint> none;
        size_t noted = 0;
        return static_cast<uint8_t>(ScanOn(std::string_view::npos, std::string_view::npos, none, noted).State);
    }

    /// Goes on from where the scanner stands, a point of a scan of the line, and stops at the first token that starts
    /// at or past `until`, or before a STYLE element's closing tag, answering 0 there. Between tokens nothing is open:
    /// what a token leaves open runs to the line's end.
    TScanPoint ScanOn(size_t until, size_t spacing, std::vector<TScanPoint>& points, size_t& noted) {
        // Runs before the search for the closing tag, so a "</style>" inside a comment or string
        // carried over from the line before does not end the element.
        if (FState.Open != TOpen::None)
            Finish(FState.Open);
        while (!FLine.AtEnd()) {
            const size_t at = FLine.At();
            // Checked between tokens only. The tag is not taken, so the HTML scanner goes on at
            // its "<" and paints it as a tag.
            if (FState.InStyleElement && StartsText(FLine.Rest(), "</style>"))
                return {at, 0};
            if (at >= until)
                return {at, std::bit_cast<uint8_t>(FState)};
            if (at - noted >= spacing)
                points.push_back({noted = at, std::bit_cast<uint8_t>(FState)});
            ScanToken();
        }
        return {FLine.At(), std::bit_cast<uint8_t>(FState)};
    }

private:
    static bool IsNameChar(char c) { return (IsWordChar(c) && c != '_') || IsOneOf(c, "-\\") || IsHighByte(c); }

    // Everything between the parentheses of url( ) looks like a string, whatever kind of token it
    // is. Finish paints directly, so comments and quoted strings keep their own colours.
    void Paint(uint8_t code) { FLine.Paint(FState.InUrl ? uint8_t{scString} : code); }

    void Finish(TOpen open) {
        const bool isComment = open == TOpen::MarkupComment || open == TOpen::BlockComment;
        const bool closed = isComment ? FLine.TakeThrough(open == TOpen::BlockComment ? "*/" : "-->")
                                      : FLine.TakeThroughQuote(QuoteOf(open));
        FLine.Paint(isComment ? scComment : scString);
        FState.Open = closed ? TOpen::None : open;
    }

    void ScanToken() {
        const char first = FLine.Peek();
        if (FLine.TakeOneOf("\"'")) {
            Finish(QuoteKind(FLine.Token()));
        } else if (FLine.Take("/*")) {
            Finish(TOpen::BlockComment);
        } else if (FLine.Take("<!--")) {
            Finish(TOpen::MarkupComment);
        } else if (FLine.TakeOneOf(" \t\r\n")) {
            Paint(scWhiteSpace);
        } else if (FLine.Take("\\") || (FState.InValue && FLine.Take("#"))) {
            Paint(FLine.TakeWhile(IsHexDigit) ? scHex : scSymbol);
        } else if (FLine.TakeOneOf("@#")) {
            Paint(!FLine.TakeWhile(IsNameChar) ? scSymbol : first == '@' ? scReservedWord : scIdentifier);
        } else if (IsAsciiLetter(first) || IsHighByte(first)) {
            FLine.TakeWhile(IsNameChar);
            // A word is looked up only outside a value: in "color: left" the first word is a
            // property and the second a plain identifier, though both are in the list.
            Paint(FState.InValue ? uint8_t{scIdentifier} : FProperties.CodeOf(FLine));
        } else if (IsDigit(first) || (first == '.' && IsDigit(FLine.Peek(1)))) {
            // "12px" gives the number 12 and then the word "px"; ".5" starts with the dot and
            // skips the first run of digits.
            FLine.TakeWhile(IsDigit);
            FLine.Take(".");
            FLine.TakeWhile(IsDigit);
            Paint(scNumber);
        } else {
            ScanSymbol(first);
        }
    }

    // Moves the state along. In "p{color:red;}" the "{" sets InBlock, ":" sets InValue, ";" clears
    // it and "}" clears all. Outside a block ":" changes nothing, so "a:hover" starts no value;
    // inside url( ) ":" and ";" are part of the address.
    void ScanSymbol(char symbol) {
        const bool opensUrl = symbol == '(' && FLine.Before().ends_with("url");
        if (symbol == '}')
            FState.InBlock = FState.InValue = FState.InUrl = false;
        else if (symbol == '{')
            FState.InBlock = true;
        else if (symbol == ')')
            FState.InUrl = false;
        else if (FState.InBlock && !FState.InUrl && IsOneOf(symbol, ":;"))
            FState.InValue = symbol == ':';
        FLine.Advance();
        Paint(IsOneOf(symbol, "/<(){}:;.!$%&*+,-=>[]_|~") ? scSymbol : scIllegal);
        // Set after painting, so that "(" itself is still a symbol. The ")" clears the flag before
        // it is painted, for the same reason.
        FState.InUrl |= opensUrl;
    }

    TStyleState FState;
    TLineScanner& FLine;
    TReservedWords& FProperties;
};

class THtmlLine {
public:
    THtmlLine(uint8_t startClass, TLineScanner& line, TReservedWords& styleProperties)
        : FState(std::bit_cast<THtmlState>(startClass)), FLine(line), FStyleProperties(styleProperties) {}

    uint8_t Scan() {
        std::vector<TScanPoint> none;
        return static_cast<uint8_t>(ScanOn(std::string_view::npos, std::string_view::npos, none).State);
    }

    /// Goes on from where the scanner stands, a point of a scan of the line, and stops at the first token that starts
    /// at or past `until`. Inside a STYLE element the points are the style sheet's, which tell that they lie there.
    TScanPoint ScanOn(size_t until, size_t spacing, std::vector<TScanPoint>& points) {
        // The order of the tests matters. Quoted values come before blanks, so a space in a value
        // gets the value's colour; comments and scripts come after, so their blanks are painted as
        // white space.
        for (size_t noted = FLine.At(); !FLine.AtEnd();) {
            const size_t at = FLine.At();
            if (at >= until)
                return {at, LineClass()};
            if (at - noted >= spacing)
                points.push_back({noted = at, LineClass()});
            // The style scanner shares `noted`, so the spacing of points runs on across the
            // border. It may answer without taking anything, as in "<style></style>"; its state 0
            // then sends the next round to the HTML branches.
            if (FState.InStyleElement)
                FState = std::bit_cast<THtmlState>(static_cast<uint8_t>(
                    TStyleLine(LineClass(), FLine, FStyleProperties).ScanOn(until, spacing, points, noted).State));
            else if (FState.Open == TOpen::SingleQuoted || FState.Open == TOpen::DoubleQuoted)
                FinishValue();
            else if (FLine.TakeWhile(IsSpaceOrTab))
                FLine.Paint(scWhiteSpace);
            else if (FState.Open != TOpen::None)
                ScanCommentOrScript();
            else if (FLine.Peek() == '<')
                ScanOpening();
            else
                ScanText();
        }
        return {FLine.At(), LineClass()};
    }

private:
    static bool IsNameStart(char c) { return IsAsciiLetter(c) || c == '_' || IsHighByte(c); }
    static bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || IsOneOf(c, "-.:"); }

    uint8_t LineClass() const { return std::bit_cast<uint8_t>(FState); }

    void FinishValue() {
        FLine.TakeQuotedText(QuoteOf(FState.Open));
        FLine.Paint(FState.ValueExpected ? uint8_t{aiAttributeValues} : uint8_t{scString});
        // At the line's end Open and ValueExpected stay set, so the value goes on in the next line
        // with the same colour.
        if (FLine.AtEnd())
            return;
        FLine.PaintNext(scSymbol);
        FState.Open = TOpen::None;
        FState.ValueExpected = false;
    }

    void ScanCommentOrScript() {
        const bool isScript = FState.Open == TOpen::Script;
        // Goes byte by byte because ScanOn paints the blanks between and may stop at any of them.
        // The state at such a point still has Open set, so the scan can go on inside the comment.
        if (FLine.Take(isScript ? "%>" : "-->"))
            FState.Open = TOpen::None;
        else
            FLine.Advance();
        FLine.Paint(isScript ? aiScripts : aiComment);
    }

    void ScanOpening() {
        if (FLine.Take("<%")) {
            FState.Open = TOpen::Script;
            return FLine.Paint(aiScripts);
        }
        if (FLine.Take("<!--")) {
            FState.Open = TOpen::MarkupComment;
            return FLine.Paint(scComment);
        }
        // "<%" and "<!--" have to be tried before the plain "<". If no name follows, as in "a <
        // b", only the bracket is painted and InTag is left as it was.
        const bool closing = FLine.Take("</");
        if (!closing && !FLine.Take("<#"))
            FLine.Advance();
        FLine.Paint(scSymbol);
        if (FLine.TakeWhile(IsNameChar)) {
            FState.InTag = true;
            // Kept in the line class, so a STYLE tag may spread its attributes over several lines
            // before its ">".
            FState.TagIsStyle = !closing && FLine.TokenIs("style");
            FLine.Paint(aiTags);
        }
    }

    void ScanText() {
        const char first = FLine.Peek();
        if (IsNameStart(first)) {
            FLine.TakeWhile(IsNameChar);
            FState.ValueExpected = false;
            FLine.Paint(FState.InTag ? aiAttributeNames : aiPlainText);
        } else if (FLine.Take(">")) {
            // Clears all the other fields, which ends the tag. Before() still ends at the ">", so
            // a "/" just ahead of it is seen, and "<style/>" opens no element.
            FState = {.InStyleElement = FState.TagIsStyle && !FLine.Before().ends_with('/')};
            FLine.Paint(scSymbol);
        } else if (FLine.TakeOneOf("\"'")) {
            // Outside a tag a quote opens nothing, so the apostrophe in "it's" does not swallow
            // the text after it.
            FState.Open = FState.InTag ? QuoteKind(FLine.Token()) : TOpen::None;
            FLine.Paint(scSymbol);
        } else {
            FLine.PaintNext(FState.ValueExpected             ? aiAttributeValues
                            : IsOneOf(first, "=-%&#/:@[]\\") ? aiSymbol
                                                             : aiPlainText);
            // Set after painting, so "=" itself is a symbol. In width=100 the digits are then
            // painted one by one as a value, until a name clears the flag.
            FState.ValueExpected |= FState.InTag && first == '=';
        }
    }

    THtmlState FState;
    TLineScanner& FLine;
    TReservedWords& FStyleProperties;
};

}  // namespace

uint8_t TCSSHighlighter::Scan(uint8_t startClass, TLineScanner& line) {
    auto state = std::bit_cast<TStyleState>(startClass);
    // A style sheet of its own has no closing tag to stop at, so "</style>" must be scanned there
    // like any other text.
    state.InStyleElement = false;
    return TStyleLine(std::bit_cast<uint8_t>(state), line, FProperties).Scan();
}

std::optional<TScanPoint> TCSSHighlighter::ScanFrom(TScanPoint from, size_t until, size_t spacing,
                                                    std::vector<TScanPoint>& points, TLineScanner& line) {
    auto state = std::bit_cast<TStyleState>(static_cast<uint8_t>(from.State));
    state.InStyleElement = false;
    line.StartAt(from.Index);
    // Spacing is counted from the point where the scan goes on, not from the line's start.
    size_t noted = from.Index;
    return TStyleLine(std::bit_cast<uint8_t>(state), line, FProperties).ScanOn(until, spacing, points, noted);
}

uint8_t THTMLHighlighter::Scan(uint8_t startClass, TLineScanner& line) {
    return THtmlLine(startClass, line, FStyleProperties).Scan();
}

std::optional<TScanPoint> THTMLHighlighter::ScanFrom(TScanPoint from, size_t until, size_t spacing,
                                                     std::vector<TScanPoint>& points, TLineScanner& line) {
    // The scanner has to be placed first, as ScanOn goes on from where it stands. The state needs
    // no more than the class byte, even in the middle of a line.
    line.StartAt(from.Index);
    return THtmlLine(static_cast<uint8_t>(from.State), line, FStyleProperties).ScanOn(until, spacing, points);
}

}  // namespace tavrin
