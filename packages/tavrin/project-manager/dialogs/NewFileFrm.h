#pragma once

#include <optional>
#include <string>

namespace tavrin {

struct TNewFileChoice {
    /// Without its dot. It may be empty.
    std::string Extension;
    bool AddToProject;
};

/// Asks what a new text file is to be; nothing when cancelled. The settings keep the user's list of extensions.
std::optional<TNewFileChoice> NewFileDialog();

}  // namespace tavrin
