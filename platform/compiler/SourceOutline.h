#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "compiler/CompResult.h"

namespace ormic {

/// What a Pascal source refers to. Conditionals are not evaluated, so it has the references of all branches. Every
/// view is a part of the source's text.
struct TSourceOutline {
    /// Read by the installed reader; throws when there is none.
    explicit TSourceOutline(std::string_view text);
    /// Empty, for a reader to fill.
    TSourceOutline() = default;

    struct TUnitReference {
        std::string_view Name;
        /// All of "in 'file'", and the name in its quotes.
        std::string_view InClause, QuotedFile;
    };
    struct TDirective {
        std::string_view Whole, Name, Argument;
    };

    TMainFileKind Kind = TMainFileKind::Program;
    /// The first word of the heading, and the name after it.
    std::string_view Keyword, Name;
    /// Those that it uses or, in a package, contains.
    std::vector<TUnitReference> Units;
    std::vector<TDirective> Directives;

    std::string_view ContainsKeyword, RequiresClause;
    std::vector<std::string_view> Requires;
};

/// Fills the outline of a text. It is called on any thread, for the main source of each build.
using TSourceOutlineReader = std::function<void(std::string_view text, TSourceOutline& outline)>;
/// The Pascal personality installs the reader of its source model when it starts, and an empty one when it ends, so
/// that the compiler reads a main source as the project manager does. Not while a build runs.
void SetSourceOutlineReader(TSourceOutlineReader reader);

}  // namespace ormic
