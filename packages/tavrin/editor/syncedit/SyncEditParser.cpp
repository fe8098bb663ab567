/*
 * Scans source text for words that occur more than once and records where each occurrence stands.
 * ParseSyncIdentifiers drives TSyncEditParser token by token, keeps the Symbol tokens, and groups
 * them under a folded key into symbols with their locations. Strings and numbers are scanned as
 * units so that their letters do not count as words, while comments get no special treatment and
 * words in them are linked too. TSyncEditTemplateParser is a separate scanner that finds names
 * enclosed in a pair of delimiters. Both scanners read their first token on construction and count
 * source lines as they go.
 */
#include "tavrin/editor/syncedit/SyncEditParser.h"

#include <map>
#include <optional>

#include "base/Utf8.h"

namespace tavrin {
namespace {

constexpr char32_t IdeographicSpace = 0x3000;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
// Answers NUL past the end, so lookahead such as `FPos + 1` needs no bounds check of its own.
char At(std::string_view text, size_t at) { return at < text.size() ? text[at] : '\0'; }

// The key serves comparison only: without case sensitivity "Count" and "COUNT" share one key,
// while the symbol keeps the spelling met first.
std::string FoldedKey(std::string_view text, bool caseSensitive) {
    if (caseSensitive)
        return std::string(text);
    std::string key;
    for (size_t at = 0; at < text.size();) {
        const TDecodedChar c = DecodeUtf8(text, at);
        AppendUtf8(key, ToLower(c.Code));
        at += c.Length;
    }
    return key;
}

}  // namespace

// The delimiter has to be set before the first NextToken, since seeking reads its first character.
TSyncEditTemplateParser::TSyncEditTemplateParser(std::string_view text, std::string_view delimiter) : FText(text) {
    SetDelimiter(delimiter);
    NextToken();
}

void TSyncEditTemplateParser::SeekDelimiter() {
    while (FPos < FText.size() && FText[FPos] != FDelimiter.front()) {
        if (FText[FPos] == '\n')
            ++FSourceLine;
        FPos += IsHigh(FText[FPos]) ? std::max(1, DecodeUtf8(FText, FPos).Length) : 1;
    }
}

// Answers nothing on a full match, otherwise the byte that differed, which is consumed as well. At
// the end of the text it answers 0 and stays put, which equals the end token.
std::optional<int> TSyncEditTemplateParser::MatchDelimiter() {
    for (const char d : FDelimiter) {
        const char c = At(FText, FPos);
        if (c != d) {
            if (FPos < FText.size())
                ++FPos;
            if (c == '\n')
                ++FSourceLine;
            return static_cast<unsigned char>(c);
        }
        ++FPos;
    }
    return std::nullopt;
}

// Token 1 is a complete delimited name, 0 is the end of the text or a name left unclosed, and
// other values come from the mismatching byte. With delimiter "|", the text "|Name|" gives token 1
// spanning all six bytes, and TokenString cuts it to "Name".
int TSyncEditTemplateParser::NextToken() {
    SeekDelimiter();
    FTokenStart = FPos;
    if (FPos >= FText.size())
        return FToken = 0;
    if (const std::optional<int> mismatch = MatchDelimiter())
        return FToken = *mismatch;
    SeekDelimiter();
    if (FPos >= FText.size())
        return FToken = 0;
    return FToken = MatchDelimiter().value_or(1);
}

std::string_view TSyncEditTemplateParser::TokenString() const {
    std::string_view token = FText.substr(FTokenStart, FPos - FTokenStart);
    if (FToken == 1 && token.size() >= 2 * FDelimiter.size())
        token = token.substr(FDelimiter.size(), token.size() - 2 * FDelimiter.size());
    return token;
}

TSyncEditParser::TSyncEditParser(std::string_view text, bool cStyleStrings)
    : FText(text), FCStyleStrings(cStyleStrings) {
    NextToken();
}


/// A character beyond ASCII continues an identifier when it is one character of the basic plane and not the
/// ideographic space. Answers its length in bytes, or 0.
size_t TSyncEditParser::IdentifierCharLength(size_t at) const {
    if (at >= FText.size() || !IsHigh(FText[at]))
        return 0;
    const TDecodedChar c = DecodeUtf8(FText, at);
    if (!c.Valid || c.Code > 0xFFFF || c.Code == IdeographicSpace)
        return 0;
    return c.Length;
}

// Also passes over characters beyond ASCII that cannot be part of an identifier, such as the
// ideographic space. NextToken relies on this: a high byte it finds here has a nonzero
// IdentifierCharLength, so the scan moves on. Line counting happens only here, which works because
// no token runs across a newline.
void TSyncEditParser::SkipBlanks() {
    while (FPos < FText.size()) {
        const char c = FText[FPos];
        if (c == '\n') {
            ++FPos;
            ++FSourceLine;
            FLineStart = FPos;
        } else if (static_cast<unsigned char>(c) <= ' ') {
            ++FPos;
        } else if (!IsHigh(c) || IdentifierCharLength(FPos) > 0) {
            return;
        } else {
            FPos += std::max(1, DecodeUtf8(FText, FPos).Length);
        }
    }
}

// Takes adjoining quoted runs and `#` character codes as one token: 'a'#13'b' is a single string.
// The first quote met fixes the kind for the whole token, so a different quote after a closed run
// starts a new token.
void TSyncEditParser::ScanString() {
    char quote = FText[FPos] == '#' ? '\0' : FText[FPos];
    bool wide = false;
    for (;;) {
        const char c = At(FText, FPos);
        if (c == '#') {
            ++FPos;
            int code = 0;
            // The cap keeps a long row of digits from overflowing int; a code above 127, as in
            // #300, makes the token a WideString.
            while (IsDigit(At(FText, FPos)))
                code = std::min(code * 10 + (FText[FPos++] - '0'), 0x10FFFF);
            wide = wide || code > 127;
        } else if ((c == '\'' || c == '"') && (quote == '\0' || quote == c)) {
            quote = c;
            ++FPos;
            for (;;) {
                const char inner = At(FText, FPos);
                if (inner == '\0' || inner == '\r' || inner == '\n')
                    break;  // an unterminated run ends with its line
                ++FPos;
                if (inner == '\'' && quote == '\'') {
                    // A doubled single quote stands for a quote inside the string, so only a lone
                    // one closes the run.
                    if (At(FText, FPos) != '\'')
                        break;
                    ++FPos;
                } else if (inner == quote) {
                    break;
                } else if (FCStyleStrings && inner == '\\' && At(FText, FPos) == quote) {
                    ++FPos;
                }
            }
            if (const char end = At(FText, FPos); end == '\r' || end == '\n' || FPos >= FText.size())
                break;
        } else {
            break;
        }
    }
    FToken = wide ? TSyncToken::WideString : TSyncToken::String;
}

// An exponent, a fraction or a type suffix belongs to a number only after its digits, and a letter only when no
// identifier goes on from it: in "a-Count" and "0..Size" the words keep their first letters.
void TSyncEditParser::ScanNumber() {
    if (FText[FPos] == '-' && !IsDigit(At(FText, FPos + 1))) {
        ++FPos;
        FToken = TSyncToken::Other;
        return;
    }
    if (FText[FPos] == '-')
        ++FPos;
    FToken = TSyncToken::Integer;
    FFloatType = 0;
    while (IsDigit(At(FText, FPos)))
        ++FPos;
    // A digit must follow the point, so "0..Size" yields Integer 0, two Other tokens and the word
    // Size.
    if (At(FText, FPos) == '.' && IsDigit(At(FText, FPos + 1))) {
        FPos += 2;
        while (IsDigit(At(FText, FPos)))
            ++FPos;
        FToken = TSyncToken::Float;
    }
    if (const char e = At(FText, FPos); e == 'E' || e == 'e') {
        size_t digits = FPos + 1;
        if (At(FText, digits) == '+' || At(FText, digits) == '-')
            ++digits;
        // FPos moves only once a digit is seen after the optional sign: "1e-3" is one Float, but
        // "2e" stays Integer 2 followed by the word "e".
        if (IsDigit(At(FText, digits))) {
            FPos = digits;
            while (IsDigit(At(FText, FPos)))
                ++FPos;
            FToken = TSyncToken::Float;
        }
    }
    const auto continuesIdentifier = [&](size_t at) {
        return IsAsciiLetter(At(FText, at)) || IsDigit(At(FText, at)) || IdentifierCharLength(at) > 0;
    };
    // "2d" becomes a Float with FFloatType 'd', whereas "2days" gives Integer 2 and the word
    // "days".
    if (const char suffix = At(FText, FPos);
        std::string_view("CDScds").find(suffix) != std::string_view::npos && suffix != '\0' &&
        !continuesIdentifier(FPos + 1)) {
        ++FPos;
        FFloatType = suffix;
        FToken = TSyncToken::Float;
    }
}

// Each branch consumes at least one byte, so repeated calls reach End. A digit can continue a
// Symbol but not begin one.
TSyncToken TSyncEditParser::NextToken() {
    SkipBlanks();
    FTokenStart = FPos;
    if (FPos >= FText.size())
        return FToken = TSyncToken::End;
    const char c = FText[FPos];
    if (IsAsciiLetter(c) || IsHigh(c)) {
        FPos += IsHigh(c) ? IdentifierCharLength(FPos) : 1;
        for (;;) {
            if (IsAsciiLetter(At(FText, FPos)) || IsDigit(At(FText, FPos)))
                ++FPos;
            else if (const size_t length = IdentifierCharLength(FPos))
                FPos += length;
            else
                break;
        }
        FToken = TSyncToken::Symbol;
    } else if (c == '\'' || c == '"' || c == '#') {
        ScanString();
    } else if (c == '$') {
        // The hex digits are taken along with the `$`, otherwise the letters of "$FF" would be
        // read as a word.
        ++FPos;
        while (IsHexDigit(At(FText, FPos)))
            ++FPos;
        FToken = TSyncToken::Integer;
    } else if (c == '-' || IsDigit(c)) {
        ScanNumber();
    } else {
        ++FPos;
        FToken = TSyncToken::Other;
    }
    return FToken;
}

// String tokens answer an empty view; other tokens answer a view into the parsed text, which must
// outlive it.
std::string_view TSyncEditParser::TokenString() const {
    if (FToken == TSyncToken::String || FToken == TSyncToken::WideString)
        return {};
    return FText.substr(FTokenStart, FPos - FTokenStart);
}

void SetSymbolText(TSyncSymbol& symbol, std::string_view text) {
    symbol.FSymbol = text;
    symbol.DisplayWidth = 0;
    for (size_t at = 0; at < text.size();) {
        const TDecodedChar c = DecodeUtf8(text, at);
        symbol.DisplayWidth += CharWidth(c.Code);
        at += c.Length;
    }
}

// One answer of the trait decides both case sensitivity and C-style strings. The predicate
// captures its own reference to the trait; without a trait it stays unset and no word is excluded.
TSyncParseOptions SyncParseOptionsFor(const Ref<ISyncEditIdentifierExclusionTrait>& trait, bool checkOnly) {
    TSyncParseOptions options;
    options.CheckOnly = checkOnly;
    if (trait) {
        options.CaseSensitive = options.CStyleStrings = trait->IsCaseSensitive();
        options.IsExcluded = [trait](std::string_view word) { return trait->IsExcluded(word); };
    }
    return options;
}

// Symbols come in order of first appearance, and words seen once are included, so a caller wanting
// linked words must check the number of locations. Under CheckOnly the scan stops at the first
// repeat, leaving the symbols incomplete and only Found meaningful.
TSyncParseResult ParseSyncIdentifiers(std::string_view text, TCharPos start, const TSyncParseOptions& options) {
    TSyncParseResult result;
    std::map<std::string, size_t> names;
    TSyncEditParser parser(text, options.CStyleStrings);
    for (; parser.Token() != TSyncToken::End; parser.NextToken()) {
        if (parser.Token() != TSyncToken::Symbol)
            continue;
        const std::string_view word = parser.TokenString();
        if (options.IsExcluded && options.IsExcluded(word))
            continue;
        // The map holds indexes rather than pointers because growing the vector may move its
        // elements. The size passed here is the index the new symbol is about to get.
        const auto [entry, added] = names.try_emplace(FoldedKey(word, options.CaseSensitive), result.Symbols.size());
        if (added)
            SetSymbolText(result.Symbols.emplace_back(), word);
        TSyncSymbol& symbol = result.Symbols[entry->second];
        const bool firstLine = parser.SourceLine() == 1;
        symbol.Locations.push_back({parser.LinePos() + (firstLine ? start.Index : 0),
                                    start.LineNum + parser.SourceLine() - 1});
        if (symbol.Locations.size() > 1) {
            result.Found = true;
            if (options.CheckOnly)
                break;
        }
    }
    return result;
}

}  // namespace tavrin
