#pragma once

#include <cstdint>
#include <string>

/// Little-endian fields, for putting an image together.
namespace tavrin::tools {

inline std::string Word(size_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8)};
}

inline std::string Long(uint32_t value) {
    return Word(value) + Word(value >> 16);
}

}  // namespace tavrin::tools
