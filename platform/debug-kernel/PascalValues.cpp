#include "debug-kernel/PascalValues.h"

#include <functional>
#include <vector>

#include "base/Text.h"

namespace vorn {
namespace {

/// One value of gdb's printing: a plain text, or braces holding items that may have names.
struct TNode {
    std::string Atom;
    bool Braced = false;
    /// Names and values of the items; an item without a name has an empty one.
    std::vector<std::string> Names;
    std::vector<TNode> Values;
};

class TValueReader {
public:
    explicit TValueReader(std::string_view text) : FText(text) {}

    TNode Read(int depth = 0) {
        SkipBlanks();
        TNode node;
        if (depth < 100 && Peek() == '{') {
            ++FPos;
            node.Braced = true;
            SkipBlanks();
            while (!AtEnd() && Peek() != '}') {
                node.Names.push_back(ReadName());
                node.Values.push_back(Read(depth + 1));
                SkipBlanks();
                if (Peek() == ',')
                    ++FPos;
                SkipBlanks();
            }
            if (Peek() == '}')
                ++FPos;
            return node;
        }
        node.Atom = ReadAtom(depth == 0);
        return node;
    }

private:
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
            if (c == '\'') {
                ++FPos;
                while (!AtEnd() && Peek() != '\'')
                    ++FPos;
                ++FPos;
                continue;
            }
            if (c == '(' || c == '[' || c == '<')
                ++nesting;
            else if ((c == ')' || c == ']' || c == '>') && nesting > 0)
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

std::string PascalAtom(std::string atom) {
    atom = std::string(TrimView(atom));
    if (atom == "true")
        return "True";
    if (atom == "false")
        return "False";
    // A string: gdb shows the address of its characters, then the characters.
    if (atom.starts_with("0x")) {
        const size_t quote = atom.find(" '");
        const size_t blank = atom.find(' ');
        if (quote != std::string::npos && quote == blank)
            return atom.substr(quote + 1);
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

std::string Write(const TNode& node) {
    if (!node.Braced)
        return PascalAtom(node.Atom);
    const bool record = !node.Names.empty() && !node.Names.front().empty();
    std::vector<std::string> parts;
    if (record) {
        CollectFields(node, parts, Write);
        return "(" + Join(parts, "; ") + ")";
    }
    for (const auto& item : node.Values)
        parts.push_back(Write(item));
    return PascalArray(parts);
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

std::string GdbExpression(std::string_view expr) {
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
    for (const char c : formats)
        if (c == 'H' || c == 'h' || c == 'X' || c == 'x')
            letter = 'H';
        else if (c == 'D' || c == 'd')
            letter = 'D';
        else if (c == 'C' || c == 'c')
            letter = 'C';
    if (!letter)
        return std::string(value);
    std::string result;
    size_t pos = 0;
    while (pos < value.size()) {
        const char c = value[pos];
        if (c == '\'') {  // Strings keep their digits.
            const size_t end = value.find('\'', pos + 1);
            const size_t stop = end == std::string_view::npos ? value.size() : end + 1;
            result += value.substr(pos, stop - pos);
            pos = stop;
            continue;
        }
        const bool negative = c == '-' && pos + 1 < value.size() && IsDigit(value[pos + 1]);
        if ((IsDigit(c) || negative || c == '$') && IsNumberStart(value, pos)) {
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
