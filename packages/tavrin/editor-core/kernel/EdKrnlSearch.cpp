/*
 * Runs searches as kernel evaluations that share a caller's TSearchState, and searches plain
 * strings without one. SearchAgain and ReplaceString work on that state until EndSearch hands it
 * over a last time. Patterns in Brief syntax are rewritten into the engine's syntax before they
 * are compiled.
 */
#include "base/Format.h"
#include "edit-engine/search/SearchPattern.h"
#include "edit-engine/search/Searching.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"

namespace tavrin {
namespace {

/// Empty for a character that is the same in both syntaxes.
std::string_view TranslateBriefChar(char c) {
    // Characters that are plain in Brief but special to the engine gain a backslash, and Brief's
    // own operators become the engine's: "a?b*" turns into "a.b.*".
    switch (c) {
        case '>': return "$";
        case '%':
        case '<': return "^";
        case '(': return "\\(";
        case ')': return "\\)";
        case '*': return ".*";
        case '.': return "\\.";
        case '?': return ".";
        case '@': return "*";
        default: return {};
    }
}

}  // namespace

void InvalidateMatch(TEkView& view) {
    EkEval(view, {TEdOp::InvalidateMatch});
}

bool SearchAgain(TEkView& view, TSearchState& state) {
    // The evaluation sets this through the pointer; it stays false if the command never gets that
    // far.
    bool found = false;
    EkEval(view, {TSearchAgainArgs{&state, &found}});
    return found;
}

void ReplaceString(TEkView& view, std::string_view text, TSearchState& state) {
    EkEval(view, {TReplaceArgs{&state, text}});
}

void EndSearch(TEkView& view, TSearchState& state) {
    EkEval(view, {TEndSearchArgs{&state}, TEdOp::CenterFixScreenPos});
}

TStringMatch SearchString(TEkView& view, TEdSearchFlags flags, bool brief, std::string_view text,
                          std::string_view pattern) {
    auto compiled = searching::PatternFor(view, brief ? BriefToEk(pattern, flags) : pattern, flags);
    std::optional<TRegexMatch> match = compiled->Find(text);
    // An empty match would read as none, and hide those after it.
    while (match && match->End == match->Start)
        match = compiled->Find(text, match->Start + 1);
    // Res carries the pattern's own error, so a caller can tell a bad pattern from a text without
    // a match.
    if (!match)
        return {.Res = compiled->Error()};
    return {match->Start, match->End - match->Start};
}

std::string BriefToEk(std::string_view source, TEdSearchFlags flags) {
    if (!flags.Has(sfRegExp))
        return std::string(source);
    std::string result;
    bool inSet = false;
    for (size_t at = 0; at < source.size(); ++at) {
        char c = source[at];
        bool hasNext = at + 1 < source.size();
        // Tested before the set, so that an escaped bracket does not close it. A backslash at the
        // very end is copied as it is.
        if (c == '\\' && hasNext) {
            char next = source[++at];
            // The engine would read these three escapes as operators, so the character is written
            // by its code: "\<" becomes "\x3c".
            result += next == '<' || next == '>' || next == 'd' ? Format("\\x%.2x", int{next}) : std::string{c, next};
        } else if (inSet) {
            result += c;
            inSet = c != ']';
        } else if (c == '[' && hasNext) {
            inSet = true;
            result += c;
            // A bracket right after the opening one is a member and must not end the set, so it is
            // consumed here. "[~a-z]@" becomes "[^a-z]*".
            if (source[at + 1] == '~' || source[at + 1] == ']')
                result += source[++at] == '~' ? '^' : ']';
        } else {
            std::string_view translation = TranslateBriefChar(c);
            result += translation.empty() ? source.substr(at, 1) : translation;
        }
    }
    return result;
}

}  // namespace tavrin
