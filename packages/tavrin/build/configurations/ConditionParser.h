#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Errors.h"

namespace tavrin {

struct EInvalidCondition : Exception {
    using Exception::Exception;
};

/// Takes apart the conditions that the IDE writes: quoted pieces, compared and joined by "and" and "or".
/// It evaluates nothing, and knows far less than a build does.
class TConditionParser {
public:
    enum class TTokenKind { Variable, Literal, Config, Platform, Configuration, Equals, NotEquals, And, Or, Not, End };

    explicit TConditionParser(std::string_view condition = {}) : FCondition(condition) {}

    void SetCondition(std::string_view condition);
    void Reset();
    /// A character that starts no token reads as the end. Throws EInvalidCondition.
    TTokenKind NextToken();
    /// The name of the last macro, or the text of the last literal.
    const std::string& TokenString() const { return FTokenString; }
    size_t TokenPos() const { return FPosition; }
    [[noreturn]] void Error(size_t at) const;

private:
    char Current() const { return FPosition < FCondition.size() ? FCondition[FPosition] : '\0'; }
    bool Accept(char c);
    TTokenKind ReadWord(std::string_view word, TTokenKind kind);
    TTokenKind ReadMacro();
    TTokenKind ReadLiteral();

    std::string FCondition;
    std::string FTokenString;
    size_t FPosition = 0;
    bool FInQuote = false;
};

/// Tells what a property group is for. Its questions throw EInvalidCondition.
class TConfigurationConditionParser : public TConditionParser {
public:
    using TConditionParser::TConditionParser;

    struct TGlobal {
        std::string Name, Key, Platform;
        /// The group holds the values itself, and the key is made up by counting such groups.
        bool OldLayout = false;
    };
    struct TLocal {
        std::string Key, FileName;
    };

    std::optional<TGlobal> IsGlobalConfiguration();
    std::optional<TLocal> IsLocalOverride();

private:
    std::optional<std::string> ComparedLiteral(bool allowNotEquals = false);

    int FConfigurationNumber = 0;
};

}  // namespace tavrin
