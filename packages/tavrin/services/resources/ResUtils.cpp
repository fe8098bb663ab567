/*
 * Reads and writes the entries of compiled resource files and keeps the list that owns them.
 * Loading tells the two formats apart by the first two bytes, then parses entry after entry until
 * the stream is spent; writing puts the empty 32-bit entry in front. An entry is checked against
 * the types and names already listed before it goes in, and icon images raise the counter from
 * which AddIco takes new numbers. Changes to the list end in Changed, which sets the modified
 * flag, stamps the time and sends the event, unless an update is under way.
 */
#include "tavrin/services/resources/ResUtils.h"

#include <algorithm>
#include <unordered_set>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "tavrin/services/resources/Locales.h"
#include "tavrin/services/resources/ResFormat.h"

namespace tavrin {
namespace {

constexpr uint16_t OrdinalMark = 0xFFFF;
/// A 32-bit file starts with an empty entry of this size.
constexpr size_t FileHeaderSize = 32;

// The count is compared with what is left before anything is read, so a huge size field in a
// damaged file throws here.
std::string ReadBytes(TStream& stream, size_t count) {
    if (std::cmp_less(stream.Remaining(), count))
        throw Exception("Error reading file");
    return stream.ReadBytes(count);
}

template <class T>
T Read(TStream& stream) {
    // ReadBytes has thrown if too few bytes are left, so the optional holds a value.
    return *ValueAt<T>(ReadBytes(stream, sizeof(T)), 0);
}

/// TUnit is the format's character: one byte in the old format, two in the other.
template <class TUnit>
TResId ReadId(TStream& stream) {
    auto unit = Read<TUnit>(stream);
    // The mark shrinks to 0xFF in the old format, but the ordinal after it takes two bytes in
    // both: FF 03 00 and FF FF 03 00 each mean ordinal 3.
    if (unit == static_cast<TUnit>(OrdinalMark))
        return Read<uint16_t>(stream);
    std::string bytes;
    // The terminator is consumed but not kept, which leaves the stream at the next field.
    for (; unit != 0; unit = Read<TUnit>(stream))
        bytes += BytesOf(unit);
    return TResId(Decode(bytes, sizeof(TUnit) == 1 ? TEncoding::Ansi : TEncoding::Utf16LE));
}

std::string IdBytes(const TResId& id) {
    return id.IsOrdinal() ? BytesOf(OrdinalMark) + BytesOf(id.Ordinal()) : WideString(id.ToString());
}

void SkipPadding(TStream& stream) {
    // Counts from the start of the stream, not of the entry. The limit lets a last entry without
    // padding load: at position 69 of 69 the stream stays there instead of going to 72.
    stream.Seek(std::min<int64_t>(AlignTo4(stream.Position()), stream.Size()));
}

/// Answers whether the file has the old format, and leaves the stream at its first entry.
bool ReadFileHeader(TStream& stream) {
    const int64_t start = stream.Position();
    // The empty 32-bit entry starts with a data size of zero. An old file starts with a type,
    // whose first byte is the mark or a character.
    const bool oldFormat = Read<uint16_t>(stream) != 0;
    stream.Seek(start);
    if (!oldFormat)
        ReadBytes(stream, FileHeaderSize);
    return oldFormat;
}

/// Equal for entries whose type and name are equal.
std::string KeyOf(const TResEntry& entry) {
    const auto part = [](const TResId& id) {
        // The prefixes keep ordinal 3 ("#3") apart from the text "3" ("$3"), as the comparison of
        // ids does.
        return id.IsOrdinal() ? "#" + id.ToString() : "$" + UpperCase(id.ToString());
    };
    return Concat({part(entry.ResType()), "\n", part(entry.Name())});
}

std::unique_ptr<TResEntry> ReadEntry(TStream& stream, bool oldFormat) {
    auto entry = std::make_unique<TResEntry>();
    entry->LoadFromStream(stream, oldFormat);
    return entry;
}

}  // namespace

bool TResId::operator==(const TResId& other) const {
    // An ordinal never equals a text, even if both print alike.
    return FIsOrdinal == other.FIsOrdinal && (FIsOrdinal ? FOrdinal == other.FOrdinal : SameText(FText, other.FText));
}

TResEntry::TResEntry(TResId type, TResId name, std::string data)
    : LanguageId(UserDefaultLocale()), FResType(std::move(type)), FName(std::move(name)), FData(std::move(data)) {}

void TResEntry::Change(TResId type, TResId name) {
    FResType = std::move(type);
    FName = std::move(name);
    Changed();
}

void TResEntry::SetData(std::string data) {
    FData = std::move(data);
    Changed();
}

void TResEntry::Resize(size_t size) {
    // Growing appends zero bytes, shrinking cuts off the end.
    FData.resize(size);
    Changed();
}

void TResEntry::Changed() {
    // An entry outside a file, such as one still being read, has nobody to tell.
    if (FParent)
        FParent->Changed();
}

// Fields are filled as they are read, so a failure leaves the entry half loaded. ReadEntry
// therefore works on a new one, which is dropped when this throws.
void TResEntry::LoadFromStream(TStream& stream, bool oldFormat) {
    // The old format has no padding, language or version fields; these keep their values from
    // construction.
    if (oldFormat) {
        FResType = ReadId<uint8_t>(stream);
        FName = ReadId<uint8_t>(stream);
        Flags = Read<uint16_t>(stream);
        FData = ReadBytes(stream, Read<uint32_t>(stream));
        return;
    }
    const auto dataSize = Read<uint32_t>(stream);
    // Read to get past it: the end of the header follows from the fields themselves.
    [[maybe_unused]] const auto headerSize = Read<uint32_t>(stream);
    FResType = ReadId<uint16_t>(stream);
    FName = ReadId<uint16_t>(stream);
    SkipPadding(stream);
    DataVersion = Read<uint32_t>(stream);
    Flags = Read<uint16_t>(stream);
    LanguageId = Read<uint16_t>(stream);
    Version = Read<uint32_t>(stream);
    Characteristics = Read<uint32_t>(stream);
    FData = ReadBytes(stream, dataSize);
    SkipPadding(stream);
}

void TResEntry::SaveToStream(TStream& stream) const {
    // The header is built first because its size precedes it. With two ordinals it takes 8 + 16
    // bytes, and the two size words make 32, which is FileHeaderSize for the empty entry.
    std::string header = IdBytes(FResType) + IdBytes(FName);
    header.resize(AlignTo4(header.size()));
    header += BytesOf(DataVersion) + BytesOf(Flags) + BytesOf(LanguageId) + BytesOf(Version) + BytesOf(Characteristics);

    stream.WriteValue<uint32_t>(FData.size());
    stream.WriteValue<uint32_t>(2 * sizeof(uint32_t) + header.size());
    stream.Write(header);
    stream.Write(FData);
    // The padding is not part of the stored size: 5 bytes of data are stored as 5 and followed by
    // 3 zeros.
    stream.Write(std::string(AlignTo4(FData.size()) - FData.size(), '\0'));
}

TResFile::~TResFile() {
    Guarded([this] { EvDestroy.Send(*this); });
}

size_t TResFile::Checked(int index) const {
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return index;
}

TResEntry& TResFile::GetEntries(int index) const {
    return *FList[Checked(index)];
}

TResEntry* TResFile::Find(const TResId& type, const TResId& name) const {
    for (const auto& entry : FList)
        if (entry->ResType() == type && entry->Name() == name)
            return entry.get();
    return nullptr;
}

int TResFile::IndexOf(const TResEntry* entry) const {
    // An entry from elsewhere gives -1, which makes Remove throw through the index check in
    // Delete.
    const auto found = std::ranges::find(FList, entry, &std::unique_ptr<TResEntry>::get);
    return found == FList.end() ? -1 : static_cast<int>(found - FList.begin());
}

void TResFile::CheckUnused(const TResId& type, const TResId& name) const {
    if (Find(type, name))
        throw Exception(Format("Duplicate resource (Type: %s, Name: %s)", type.ToString(), name.ToString()));
}

void TResFile::Adopt(TResEntry& entry) {
    // Comes first, so that a duplicate throws before the counter or the parent changes.
    CheckUnused(entry.ResType(), entry.Name());
    NoteIconName(entry);
    entry.FParent = this;
}

void TResFile::NoteIconName(const TResEntry& entry) {
    // An image named 7 raises the counter to 8; a lower number leaves it alone.
    if (entry.ResType() == IconImageResType && entry.Name().IsOrdinal())
        FNextIconName = std::max(FNextIconName, entry.Name().Ordinal() + 1);
}

TResEntry& TResFile::Insert(int index, std::unique_ptr<TResEntry> entry) {
    // The index may equal the count here, which appends. The entry must not be null.
    const auto place = index == GetCount() ? FList.end() : FList.begin() + Checked(index);
    Adopt(*entry);
    TResEntry& inserted = **FList.insert(place, std::move(entry));
    Changed();
    return inserted;
}

void TResFile::SetEntries(int index, std::unique_ptr<TResEntry> entry) {
    auto& place = FList[Checked(index)];
    Adopt(*entry);
    place = std::move(entry);
    Changed();
}

std::unique_ptr<TResEntry> TResFile::Delete(int index) {
    auto entry = std::move(FList[Checked(index)]);
    FList.erase(FList.begin() + index);
    // Later changes to the entry must no longer reach this file.
    entry->FParent = nullptr;
    Changed();
    return entry;
}

void TResFile::Exchange(int index1, int index2) {
    std::swap(FList[Checked(index1)], FList[Checked(index2)]);
    Changed();
}

void TResFile::Move(int from, int to) {
    const auto source = FList.begin() + Checked(from), target = FList.begin() + Checked(to);
    // The entry ends up at the target index and those between shift by one: with A B C D, moving 0
    // to 2 gives B C A D, and moving 2 to 0 gives C A B D.
    if (source < target)
        std::rotate(source, source + 1, target + 1);
    else
        std::rotate(target, source, source + 1);
    Changed();
}

void TResFile::Clear() {
    FList.clear();
    Changed();
}

TResEntry& TResFile::AddFromStream(TStream& stream, bool oldFormat) {
    return Add(ReadEntry(stream, oldFormat));
}

TResEntry& TResFile::ReplaceFromStream(TStream& stream) {
    // Read in full before the old entry goes, so a failed read leaves the list as it was. The new
    // entry goes to the end, not to the old one's place.
    auto entry = ReadEntry(stream, ReadFileHeader(stream));
    const auto update = Updating(*this);
    if (const TResEntry* previous = Find(entry->ResType(), entry->Name()))
        Remove(*previous);
    return Add(std::move(entry));
}

void TResFile::LoadFromStream(TStream& stream) {
    // An empty stream loads nothing; without the first test, reading its header would throw.
    const bool oldFormat = stream.Remaining() > 0 && ReadFileHeader(stream);
    // Looking each one up among the others would take the square of their number.
    std::unordered_set<std::string> taken;
    for (const auto& entry : FList)
        taken.insert(KeyOf(*entry));
    // The entries read so far stay after a failure, announced as one change as on success.
    const size_t before = FList.size();
    TFinally announce([this, before] {
        if (FList.size() > before)
            Changed();
    });
    while (stream.Remaining() > 0) {
        auto entry = ReadEntry(stream, oldFormat);
        // Texts that contain a newline can give different ids the same key, so a key already taken
        // is confirmed by comparing the ids themselves.
        if (!taken.insert(KeyOf(*entry)).second)
            CheckUnused(entry->ResType(), entry->Name());
        // Does what Adopt does, without its search through the list.
        NoteIconName(*entry);
        entry->FParent = this;
        FList.push_back(std::move(entry));
    }
    announce.Dismiss();
    if (FList.size() > before)
        Changed();
    // Has to follow Changed, which sets the flag.
    FModified = false;
}

void TResFile::LoadFromFile(std::string_view fileName) {
    TMemoryStream stream(ReadDocumentFile(fileName));
    LoadFromStream(stream);
    // Replaces the current time that Changed has put there.
    FFileAge = FDiskAge = tessel::FileAge(fileName);
}

void TResFile::SaveToStream(TStream& stream) {
    WriteToStream(stream);
    FModified = false;
}

void TResFile::WriteToStream(TStream& stream) const {
    // Type and name are ordinal 0 and the data is empty, so with flags and language cleared this
    // is the empty entry that ReadFileHeader skips.
    TResEntry header;
    header.Flags = header.LanguageId = 0;
    header.SaveToStream(stream);
    for (const auto& entry : FList)
        entry->SaveToStream(stream);
}

void TResFile::SaveToFile(std::string_view fileName) {
    // SaveToStream clears the flag before the commit. If the commit fails, this puts it back.
    TFinally stayModified([this, modified = FModified] { FModified = modified; });
    TSafeFileStream stream(fileName);
    SaveToStream(stream);
    stream.Commit();
    stayModified.Dismiss();
    // The file gets the time of the last change, not of the save. It is then read back, since a
    // file system may store it more coarsely.
    FileSetAge(fileName, FFileAge);
    FDiskAge = tessel::FileAge(fileName);
}

void TResFile::EndUpdate() {
    // A surplus call cannot push the count below zero. When the outermost update ends, Changed
    // runs even if nothing was altered in between.
    FUpdateCount = std::max(FUpdateCount - 1, 0);
    Changed();
}

void TResFile::Changed() {
    if (FUpdateCount > 0)
        return;
    FModified = true;
    FFileAge = Now();
    EvChange.Send(*this);
}

}  // namespace tavrin
