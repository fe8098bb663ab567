/*
 * Gives plug-ins access to the entries of a project's resource file without owning either. The
 * editor object holds the file weakly and locks it for each request, and the entry wrappers it
 * hands out hold the same weak reference beside a plain pointer to their entry. Handles are those
 * entry pointers, looked up in the file by IndexOf before use. When the file is destroyed, its
 * event empties the editor and tells the notifiers.
 */
#include "tavrin/projects/project/ProjectResourceEditor.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/resources/ResUtils.h"

namespace tavrin {
namespace {

TResId ToResId(const TOTAResourceId& id) {
    if (const auto* ordinal = std::get_if<uint16_t>(&id))
        return TResId(*ordinal);
    return TResId(std::get<std::string>(id));
}

// The opposite of ToResId: an ordinal stays a number and anything else becomes text, so plug-ins
// do not see the internal id type.
TOTAResourceId FromResId(const TResId& id) {
    if (id.IsOrdinal())
        return id.Ordinal();
    return id.ToString();
}

/// Lives only as long as a plug-in holds it. The resource belongs to its file, and one that is gone throws.
class TOTAResourceEntry : public virtual IOTAResourceEntry {
public:
    TOTAResourceEntry(std::weak_ptr<TResFile> file, TResEntry& entry) : FFile(std::move(file)), FEntry(&entry) {}

    TOTAResourceId GetResourceType() override { return FromResId(Entry().ResType()); }
    TOTAResourceId GetResourceName() override { return FromResId(Entry().Name()); }
    bool Change(const TOTAResourceId& newType, const TOTAResourceId& newName) override {
        const TResId type = ToResId(newType), name = ToResId(newName);
        // The pair of type and name has to stay unique within the parent. An entry that finds
        // itself under the new pair is no duplicate, so changing to the same ids passes.
        const TResEntry* taken = Entry().Parent() ? Entry().Parent()->Find(type, name) : nullptr;
        if (taken && taken != FEntry)
            throw Exception(Format("Duplicate resource (Type: %s, Name: %s)", type.ToString(), name.ToString()));
        Entry().Change(type, name);
        return true;
    }
    bool GetHeaderValue(int headerValue, int& value) override;
    bool SetHeaderValue(int headerValue, int value) override;
    // The span looks into the entry's own bytes and is no copy: writing through it alters the
    // resource, and it has to be fetched again after SetDataSize, which may move them.
    std::span<char> GetData() override {
        // The entry is no constant; only its accessor is.
        auto& data = const_cast<std::string&>(Entry().Data());
        return {data.data(), data.size()};
    }
    size_t GetDataSize() override { return Entry().Data().size(); }
    void SetDataSize(size_t newSize) override { Entry().Resize(newSize); }
    TOTAResourceHandle GetEntryHandle() override { return FEntry; }

private:
    TResEntry& Entry() const {
        const auto file = FFile.lock();
        // The file may be alive while the entry has been deleted from it, so the pointer is looked
        // up there before it is dereferenced.
        if (!file || file->IndexOf(FEntry) < 0)
            throw Exception("The resource is no longer in the project's resource file");
        return *FEntry;
    }

    std::weak_ptr<TResFile> FFile;
    TResEntry* FEntry;
};

bool TOTAResourceEntry::GetHeaderValue(int headerValue, int& value) {
    const TResEntry& entry = Entry();
    switch (headerValue) {
        case rhvFlags: value = entry.Flags; return true;
        case rhvLanguage: value = entry.LanguageId; return true;
        // The unsigned 32-bit fields travel through an int bit for bit: 0xFFFFFFFF is read as -1,
        // and SetHeaderValue turns -1 back into 0xFFFFFFFF.
        case rhvDataVersion: value = static_cast<int>(entry.DataVersion); return true;
        case rhvVersion: value = static_cast<int>(entry.Version); return true;
        case rhvCharacteristics: value = static_cast<int>(entry.Characteristics); return true;
        default: return false;
    }
}

bool TOTAResourceEntry::SetHeaderValue(int headerValue, int value) {
    TResEntry& entry = Entry();
    switch (headerValue) {
        // Flags and language keep the low 16 bits: a value of 0x10409 is stored as 0x0409.
        case rhvFlags: entry.Flags = static_cast<uint16_t>(value); break;
        case rhvLanguage: entry.LanguageId = static_cast<uint16_t>(value); break;
        case rhvDataVersion: entry.DataVersion = static_cast<uint32_t>(value); break;
        case rhvVersion: entry.Version = static_cast<uint32_t>(value); break;
        case rhvCharacteristics: entry.Characteristics = static_cast<uint32_t>(value); break;
        // An unknown field returns before Changed, so a refused value does not mark the resource
        // as changed.
        default: return false;
    }
    // Or the change would not be saved.
    entry.Changed();
    return true;
}

}  // namespace

TOTAProjectResource::TOTAProjectResource(const std::shared_ptr<TResFile>& file, Ref<IProject> project)
    : FResFile(file), FProject(std::move(project)) {
    // The listener is registered under this object's address, the key by which BeforeDestruction
    // takes it off again.
    if (file)
        file->EvDestroy.Add(this, [this](TResFile&) { ResFileDestroyed(); });
}

// The listener captured a plain `this`, so it must be gone before the object is, or the file's end
// would call into freed memory.
void TOTAProjectResource::BeforeDestruction() {
    if (const auto file = FResFile.lock())
        file->EvDestroy.Remove(this);
}

void TOTAProjectResource::ResFileDestroyed() {
    // The reference is dropped first, so that a notifier asking back already meets an editor
    // without a file.
    FResFile.reset();
    for (const auto& notifier : FNotifiers)
        notifier->Destroyed();
}

std::string TOTAProjectResource::GetFileName() {
    // A main source `App.src` gives `App.res` in the same directory. Without a file or a project
    // the name is empty.
    return !FResFile.expired() && FProject ? ChangeFileExt(FProject->GetMainSourceName(), ".res") : "";
}

bool TOTAProjectResource::GetModified() {
    const auto file = FResFile.lock();
    return !file || file->Modified();
}

Ref<IOTAModule> TOTAProjectResource::GetModule() {
    return Supports<IOTAModule>(FProject);
}

int TOTAProjectResource::GetEntryCount() {
    const auto file = FResFile.lock();
    return file ? file->GetCount() : 0;
}

Ref<IOTAResourceEntry> TOTAProjectResource::GetEntry(int index) {
    const auto file = FResFile.lock();
    return file ? New<TOTAResourceEntry>(file, file->GetEntries(index)) : nullptr;
}

Ref<IOTAResourceEntry> TOTAProjectResource::GetEntryFromHandle(TOTAResourceHandle handle) {
    // A handle is checked against the file, so that one of a removed resource answers nothing.
    const auto file = FResFile.lock();
    const int index = file && handle ? file->IndexOf(static_cast<const TResEntry*>(handle)) : -1;
    return index >= 0 ? GetEntry(index) : nullptr;
}

Ref<IOTAResourceEntry> TOTAProjectResource::FindEntry(const TOTAResourceId& type, const TOTAResourceId& name) {
    const auto file = FResFile.lock();
    TResEntry* found = file ? file->Find(ToResId(type), ToResId(name)) : nullptr;
    return found ? New<TOTAResourceEntry>(file, *found) : nullptr;
}

bool TOTAProjectResource::DeleteEntry(TOTAResourceHandle handle) {
    const auto file = FResFile.lock();
    const int index = file && handle ? file->IndexOf(static_cast<const TResEntry*>(handle)) : -1;
    if (index < 0)
        return false;
    // Wrappers that plug-ins still hold for this entry throw from now on, since Entry no longer
    // finds it in the file.
    file->Delete(index);
    return true;
}

Ref<IOTAResourceEntry> TOTAProjectResource::CreateEntry(const TOTAResourceId& type, const TOTAResourceId& name,
                                                        uint16_t flags, uint16_t languageId, uint32_t dataVersion,
                                                        uint32_t version, uint32_t characteristics) {
    const auto file = FResFile.lock();
    if (!file)
        return nullptr;
    // The entry is filled in before it joins the file, which then owns it. The wrapper refers to
    // the entry that Add returns.
    auto entry = std::make_unique<TResEntry>(ToResId(type), ToResId(name));
    entry->Flags = flags;
    entry->LanguageId = languageId;
    entry->DataVersion = dataVersion;
    entry->Version = version;
    entry->Characteristics = characteristics;
    return New<TOTAResourceEntry>(file, file->Add(std::move(entry)));
}

}  // namespace tavrin
