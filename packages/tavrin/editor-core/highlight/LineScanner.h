#pragma once

#include <algorithm>
#include <span>
#include <string_view>

#include "base/Text.h"
#include "base/Utf8.h"

namespace tavrin {

constexpr bool IsWordChar(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '_';
}
constexpr bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}
constexpr bool IsHighByte(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}
constexpr bool IsOneOf(char c, std::string_view set) {
    return set.find(c) != set.npos;
}

/// Walks a line token by token: take the token's bytes, then paint them. It never passes the line's end.
/// Without codes it paints nothing, so that one scan serves both to colour a line and to find the next one's class.
class TLineScanner {
public:
    explicit TLineScanner(std::string_view text, std::span<uint8_t> codes = {}) : FText(text), FCodes(codes) {}

    bool AtEnd() const { return FAt == FText.size(); }
    size_t At() const { return FAt; }
    /// Goes on from a token's start, with the text before it as it is.
    void StartAt(size_t index) { FStart = FAt = std::min(index, FText.size()); }
    /// 0 past the end.
    char Peek(size_t ahead = 0) const { return FAt + ahead < FText.size() ? FText[FAt + ahead] : '\0'; }
    TDecodedChar PeekChar() const { return AtEnd() ? TDecodedChar{} : DecodeUtf8(FText, FAt); }
    std::string_view Rest() const { return FText.substr(FAt); }
    /// What was taken since the last Paint, and the text before that.
    std::string_view Token() const { return FText.substr(FStart, FAt - FStart); }
    std::string_view Before() const { return FText.substr(0, FStart); }
    /// Ignores case.
    bool TokenIs(std::string_view lowerCase) const { return std::ranges::equal(Token(), lowerCase, {}, AsciiLower); }

    void Advance(size_t count = 1) { FAt += std::min(count, FText.size() - FAt); }
    void TakeRest() { FAt = FText.size(); }
    bool Take(std::string_view text) { return TakeIf(Rest().starts_with(text), text.size()); }
    bool TakeOneOf(std::string_view set) { return TakeIf(IsOneOf(Peek(), set), 1); }
    /// Answers whether it took any.
    bool TakeWhile(auto belongs) {
        const size_t from = FAt;
        while (!AtEnd() && belongs(FText[FAt]))
            ++FAt;
        return FAt > from;
    }
    /// Takes all up to and including the closer, or else the rest. Answers whether it was there.
    bool TakeThrough(std::string_view closer) {
        const size_t found = FText.find(closer, FAt);
        FAt = found == FText.npos ? FText.size() : found + closer.size();
        return found != FText.npos;
    }
    /// Stops before the closing quote, or at the end. A backslash takes the next byte with it.
    void TakeQuotedText(char quote) {
        while (!AtEnd() && Peek() != quote)
            Advance(Peek() == '\\' ? 2 : 1);
    }
    /// Also takes the closing quote, and answers whether there was one.
    bool TakeThroughQuote(char quote) {
        TakeQuotedText(quote);
        return Take({&quote, 1});
    }

    /// Whether the codes are wanted; if not, looking up words is wasted.
    bool Painting() const { return !FCodes.empty(); }
    void Paint(uint8_t code) {
        if (Painting())
            std::ranges::fill(FCodes.subspan(FStart, FAt - FStart), code);
        FStart = FAt;
    }
    void PaintNext(uint8_t code) {
        Advance();
        Paint(code);
    }

private:
    bool TakeIf(bool there, size_t count) {
        Advance(there ? count : 0);
        return there;
    }

    std::string_view FText;
    std::span<uint8_t> FCodes;
    size_t FStart = 0;
    size_t FAt = 0;
};

}  // namespace tavrin
