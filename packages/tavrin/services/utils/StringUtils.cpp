#include "tavrin/services/utils/StringUtils.h"

#include <algorithm>

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Utf8.h"

namespace tavrin {
namespace {

constexpr size_t npos = std::string_view::npos;
constexpr std::string_view Base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/// Takes the text up to the next comma, and that comma, off the front.
std::string_view TakeUpToComma(std::string_view& text) {
    const std::string_view piece = text.substr(0, text.find(','));
    text.remove_prefix(std::min(piece.size() + 1, text.size()));
    return piece;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

/// Whether most 16-bit units are printable characters below U+0100, and none is zero.
bool LooksLikeUtf16(std::string_view bytes, size_t lowByte) {
    const size_t units = bytes.size() / 2;
    size_t printable = 0;
    for (size_t i = 0; i < units; ++i) {
        const unsigned char low = bytes[2 * i + lowByte], high = bytes[2 * i + 1 - lowByte];
        if (low == 0 && high == 0)
            return false;
        printable += high == 0 && (low >= ' ' || low == '\t' || low == '\r' || low == '\n');
    }
    return printable * 4 > units * 3;
}

}  // namespace

void TDelimitedString::SetTextString(std::string_view text) {
    TStrings items;
    while (!text.empty()) {
        const size_t start = text.find_first_not_of(" \t");
        if (start != npos && text[start] == '\'') {
            text.remove_prefix(start);
            items.push_back(ExtractQuotedStr(text));
            TakeUpToComma(text);
        } else {
            items.emplace_back(TakeUpToComma(text));
        }
    }
    FItems = std::move(items);
}

std::string TDelimitedString::GetItem(int index) const {
    return index >= 0 && index < GetItemCount() ? FItems[index] : std::string();
}

std::string GetToken(std::string_view text, std::string_view characters) {
    return std::string(text.substr(0, text.find_first_not_of(characters)));
}

std::string HasToken(std::string_view text, std::string_view characters) {
    const size_t found = text.find_first_of(characters);
    return found == npos ? std::string() : std::string(1, text[found]);
}

bool CompToken(std::string_view text, std::string_view characters) {
    return text.find_first_not_of(characters) == npos;
}

std::string StripQuotes(std::string_view text) {
    if (text.empty() || !IsQuote(text.front()) || !IsQuote(text.back()))
        return std::string(text);
    return text.size() == 1 ? std::string() : std::string(text.substr(1, text.size() - 2));
}

std::string QuoteFileName(std::string_view fileName) {
    return ContainsStr(fileName, " ") ? Concat({"\"", fileName, "\""}) : std::string(fileName);
}

std::string FixFileSpaces(std::string_view fileName) {
    const std::string name = Trim(fileName);
    return name.find_first_of(", ") != npos && !name.starts_with('"') ? '"' + name + '"' : name;
}

TStrings SplitOutsideQuotes(std::string_view text, char delimiter) {
    TStrings pieces(1);
    bool quoted = false;
    for (char c : text) {
        quoted ^= c == '"';
        if (c == delimiter && !quoted)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    std::erase(pieces, "");
    return pieces;
}

std::string Combine(std::span<const std::string> parts, std::string_view delimiter) {
    while (!parts.empty() && parts.front().empty())
        parts = parts.subspan(1);
    return Join(parts, delimiter);
}

std::string AppendDelimitedStrings(std::string_view list, std::string_view item, std::string_view delimiter) {
    const bool needsDelimiter = !list.empty() && !item.empty() && delimiter.find(list.back()) == npos;
    return Concat({list, needsDelimiter ? delimiter : "", item});
}

std::string AppendPath(std::string_view paths, std::string_view directory) {
    return AppendDelimitedStrings(paths, directory, ";");
}

bool ContainsNonANSIChars(std::string_view text) {
    for (size_t offset = 0; offset < text.size();) {
        const TDecodedChar c = DecodeUtf8(text, offset);
        if (c.Code > 0xFF)
            return true;
        offset += c.Length;
    }
    return false;
}

bool IsUnicodeText(std::string_view bytes) {
    if (const auto marked = DetectPreamble(bytes))
        return *marked != TEncoding::Utf8;
    return bytes.size() % 2 == 0 && (LooksLikeUtf16(bytes, 0) || LooksLikeUtf16(bytes, 1));
}

std::string RemoveOptions(std::string_view commandLine, const TStrings& prefixes, bool exact) {
    TStrings arguments = SplitOutsideQuotes(commandLine, ' ');
    for (const std::string& prefix : prefixes) {
        std::erase_if(arguments, [&](std::string_view argument) {
            if (!argument.starts_with(prefix))
                return false;
            const std::string_view rest = argument.substr(prefix.size());
            return !exact || rest.empty() || rest == "+" || rest == "-";
        });
    }
    return Join(arguments, " ");
}

std::string BytesToBase64(std::string_view bytes) {
    std::string result;
    uint32_t bits = 0;
    int pending = 0;
    for (unsigned char byte : bytes) {
        bits = bits << 8 | byte;
        for (pending += 8; pending >= 6; pending -= 6)
            result += Base64Alphabet[bits >> (pending - 6) & 0x3F];
    }
    if (pending > 0)
        result += Base64Alphabet[bits << (6 - pending) & 0x3F];
    result.resize((result.size() + 3) / 4 * 4, '=');
    return result;
}

std::string Base64ToBytes(std::string_view base64) {
    std::string result;
    uint32_t bits = 0;
    int pending = 0;
    for (char c : base64) {
        const size_t digit = Base64Alphabet.find(c);
        if (digit == npos)
            continue;
        bits = bits << 6 | static_cast<uint32_t>(digit);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            result += static_cast<char>(bits >> pending);
        }
    }
    return result;
}

std::string HTTPDecode(std::string_view text) {
    std::string result;
    for (size_t next = 0; next < text.size();) {
        const char c = text[next++];
        if (c != '%') {
            result += c == '+' ? ' ' : c;
            continue;
        }
        const std::string_view digits = text.substr(next, 2);
        if (digits.starts_with('%')) {
            result += text[next++];
            continue;
        }
        if (digits.size() < 2)
            throw EConvertError(Format("Error decoding URL style (%%XX) encoded string at position %d", next));
        const auto byte = HexToBytes(digits);
        if (!byte)
            throw EConvertError(Format("Invalid URL encoded character (%s) at position %d", digits, next));
        result += *byte;
        next += digits.size();
    }
    return result;
}

std::string LabelDisplayName(std::string_view caption) {
    std::string name = StripHotkey(caption);
    if (name.ends_with(':'))
        name.pop_back();
    return Trim(name);
}

}  // namespace tavrin
