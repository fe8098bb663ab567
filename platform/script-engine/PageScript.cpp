#include "script-engine/PageScript.h"

#include <algorithm>
#include <vector>

#include "base/Errors.h"
#include "base/Format.h"

inline namespace tessel {

std::string ScriptLiteral(std::string_view text) {
    std::string literal = "\"";
    for (const char c : text) {
        switch (c) {
        case '\\': literal += "\\\\"; break;
        case '"': literal += "\\\""; break;
        case '\n': literal += "\\n"; break;
        case '\r': literal += "\\r"; break;
        case '\t': literal += "\\t"; break;
        // A page's text may hold "</script>" and the line separators that end a JavaScript line.
        case '<': literal += "\\x3c"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                literal += Format("\\x%.2x", static_cast<unsigned char>(c));
            else
                literal += c;
        }
    }
    return literal + "\"";
}

bool HasPageScript(std::string_view templateText) { return templateText.find("<%") != std::string_view::npos; }

namespace {

/// Follows the braces of a template's code as far as its text tells them, so that steps go only where a statement
/// of the page's own body may begin: not inside a function, a parenthesis or a bracket.
class TCodeNesting {
public:
    bool AtStatement() const { return FOpen.empty() || (FParens == 0 && !InFunction()); }
    bool InFunction() const { return std::ranges::find(FOpen, true) != FOpen.end(); }

    /// Reads the code; at each line end that may end a statement, mark(the offset after the line end) is called.
    template <class TMark>
    void Read(std::string_view code, TMark mark) {
        char quote = 0;
        for (size_t i = 0; i < code.size(); ++i) {
            const char c = code[i];
            if (quote) {
                if (c == '\\')
                    ++i;
                else if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
                const size_t end = code.find('\n', i);
                i = (end == std::string_view::npos ? code.size() : end) - 1;
                continue;
            }
            switch (c) {
            case '"':
            case '\'':
            case '`': quote = c; break;
            case '(':
            case '[': ++FParens; break;
            case ')':
            case ']': FParens -= FParens > 0; break;
            case '{': FOpen.push_back(OpensFunction(code.substr(0, i))); break;
            case '}':
                if (!FOpen.empty())
                    FOpen.pop_back();
                break;
            case '\n':
                if (FParens == 0 && !InFunction() && EndsStatement(code.substr(0, i)))
                    mark(i + 1);
                break;
            default: break;
            }
        }
    }

private:
    /// Whether the brace that follows the text begins a function's body: "function ... (...) {" or "=> {".
    bool OpensFunction(std::string_view before) const {
        const size_t end = before.find_last_not_of(" \t\r\n");
        if (end == std::string_view::npos)
            return false;
        if (end >= 1 && before.substr(end - 1, 2) == "=>")
            return true;
        if (before[end] != ')')
            return false;
        // The parenthesis that this one closes, and what stands before it.
        int depth = 0;
        for (size_t i = end + 1; i-- > 0;) {
            depth += before[i] == ')' ? 1 : before[i] == '(' ? -1 : 0;
            if (depth == 0) {
                const std::string_view head = before.substr(0, i);
                const size_t word = head.find_last_of(";{}\n");
                const std::string_view statement = head.substr(word == std::string_view::npos ? 0 : word + 1);
                return statement.find("function") != std::string_view::npos;
            }
        }
        return false;
    }

    static bool EndsStatement(std::string_view before) {
        const size_t end = before.find_last_not_of(" \t\r");
        return end != std::string_view::npos && std::string_view(";{}").find(before[end]) != std::string_view::npos;
    }

    std::vector<bool> FOpen;  // one for each brace open: whether it is a function's
    int FParens = 0;
};

/// Where the stepped script stops, and what it offers there: its line and an evaluator in its scope.
std::string Step(int line) {
    return Format("yield [%d, (__expression) => __Shown(eval(__expression))];", line);
}

std::string ScriptOf(std::string_view templateText, bool stepped, bool eachLine) {
    std::string script;
    size_t position = 0;
    int line = 1;
    TCodeNesting nesting;
    while (position < templateText.size()) {
        const size_t open = templateText.find("<%", position);
        const std::string_view text = templateText.substr(position, open - position);
        if (!text.empty())
            script += "Response.Write(" + ScriptLiteral(text) + ");";
        // The script keeps the template's lines, so that an error's line is the template's.
        for (const char c : text)
            if (c == '\n') {
                script += '\n';
                ++line;
            }
        if (open == std::string_view::npos)
            break;
        const size_t close = templateText.find("%>", open + 2);
        if (close == std::string_view::npos)
            throw Exception(Format("The script that begins in line %d has no end", line));
        std::string_view code = templateText.substr(open + 2, close - open - 2);
        if (stepped && nesting.AtStatement())
            script += Step(line);
        if (code.starts_with('=')) {
            script += "Response.Write(" + std::string(code.substr(1)) + ");";
        } else if (stepped && eachLine) {
            // A step at the start of each line that follows the end of a statement.
            size_t from = 0;
            nesting.Read(code, [&](size_t after) {
                script += std::string(code.substr(from, after - from));
                from = after;
                const int codeLine = line + static_cast<int>(std::ranges::count(code.substr(0, after), '\n'));
                if (code.find_first_not_of(" \t\r\n", after) != std::string_view::npos)
                    script += Step(codeLine);
            });
            script += std::string(code.substr(from)) + ";";
        } else {
            if (stepped)
                nesting.Read(code, [](size_t) {});
            script += std::string(code) + ";";
        }
        for (const char c : code)
            if (c == '\n')
                ++line;
        position = close + 2;
    }
    return script;
}

}  // namespace

std::string PageScriptOf(std::string_view templateText) { return ScriptOf(templateText, false, false); }

std::string SteppedPageScriptOf(std::string_view templateText, bool eachLine) {
    // The page's body is a generator, whose steps a debugger drives; the evaluator shows objects as JSON.
    return "(function () {"
           " function __Shown(value) {"
           "  return typeof value == 'object' && value !== null ? JSON.stringify(value) : String(value); }"
           " return function* () {" +
           ScriptOf(templateText, true, eachLine) + "\n}; })()";
}

}  // namespace tessel
