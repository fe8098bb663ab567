/*
 * Translates between gdb's machine interface and the program, one line at a time. Inward,
 * ParseRecord runs a TLineReader over a line and fills a TRecord, whose results form a tree of
 * TValue; a line that breaks the grammar comes back whole as an Other record rather than as an
 * error. Outward, the quoting functions turn texts into arguments, and the two command builders
 * put an optional thread and frame before them. Nothing here keeps state between calls.
 */
#include "debug-kernel/MiOutput.h"

#include <array>

#include "base/Format.h"
#include "base/Text.h"
#include "debug-interface/Results.h"

namespace vorn::mi {
namespace {

/// The characters that end a name: what follows it, or what begins or ends a value.
constexpr auto EndsName = [] {
    std::array<bool, 256> ends{};
    for (const char c : std::string_view("=,{[}]\""))
        ends[static_cast<unsigned char>(c)] = true;
    return ends;
}();

/// A reader over one line; every Read… stops at the first character that does not fit.
class TLineReader {
public:
    explicit TLineReader(std::string_view text) : FText(text) {}

    bool AtEnd() const { return FPos >= FText.size(); }
    // The '\0' at the end lets Take and the loops below test for a character without checking the
    // bounds first.
    char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }
    bool Take(char c) {
        if (Peek() != c)
            return false;
        ++FPos;
        return true;
    }
    std::string_view Rest() const { return FText.substr(std::min(FPos, FText.size())); }

    // No digits give 0, the same as no token; a number too large for 64 bits wraps around.
    uint64_t ReadToken() {
        uint64_t token = 0;
        while (IsDigit(Peek()))
            token = token * 10 + (FText[FPos++] - '0');
        return token;
    }

    // May answer an empty name; whether that is allowed is for the caller to decide.
    std::string ReadName() {
        const size_t start = FPos;
        while (FPos < FText.size() && !EndsName[static_cast<unsigned char>(FText.data()[FPos])])
            ++FPos;
        return std::string(FText.data() + start, FPos - start);
    }

    // Answers nothing, without moving, where no quote begins here, and nothing as well where the
    // closing quote is missing. An empty string "" is a result, not a failure.
    std::optional<std::string> ReadCString() {
        if (!Take('"'))
            return std::nullopt;
        std::string result;
        const char* const text = FText.data();
        for (;;) {
            // The plain characters up to the next quote or escape go in one piece.
            const size_t start = FPos;
            while (FPos < FText.size() && text[FPos] != '"' && text[FPos] != '\\')
                ++FPos;
            result.append(text + start, FPos - start);
            if (AtEnd())
                return std::nullopt;  // No closing quote.
            if (text[FPos++] == '"')
                return result;
            if (AtEnd())
                return std::nullopt;  // An escape that ends the line, and no closing quote.
            char c = text[FPos++];
            switch (c) {
                case 'n': result += '\n'; break;
                case 't': result += '\t'; break;
                case 'r': result += '\r'; break;
                case 'f': result += '\f'; break;
                case 'v': result += '\v'; break;
                case 'a': result += '\a'; break;
                case 'b': result += '\b'; break;
                case 'e': result += '\x1b'; break;
                default:
                    if (c >= '0' && c <= '7') {
                        // One to three octal digits make one byte: \101 gives 1, then 8, then 65,
                        // which is 'A'. A character of several UTF-8 bytes arrives as several such
                        // escapes and is put together again byte by byte.
                        int value = c - '0';
                        for (int i = 0; i < 2 && Peek() >= '0' && Peek() <= '7'; ++i)
                            value = value * 8 + (text[FPos++] - '0');
                        result += static_cast<char>(value);
                    } else {
                        // A backslash before any other character stands for that character, which
                        // covers \" and \\.
                        result += c;
                    }
            }
        }
    }

    /// Reads a value into its place, which holds what was read so far where it does not read.
    bool ReadValue(TValue& into, int depth) {
        // Bounds the recursion through ReadMembers, so that a deeply nested line fails to read
        // instead of using up the stack.
        if (depth > 200)
            return false;
        if (Peek() == '"') {
            auto text = ReadCString();
            if (!text)
                return false;
            into = TValue(std::move(*text));
            return true;
        }
        const char open = Peek();
        if (open != '{' && open != '[')
            return false;
        ++FPos;
        const char close = open == '{' ? '}' : ']';
        into = open == '{' ? TValue::Tuple() : TValue::List();
        // The closing bracket is tried first because ReadMembers demands at least one value: "{}"
        // and "[]" would fail there.
        return Take(close) || (ReadMembers(into, depth + 1, false) && Take(close));
    }

    /// The members of a tuple or a list, "name=value" or a value alone, or the results of a record, where each has
    /// a name, separated by commas: up to the first character that is neither. False where one does not read.
    bool ReadMembers(TValue& into, int depth, bool named) {
        // The reference that Add answers stays good while the value is read, as nothing is added
        // to this parent until ReadValue returns. Each comma must be followed by another member,
        // so "a=\"1\"," does not read.
        do {
            std::string name;
            if (named || (Peek() != '"' && Peek() != '{' && Peek() != '[')) {
                name = ReadName();
                if (!Take('='))
                    return false;
            }
            // Read where it is kept, rather than read and then moved there.
            if (!ReadValue(into.Add(std::move(name), TValue()), depth))
                return false;
        } while (Take(','));
        return true;
    }

private:
    std::string_view FText;
    size_t FPos = 0;
};

// Starts from a fresh record, so that no token, kind or results of a half-read line remain in it.
TRecord OtherRecord(std::string_view line) {
    TRecord record;
    record.Class = std::string(line);
    return record;
}

}  // namespace

// A linear search in which the first of several equal names wins. A text has no members and so
// answers null. The pointer leads into this value and holds only until its members change.
const TValue* TValue::Find(std::string_view name) const {
    for (const auto& [itemName, value] : FItems)
        if (itemName == name)
            return &value;
    return nullptr;
}

// The fallback also stands in for a member that is there but is a tuple or a list.
std::string TValue::Get(std::string_view name, std::string_view fallback) const {
    const TValue* value = Find(name);
    return value && value->Kind() == TKind::Text ? value->Text() : std::string(fallback);
}

// For example, 12^done,value="5" gives token 12, kind Result, class "done" and one result, "value"
// with the text "5".
TRecord ParseRecord(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.starts_with("(gdb)")) {
        TRecord record;
        record.Kind = TRecordKind::Prompt;
        return record;
    }
    TLineReader reader(line);
    TRecord record;
    record.Token = reader.ReadToken();
    switch (reader.Peek()) {
        case '^': record.Kind = TRecordKind::Result; break;
        case '*': record.Kind = TRecordKind::Exec; break;
        case '+': record.Kind = TRecordKind::Status; break;
        case '=': record.Kind = TRecordKind::Notify; break;
        case '~': record.Kind = TRecordKind::Console; break;
        case '@': record.Kind = TRecordKind::Target; break;
        case '&': record.Kind = TRecordKind::Log; break;
        default: return OtherRecord(line);
    }
    reader.Take(reader.Peek());
    if (record.Kind == TRecordKind::Console || record.Kind == TRecordKind::Target || record.Kind == TRecordKind::Log) {
        auto text = reader.ReadCString();
        // A stream record with a token before it is taken for other output, and the whole line is
        // kept, digits included.
        if (!text || record.Token)
            return OtherRecord(line);
        record.Class = std::move(*text);
        return record;
    }
    record.Class = reader.ReadName();
    if (record.Class.empty())
        return OtherRecord(line);
    if (reader.Take(',') && !reader.ReadMembers(record.Results, 0, true))
        return OtherRecord(line);
    // Something left over means the line was no record after all: in "^done}" the name ends at the
    // brace, no comma follows, and the line becomes Other.
    if (!reader.AtEnd())
        return OtherRecord(line);
    return record;
}

std::string Quote(std::string_view text) {
    std::string result = "\"";
    // Unsigned, because a signed char would put bytes from 0x80 on below 0x20 and send UTF-8 text
    // through the octal branch.
    for (const unsigned char c : text) {
        switch (c) {
            case '"': result += "\\\""; break;
            case '\\': result += "\\\\"; break;
            case '\n': result += "\\n"; break;
            case '\r': result += "\\r"; break;
            case '\t': result += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    static constexpr char Octal[] = "01234567";
                    // Three digits each time, so that a digit that follows in the text is not read
                    // as part of the escape: 0x1B and then "7" become \0337.
                    result += '\\';
                    result += Octal[c >> 6];
                    result += Octal[(c >> 3) & 7];
                    result += Octal[c & 7];
                } else {
                    result += static_cast<char>(c);
                }
        }
    }
    return result + "\"";
}

void CheckSingleLine(std::string_view what, std::string_view text) {
    if (text.find_first_of("\r\n") != std::string_view::npos)
        throw EVornError(Format("%s holds a line break: %s", what, text));
}

std::string QuoteWord(std::string_view text) {
    CheckSingleLine("An argument", text);
    std::string result;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\\' || c == '\'' || c == '"')
            result += '\\';
        result += c;
    }
    // An empty word would vanish from the command line, so it is written as a pair of quotes.
    return result.empty() ? "''" : result;
}

std::string QuoteParameter(std::string_view text) {
    CheckSingleLine("A parameter", text);
    std::string result = "'";
    // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
    // opens them again: it's becomes 'it'\''s'.
    for (const char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

namespace {

/// "--thread N --frame F " or "--thread N ", or nothing.
std::string ScopeOptions(const std::optional<TScope>& at) {
    // The options end in a blank, so that callers can join them to what follows whether or not
    // there are any. Frame 0 is written out; only an absent frame is left to gdb's selection.
    if (!at)
        return {};
    std::string options = "--thread " + std::to_string(at->Thread) + " ";
    if (at->Frame)
        options += "--frame " + std::to_string(*at->Frame) + " ";
    return options;
}

}  // namespace

// Thread 2, frame 0 and the expression x give -data-evaluate-expression --thread 2 --frame 0 "x".
std::string EvaluateCommand(std::string_view expr, std::optional<TScope> at) {
    return "-data-evaluate-expression " + ScopeOptions(at) + Quote(expr);
}

std::string ConsoleCommand(std::string_view command, std::optional<TScope> at) {
    return "-interpreter-exec " + ScopeOptions(at) + "console " + Quote(command);
}

}  // namespace vorn::mi
