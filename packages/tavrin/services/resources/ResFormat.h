#pragma once

#include <string>
#include <string_view>

#include "base/Encodings.h"

/// What the layouts of resource files and of version information share.
namespace tavrin {

constexpr size_t AlignTo4(size_t offset) {
    return (offset + 3) / 4 * 4;
}

/// In UTF-16, with its terminator.
inline std::string WideString(std::string_view text) {
    return Encode(text, TEncoding::Utf16LE) + std::string(2, '\0');
}

/// The bytes of a number or of a record without gaps.
template <class T>
    requires std::has_unique_object_representations_v<T>
std::string BytesOf(const T& value) {
    return {reinterpret_cast<const char*>(&value), sizeof value};
}

/// The value at an offset, if the bytes reach that far.
template <class T>
    requires std::has_unique_object_representations_v<T>
std::optional<T> ValueAt(std::string_view bytes, size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return std::nullopt;
    T value;
    bytes.copy(reinterpret_cast<char*>(&value), sizeof value, offset);
    return value;
}

}  // namespace tavrin
