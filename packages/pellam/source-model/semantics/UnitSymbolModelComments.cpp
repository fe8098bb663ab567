// The comments that hints show with a declaration, found in the text from the declaration backwards.
#include "pellam/source-model/semantics/UnitSymbolModelComments.h"

#include <optional>

namespace pellam::semantics {
namespace {

/// How far back the start of a comment is looked for.
constexpr size_t MaxCommentSize = 256 * 1024;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

/// A comment with its delimiters [Start, End) (a line comment with its line break) and its text [TextStart, TextEnd).
struct TFoundComment {
    size_t Start = 0, End = 0, TextStart = 0, TextEnd = 0;
    bool Line = false;
};

/// Where the line comment of the line that holds `at` starts, reading the line as the scanner does: strings and the
/// comments that open on it pass over their own slashes. Nothing for a line without one.
std::optional<size_t> LineCommentOf(std::string_view text, size_t at) {
    const size_t lineStart = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
    const size_t lineEnd = std::min(text.find('\n', at), text.size());
    for (size_t i = lineStart; i < lineEnd; ++i) {
        const char c = text[i];
        if (c == '\'') {
            const size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos || close >= lineEnd)
                return std::nullopt;
            i = close;
        } else if (c == '{' || (c == '(' && i + 1 < lineEnd && text[i + 1] == '*')) {
            const size_t close = c == '{' ? text.find('}', i + 1) : text.find("*)", i + 2);
            if (close == std::string_view::npos || close >= lineEnd)
                return std::nullopt;
            i = c == '{' ? close : close + 1;
        } else if (c == '/' && i + 1 < lineEnd && text[i + 1] == '/') {
            return i;
        }
    }
    return std::nullopt;
}

/// The comment that ends right before `position`, with only blanks between; nothing for a directive or for code.
std::optional<TFoundComment> CommentBefore(std::string_view text, size_t position) {
    size_t end = std::min(position, text.size());
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    if (end == 0)
        return std::nullopt;
    // A comment of braces or of brackets and stars ends here, the comments nested in it passed over: where a mode
    // does not nest them, the outermost is taken, as where it does.
    const auto block = [&](std::string_view opener, std::string_view closer) -> std::optional<TFoundComment> {
        if (end < opener.size() + closer.size() || text.substr(end - closer.size(), closer.size()) != closer)
            return std::nullopt;
        const size_t limit = end > MaxCommentSize ? end - MaxCommentSize : 0;
        size_t open = end - closer.size();
        for (int depth = 1; depth > 0;) {
            if (open <= limit)
                return std::nullopt;
            --open;
            if (text.substr(open, closer.size()) == closer)
                ++depth;
            else if (text.substr(open, opener.size()) == opener)
                --depth;
        }
        // Neither a directive, nor braces in a line comment.
        if (text[open + opener.size()] == '$')
            return std::nullopt;
        if (const auto slashes = LineCommentOf(text, open); slashes && *slashes < open)
            return std::nullopt;
        return TFoundComment{open, end, open + opener.size(), end - closer.size(), false};
    };
    if (const auto braces = block("{", "}"))
        return braces;
    if (const auto brackets = block("(*", "*)"))
        return brackets;
    // A line comment runs to its line's end, the rest of which is blank.
    if (const auto slashes = LineCommentOf(text, end - 1)) {
        const size_t lineEnd = std::min(text.find('\n', *slashes), text.size());
        // Code before the position on the comment's own line.
        if (lineEnd >= position)
            return std::nullopt;
        size_t textEnd = lineEnd;
        if (textEnd > *slashes && text[textEnd - 1] == '\r')
            --textEnd;
        return TFoundComment{*slashes, std::min(lineEnd + 1, text.size()), *slashes + 2, textEnd, true};
    }
    return std::nullopt;
}

}  // namespace

std::string CommentAboveIn(std::string_view text, int position) {
    if (position <= 0)
        return {};
    const auto last = CommentBefore(text, size_t(position));
    if (!last)
        return {};
    // A run of line comments above is one comment.
    std::vector<TFoundComment> run{*last};
    while (run.back().Line) {
        const auto before = CommentBefore(text, run.back().Start);
        if (!before || !before->Line)
            break;
        run.push_back(*before);
    }
    std::string comment;
    for (auto it = run.rbegin(); it != run.rend(); ++it) {
        std::string_view part = text.substr(it->TextStart, it->TextEnd - it->TextStart);
        while (!part.empty() && (part.front() == '/' || part.front() == ' '))
            part.remove_prefix(1);
        while (!part.empty() && IsBlank(part.back()))
            part.remove_suffix(1);
        if (!comment.empty())
            comment += '\n';
        comment += part;
    }
    return comment;
}

}  // namespace pellam::semantics
