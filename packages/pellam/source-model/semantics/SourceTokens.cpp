#include "pellam/source-model/semantics/SourceTokens.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ranges>

#include "compiler/insight/CodeSymbols.h"
#include "pellam/source-model/scanner/PascalScanner.h"

namespace pellam::semantics {

bool WordIs(std::string_view text, std::string_view word) {
    return ormic::insight::SameIdent(text, word);
}

bool IsWord(const TSourceTokens& tokens, const TSourceToken& token, std::string_view word) {
    return (token.Kind == tk::Ident || token.Kind == tk::Keyword) && WordIs(tokens.TextOf(token), word);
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

void TSourceTokens::FindLines() {
    FLineStarts.assign(1, 0);
    FLineCount = 1;
    const char* const end = FText->data() + FText->size();
    for (const char* at = FText->data(); (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at))));) {
        ++at;
        if (FLineCount++ % LineStride == 0)
            FLineStarts.push_back(int(at - FText->data()));
    }
}

int TSourceTokens::StartOfLine(int line) const {
    const char* const text = FText->data();
    const char* at = text + FLineStarts[size_t((line - 1) / LineStride)];
    for (int more = (line - 1) % LineStride; more > 0; --more)
        at = static_cast<const char*>(std::memchr(at, '\n', size_t(text + FText->size() - at))) + 1;
    return int(at - text);
}

namespace {

/// After a dot the scanner takes a reserved word for a member's name. Where the word starts a later line, the dot is
/// the end of an unfinished line ("L." above "end;"), and the word is the reserved one again, so that the blocks
/// around it still close where they do: the kind of `t` after the token before it.
TToken KindAfter(std::string_view text, const TSourceToken& before, const TSourceToken& t) {
    if (before.Kind != '.' || t.Kind != tk::Ident || text.find('\n', size_t(before.End())) >= size_t(t.Pos))
        return t.Kind;
    const std::string_view word = text.substr(size_t(t.Pos), size_t(t.End() - t.Pos));
    return IsPascalReservedWord(word) ? FindPascalSymbol(word) : t.Kind;
}

void ReservedAfterUnfinishedLine(std::string_view text, std::vector<TSourceToken>& tokens, size_t from, size_t to) {
    for (size_t i = std::max<size_t>(from, 1); i < to; ++i)
        tokens[i].Kind = KindAfter(text, tokens[i - 1], tokens[i]);
}

/// Whether a directive evaluates a condition, which may ask what the code above it declares.
bool AsksCondition(std::string_view directive) {
    directive.remove_prefix(directive.starts_with('{') ? 2 : 3);
    size_t length = 0;
    while (length < directive.size() && std::isalpha(static_cast<unsigned char>(directive[length])))
        ++length;
    const std::string word = ormic::insight::IdentKey(directive.substr(0, length));
    return word == "if" || word == "elseif" || word == "ifc" || word == "elifc";
}

/// Whether a directive leaves the scanner as it was: one for the linker, the resource compiler, a header's writer or
/// the user, which a unit may have by the thousand.
bool LeavesScannerAlone(std::string_view directive) {
    directive.remove_prefix(directive.starts_with('{') ? 2 : 3);
    size_t length = 0;
    while (length < directive.size() && std::isalpha(static_cast<unsigned char>(directive[length])))
        ++length;
    const std::string word = ormic::insight::IdentKey(directive.substr(0, length));
    constexpr std::string_view Idle[] = {"externalsym", "hppemit", "nodefine", "noinclude", "region", "endregion",
                                         "message",     "note",    "hint",     "warning",   "link",   "linklib"};
    return std::ranges::find(Idle, word) != std::end(Idle);
}

/// The tokens that stand in the text from `start` to `end`, as a scan of that span alone cuts them, the first of kind
/// `first`: as many as `into` holds. None where macros are on.
size_t CutSpanAgain(std::string_view text, int start, int end, TToken first, std::span<TSourceToken> into) {
    const TLentScanner lent;
    TPascalScanner& scanner = *lent;
    scanner.StartScannerPlainCode(std::string(text.substr(size_t(start), size_t(end - start))));
    size_t count = 0;
    TSourceToken before;
    for (TToken t = scanner.TokenToSymbol(); t != tk::EndOfFile && count < into.size(); t = scanner.NextSymbol()) {
        if (scanner.MacrosOn() || scanner.MacroUse()) {
            count = 0;
            break;
        }
        TSourceToken token(t, scanner.GetTokenPos() + start, scanner.GetSourcePos() + start);
        token.Kind = count == 0 ? first : KindAfter(text, before, token);
        into[count++] = token;
        before = token;
    }
    scanner.StopScanner();
    return count;
}

}  // namespace

TSourceTokens::TSourceTokens(std::string text, std::string_view fileName, size_t cutAgainAbove)
    : TSourceTokens(std::make_shared<const std::string>(std::move(text)), fileName, cutAgainAbove) {}

TSourceTokens::TSourceTokens(std::shared_ptr<const std::string> text, std::string_view fileName, size_t cutAgainAbove)
    : FText(std::move(text)), FCutAgain(FText->size() > cutAgainAbove), FFileName(fileName) {
    FindLines();

    TPascalScanner scanner;
    // Its conditions are those of the file: of its project's symbols, and of the units that the compiler finds from it.
    scanner.SetTextOrigin(FFileName);
    scanner.OnComment = [this](const TComment& c) {
        if (c.End <= c.Start)
            return;
        const std::string_view whole = std::string_view(*FText).substr(size_t(c.Start), size_t(c.End - c.Start));
        // Directives steer the scanner; they describe nothing, but the mode tells the names that every unit has.
        if (whole.starts_with("{$") || whole.starts_with("(*$")) {
            FDirectives.emplace_back(c.Start, c.End);
            FTokens.KeepRunFilling();
            if (FMode.empty())
                FMode = ModeOf(whole.substr(whole[0] == '{' ? 2 : 3));
            return;
        }
        FComments.emplace_back(c.Start, c.End, c.StartText, size_t(std::max(0, c.EndText - c.StartText)),
                               whole.starts_with("//"));
    };
    scanner.StartScannerText(*FText);
    // Pascal has a token every four or five bytes; room for one every two is never outgrown by code, so the list is
    // not copied as it grows (at a million lines that copy held both lists at once), and the pages left unused are
    // never touched. Tokens cut again when read need none.
    if (FCutAgain)
        FTokens.CutAgainWhenRead(*FText, CutSpanAgain);
    else
        FTokens.reserve(FText->size() / 2 + 16);
    TSourceToken before;
    for (TToken t = scanner.TokenToSymbol(); t != tk::EndOfFile; t = scanner.NextSymbol()) {
        if (const auto use = scanner.MacroUse())
            FExpanded.emplace_back(FTokens.size(), *use);
        if (scanner.MacrosOn() || scanner.MacroUse())
            FTokens.KeepRunFilling();
        TSourceToken token(t, scanner.GetTokenPos(), scanner.GetSourcePos());
        token.Kind = KindAfter(*FText, before, token);
        FTokens.push_back(token);
        before = token;
        FMacrosOn = FMacrosOn || scanner.MacrosOn();
    }
    scanner.StopScanner();
    FAwaitsUnitNames = scanner.AwaitsUnitNames();
    FUnitNamesAsked = scanner.UnitNamesAsked();
    // A comment still open at the end runs to it: what is typed inside is no code.
    size_t rest = FTokens.empty() ? 0 : size_t(FTokens.back().End());
    for (const auto& c : FComments)
        rest = std::max(rest, size_t(c.End));
    rest = std::min(FText->find_first_not_of(" \t\r\n", rest), FText->size());
    if (const std::string_view open = std::string_view(*FText).substr(rest);
        open.starts_with('{') || open.starts_with("(*"))
        FComments.emplace_back(int(rest), int(FText->size()), int(rest) + (open.front() == '{' ? 1 : 2),
                               open.size() - (open.front() == '{' ? 1 : 2), false);
    std::sort(FComments.begin(), FComments.end(), [](auto& a, auto& b) { return a.Start < b.Start; });
}

std::shared_ptr<const TSourceTokens> TSourceTokens::AfterEdit(const TSourceTokens& previous,
                                                              std::shared_ptr<const std::string>& text, size_t first,
                                                              size_t last, ptrdiff_t shift) {
    const auto& old = previous.FTokens;
    if (previous.FMacrosOn || !previous.FExpanded.empty() || last >= old.size() || first > last)
        return nullptr;
    const int start = old[first].Pos, oldEnd = old[last].End(), newEnd = int(oldEnd + shift);
    if (newEnd <= start || size_t(newEnd) > text->size())
        return nullptr;
    // The scanner's state at the block is what the directives above it made it: they are scanned in front of it.
    std::string scanned;
    for (const auto& [from, to] : previous.FDirectives) {
        if (to > start)
            break;
        const std::string_view directive = std::string_view(*previous.FText).substr(size_t(from), size_t(to - from));
        if (AsksCondition(directive))
            return nullptr;
        scanned.append(directive).push_back('\n');
    }
    if (std::ranges::any_of(previous.FDirectives, [&](const auto& d) { return d.second > start && d.first < oldEnd; }))
        return nullptr;
    const int offset = start - int(scanned.size());
    scanned.append(std::string_view(*text).substr(size_t(start), size_t(newEnd - start)));

    std::vector<TSourceToken> block;
    std::vector<TSourceComment> comments;
    bool directive = false;
    TPascalScanner scanner;
    scanner.SetTextOrigin(previous.FFileName);
    scanner.OnComment = [&](const TComment& c) {
        if (c.End <= c.Start || c.Start + offset < start)
            return;
        const std::string_view whole = std::string_view(scanned).substr(size_t(c.Start), size_t(c.End - c.Start));
        directive = directive || whole.starts_with("{$") || whole.starts_with("(*$");
        comments.emplace_back(c.Start + offset, c.End + offset, c.StartText + offset,
                              size_t(std::max(0, c.EndText - c.StartText)), whole.starts_with("//"));
    };
    scanner.StartScannerString(scanned);
    for (TToken t = scanner.TokenToSymbol(); t != tk::EndOfFile && !directive; t = scanner.NextSymbol()) {
        if (scanner.MacrosOn() || scanner.MacroUse())
            return nullptr;
        block.push_back({t, scanner.GetTokenPos() + offset, scanner.GetSourcePos() + offset});
    }
    scanner.StopScanner();
    ReservedAfterUnfinishedLine(*text, block, 1, block.size());
    // The block must be cut as before at both ends, its END where the edit moved it.
    if (directive || block.empty() || block.front().Kind != old[first].Kind || block.front().Pos != start ||
        block.front().End() != old[first].End() || block.back().Kind != tk::End ||
        block.back().Pos != old[last].Pos + shift || block.back().End() != newEnd)
        return nullptr;

    std::shared_ptr<TSourceTokens> tokens(new TSourceTokens);
    tokens->FText = std::move(text);
    tokens->FMode = previous.FMode;
    tokens->FCutAgain = previous.FCutAgain;
    // The conditions outside the block went as they went before.
    tokens->FFileName = previous.FFileName;
    tokens->FAwaitsUnitNames = previous.FAwaitsUnitNames;
    tokens->FUnitNamesAsked = previous.FUnitNamesAsked;
    tokens->FindLines();
    for (const auto& [from, to] : previous.FDirectives)
        tokens->FDirectives.emplace_back(from < start ? from : int(from + shift), to < start ? to : int(to + shift));
    auto& now = tokens->FTokens;
    if (tokens->FCutAgain) {
        now.CutAgainWhenRead(*tokens->FText, CutSpanAgain);
        // The runs before the block stand in the same text, and those behind it in the text moved by the edit. The
        // list is made whole again once edits have left many runs short. A run with a directive before one of its
        // tokens keeps its tokens, as the scan of the whole text had them.
        constexpr size_t MostShortRuns = 64;
        const bool takeRuns = old.ShortRuns() < MostShortRuns;
        const size_t taken = takeRuns ? now.TakeRunsBefore(old, first) : 0;
        const size_t behind = takeRuns ? old.RunStartFrom(last + 1) : old.size();
        auto nextDirective = std::ranges::lower_bound(tokens->FDirectives, taken ? now[taken - 1].End() : 0, {},
                                                      [](const auto& d) { return d.first; });
        auto add = [&](const TSourceToken& t) {
            for (; nextDirective != tokens->FDirectives.end() && nextDirective->first < t.Pos; ++nextDirective)
                now.KeepRunFilling();
            now.push_back(t);
        };
        for (size_t i = taken; i < first; ++i)
            add(old[i]);
        for (const TSourceToken& t : block)
            add(t);
        for (size_t i = last + 1; i < behind; ++i) {
            const TSourceToken t = old[i];
            add({t.Kind, int(t.Pos + shift), int(t.End() + shift)});
        }
        now.TakeRunsBehind(old, behind, shift);
    } else {
        now.reserve(old.size() - (last - first + 1) + block.size());
        for (size_t i = 0; i < first; ++i)
            now.push_back(old[i]);
        for (const TSourceToken& t : block)
            now.push_back(t);
        for (size_t i = last + 1; i < old.size(); ++i) {
            const TSourceToken t = old[i];
            now.push_back({t.Kind, int(t.Pos + shift), int(t.End() + shift)});
        }
    }
    auto moved = [](const TSourceComment& c, ptrdiff_t by) {
        return TSourceComment(int(c.Start + by), int(c.End + by), int(c.TextStart + by), c.TextLength, c.Line);
    };
    for (const auto& c : previous.FComments)
        if (c.End <= start)
            tokens->FComments.push_back(moved(c, 0));
    tokens->FComments.insert(tokens->FComments.end(), comments.begin(), comments.end());
    for (const auto& c : previous.FComments)
        if (c.Start >= oldEnd)
            tokens->FComments.push_back(moved(c, shift));
    return tokens;
}

int TSourceTokens::LineOf(int position) const {
    const auto after = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), position);
    if (after == FLineStarts.begin())
        return 0;
    // The lines that start at or before the position: those of the stride before it, and one for each line break
    // between the stride's start and the position.
    const size_t stride = size_t(after - FLineStarts.begin()) - 1;
    const int from = FLineStarts[stride];
    const int to = std::min(position, int(FText->size()));
    const auto breaks = std::count(FText->begin() + from, FText->begin() + std::max(from, to), '\n');
    return int(stride) * LineStride + 1 + int(breaks);
}

int TSourceTokens::ColumnOf(int position) const {
    return LineAndColumnOf(position).second;
}

std::pair<int, int> TSourceTokens::LineAndColumnOf(int position) const {
    const int line = LineOf(position);
    return {line, position - StartOfLine(line) + 1};
}

int TSourceTokens::PositionOf(int line, int column) const {
    if (line < 1)
        return 0;
    if (line > FLineCount)
        return int(FText->size());
    const int start = StartOfLine(line);
    const auto lineEnd = std::string_view(*FText).find('\n', size_t(start));
    int end = lineEnd == std::string_view::npos ? int(FText->size()) : int(lineEnd);
    if (end > start && (*FText)[size_t(end - 1)] == '\r')
        --end;
    return std::clamp(start + std::max(column, 1) - 1, start, end);
}

std::pair<int, int> TSourceTokens::WrittenAt(size_t token) const {
    const auto expanded = std::ranges::lower_bound(FExpanded, token, {}, [](const auto& e) { return e.first; });
    if (expanded != FExpanded.end() && expanded->first == token)
        return expanded->second;
    return {FTokens[token].Pos, FTokens[token].End()};
}

size_t TSourceTokens::TokenAt(int position) const {
    if (FExpanded.empty())
        return FTokens.FirstAtOrAfter(position);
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
                                                          (position == 0 || (*FText)[size_t(position - 1)] != '\n'))))
            return true;
    }
    const size_t i = TokenAt(position);
    if (i > 0) {
        const auto& t = FTokens[i - 1];
        if (t.Kind == tk::StringLiteral && position > t.Pos && position < t.End())
            return true;
        if (t.Kind == tk::StringLiteral && position == t.End()) {
            const auto literal = TextOf(t);
            if (literal.size() < 2 || literal.back() != '\'')
                return true;
        }
    }
    return false;
}

std::string TSourceTokens::DirectivesBefore(int position) const {
    std::string directives;
    for (const auto& [from, to] : FDirectives) {
        if (to > position)
            break;
        const std::string_view directive = std::string_view(*FText).substr(size_t(from), size_t(to - from));
        if (!LeavesScannerAlone(directive))
            directives.append(directive).push_back('\n');
    }
    return directives;
}

std::string TSourceTokens::CommentAbove(int position) const {
    auto blanks = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            if (!std::isspace(static_cast<unsigned char>((*FText)[size_t(i)])))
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
        std::string_view part = TextOf(FComments[i]);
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
