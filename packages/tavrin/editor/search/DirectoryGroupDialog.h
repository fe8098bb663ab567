#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

/// Edits a ";"-separated list of directories to search, and the directory groups. Cancelling keeps both as they were.
std::optional<std::string> DirectoryGroupDialog(std::string_view directories);
std::optional<std::string> SelectSearchFolder(std::string_view start);

}  // namespace tavrin
