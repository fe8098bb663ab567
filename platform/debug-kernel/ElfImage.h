#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// What a 64-bit ELF file tells about itself: where it starts, where it is loaded, and its functions.
struct TElfImage {
    struct TFunction {
        std::string Name;
        uint64_t Address = 0, Size = 0;
    };

    uint64_t Entry = 0;
    /// The lowest address of its loaded parts, before relocation.
    uint64_t FirstLoad = 0;
    /// Loaded at an address of the system's choice: Entry and the functions are offsets from the load address.
    bool Relocatable = false;
    std::vector<TFunction> Functions;
};

/// Nothing for a file that is no 64-bit little-endian ELF file, or that cannot be read.
std::optional<TElfImage> ReadElfImage(const std::string& fileName);
/// The image's FirstLoad alone, read from its headers: no more than a few kilobytes of any file.
std::optional<uint64_t> ReadElfFirstLoad(const std::string& fileName);

}  // namespace vorn
