/*
 * Splits a condition into tokens and recognizes in them the few shapes that name a configuration,
 * its part for a platform or a single file. NextToken moves FPosition forward and leaves the text
 * of the last macro or literal in FTokenString, which the following call clears, so a caller
 * copies it first. FInQuote has to survive between calls, because one quoted string may give
 * several tokens. Both questions begin with Reset, so they can be asked one after the other about
 * the same condition.
 */
#include "tavrin/build/configurations/ConditionParser.h"

#include "base/Format.h"
#include "base/Text.h"

namespace tavrin {

using enum TConditionParser::TTokenKind;

void TConditionParser::SetCondition(std::string_view condition) {
    FCondition = condition;
    Reset();
}

void TConditionParser::Reset() {
    FPosition = 0;
    FInQuote = false;
}

void TConditionParser::Error(size_t at) const {
    throw EInvalidCondition(Format("Invalid condition \"%s\" at position %d\"", FCondition, at));
}

bool TConditionParser::Accept(char c) {
    if (Current() != c)
        return false;
    ++FPosition;
    return true;
}

TConditionParser::TTokenKind TConditionParser::NextToken() {
    FTokenString.clear();
    // A quote flips FInQuote, and a bar inside quotes starts the next piece.
    // '$(Configuration)|$(Platform)' gives Configuration at the opening quote and Platform at the
    // bar; the call after that skips the closing quote.
    for (char c; (c = Current()) == ' ' || c == '\'' || c == '|';) {
        ++FPosition;
        FInQuote ^= c == '\'';
        if (FInQuote && c != ' ')
            return Current() == '$' ? ReadMacro() : ReadLiteral();
    }
    switch (AsciiLower(Current())) {
        case '$':
            if (!FInQuote)
                Error(FPosition);
            return ReadMacro();
        case '=':
            ++FPosition;
            if (!Accept('='))
                Error(FPosition);
            return Equals;
        case '!':
            if (FInQuote)
                Error(FPosition);
            ++FPosition;
            return Accept('=') ? NotEquals : Not;
        case 'a': return ReadWord("and", And);
        case 'o': return ReadWord("or", Or);
        default: return End;
    }
}

TConditionParser::TTokenKind TConditionParser::ReadWord(std::string_view word, TTokenKind kind) {
    const size_t start = FPosition;
    // For the last word find gives npos, which min turns into the end of the text.
    FPosition = std::min(FCondition.find(' ', start), FCondition.size());
    if (!SameText(FCondition.substr(start, FPosition - start), word))
        Error(start);
    return kind;
}

TConditionParser::TTokenKind TConditionParser::ReadMacro() {
    ++FPosition;
    if (!Accept('('))
        Error(FPosition);
    const size_t start = FPosition;
    FPosition = std::min(FCondition.find_first_of(")'", start), FCondition.size());
    FTokenString = FCondition.substr(start, FPosition - start);
    if (!Accept(')'))
        Error(start);
    constexpr TTokenKind kinds[] = {Variable, Config, Platform, Configuration};
    // IndexText gives -1 for other names, which makes the index 0 and so Variable. Both lists must
    // keep the same order.
    return kinds[1 + IndexText(FTokenString, {"Config", "Platform", "Configuration"})];
}

TConditionParser::TTokenKind TConditionParser::ReadLiteral() {
    const size_t start = FPosition;
    FPosition = std::min(FCondition.find_first_of("'|", start), FCondition.size());
    FTokenString = FCondition.substr(start, FPosition - start);
    // The closing quote is consumed here, so FInQuote has to be cleared here too. After a bar the
    // string is still open.
    if (Accept('\''))
        FInQuote = false;
    else if (!Accept('|'))
        Error(start);
    return Literal;
}

/// What the macro just read is compared with.
std::optional<std::string> TConfigurationConditionParser::ComparedLiteral(bool allowNotEquals) {
    const TTokenKind comparison = NextToken();
    // An empty literal counts as found: '' returns an empty string, not nullopt.
    if ((comparison == Equals || (allowNotEquals && comparison == NotEquals)) && NextToken() == Literal)
        return TokenString();
    return std::nullopt;
}

auto TConfigurationConditionParser::IsGlobalConfiguration() -> std::optional<TGlobal> {
    Reset();
    TGlobal found;
    // The last variable compared becomes the key. In '$(Platform)'=='Win32' and '$(Cfg_1)'=='true'
    // or '$(Cfg_1_Win32)'!='' it is first Cfg_1, then Cfg_1_Win32.
    for (TTokenKind token; (token = NextToken()) != End;) {
        if (token == Variable) {
            found.Key = TokenString();
            if (!ComparedLiteral(true))
                found.Key.clear();
        } else if (token == Config) {
            found.Name = ComparedLiteral().value_or(found.Name);
        } else if (token == Platform) {
            found.Platform = ComparedLiteral().value_or(found.Platform);
        } else if (token == Configuration) {
            const auto name = NextToken() == Platform ? ComparedLiteral() : std::nullopt;
            if (!name)
                Error(TokenPos());
            // Reset leaves the counter alone, so one parser numbers the old groups of a whole
            // file.
            return TGlobal{.Name = *name, .Key = Format("Cfg_%d", ++FConfigurationNumber), .OldLayout = true};
        }
    }
    if (found.Key.empty() || (found.Name.empty() && found.Platform.empty()))
        return std::nullopt;
    return found;
}

auto TConfigurationConditionParser::IsLocalOverride() -> std::optional<TLocal> {
    Reset();
    TLocal found;
    for (TTokenKind token; (token = NextToken()) != End;) {
        if (token != Variable)
            continue;
        if (SameText(TokenString(), "FileToCompile")) {
            found.FileName = ComparedLiteral().value_or(found.FileName);
            continue;
        }
        found.Key = TokenString();
        // Demands '$(key)'!='' and then And. The condition of a plain value group fails here, as
        // End comes in place of And.
        if (NextToken() != NotEquals || NextToken() != Literal || !TokenString().empty() || NextToken() != And)
            return std::nullopt;
    }
    if (found.Key.empty() || found.FileName.empty())
        return std::nullopt;
    return found;
}

}  // namespace tavrin
