#pragma once

#include <optional>

#include "base/Text.h"

/// Where the debugger finds the symbols of a module: "module=path" lines in the user's order.
namespace tavrin {

class TSymbolTableList {
public:
    explicit TSymbolTableList(TStrings lines = {}) : FLines(std::move(lines)) {}

    const TStrings& Lines() const { return FLines; }
    std::string ModuleName(size_t row) const;
    std::string Path(size_t row) const;

    /// Each answers the row to select afterwards, or nothing.
    size_t Add(std::string_view module, std::string_view path);
    size_t Replace(size_t row, std::string_view module, std::string_view path);
    std::optional<size_t> Delete(size_t row);
    /// With its neighbour above, or below; nothing when there is none.
    std::optional<size_t> Move(size_t row, bool up);

private:
    TStrings FLines;
};

/// Asks for a module and the path of its symbols; an empty module name is refused. Nothing when cancelled.
std::optional<std::pair<std::string, std::string>> AddEditSymbolTablePath(std::string_view module,
                                                                         std::string_view path);

}  // namespace tavrin
