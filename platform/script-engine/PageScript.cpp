#include "script-engine/PageScript.h"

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

std::string PageScriptOf(std::string_view templateText) {
    std::string script;
    size_t position = 0;
    int line = 1;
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
        if (code.starts_with('='))
            script += "Response.Write(" + std::string(code.substr(1)) + ");";
        else
            script += std::string(code) + ";";
        for (const char c : code)
            if (c == '\n')
                ++line;
        position = close + 2;
    }
    return script;
}

}  // namespace tessel
