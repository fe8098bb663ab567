#pragma once

#include <cstring>
#include <string_view>

#include "base/Errors.h"

namespace tavrin {

/// Reads little-endian fields from bytes that somebody else holds. Throws EStreamError rather than leave them.
class TByteReader {
public:
    explicit TByteReader(std::string_view bytes, size_t position = 0) : FBytes(bytes), FPosition(position) {}

    size_t Position() const { return FPosition; }
    void Seek(size_t position) { FPosition = position; }

    std::string_view ReadBytes(size_t count) {
        if (FPosition > FBytes.size() || count > FBytes.size() - FPosition)
            throw EStreamError("Stream read error");
        FPosition += count;
        return FBytes.substr(FPosition - count, count);
    }

    template <class T>
    T Read() {
        T value;
        std::memcpy(&value, ReadBytes(sizeof value).data(), sizeof value);
        return value;
    }

    /// Up to a NUL, which it steps over.
    std::string_view ReadText() {
        const std::string_view text = ReadBytes(FBytes.find('\0', FPosition) - FPosition);
        ++FPosition;
        return text;
    }

private:
    std::string_view FBytes;
    size_t FPosition;
};

}  // namespace tavrin
