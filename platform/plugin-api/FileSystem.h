#pragma once

#include <string>
#include <string_view>

#include "base/DateTime.h"
#include "base/Streams.h"

inline namespace dravel {

struct IOTAFileFilter;

enum class TOpenMode {
    Read,
    /// Starts empty. What is written counts only after the stream's Commit.
    Create,
};

/// Offered by a stream that knows when its file was last changed.
struct IOTAStreamModifyTime : virtual IInterface {
    virtual TTimeStamp GetModifyTime() = 0;
    virtual void SetModifyTime(TTimeStamp time) = 0;
};

/// A place other than the disk where a plug-in keeps modules.
struct IOTAFileSystem : virtual IInterface {
    /// Throws when the file cannot be opened.
    virtual Ref<TStream> GetFileStream(std::string_view fileName, TOpenMode mode) = 0;
    /// NoTime for a missing file.
    virtual TTimeStamp FileAge(std::string_view fileName) = 0;
    virtual bool RenameFile(std::string_view oldName, std::string_view newName) = 0;
    virtual bool IsReadonly(std::string_view fileName) = 0;
    /// Whether its names are those of files on disk.
    virtual bool IsFileBased() = 0;
    virtual bool DeleteFile(std::string_view fileName) = 0;
    virtual bool FileExists(std::string_view fileName) = 0;
    virtual std::string GetTempFileName(std::string_view fileName) = 0;
    virtual std::string GetBackupFileName(std::string_view fileName) = 0;
    /// What the file system is known by, ignoring case.
    virtual std::string GetIDString() = 0;
};

/// A file system that tells which filter its streams go through.
struct IOTAFileSystemWithFilter : virtual IOTAFileSystem {
    virtual Ref<IOTAFileFilter> GetFilter() = 0;
};

}  // namespace dravel
