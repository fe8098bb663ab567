#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace designer {

/// A form file from the disk, or from the file system of that name that a plug-in added. The hash of what the disk
/// gave is noted (NoteContent), for a later look at the file to tell a rewrite in place by.
std::shared_ptr<const std::string> ReadFormFile(std::string_view fileName, std::string_view fileSystemId);
/// A form file on the disk holds the bytes on return and reaches the disk aside, as WriteFileAside saves it, `undone`
/// running should the old file have to come back; the hash of the bytes is noted as ReadFormFile notes it.
void WriteFormFile(std::string_view fileName, std::string_view fileSystemId, std::shared_ptr<const std::string> bytes,
                   std::function<void()> undone = {});

}  // namespace designer
