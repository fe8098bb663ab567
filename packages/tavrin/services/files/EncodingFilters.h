#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Encodings.h"
#include "plugin-api/FileFilter.h"

namespace tavrin {

/// Adds a filter for each text encoding and makes plain UTF-8 the default. A filter takes only files that it can write
/// back byte for byte; any other file falls to the default, which leaves its bytes alone.
void RegisterEncodingFilters(IOTAFileFilterServices& services);

/// How one of those filters stores a text, taken as the filter stands, for a save that converts the text on another
/// thread.
struct TStoredForm {
    TEncoding Encoding;
    bool HasPreamble;
    /// The user chose to save the characters that the encoding lacks as "?".
    bool LossAllowed;
    std::string DisplayName;

    /// The file's bytes of the text, as the filter writes them. Throws EConvertError where a character would be lost
    /// unless that is allowed. Safe on any thread.
    std::string Store(std::string_view text) const;
};
/// Nothing for plain UTF-8, which stores the text as it is, and for any filter but those.
std::optional<TStoredForm> StoredFormOf(const Ref<IOTAFileFilter>& filter);

}  // namespace tavrin
