/*
 * Turns the bytes of a compiled key mapping into a TKeyMapImage with its own copy of the data. The
 * header leads to the programs, names, hot keys, menu commands and, last, the maps with their
 * nested key tables. Programs and names must be read first, because the other records are checked
 * against them. A bad index or offset throws EStreamError, which the caller gets as
 * LoadFileReadError.
 */
#include "tavrin/editor-core/keymap/KeyMapImage.h"

#include "tavrin/editor-core/keymap/ByteReader.h"

namespace tavrin {
namespace {

constexpr int OldestVersion = 2, VersionWithMenuCommands = 3;
// A 4-byte key code and the 2-byte offset of its program.
constexpr size_t KeySize = 6;

struct TSection {
    uint16_t Offset = 0;
    uint16_t Count = 0;
};

class TImageReader {
public:
    TImageReader(std::string_view bytes, TKeyMapImage& image) : FBytes(bytes), FImage(image) {}

    /// The header stands after the version.
    void Read(TByteReader header, int version) {
        const int mapCount = header.Read<uint16_t>();
        // The size that stands beside the offset is not to be relied on.
        FImage.Programs = FBytes.substr(std::min<size_t>(header.Read<TSection>().Offset, FBytes.size()));
        ReadNames(header.Read<TSection>());
        ReadHotKeys(header.Read<TSection>());
        if (version >= VersionWithMenuCommands)
            ReadMenuCommands(header.Read<TSection>());
        // The directory follows the header at once: at byte 18 in version 2, and at 22 from
        // version 3 on, which has one more section.
        ReadMaps(header, mapCount);
    }

private:
    static void Require(bool condition) {
        if (!condition)
            throw EStreamError("Invalid key map image");
    }

    const std::string& ReadName(TByteReader& reader) const {
        const size_t index = reader.Read<uint16_t>();
        Require(index < FImage.Names.size());
        return FImage.Names[index];
    }

    uint16_t ReadProgram(TByteReader& reader) const {
        const auto offset = reader.Read<uint16_t>();
        // If the section's offset lies past the image, Programs is empty and every program offset
        // fails here.
        Require(offset < FImage.Programs.size());
        return offset;
    }

    void ReadNames(TSection section) {
        TByteReader reader(FBytes, section.Offset);
        for (int i = 0; i < section.Count; ++i) {
            // Signed, from the start of the section. 0 stands for an empty name, which still takes
            // up its index.
            const int offset = reader.Read<int16_t>();
            FImage.Names.emplace_back(offset == 0 ? "" : TByteReader(FBytes, section.Offset + offset).ReadText());
        }
    }

    void ReadHotKeys(TSection section) {
        TByteReader reader(FBytes, section.Offset);
        for (int i = 0; i < section.Count; ++i)
            FImage.HotKeys.push_back({ReadName(reader), reader.Read<TKeyCode>(), reader.Read<TKeyCode>()});
    }

    void ReadMenuCommands(TSection section) {
        TByteReader reader(FBytes, section.Offset);
        for (int i = 0; i < section.Count; ++i)
            FImage.MenuCommands.push_back({ReadName(reader), ReadProgram(reader)});
    }

    void ReadMaps(TByteReader directory, int count) {
        const size_t start = directory.Position();
        for (int i = 0; i < count; ++i) {
            const std::string& name = ReadName(directory);
            const size_t data = start + directory.Read<uint16_t>();
            TByteReader tables(FBytes, data);
            FImage.Maps.push_back({name, ReadKeys(tables, data)});
        }
    }

    // The recursion shares `tables`: each prefix key takes the next table descriptor, and those
    // nested under it, before the following key is read.
    std::vector<TKeyMapImage::TKey> ReadKeys(TByteReader& tables, size_t data) {
        const auto table = tables.Read<TSection>();
        // Tables that overlap could otherwise make a small image very large.
        FKeyBytes += table.Count * KeySize;
        // Checked before the keys are allocated. The image size is 16-bit, so at most 65535 / 6 =
        // 10922 keys pass, all maps together.
        Require(FKeyBytes <= FBytes.size());

        TByteReader reader(FBytes, data + static_cast<int16_t>(table.Offset));
        std::vector<TKeyMapImage::TKey> keys(table.Count);
        for (auto& key : keys) {
            // ReadProgram has to check the offset first, since IsPrefix indexes Programs with it
            // unchecked.
            key = {reader.Read<TKeyCode>(), ReadProgram(reader)};
            if (FImage.IsPrefix(key))
                key.NextKeys = ReadKeys(tables, data);
        }
        return keys;
    }

    std::string_view FBytes;
    TKeyMapImage& FImage;
    size_t FKeyBytes = 0;
};

}  // namespace

TKBDLoadResult ReadKeyMapImage(std::string_view bytes, TKeyMapImage& image) {
    try {
        // The size counts its own two bytes, so section offsets start at the size field.
        bytes = TByteReader(bytes).ReadBytes(TByteReader(bytes).Read<uint16_t>());
        TByteReader header(bytes, sizeof(uint16_t));
        const int version = header.Read<uint16_t>();
        if (version < OldestVersion)
            return LoadBadVersion;
        TImageReader(bytes, image).Read(header, version);
        return LoadOK;
    } catch (const EStreamError&) {
        return LoadFileReadError;
    }
}

}  // namespace tavrin
