#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"
#include "base/Event.h"
#include "base/Streams.h"

/// Compiled resource files (".res"), which hold a project's icon and version information.
namespace tavrin {

/// The type or name of a resource: an ordinal, or a text that ignores case.
class TResId {
public:
    TResId(uint16_t ordinal = 0) : FOrdinal(ordinal) {}
    explicit TResId(std::string_view text) : FText(text), FIsOrdinal(false) {}

    bool IsOrdinal() const { return FIsOrdinal; }
    uint16_t Ordinal() const { return FOrdinal; }
    std::string ToString() const { return FIsOrdinal ? std::to_string(FOrdinal) : FText; }
    bool operator==(const TResId& other) const;

private:
    std::string FText;
    uint16_t FOrdinal = 0;
    bool FIsOrdinal = true;
};

inline constexpr uint16_t IconImageResType = 3, IconGroupResType = 14, VersionResType = 16;

class TResFile;

/// One resource. Its setters tell the file that holds it; after changing a public field, call Changed.
class TResEntry : public virtual TObject {
public:
    explicit TResEntry(TResId type = {}, TResId name = {}, std::string data = {});

    TResFile* Parent() const { return FParent; }
    const TResId& ResType() const { return FResType; }
    const TResId& Name() const { return FName; }
    const std::string& Data() const { return FData; }

    void Change(TResId type, TResId name);
    /// Tells nobody.
    void SetName(TResId name) { FName = std::move(name); }
    void SetData(std::string data);
    void Resize(size_t size);
    void Changed();

    void LoadFromStream(TStream& stream, bool oldFormat);
    void SaveToStream(TStream& stream) const;

    static constexpr uint16_t MoveableAndDiscardable = 0x1010;
    uint16_t Flags = MoveableAndDiscardable;
    uint16_t LanguageId;
    uint32_t DataVersion = 0, Version = 0, Characteristics = 0;

private:
    friend TResFile;

    TResFile* FParent = nullptr;
    TResId FResType, FName;
    std::string FData;
};

/// The resources of a file, in order. Reads the 16-bit and the 32-bit format and writes the latter. Adding an entry
/// whose type and name are taken throws, and so does a bad index.
class TResFile : public virtual TObject {
public:
    ~TResFile() override;

    int GetCount() const { return static_cast<int>(FList.size()); }
    TResEntry& GetEntries(int index) const;
    TResEntry* Find(const TResId& type, const TResId& name) const;
    int IndexOf(const TResEntry* entry) const;

    TResEntry& Add(std::unique_ptr<TResEntry> entry) { return Insert(GetCount(), std::move(entry)); }
    TResEntry& Insert(int index, std::unique_ptr<TResEntry> entry);
    void SetEntries(int index, std::unique_ptr<TResEntry> entry);
    /// These hand the entry to the caller, who may just drop it.
    std::unique_ptr<TResEntry> Delete(int index);
    std::unique_ptr<TResEntry> Remove(const TResEntry& entry) { return Delete(IndexOf(&entry)); }
    void Exchange(int index1, int index2);
    void Move(int from, int to);
    void Clear();

    TResEntry& AddFromStream(TStream& stream, bool oldFormat);
    /// Takes the first entry of a resource file, in place of one with its type and name.
    TResEntry& ReplaceFromStream(TStream& stream);
    /// These add to the entries that are there. After a failure, those read so far stay.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(std::string_view fileName);
    void SaveToStream(TStream& stream);
    /// Writes what SaveToStream writes, and the file stays as modified as it was: a copy is no save.
    void WriteToStream(TStream& stream) const;
    void SaveToFile(std::string_view fileName);

    /// Adds the bytes of an icon file as its images and a group that lists them; on failure, adds nothing.
    void AddIco(const TResId& name, std::string_view ico);
    std::string GetIco(const TResId& name) const;
    void RemoveIco(const TResId& name);
    /// Numbers the icon images from 1, in the order in which the groups use them.
    void RenumberIconResources();

    /// Changes in between are announced as one.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Changed();

    bool Modified() const { return FModified; }
    /// When the contents last changed, and the time of the file when it was last read or written.
    TTimeStamp FileAge() const { return FFileAge; }
    TTimeStamp DiskAge() const { return FDiskAge; }

    TEvent<TResFile&> EvChange;
    /// Sent while the entries are still there.
    TEvent<TResFile&> EvDestroy;

private:
    size_t Checked(int index) const;
    void CheckUnused(const TResId& type, const TResId& name) const;
    void Adopt(TResEntry& entry);
    void NoteIconName(const TResEntry& entry);

    std::vector<std::unique_ptr<TResEntry>> FList;
    int FNextIconName = 1;
    TTimeStamp FFileAge = Now();
    TTimeStamp FDiskAge = FFileAge;
    bool FModified = false;
    int FUpdateCount = 0;
};

}  // namespace tavrin
