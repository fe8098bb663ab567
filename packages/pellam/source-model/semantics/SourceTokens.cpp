#include "pellam/source-model/semantics/SourceTokens.h"

#include <algorithm>
#include <cctype>
#include <ranges>

#include "compiler/insight/CodeSymbols.h"
#include "pellam/source-model/scanner/PascalScanner.h"

namespace pellam::semantics {

bool WordIs(std::string_view text, std::string_view word) {
    return ormic::insight::SameIdent(text, word);
}

namespace {

/// The mode that "mode objfpc}" sets, in lower case; empty for another directive.
std::string ModeOf(std::string_view directive) {
    auto word = [&directive] {
        while (!directive.empty() && std::isspace(static_cast<unsigned char>(directive.front())))
            directive.remove_prefix(1);
        size_t length = 0;
        while (length < directive.size() &&
               (std::isalnum(static_cast<unsigned char>(directive[length])) || directive[length] == '_'))
            ++length;
        const std::string_view found = directive.substr(0, length);
        directive.remove_prefix(length);
        return found;
    };
    if (!WordIs(word(), "mode"))
        return {};
    return ormic::insight::IdentKey(word());
}

}  // namespace

TSourceTokens::TSourceTokens(std::string text, std::string_view /*fileName*/) : FText(std::move(text)) {
    FLineStarts.push_back(0);
    for (size_t i = 0; i < FText.size(); ++i)
        if (FText[i] == '\n')
            FLineStarts.push_back(int(i + 1));

    TPascalScanner scanner;
    scanner.OnComment = [this](const TComment& c) {
        if (c.End <= c.Start)
            return;
        const std::string_view whole = std::string_view(FText).substr(size_t(c.Start), size_t(c.End - c.Start));
        // Directives steer the scanner; they describe nothing, but the mode tells the names that every unit has.
        if (whole.starts_with("{$") || whole.starts_with("(*$")) {
            if (FMode.empty())
                FMode = ModeOf(whole.substr(whole[0] == '{' ? 2 : 3));
            return;
        }
        FComments.push_back(
            {c.Start, c.End,
             std::string_view(FText).substr(size_t(c.StartText), size_t(std::max(0, c.EndText - c.StartText))),
             whole.starts_with("//")});
    };
    scanner.StartScannerString(FText);
    FTokens.reserve(FText.size() / 5);
    for (TToken t = scanner.TokenToSymbol(); t != tk::EndOfFile; t = scanner.NextSymbol()) {
        if (const auto use = scanner.MacroUse())
            FExpanded.emplace_back(FTokens.size(), *use);
        FTokens.push_back({t, scanner.GetTokenPos(), scanner.GetSourcePos()});
    }
    scanner.StopScanner();
    // After a dot the scanner takes a reserved word for a member's name. Where the word starts a later line, the
    // dot is the end of an unfinished line ("L." above "end;"), and the word is the reserved one again, so that the
    // blocks around it still close where they do.
    for (size_t i = 1; i < FTokens.size(); ++i) {
        auto& t = FTokens[i];
        const auto& dot = FTokens[i - 1];
        if (dot.Kind != '.' || t.Kind != tk::Ident)
            continue;
        if (FText.find('\n', size_t(dot.End)) >= size_t(t.Pos))
            continue;
        const std::string_view word = TextOf(t);
        if (IsPascalReservedWord(word))
            t.Kind = FindPascalSymbol(word);
    }
    // A comment still open at the end runs to it: what is typed inside is no code.
    size_t rest = FTokens.empty() ? 0 : size_t(FTokens.back().End);
    for (const auto& c : FComments)
        rest = std::max(rest, size_t(c.End));
    rest = std::min(FText.find_first_not_of(" \t\r\n", rest), FText.size());
    if (const std::string_view open = std::string_view(FText).substr(rest);
        open.starts_with('{') || open.starts_with("(*"))
        FComments.push_back({int(rest), int(FText.size()), open.substr(open.front() == '{' ? 1 : 2), false});
    std::sort(FComments.begin(), FComments.end(), [](auto& a, auto& b) { return a.Start < b.Start; });
}

int TSourceTokens::LineOf(int position) const {
    auto it = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), position);
    return int(it - FLineStarts.begin());
}

int TSourceTokens::ColumnOf(int position) const {
    const int line = LineOf(position);
    return position - FLineStarts[size_t(line - 1)] + 1;
}

int TSourceTokens::PositionOf(int line, int column) const {
    if (line < 1)
        return 0;
    if (size_t(line) > FLineStarts.size())
        return int(FText.size());
    const int start = FLineStarts[size_t(line - 1)];
    int end = size_t(line) < FLineStarts.size() ? FLineStarts[size_t(line)] - 1 : int(FText.size());
    if (end > start && FText[size_t(end - 1)] == '\r')
        --end;
    return std::clamp(start + std::max(column, 1) - 1, start, end);
}

std::pair<int, int> TSourceTokens::WrittenAt(size_t token) const {
    const auto expanded = std::ranges::lower_bound(FExpanded, token, {}, [](const auto& e) { return e.first; });
    if (expanded != FExpanded.end() && expanded->first == token)
        return expanded->second;
    return {FTokens[token].Pos, FTokens[token].End};
}

size_t TSourceTokens::TokenAt(int position) const {
    if (FExpanded.empty()) {
        auto it = std::lower_bound(FTokens.begin(), FTokens.end(), position,
                                   [](const TSourceToken& t, int p) { return t.Pos < p; });
        return size_t(it - FTokens.begin());
    }
    const auto indexes = std::views::iota(size_t{0}, FTokens.size());
    return *std::ranges::partition_point(indexes, [&](size_t i) { return WrittenAt(i).first < position; });
}

bool TSourceTokens::InCommentOrString(int position) const {
    auto c = std::upper_bound(FComments.begin(), FComments.end(), position,
                              [](int p, const TSourceComment& c) { return p < c.Start; });
    if (c != FComments.begin()) {
        --c;
        // Inside it, or at the end of a line comment, which goes on while the user types.
        if (position > c->Start && (position < c->End || (c->Line && position == c->End &&
                                                          (position == 0 || FText[size_t(position - 1)] != '\n'))))
            return true;
    }
    const size_t i = TokenAt(position);
    if (i > 0) {
        const auto& t = FTokens[i - 1];
        if (t.Kind == tk::StringLiteral && position > t.Pos && position < t.End)
            return true;
        if (t.Kind == tk::StringLiteral && position == t.End) {
            const auto literal = TextOf(t);
            if (literal.size() < 2 || literal.back() != '\'')
                return true;
        }
    }
    return false;
}

std::string TSourceTokens::CommentAbove(int position) const {
    auto blanks = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            if (!std::isspace(static_cast<unsigned char>(FText[size_t(i)])))
                return false;
        return true;
    };
    auto c = std::upper_bound(FComments.begin(), FComments.end(), position,
                              [](int p, const TSourceComment& c) { return p < c.Start; });
    if (c == FComments.begin())
        return {};
    size_t last = size_t(c - FComments.begin()) - 1;
    if (FComments[last].End > position || !blanks(FComments[last].End, position))
        return {};
    // A run of line comments above is one comment.
    size_t first = last;
    while (FComments[first].Line && first > 0 && FComments[first - 1].Line &&
           blanks(FComments[first - 1].End, FComments[first].Start))
        --first;
    std::string text;
    for (size_t i = first; i <= last; ++i) {
        std::string_view part = FComments[i].Text;
        while (!part.empty() && (part.front() == '/' || part.front() == ' '))
            part.remove_prefix(1);
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back())))
            part.remove_suffix(1);
        if (!text.empty())
            text += '\n';
        text += part;
    }
    return text;
}

}  // namespace pellam::semantics
