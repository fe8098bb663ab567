#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Paths.h"

namespace ormic {

enum class TMessageKind { Hint, Warning, Error, Fatal };

struct TMessage {
    TMessageKind Kind = TMessageKind::Error;
    /// fpc's number for it, or 0.
    int Code = 0;
    std::string Text;
    /// The real file, or empty. Lines and columns count from 1; 0 is none.
    std::string FileName;
    int Line = 0, Column = 0;
};

/// A message about a file but no line in it, as of a damaged binary form, names the file in its text instead: there
/// is no place to go to.
inline TMessage WithoutLine(TMessage message) {
    if (message.Line == 0 && !message.FileName.empty())
        message = {message.Kind, message.Code, ExtractFileName(message.FileName) + ": " + message.Text};
    return message;
}

enum class TProgressKind { Compiling, Linking, Done };

struct TProgress {
    TProgressKind Kind = TProgressKind::Compiling;
    std::string FileName;
    /// Those of this file, and those of all files compiled so far.
    int Lines = 0, TotalLines = 0;
};

/// What a file on the disk is like, as far as telling a change goes: equal stamps, equal contents. A missing file has a
/// stamp of its own. The time of the last change to the file's entry covers a time of modification set back.
struct TFileStamp {
    int64_t Size = -1;
    int64_t Modified = 0, Changed = 0;
    uint64_t Device = 0, Inode = 0;
    auto operator<=>(const TFileStamp&) const = default;
};

/// Of a file or a directory, as the disk has it.
TFileStamp DiskStamp(const std::string& path);

/// How the tools reach their host. All are called on the thread that compiles, and with absolute file names.
struct TCallbacks {
    /// The contents as the user sees them, saved or not; nothing when there is no such file.
    std::function<std::optional<std::string>(const std::string& fileName)> ReadFile;
    /// Throws when it fails.
    std::function<void(const std::string& fileName, std::string_view bytes)> WriteFile;
    std::function<void(const TMessage&)> Msg;
    /// Also repeated while nothing else happens. True stops the tool.
    std::function<bool(const TProgress&)> Progress;
    /// Asked before the library of a package is replaced. False stops the build.
    std::function<bool(const std::string& libraryName)> ImplicitPackageBuild;
    /// The stamp of a file whose contents ReadFile would take from the disk, or of its absence; nothing when ReadFile
    /// gives what the host alone holds. Without it, every file is read again to tell whether it changed.
    std::function<std::optional<TFileStamp>(const std::string& fileName)> Stamp;
    /// Called on the main thread, unlike the others: the line table of an output, which the main thread asked for
    /// before it was read, has been read aside, and asking again finds it. Without it, the main thread reads it itself.
    std::function<void()> LinesRead;
};

}  // namespace ormic
