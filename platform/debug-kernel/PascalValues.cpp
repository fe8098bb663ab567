#include "debug-kernel/PascalValues.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "base/Format.h"
#include "base/Text.h"
#include "base/Utf8.h"

namespace vorn {
namespace {

/// One value of gdb's printing: a plain text, or braces holding items that may have names.
struct TNode {
    std::string Atom;
    bool Braced = false;
    /// Where the value stands in the text that was read, from its first character to past its last.
    size_t From = 0, To = 0;
    /// What stands before the braces: "^" for what a typed pointer points at, a class's name for the object behind an
    /// interface.
    std::string Prefix;
    /// Names and values of the items; an item without a name has an empty one.
    std::vector<std::string> Names;
    std::vector<TNode> Values;
};

/// Reads gdb's printing of a value, in Pascal or in C: "{A = 1, S = 0x4a3f10 'it''s'}", "{0x4a3f10 \"a, b\"}".
/// Quoted text is a string's, whatever it holds: Pascal doubles its quotes, C escapes them with a backslash. Braces
/// before a value are its type, not a value of their own: "{procedure (LONGINT)} 0x401000" is one item.
class TValueReader {
public:
    explicit TValueReader(std::string_view text) : FText(text) {}

    TNode Read(int depth = 0) {
        SkipBlanks();
        const size_t from = FPos;
        TNode node = ReadValue(depth);
        node.From = from;
        node.To = std::min(FPos, FText.size());
        return node;
    }

private:
    TNode ReadValue(int depth) {
        TNode node;
        if (depth == 0 && Peek() != '{') {
            size_t end = FPos;
            while (end < FText.size() && (IsAsciiLetter(FText[end]) || IsDigit(FText[end]) || FText[end] == '_' ||
                                          (end == FPos && FText[end] == '^')))
                ++end;
            if (end > FPos && end < FText.size() && FText[end] == '{') {
                std::string prefix(FText.substr(FPos, end - FPos));
                FPos = end;
                node = Read(depth);
                node.Prefix = std::move(prefix);
                return node;
            }
        }
        if (depth < 100 && Peek() == '{') {
            const size_t open = FPos;
            ++FPos;
            node.Braced = true;
            SkipBlanks();
            while (!AtEnd() && Peek() != '}') {
                node.Names.push_back(ReadName());
                node.Values.push_back(Read(depth + 1));
                if (!node.Names.back().empty() && !node.Values.back().Braced)
                    ReadOnCharacters(node.Values.back());
                SkipBlanks();
                if (Peek() == ',')
                    ++FPos;
                SkipBlanks();
            }
            if (Peek() == '}')
                ++FPos;
            const size_t close = FPos;
            SkipBlanks();
            if (depth == 0 || AtEnd() || Peek() == ',' || Peek() == '}') {
                FPos = close;
                return node;
            }
            // What follows the braces belongs to them: they named its type.
            FPos = open;
            node = {};
        }
        node.Atom = ReadAtom(depth == 0);
        return node;
    }

    /// A field's array of characters goes on past a comma, in pieces of text and repeats:
    /// "'ab', 'z' <repeats 18 times>". The next field would begin with its name.
    void ReadOnCharacters(TNode& field) {
        while (Peek() == ',' && FPos + 2 < FText.size() && FText[FPos + 1] == ' ' &&
               (FText[FPos + 2] == '\'' || FText[FPos + 2] == '#')) {
            FPos += 2;
            ReadAtom(false);
            field.To = std::min(FPos, FText.size());
            field.Atom = std::string(FText.substr(field.From, field.To - field.From));
        }
    }

    bool AtEnd() const { return FPos >= FText.size(); }
    char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }
    void SkipBlanks() {
        while (Peek() == ' ')
            ++FPos;
    }

    /// "name = " before an item, or nothing (the position stays).
    std::string ReadName() {
        const size_t start = FPos;
        size_t pos = FPos;
        if (pos < FText.size() && FText[pos] == '<') {
            pos = FText.find('>', pos);
            if (pos == std::string_view::npos)
                return {};
            ++pos;
        } else {
            while (pos < FText.size() && (IsIdentChar(FText[pos]) || FText[pos] == '$'))
                ++pos;
        }
        if (pos == start || FText.substr(pos, 3) != " = ")
            return {};
        FPos = pos + 3;
        return std::string(FText.substr(start, pos - start));
    }

    std::string ReadAtom(bool whole) {
        const size_t start = FPos;
        int nesting = 0;
        while (!AtEnd()) {
            const char c = Peek();
            if (c == '\'' || c == '"') {
                // A doubled Pascal quote reads as two strings side by side; C escapes its quote and backslash.
                for (++FPos; !AtEnd() && Peek() != c; ++FPos)
                    if (c == '"' && Peek() == '\\')
                        ++FPos;
                ++FPos;
                continue;
            }
            if (c == '(' || c == '[' || c == '<' || c == '{')
                ++nesting;
            else if ((c == ')' || c == ']' || c == '>' || c == '}') && nesting > 0)
                --nesting;
            else if (!whole && nesting == 0 && (c == ',' || c == '}'))
                break;
            ++FPos;
        }
        return std::string(FText.substr(start, std::min(FPos, FText.size()) - start));
    }

    static bool IsIdentChar(char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; }

    std::string_view FText;
    size_t FPos = 0;
};

/// Whether the text is a number with a fraction or an exponent, as gdb prints a floating-point value.
bool IsRealText(std::string_view text) {
    size_t pos = text.starts_with('-') ? 1 : 0;
    const size_t digits = pos;
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    if (pos == digits)
        return false;
    bool real = false;
    if (pos < text.size() && text[pos] == '.') {
        real = true;
        for (++pos; pos < text.size() && IsDigit(text[pos]);)
            ++pos;
    }
    if (pos < text.size() && text[pos] == 'e') {
        real = true;
        if (++pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
            ++pos;
        const size_t exponent = pos;
        while (pos < text.size() && IsDigit(text[pos]))
            ++pos;
        if (pos == exponent)
            return false;
    }
    return real && pos == text.size();
}

template <typename T>
std::string Shortest(T value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

}  // namespace

std::optional<std::string> ParsePascalString(std::string_view text) {
    text = TrimView(text);
    if (text.empty())
        return std::nullopt;
    std::string chars;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '\'') {
            for (++pos;; ++pos) {
                if (pos >= text.size())
                    return std::nullopt;  // unterminated
                if (text[pos] == '\'') {
                    if (pos + 1 < text.size() && text[pos + 1] == '\'') {
                        chars += '\'';
                        ++pos;
                        continue;
                    }
                    ++pos;
                    break;
                }
                chars += text[pos];
            }
        } else if (text[pos] == '#') {
            size_t end = ++pos;
            while (end < text.size() && IsDigit(text[end]))
                ++end;
            const auto code = TryStrToInt64(text.substr(pos, end - pos));
            if (!code || *code > 255)
                return std::nullopt;
            chars += static_cast<char>(*code);
            pos = end;
        } else {
            return std::nullopt;
        }
    }
    return chars;
}

std::string ShortestReal(std::string_view text) {
    if (!IsRealText(text))
        return std::string(text);
    const std::string digits(text);
    const double value = std::strtod(digits.c_str(), nullptr);
    // gdb prints a Single with 9 significant digits and a Double with 17: a text that a Single prints exactly as
    // it stands is one, and its own shortest text is shorter than the Double's that lies nearest.
    size_t significant = 0;
    for (const char c : text.substr(0, text.find('e')))
        significant += IsDigit(c) && (significant || c != '0');
    if (significant <= 9) {
        const float single = std::strtof(digits.c_str(), nullptr);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.9g", static_cast<double>(single));
        if (std::strtod(printed, nullptr) == value)
            return Shortest(single);
    }
    return Shortest(value);
}

std::optional<std::string> PascalText(std::string_view literal) {
    literal = TrimView(literal);
    if (literal.empty() || (literal.front() != '\'' && literal.front() != '#'))
        return std::nullopt;
    // The code units: the bytes of quoted parts, and "#n" as it stands.
    std::vector<uint32_t> units;
    for (size_t pos = 0; pos < literal.size();) {
        if (literal[pos] == '\'') {
            for (++pos;; ++pos) {
                if (pos >= literal.size())
                    return std::nullopt;
                if (literal[pos] == '\'') {
                    if (pos + 1 < literal.size() && literal[pos + 1] == '\'') {
                        units.push_back('\'');
                        ++pos;
                        continue;
                    }
                    ++pos;
                    break;
                }
                units.push_back(static_cast<unsigned char>(literal[pos]));
            }
        } else if (literal[pos] == '#') {
            size_t end = ++pos;
            while (end < literal.size() && IsDigit(literal[end]))
                ++end;
            const auto code = TryStrToInt64(literal.substr(pos, end - pos));
            if (!code || *code < 0 || *code > 0xFFFF)
                return std::nullopt;
            units.push_back(static_cast<uint32_t>(*code));
            pos = end;
        } else {
            return std::nullopt;
        }
    }
    // gdb gives a UnicodeString's UTF-16 units and an AnsiString's bytes alike. A unit past a byte is UTF-16; bytes
    // that form UTF-8 are its characters; other bytes are characters of their own.
    std::vector<char32_t> chars;
    if (std::ranges::any_of(units, [](uint32_t unit) { return unit > 0xFF; })) {
        for (size_t i = 0; i < units.size(); ++i) {
            const uint32_t unit = units[i];
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                units[i + 1] < 0xE000) {
                chars.push_back(0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00));
            } else {
                chars.push_back(unit);
            }
        }
    } else {
        std::string bytes;
        for (const uint32_t unit : units)
            bytes += static_cast<char>(unit);
        if (IsValidUtf8(bytes)) {
            for (size_t pos = 0; pos < bytes.size();) {
                const auto decoded = DecodeUtf8(bytes, pos);
                chars.push_back(decoded.Code);
                pos += decoded.Length;
            }
        } else {
            chars.assign(units.begin(), units.end());
        }
    }
    std::string text;
    bool quoted = false;
    for (const char32_t c : chars) {
        // Control characters and lone surrogates by their number, as Pascal writes them.
        const bool printable = c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !(c >= 0xD800 && c < 0xE000);
        if (printable != quoted) {
            text += '\'';
            quoted = printable;
        }
        if (!printable)
            text += Format("#%d", static_cast<int64_t>(c));
        else if (c == '\'')
            text += "''";
        else
            AppendUtf8(text, c);
    }
    if (quoted)
        text += '\'';
    return text.empty() ? std::string("''") : text;
}

namespace {

/// The Pascal type that a C declarator makes of the given one, read from the outside in: "[]" is an array of it,
/// "(*D)[]" a pointer to such an array, which is how a dynamic array comes, that D declares in turn.
std::optional<std::string> ArrayDeclarator(std::string_view declarator, std::string type) {
    if (declarator.empty())
        return type;
    if (!declarator.ends_with("[]"))
        return std::nullopt;
    std::string_view inner = declarator.substr(0, declarator.size() - 2);
    if (inner.empty())
        return "array of " + type;
    if (!inner.starts_with("(*") || !inner.ends_with(')'))
        return std::nullopt;
    return ArrayDeclarator(inner.substr(2, inner.size() - 3), "array of " + type);
}

/// The element counts of the dimensions that a C declarator of a fixed array gives, outermost first: "[3][2]" is
/// {3, 2}; nothing where it is not one.
std::vector<int64_t> FixedCounts(std::string_view declarator) {
    std::vector<int64_t> counts;
    while (!declarator.empty()) {
        const size_t close = declarator.find(']');
        if (!declarator.starts_with('[') || close == std::string_view::npos)
            return {};
        const auto count = TryStrToInt64(declarator.substr(1, close - 1));
        if (!count || *count < 1)
            return {};
        counts.push_back(*count);
        declarator.remove_prefix(close + 1);
    }
    return counts;
}

}  // namespace

std::string PascalArrayType(std::string_view cType, const std::vector<int64_t>& lows) {
    const std::string_view type = TrimView(cType);
    const size_t declarator = type.find_first_of("([");
    if (declarator == std::string_view::npos || declarator == 0)
        return std::string(type);
    const std::string_view element = TrimView(type.substr(0, declarator));
    if (element.empty() || element.find_first_of("*& ") != std::string_view::npos)
        return std::string(type);
    if (const std::vector<int64_t> counts = FixedCounts(type.substr(declarator)); !counts.empty()) {
        if (counts.size() != lows.size())
            return std::string(type);
        std::vector<std::string> bounds;
        for (size_t i = 0; i < counts.size(); ++i)
            bounds.push_back(Format("%d..%d", lows[i], lows[i] + counts[i] - 1));
        return PascalArrayType(type, bounds);
    }
    return ArrayDeclarator(type.substr(declarator), std::string(element)).value_or(std::string(type));
}

std::string PascalArrayType(std::string_view cType, const std::vector<std::string>& bounds) {
    const std::string_view type = TrimView(cType);
    const size_t declarator = type.find('[');
    if (declarator == std::string_view::npos || declarator == 0 ||
        FixedCounts(type.substr(declarator)).size() != bounds.size())
        return std::string(type);
    std::string pascal(TrimView(type.substr(0, declarator)));
    for (size_t i = bounds.size(); i-- > 0;)
        pascal = Format("array[%s] of %s", bounds[i], pascal);
    return pascal;
}

size_t FixedArrayDimensions(std::string_view cType) {
    const std::string_view type = TrimView(cType);
    const size_t declarator = type.find(" [");
    return declarator == std::string_view::npos ? 0 : FixedCounts(type.substr(declarator + 1)).size();
}

std::string CurrencyText(int64_t scaled) {
    const bool negative = scaled < 0;
    // In unsigned terms, where the lowest value has a magnitude too.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
    if (uint64_t fraction = magnitude % 10000) {
        std::string digits = Format("%.4d", static_cast<int64_t>(fraction));
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

namespace {

/// An address as Pascal writes it, at the width of the debugger's addresses: gdb's "0x4a3f10" is "$004A3F10",
/// "0x7ffff2e7a0c0" is "$00007FFFF2E7A0C0", "0x0" is nil; what gdb writes after it (a symbol's name) stays.
std::string PascalAddress(const std::string& atom) {
    size_t end = 2;
    while (end < atom.size() && IsHexDigit(atom[end]))
        ++end;
    if (end == 2 || (end < atom.size() && atom[end] != ' '))
        return atom;
    if (end == atom.size() && atom.find_first_not_of('0', 2) == std::string::npos)
        return "nil";
    std::string digits = UpperCase(atom.substr(2, end - 2));
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    const size_t width = digits.size() <= 8 ? 8 : 16;
    return "$" + std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits + atom.substr(end);
}

/// The code of the one character that a literal writes ("'c'", "'ñ'", "#10", "#55357"); nothing for any other text.
std::optional<uint64_t> CharacterCode(std::string_view literal) {
    if (literal.starts_with('#') && literal.find_first_not_of("0123456789", 1) == std::string_view::npos)
        return TryStrToInt64(literal.substr(1));
    const auto chars = ParsePascalString(literal);
    if (!chars || chars->empty())
        return std::nullopt;
    const auto decoded = DecodeUtf8(*chars, 0);
    if (decoded.Valid && static_cast<size_t>(decoded.Length) == chars->size())
        return decoded.Code;
    return chars->size() == 1 ? std::optional<uint64_t>(static_cast<uint8_t>((*chars)[0])) : std::nullopt;
}

/// A character as gdb prints it, its code and then itself ("99 'c'", "241 #241", "10 #10"), written as a Pascal
/// literal writes it: "'c'", "'ñ'", "#10". Nothing when the text is no character.
std::optional<std::string> CharacterText(std::string_view atom) {
    const size_t blank = atom.find(' ');
    if (blank == std::string_view::npos || blank == 0 ||
        !std::all_of(atom.begin(), atom.begin() + blank, [](char c) { return IsDigit(c); }))
        return std::nullopt;
    const auto code = TryStrToInt64(atom.substr(0, blank));
    const std::string_view literal = atom.substr(blank + 1);
    // gdb writes a character past ASCII in quotes in UTF-8, as a byte of its own, or by its number.
    const auto shown = CharacterCode(literal);
    if (!code || !shown || static_cast<uint64_t>(*code) != *shown)
        return std::nullopt;
    return PascalText(literal);
}

std::string PascalAtom(std::string atom) {
    atom = std::string(TrimView(atom));
    if (IsRealText(atom))
        return ShortestReal(atom);
    if (auto character = CharacterText(atom))
        return *std::move(character);
    if (atom == "true")
        return "True";
    if (atom == "false")
        return "False";
    if (auto text = PascalText(atom))
        return *std::move(text);
    // A string: gdb shows the address of its characters, then the characters.
    if (atom.starts_with("0x")) {
        if (const size_t blank = atom.find(' '); blank != std::string::npos)
            if (auto text = PascalText(std::string_view(atom).substr(blank + 1)))
                return *std::move(text);
        // Read in C terms, as inside a dynamic array: the address, maybe a symbol, then the characters in double
        // quotes.
        if (const size_t dquote = atom.find(" \""); dquote != std::string::npos && atom.ends_with('"')) {
            std::string text = "'";
            for (size_t i = dquote + 2; i + 1 < atom.size(); ++i) {
                if (atom[i] == '\\' && i + 2 < atom.size())
                    ++i;
                text += atom[i];
                if (atom[i] == '\'')
                    text += '\'';
            }
            return text + "'";
        }
        return PascalAddress(atom);
    }
    return atom;
}

bool IsHidden(const std::string& name) {
    return name.starts_with("_vptr$");
}

/// The fields of a record or object, with those of its ancestors first and the hidden ones left out.
void CollectFields(const TNode& node, std::vector<std::string>& fields,
                   const std::function<std::string(const TNode&)>& write) {
    for (size_t i = 0; i < node.Values.size(); ++i) {
        const std::string& name = node.Names[i];
        if (IsHidden(name))
            continue;
        if (name.starts_with('<')) {
            CollectFields(node.Values[i], fields, write);
            continue;
        }
        fields.push_back(name + ": " + write(node.Values[i]));
    }
}

std::string Write(const TNode& node);

/// An element of an array of const is a record of its kind and one field per kind, as a Variant is, with kinds of its
/// own: the value is the field that its kind names, which holds the value's address for the kinds that the record
/// cannot hold (a string, an Extended, an Int64, a Variant).
std::optional<std::string> ConstElementValue(const TNode& node) {
    static constexpr std::string_view fields[] = {
        "VINTEGER",   "VBOOLEAN",    "VCHAR",     "VEXTENDED",  "VSTRING",       "VPOINTER",  "VPCHAR",
        "VOBJECT",    "VCLASS",      "VWIDECHAR", "VPWIDECHAR", "VANSISTRING",   "VCURRENCY", "VVARIANT",
        "VINTERFACE", "VWIDESTRING", "VINT64",    "VQWORD",     "VUNICODESTRING"};
    const auto kind = TryStrToInt64(TrimView(node.Values.front().Atom));
    if (!kind || *kind < 0 || *kind >= static_cast<int64_t>(std::size(fields)))
        return std::nullopt;
    const auto field = std::ranges::find(node.Names, fields[*kind]);
    if (field == node.Names.end())
        return std::nullopt;
    const std::string value = Write(node.Values[field - node.Names.begin()]);
    if (*kind == 1)
        return value == "0" || SameText(value, "false") ? "False" : "True";
    // A string kind that holds no characters is the empty string.
    if ((*kind == 4 || *kind == 11 || *kind == 15 || *kind == 18) && value == "nil")
        return "''";
    return value;
}

/// A Variant is a record of its kind and one field per kind: the value is the field that its kind names.
std::optional<std::string> VariantValue(const TNode& node) {
    if (node.Names.empty() || node.Names.front() != "VTYPE" || node.Values.front().Braced)
        return std::nullopt;
    // An element of an array of const has a field that no Variant has.
    if (std::ranges::find(node.Names, "VPCHAR") != node.Names.end())
        return ConstElementValue(node);
    static const std::pair<int, std::string_view> kinds[] = {
        {2, "VSMALLINT"},  {3, "VINTEGER"}, {4, "VSINGLE"},     {5, "VDOUBLE"},
        {6, "VCURRENCY"},  {7, "VDATE"},    {8, "VOLESTR"},     {11, "VBOOLEAN"},
        {16, "VSHORTINT"}, {17, "VBYTE"},   {18, "VWORD"},      {19, "VLONGWORD"},
        {20, "VINT64"},    {21, "VQWORD"},  {0x100, "VSTRING"}, {0x102, "VUSTRING"},
    };
    const auto kind = TryStrToInt64(TrimView(node.Values.front().Atom));
    if (!kind)
        return std::nullopt;
    if (*kind == 0)
        return "Unassigned";
    if (*kind == 1)
        return "Null";
    for (const auto& [code, field] : kinds) {
        if (code != *kind)
            continue;
        for (size_t i = 0; i < node.Names.size(); ++i)
            if (node.Names[i] == field) {
                std::string value = Write(node.Values[i]);
                // A string kind holds the characters' address: a nil one is the empty string.
                if ((code >= 0x100 || code == 8) && value.starts_with("0x"))
                    value = value == "0x0" ? "''" : value;
                if (code == 11)
                    value = value == "0" ? "False" : "True";
                if (code == 6)
                    if (const auto scaled = TryStrToInt64(value))
                        value = CurrencyText(*scaled);
                return value;
            }
    }
    return std::nullopt;
}

std::string Write(const TNode& node) {
    if (!node.Braced)
        return PascalAtom(node.Atom);
    if (!node.Prefix.empty()) {
        TNode target = node;
        target.Prefix.clear();
        return node.Prefix + Write(target);
    }
    const bool record = !node.Names.empty() && !node.Names.front().empty();
    std::vector<std::string> parts;
    if (record) {
        if (auto variant = VariantValue(node))
            return *std::move(variant);
        CollectFields(node, parts, Write);
        return "(" + Join(parts, "; ") + ")";
    }
    for (const auto& item : node.Values)
        parts.push_back(Write(item));
    return PascalArray(parts);
}

/// Past the end of the Pascal literal that begins at pos: quoted parts, with doubled quotes inside, and "#n".
size_t LiteralEnd(std::string_view text, size_t pos) {
    while (pos < text.size()) {
        if (text[pos] == '\'') {
            const size_t close = text.find('\'', pos + 1);
            if (close == std::string_view::npos)
                return text.size();
            pos = close + 1;
        } else if (text[pos] == '#' && pos + 1 < text.size() && IsDigit(text[pos + 1])) {
            for (++pos; pos < text.size() && IsDigit(text[pos]);)
                ++pos;
        } else {
            break;
        }
    }
    return pos;
}

bool IsNumberStart(std::string_view text, size_t pos) {
    return pos == 0 || !(IsAsciiLetter(text[pos - 1]) || IsDigit(text[pos - 1]) || text[pos - 1] == '_' ||
                         text[pos - 1] == '$' || text[pos - 1] == '#' || text[pos - 1] == '.');
}

/// The fields of an object, its ancestors' first. An ancestor is named only once its own ancestors are, so that
/// the root comes first.
void CollectParts(const TNode& node, const std::string* ancestorName, TValueParts& parts) {
    std::vector<TValueParts::TPart> own;
    for (size_t i = 0; i < node.Values.size(); ++i) {
        const std::string& name = node.Names[i];
        if (IsHidden(name))
            continue;
        if (name.starts_with('<')) {
            const std::string ancestor = name.substr(1, name.size() - 2);
            CollectParts(node.Values[i], &ancestor, parts);
            continue;
        }
        own.push_back({name, Write(node.Values[i]), node.Values[i].Braced, -1});
    }
    if (ancestorName) {
        parts.Ancestors.push_back(*ancestorName);
        for (auto& part : own)
            part.Ancestor = static_cast<int>(parts.Ancestors.size() - 1);
    }
    parts.Parts.insert(parts.Parts.end(), own.begin(), own.end());
}

}  // namespace

TValueParts ValueParts(std::string_view gdbValue) {
    const TNode node = TValueReader(gdbValue).Read();
    TValueParts parts;
    parts.Structured = node.Braced;
    if (!node.Braced)
        return parts;
    parts.Array = node.Names.empty() || node.Names.front().empty();
    if (parts.Array) {
        for (size_t i = 0; i < node.Values.size(); ++i)
            parts.Parts.push_back({"[" + std::to_string(i) + "]", Write(node.Values[i]), node.Values[i].Braced});
        return parts;
    }
    CollectParts(node, nullptr, parts);
    return parts;
}

std::vector<TGdbItem> OutermostItems(std::string_view gdbValue) {
    const TNode node = TValueReader(gdbValue).Read();
    std::vector<TGdbItem> items;
    if (!node.Braced || !node.Prefix.empty())
        return items;
    for (size_t i = 0; i < node.Values.size(); ++i)
        items.push_back({node.Names[i], node.Values[i].From, node.Values[i].To});
    return items;
}

namespace {

/// Where the null pointers of the fields stand in the node, at any depth, in order.
void FindNullStrings(const TNode& node, const std::vector<std::string>& fields,
                     std::vector<std::pair<size_t, size_t>>& found) {
    for (size_t i = 0; i < node.Values.size(); ++i) {
        const TNode& value = node.Values[i];
        if (value.Braced)
            FindNullStrings(value, fields, found);
        else if (value.Atom == "0x0" && std::ranges::find(fields, node.Names[i]) != fields.end())
            found.emplace_back(value.From, value.To);
    }
}

}  // namespace

std::string NullStringsAsEmpty(std::string_view gdbValue, const std::vector<std::string>& fields) {
    std::vector<std::pair<size_t, size_t>> found;
    FindNullStrings(TValueReader(gdbValue).Read(), fields, found);
    std::string text(gdbValue);
    for (auto each = found.rbegin(); each != found.rend(); ++each)
        text.replace(each->first, each->second - each->first, "''");
    return text;
}

std::string GdbExpression(std::string_view expr) {
    const auto isWordChar = [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; };
    std::string result;
    bool quoted = false;
    for (size_t i = 0; i < expr.size(); ++i) {
        const char c = expr[i];
        if (c == '\'')
            quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r' || c == '\t')) {
            result += ' ';
            continue;
        }
        if (!quoted && c == '$' && (i == 0 || !IsAsciiLetter(expr[i - 1]))) {
            size_t end = i + 1;
            while (end < expr.size() && IsHexDigit(expr[end]))
                ++end;
            const bool word = end < expr.size() && (IsAsciiLetter(expr[end]) || IsDigit(expr[end]) || expr[end] == '_');
            if (end > i + 1 && !word) {
                result += "0x";
                result += expr.substr(i + 1, end - i - 1);
                i = end - 1;
                continue;
            }
        }
        // "&17" is octal and "%101" binary in Pascal, and neither reads in gdb: they go as the decimal numbers.
        if (!quoted && (c == '&' || c == '%') && (i == 0 || !isWordChar(expr[i - 1]))) {
            const int base = c == '&' ? 8 : 2;
            size_t end = i + 1;
            uint64_t value = 0;
            bool fits = true;
            for (; end < expr.size() && IsDigit(expr[end]) && expr[end] - '0' < base; ++end) {
                fits = fits && value <= (UINT64_MAX - (expr[end] - '0')) / base;
                value = value * base + (expr[end] - '0');
            }
            if (end > i + 1 && fits && (end == expr.size() || !isWordChar(expr[end]))) {
                result += std::to_string(value);
                i = end - 1;
                continue;
            }
        }
        // Pascal reads 010 as ten, gdb as eight: a number's leading zeros go.
        if (!quoted && c == '0' && i + 1 < expr.size() && IsDigit(expr[i + 1]) &&
            (i == 0 || !(IsAsciiLetter(expr[i - 1]) || IsDigit(expr[i - 1]) || expr[i - 1] == '_' ||
                         expr[i - 1] == '.' || expr[i - 1] == '#'))) {
            while (i + 1 < expr.size() && expr[i] == '0' && IsDigit(expr[i + 1]))
                ++i;
            result += expr[i];
            continue;
        }
        result += c;
    }
    return result;
}

std::string PascalValue(std::string_view gdbValue) {
    return Write(TValueReader(gdbValue).Read());
}

std::string PascalArray(const std::vector<std::string>& elements) {
    return "(" + Join(elements, ", ") + ")";
}

std::string ApplyFormats(std::string_view value, std::string_view formats) {
    char letter = 0;
    // "F" and a count: floating-point numbers with that many significant digits.
    int digits = 0;
    for (size_t at = 0; at < formats.size(); ++at) {
        const char c = formats[at];
        if (c == 'H' || c == 'h' || c == 'X' || c == 'x')
            letter = 'H';
        else if (c == 'D' || c == 'd')
            letter = 'D';
        else if (c == 'C' || c == 'c')
            letter = 'C';
        else if ((c == 'F' || c == 'f') && at + 1 < formats.size() && IsDigit(formats[at + 1])) {
            digits = 0;
            while (at + 1 < formats.size() && IsDigit(formats[at + 1]))
                digits = std::min(digits * 10 + (formats[++at] - '0'), 18);
        }
    }
    if (!letter && !digits)
        return std::string(value);
    std::string result;
    size_t pos = 0;
    while (pos < value.size()) {
        const char c = value[pos];
        if (c == '\'' || (c == '#' && pos + 1 < value.size() && IsDigit(value[pos + 1]))) {
            // Strings keep their digits; a character shows its code in decimal or hexadecimal.
            const size_t stop = LiteralEnd(value, pos);
            const std::string_view literal = value.substr(pos, stop - pos);
            const auto code = letter == 'D' || letter == 'H' ? CharacterCode(literal) : std::nullopt;
            if (code)
                result += letter == 'H' ? "$" + IntToHex(*code, 1) : std::to_string(*code);
            else
                result += literal;
            pos = stop;
            continue;
        }
        const bool negative = c == '-' && pos + 1 < value.size() && IsDigit(value[pos + 1]);
        if (digits && (IsDigit(c) || negative) && IsNumberStart(value, pos)) {
            size_t end = pos + 1;
            while (end < value.size() &&
                   (IsDigit(value[end]) || value[end] == '.' ||
                    ((value[end] == 'e' || value[end] == 'E') && end + 1 < value.size()) ||
                    ((value[end] == '-' || value[end] == '+') && (value[end - 1] == 'e' || value[end - 1] == 'E'))))
                ++end;
            const std::string number(value.substr(pos, end - pos));
            if (number.find_first_of(".eE") != std::string::npos) {
                char text[64];
                std::snprintf(text, sizeof text, "%.*g", std::max(digits, 1), std::strtod(number.c_str(), nullptr));
                result += text;
                pos = end;
                continue;
            }
        }
        if (letter && (IsDigit(c) || negative || c == '$') && IsNumberStart(value, pos)) {
            size_t end = pos + 1;
            while (end < value.size() && (IsHexDigit(value[end]) || value[end] == 'x'))
                ++end;
            const std::string_view number = value.substr(pos, end - pos);
            const bool fraction = end < value.size() && (value[end] == '.' || value[end] == 'e');
            const auto parsed = fraction ? std::nullopt : TryStrToInt64(number);
            if (parsed && !(c == '$' && letter == 'H')) {
                if (letter == 'H')
                    result += "$" + IntToHex(static_cast<uint64_t>(*parsed), 1);
                else if (letter == 'D')
                    result += std::to_string(*parsed);
                else
                    result += *parsed >= 32 && *parsed < 127 ? "'" + std::string(1, static_cast<char>(*parsed)) + "'"
                                                             : "#" + std::to_string(*parsed);
                pos = end;
                continue;
            }
            result += number;
            pos = end;
            continue;
        }
        result += c;
        ++pos;
    }
    return result;
}

}  // namespace vorn
