/*
 * Decides a condition by recursive descent: the parser takes tokens off the front of FRest, with
 * one method per grammar level, and computes the result as it goes, without building a tree.
 * Operands are cut out of the raw attribute text and expanded afterwards, so a quote or an "and"
 * in a property's value cannot change the structure. FDecided is passed down the recursion; in a
 * part that can no longer change the result it turns off expansion and type errors, while the
 * syntax there is still checked.
 */
#include "msbuild/Condition.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"

namespace msbuild {
namespace {

constexpr int MaxNesting = 100;

bool IsWordChar(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '-';
}

std::optional<double> ParseNumber(std::string_view text) {
    if (auto integer = StartsText(text, "0x") ? TryStrToInt64(text) : std::nullopt)
        return static_cast<double>(*integer);
    // Just signs, points and digits get as far as TryStrToFloat, so "1e5", "inf" and "nan" are not
    // numbers here. A malformed "0x" text ends here too and fails on its "x".
    return text.find_first_not_of("+-.0123456789") == text.npos ? TryStrToFloat(text) : std::nullopt;
}

/// Evaluates as it parses:
///     Or = And {"or" And}      And = Factor {"and" Factor}
///     Factor = "!" Factor | "(" Or ")" | Function "(" Operand ")" | Operand [Comparison Operand]
class TConditionParser {
public:
    TConditionParser(const TExpander& expander, std::string_view directory)
        : FExpander(expander), FDirectory(directory), FRest(Text()) {}

    bool Evaluate() {
        bool result = Or();
        if (!TrimView(FRest).empty())
            FailAtRest();
        return result;
    }

private:
    const std::string& Text() const { return FExpander.Element()["Condition"]; }

    [[noreturn]] void Fail(std::string_view reason) const {
        FExpander.Element().Fail(Format("Error in the condition \"%s\": %s.", Text(), reason));
    }
    [[noreturn]] void FailAtRest() const {
        Fail(TrimView(FRest).empty() ? "it ends too early" : Format("\"%s\" is not expected", TrimView(FRest)));
    }

    // Leaves FRest without leading blanks even when the token is absent; Comparison relies on that
    // when it looks at the next character directly.
    bool Accept(std::string_view token) {
        FRest = TrimView(FRest);
        if (!StartsText(FRest, token))
            return false;
        // A token made of letters must end where the word ends, else "or" would match the start of
        // "order".
        if (IsWordChar(token.back()) && FRest.size() > token.size() && IsWordChar(FRest[token.size()]))
            return false;
        FRest.remove_prefix(token.size());
        return true;
    }

    void Expect(std::string_view token) {
        if (!Accept(token))
            FailAtRest();
    }

    bool Or() {
        bool result = And();
        while (Accept("or")) {
            // The right side has to be read even when the left is true, because FRest must move
            // past it. In "'$(A)' == '' or $(A) > 5" with an empty A, the second comparison is
            // parsed but cannot fail for want of a number.
            TScopedValue decided(FDecided, FDecided || result);
            result |= And();
        }
        return result;
    }

    bool And() {
        bool result = Factor();
        while (Accept("and")) {
            TScopedValue decided(FDecided, FDecided || !result);
            result &= Factor();
        }
        return result;
    }

    bool Factor() {
        TScopedValue nested(FNesting, FNesting + 1);
        // Counts depth, not length: each "!" and "(" adds a level, while "a and b and c" stays on
        // one. This bounds the recursion.
        if (FNesting > MaxNesting)
            Fail("it is nested too deeply");
        // Negates the whole comparison that follows: "!'a' == 'b'" means not ('a' == 'b'), which
        // is true.
        if (Accept("!"))
            return !Factor();
        if (Accept("(")) {
            bool result = Or();
            Expect(")");
            return result;
        }
        if (Accept("Exists"))
            return GetFileInfo(ResolvePath(Trim(Argument()), FDirectory)).has_value();
        if (Accept("HasTrailingSlash"))
            return NativePath(Argument()).ends_with('/');
        return Comparison();
    }

    std::string Argument() {
        Expect("(");
        std::string value = Operand();
        Expect(")");
        return value;
    }

    bool Comparison() {
        std::string left = Operand();
        if (Accept("=="))
            return Equal(left, Operand());
        if (Accept("!="))
            return !Equal(left, Operand());
        // The two-character signs are tried before "<" and ">". Otherwise "<" would match the
        // start of "<=" and leave a "=" that no operand can start with.
        if (Accept("<="))
            return Number(left) <= Number(Operand());
        if (Accept(">="))
            return Number(left) >= Number(Operand());
        if (Accept("<"))
            return Number(left) < Number(Operand());
        if (Accept(">"))
            return Number(left) > Number(Operand());
        // Reports a lone "=" or an unknown function as a syntax error, rather than complaining
        // that the word before it is not Boolean.
        if (FRest.starts_with('=') || FRest.starts_with('('))
            FailAtRest();
        auto value = ParseBoolean(left);
        if (!value && !FDecided)
            Fail(Format("\"%s\" is neither true nor false", left));
        return value.value_or(false);
    }

    static bool Equal(std::string_view left, std::string_view right) {
        // Text that differs may still be equal as a number: "1.0" equals "1". If just one side is
        // a number, they differ.
        return SameText(left, right) || (ParseNumber(left) && ParseNumber(left) == ParseNumber(right));
    }

    double Number(std::string_view text) const {
        auto value = ParseNumber(text);
        if (!value && !FDecided)
            Fail(Format("\"%s\" is not a number", text));
        return value.value_or(0);
    }

    /// A quoted text, or a run of references and word characters.
    std::string Operand() {
        bool quoted = Accept("'");
        size_t length = 0;
        while (length < FRest.size()) {
            // A reference is passed over whole, so the quotes in '@(A->'%(Filename).o')' do not
            // end the operand.
            if (size_t reference = ReferenceLength(FRest.substr(length)))
                length += reference;
            else if (quoted ? FRest[length] != '\'' : IsWordChar(FRest[length]))
                ++length;
            else
                break;
        }
        std::string_view text = FRest.substr(0, length);
        FRest.remove_prefix(length);
        if (quoted)
            Expect("'");
        else if (text.empty())
            FailAtRest();
        // Unescaping comes last, so that an escaped character is compared as plain text.
        return FDecided ? "" : Unescape(FExpander.Expand(text));
    }

    const TExpander& FExpander;
    std::string_view FDirectory;
    std::string_view FRest;
    /// While set, the outcome is known already, and only the form is checked.
    bool FDecided = false;
    int FNesting = 0;
};

}  // namespace

bool ConditionHolds(const TExpander& expander, std::string_view directory) {
    // Without this, a blank condition would reach Operand and fail as ending too early.
    if (TrimView(expander.Element()["Condition"]).empty())
        return true;
    return TConditionParser(expander, directory.empty() ? expander.State().Directory : directory).Evaluate();
}

std::optional<bool> ParseBoolean(std::string_view text) {
    if (IndexText(TrimView(text), {"true", "on", "yes"}) >= 0)
        return true;
    if (IndexText(TrimView(text), {"false", "off", "no"}) >= 0)
        return false;
    return std::nullopt;
}

}  // namespace msbuild
