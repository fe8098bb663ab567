#pragma once

#include <string>
#include <string_view>

#include "base/Streams.h"

inline namespace dravel {

inline constexpr std::string_view AnsiFileFilterID = "Quorvel.FileFilter.ANSI";
/// UTF-8 with a byte-order mark, as project files have it.
inline constexpr std::string_view Utf8FileFilterID = "Quorvel.FileFilter.UTF8ToUTF8";
/// UTF-8 without a byte-order mark. It changes no byte.
inline constexpr std::string_view PlainUtf8FileFilterID = "Quorvel.FileFilter.UTF8NoBOM";

/// Converts between the stored form of a file and the UTF-8 text that the IDE works with.
struct IOTAFileFilter : virtual IInterface {
    /// The stream to read or write the text through, whose Commit commits `stored`. Null stands for `stored` itself.
    virtual Ref<TStream> GetStream(std::string_view fileName, const Ref<TStream>& stored) = 0;
    /// Whether the file is in this filter's form. The caller puts the stream's position back.
    virtual bool HandlesStream(std::string_view fileName, TStream& stored) = 0;
    /// What the filter is known by, ignoring case.
    virtual std::string GetIDString() = 0;
    virtual std::string GetDisplayName() = 0;
};

/// Marks a filter that knows its files by name. These are asked before those that look at the bytes.
struct IOTAFileFilterByName : virtual IOTAFileFilter {};

/// A filter whose stored form cannot hold every character.
struct IOTAFileFilterWithCheckEncode : virtual IOTAFileFilter {
    /// Whether the last write failed because of such a character.
    virtual bool GetInvalidCharacterException() = 0;
    virtual void SetInvalidCharacterException(bool value) = 0;
    /// Whether a write loses such characters rather than fail.
    virtual bool GetIgnoreException() = 0;
    virtual void SetIgnoreException(bool value) = 0;
};

struct IOTAFileFilterServices : virtual IInterface {
    virtual Ref<IOTAFileFilter> GetDefaultFilter() = 0;
    virtual void SetDefaultFilter(Ref<IOTAFileFilter> filter) = 0;
    /// The filter that recognises the file, else the default one. The stream keeps its position.
    virtual Ref<IOTAFileFilter> GetFilterHandler(std::string_view fileName, TStream& stored) = 0;
    /// Removed filters count too; GetFileFilter answers null for them.
    virtual int GetFileFilterCount() = 0;
    virtual Ref<IOTAFileFilter> GetFileFilter(int index) = 0;
    /// Answers the index to remove it by, or -1 when its identifier is taken.
    virtual int AddFileFilter(Ref<IOTAFileFilter> filter) = 0;
    virtual void RemoveFileFilter(int index) = 0;
    /// The message group in which filters report their errors.
    virtual std::string GetMessageGroupName() = 0;
};

}  // namespace dravel
