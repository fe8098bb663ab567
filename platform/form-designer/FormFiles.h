#pragma once

#include <string>
#include <string_view>

namespace designer {

/// A form file from the disk, or from the file system of that name that a plug-in added.
std::string ReadFormFile(std::string_view fileName, std::string_view fileSystemId);
void WriteFormFile(std::string_view fileName, std::string_view fileSystemId, std::string_view bytes);

}  // namespace designer
