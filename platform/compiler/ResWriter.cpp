/*
 * Builds a ".res" file in memory by appending resources, each a header and its data, both padded
 * to four bytes. Add also records type, name and language to notice duplicates, and AsResFile uses
 * the same writer to wrap a 16-bit form.
 */
#include "compiler/ResWriter.h"

#include "base/Encodings.h"
#include "base/Text.h"

namespace ormic {
namespace {

// Rounds up with zero bytes: 5 becomes 8, and 8 stays 8.
void Align(std::string& bytes) {
    bytes.resize((bytes.size() + 3) & ~size_t{3});
}

}  // namespace

// The file starts with an empty resource.
TResWriter::TResWriter() {
    Append(uint16_t{0}, uint16_t{0}, {}, 0, 0);
}

bool TResWriter::Add(const TResId& type, const TResId& name, std::string_view data) {
    constexpr uint16_t MoveableAndDiscardable = 0x1010;
    Append(type, name, data, MoveableAndDiscardable, Language);
    // The bytes are already appended when a duplicate shows, so a caller that gets false should
    // not use the output.
    return FNames.emplace(type, name, Language).second;
}

void TResWriter::Append(const TResId& type, const TResId& name, std::string_view data, uint16_t flags,
                        uint16_t language) {
    std::string header;
    // 0xFFFF marks an ordinal; a text is UTF-16 with a closing zero.
    for (const TResId* id : {&type, &name})
        if (const auto* ordinal = std::get_if<uint16_t>(id))
            header += Packed(uint16_t{0xFFFF}, *ordinal);
        else
            header += Encode(std::get<std::string>(*id), TEncoding::Utf16LE) + Packed(uint16_t{0});
    Align(header);
    header += Packed(uint32_t{0}, flags, language, uint32_t{0}, uint32_t{0});
    // The header's size includes the two size fields before it: the empty resource has 8 + 16 + 8
    // = 32. The data's size leaves out the padding.
    FBytes += Concat({Packed(uint32_t(data.size()), uint32_t(header.size() + 8)), header, data});
    Align(FBytes);
}

// A form is one resource in the 16-bit format: its type, its name and a zero, flags, size, and the data.
std::string AsResFile(std::string_view bytes) {
    constexpr uint16_t RawData = 10;
    constexpr size_t ZeroFlagsAndSize = 7;
    TResWriter file;
    if (!bytes.empty()) {
        const std::string type = Packed(uint8_t{0xFF}, RawData);
        const size_t nameEnd = bytes.starts_with(type) ? bytes.find('\0', type.size()) : bytes.npos;
        if (nameEnd == bytes.npos || nameEnd + ZeroFlagsAndSize > bytes.size())
            return std::string(bytes);
        file.Add(RawData, UpperCase(bytes.substr(type.size(), nameEnd - type.size())),
                 bytes.substr(nameEnd + ZeroFlagsAndSize));
    }
    return file.Bytes();
}

}  // namespace ormic
