#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pellam {

/// What the expression of an `{$IF}` directive may ask about the source at that point.
struct TCompileTimeNames {
    /// Whether a conditional symbol is defined.
    std::function<bool(std::string_view)> Defined;
    /// Whether a Pascal name is declared, as far as the reader knows.
    std::function<bool(std::string_view)> Declared;
    /// The text that a macro or compile-time constant stands for; nothing for a name that has no value.
    std::function<std::optional<std::string>(std::string_view)> Value;
};

/// Evaluates the expression of an `{$IF}` or `{$ELSEIF}` as the compiler does: `defined`, `undefined`, `declared`,
/// `sizeof` of the basic types, numbers, strings, comparisons, arithmetic, `in` a set, and `and`, `or`, `xor`, `not`.
/// Nothing for an expression that the compiler rejects (a name without a value, a type mismatch, a syntax error);
/// the compiler then skips the code.
std::optional<bool> EvaluateCondition(std::string_view expression, const TCompileTimeNames& names);

}  // namespace pellam
