#pragma once

#include <optional>
#include <string>

namespace tavrin {

struct TAddModuleChoice {
    /// The user would rather pick a file.
    bool Browse = false;
    /// Otherwise an identifier that is no reserved word.
    std::string ModuleName;
};

/// The Add Module dialog; nothing when cancelled.
std::optional<TAddModuleChoice> AddModuleDialog();

}  // namespace tavrin
