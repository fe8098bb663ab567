#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace designer {

/// A form file from the disk, or from the file system of that name that a plug-in added.
std::string ReadFormFile(std::string_view fileName, std::string_view fileSystemId);
/// A form file on the disk holds the bytes on return and reaches the disk aside, as WriteFileAside saves it, `undone`
/// running should the old file have to come back.
void WriteFormFile(std::string_view fileName, std::string_view fileSystemId, std::string_view bytes,
                   std::function<void()> undone = {});

}  // namespace designer
