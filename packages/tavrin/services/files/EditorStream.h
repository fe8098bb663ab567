#pragma once

#include <functional>

#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/Streams.h"

namespace tavrin {

class TVirtualFileSystem;

struct EEditorStreamError : Exception {
    using Exception::Exception;
};

/// How every document is saved: the file is replaced as a whole or not at all.
///
/// `age` is when the content was last changed, and becomes the file's time unless it is NoTime. If it differs from
/// `diskAge` and the options ask for backups, the old file is kept as one. After a success both are the file's time.
void WriteEditorStream(std::string_view fileName, TVirtualFileSystem& fileSystem, TTimeStamp& age, TTimeStamp& diskAge,
                       const std::function<void(TStream&)>& write);

}  // namespace tavrin
