/*
 * Converts icons between the bytes of an icon file and their form as resources, where a group
 * entry lists images that are entries of their own. A file record finds its image by offset, a
 * group record by number. The numbers are shared among the groups of a file, so removing an icon
 * spares images that another group uses, and both adding and removing end by renumbering. Groups
 * are read and checked before entries change, because a damaged one throws.
 */
#include <algorithm>
#include <map>
#include <set>

#include "base/Scope.h"
#include "tavrin/services/resources/ResFormat.h"
#include "tavrin/services/resources/ResUtils.h"

namespace tavrin {
namespace {

constexpr std::string_view InvalidIconFile = "Invalid icon file format";
constexpr std::string_view InvalidResource = "Invalid resource format";
constexpr uint16_t IconKind = 1;

struct TIconHeader {
    uint16_t Reserved, Kind, Count;
};

struct TImageFormat {
    uint16_t Planes, BitCount;
};

// Takes 16 bytes, against 14 for a group record, which has a two-byte name in place of the offset.
struct TIconFileRecord {
    uint8_t Width, Height, ColorCount, Reserved;
    TImageFormat Format;
    uint32_t ByteCount, Offset;
};

#pragma pack(push, 2)
// Packed to 2 bytes because the size of 14 is no multiple of 4. Otherwise two bytes of padding
// would follow each record, and BytesOf and ValueAt would not accept the type.
struct TIconGroupRecord {
    uint8_t Width, Height, ColorCount, Reserved;
    TImageFormat Format;
    uint32_t ByteCount;
    uint16_t ImageName;
};
#pragma pack(pop)

template <class T>
T Require(std::string_view bytes, size_t offset, std::string_view error) {
    if (const auto value = ValueAt<T>(bytes, offset))
        return *value;
    throw Exception(error);
}

/// What both an icon file and an icon group start with.
template <class TRecord>
struct TIconDirectory {
    static TIconDirectory Read(std::string_view bytes, std::string_view error) {
        TIconDirectory directory{Require<TIconHeader>(bytes, 0, error)};
        // The count comes from the data, so each record is checked: a count larger than the bytes
        // can hold throws at the first missing one.
        for (size_t i = 0; i < directory.Header.Count; ++i)
            directory.Records.push_back(Require<TRecord>(bytes, sizeof(TIconHeader) + i * sizeof(TRecord), error));
        return directory;
    }

    std::string Bytes() const {
        std::string bytes = BytesOf(Header);
        for (const TRecord& record : Records)
            bytes += BytesOf(record);
        return bytes;
    }

    TIconHeader Header;
    std::vector<TRecord> Records;
};

using TIconGroup = TIconDirectory<TIconGroupRecord>;

bool IsIconGroup(const TResEntry& entry) {
    // A group entry too short for its header throws instead of passing for something other than an
    // icon.
    return entry.ResType() == IconGroupResType &&
           Require<TIconHeader>(entry.Data(), 0, InvalidResource).Kind == IconKind;
}

TResEntry& ImageOf(const TResFile& file, const TIconGroupRecord& record) {
    if (TResEntry* image = file.Find(IconImageResType, record.ImageName))
        return *image;
    throw Exception(InvalidResource);
}

TImageFormat FormatOf(std::string_view image) {
    constexpr std::string_view Png = "\x89PNG\r\n\x1A\n", Mng = "\x8AMNG\r\n\x1A\n";
    // Planes and bit count follow the size, width and height of the bitmap header, at 4 bytes
    // each. PNG and MNG images have no such header and get fixed values.
    constexpr size_t OffsetInBitmapHeader = 12;
    if (image.size() > Png.size() && (image.starts_with(Png) || image.starts_with(Mng)))
        return {.Planes = 1, .BitCount = 32};
    return Require<TImageFormat>(image, OffsetInBitmapHeader, InvalidIconFile);
}

/// All icon groups of a file. Throws if one is damaged or lacks an image.
std::vector<std::pair<TResEntry*, TIconGroup>> ReadGroups(const TResFile& file, const TResEntry* except = nullptr) {
    std::vector<std::pair<TResEntry*, TIconGroup>> groups;
    for (int index = 0; index < file.GetCount(); ++index) {
        TResEntry& entry = file.GetEntries(index);
        // RemoveIco leaves out the group it is about to remove.
        if (&entry == except || !IsIconGroup(entry))
            continue;
        groups.emplace_back(&entry, TIconGroup::Read(entry.Data(), InvalidResource));
        for (const TIconGroupRecord& record : groups.back().second.Records)
            ImageOf(file, record);
    }
    return groups;
}

}  // namespace

void TResFile::AddIco(const TResId& name, std::string_view ico) {
    const auto directory = TIconDirectory<TIconFileRecord>::Read(ico, InvalidIconFile);
    TIconGroup group{directory.Header};
    std::vector<std::unique_ptr<TResEntry>> entries;
    // The images together may not be larger than the file. In one of 1000 bytes, a second record
    // claiming 600 fails after a first of 600, as 400 are left.
    size_t unread = ico.size();
    for (const TIconFileRecord& record : directory.Records) {
        // The offset is tested first, so that the subtraction cannot wrap around.
        if (record.Offset > ico.size() || record.ByteCount > std::min(unread, ico.size() - record.Offset))
            throw Exception(InvalidIconFile);
        unread -= record.ByteCount;
        const std::string_view image = ico.substr(record.Offset, record.ByteCount);
        // At this point the list holds just the images before this one: with the counter at 5,
        // three images become 5, 6 and 7.
        const auto imageName = static_cast<uint16_t>(FNextIconName + entries.size());
        group.Records.push_back(
            {record.Width, record.Height, record.ColorCount, 0, FormatOf(image), record.ByteCount, imageName});
        entries.push_back(std::make_unique<TResEntry>(IconImageResType, imageName, std::string(image)));
    }
    entries.push_back(std::make_unique<TResEntry>(IconGroupResType, name, group.Bytes()));

    // Called for its exceptions alone. RenumberIconResources would meet a damaged group too, but
    // only after the new entries are in.
    ReadGroups(*this);
    for (const auto& entry : entries)
        CheckUnused(entry->ResType(), entry->Name());

    // Makes the insertions and the renumbering one change.
    const auto update = Updating(*this);
    // The images and then their group go in front of the existing entries, so the renumbering
    // gives these images the numbers from 1.
    for (int index = 0; auto& entry : entries)
        Insert(index++, std::move(entry));
    RenumberIconResources();
}

std::string TResFile::GetIco(const TResId& name) const {
    const TResEntry* entry = Find(IconGroupResType, name);
    if (!entry)
        throw Exception("Resource name not found");
    if (!IsIconGroup(*entry))
        throw Exception("Resource not an icon");

    const auto group = TIconGroup::Read(entry->Data(), InvalidResource);
    // The images start behind the directory: for two of them at 6 + 2 * 16 = 38.
    const size_t start = sizeof(TIconHeader) + group.Records.size() * sizeof(TIconFileRecord);
    TIconDirectory<TIconFileRecord> directory{group.Header};
    std::string images;
    for (const TIconGroupRecord& record : group.Records) {
        const std::string& image = ImageOf(*this, record).Data();
        directory.Records.push_back({.Width = record.Width,
                                     .Height = record.Height,
                                     .ColorCount = record.ColorCount,
                                     .ByteCount = static_cast<uint32_t>(image.size()),
                                     .Offset = static_cast<uint32_t>(start + images.size())});
        images += image;
    }
    return directory.Bytes() + images;
}

void TResFile::RemoveIco(const TResId& name) {
    const TResEntry* entry = Find(IconGroupResType, name);
    if (!entry)
        return;
    std::set<uint16_t> imageNames;
    for (const TIconGroupRecord& record : TIconGroup::Read(entry->Data(), InvalidResource).Records)
        imageNames.insert(record.ImageName);
    // Leaves the images that belong to this icon alone: if it lists 1 and 2 and another group
    // lists 2, just 1 is removed. A damaged group throws here, before anything is removed.
    for (const auto& [other, group] : ReadGroups(*this, entry))
        for (const TIconGroupRecord& record : group.Records)
            imageNames.erase(record.ImageName);

    const auto update = Updating(*this);
    // The entry is destroyed here, which is why its image names were collected before.
    Remove(*entry);
    for (uint16_t imageName : imageNames)
        if (const TResEntry* image = Find(IconImageResType, imageName))
            Remove(*image);
    RenumberIconResources();
}

void TResFile::RenumberIconResources() {
    std::map<uint16_t, uint16_t> newNames;
    const auto renumbered = [&](uint16_t name) {
        // A name seen before keeps its number and a new one gets the next. Groups that list 7, 9
        // and then 9, 4 turn these into 1, 2 and 3.
        return newNames.try_emplace(name, newNames.size() + 1).first->second;
    };

    // The groups are read before the first is written, so a damaged one throws with nothing
    // renumbered.
    for (auto& [entry, group] : ReadGroups(*this)) {
        for (TIconGroupRecord& record : group.Records)
            record.ImageName = renumbered(record.ImageName);
        // Written past SetData, so that the single Changed at the end announces the whole
        // renumbering.
        entry->FData = group.Bytes();
    }
    // An image that no group uses gets a number after the others, so that none occurs twice.
    for (const auto& entry : FList)
        if (entry->ResType() == IconImageResType && entry->Name().IsOrdinal())
            entry->SetName(renumbered(entry->Name().Ordinal()));
    // The numbers given run from 1 without gaps, so the next one is free.
    FNextIconName = static_cast<int>(newNames.size()) + 1;
    Changed();
}

}  // namespace tavrin
