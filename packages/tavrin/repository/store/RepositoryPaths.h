#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Where the object repository lives. The installation is never written to: unless the options name a folder, the user
/// gets a copy of what is shipped when it is first asked for.
namespace tavrin {

/// The folder of the stored templates, with a trailing delimiter.
std::string GalleryDir();
std::string ObjectRepositoryFileName();

/// The file of that name in the folder for the user's language beside it, if there is one; else the name as it is.
std::string LocalizedFile(std::string_view fileName);
/// That folder within a directory.
std::optional<std::string> LocalizedDirectory(std::string_view directory);

}  // namespace tavrin
