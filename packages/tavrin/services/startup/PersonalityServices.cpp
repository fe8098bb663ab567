/*
 * Keeps a registry of personalities, each with traits of its own and file types that have
 * extensions and traits. Registering calls create the personality they name if need be, and
 * lookups go from a file name to its extension, its file type and then the trait. Searches that
 * span personalities ask the open project first and leave the default personality until last or
 * out. One recursive mutex guards the tables. Change events are sent after the method that sends
 * them has released its lock, and removed traits are held until after unlocking, so that foreign
 * code does not run inside it.
 */
#include "tavrin/services/startup/PersonalityServices.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "tavrin/services/PersonalityTraits.h"

namespace tavrin {
namespace {

// The pointer leads into the vector and is good only until an item is added or removed, so callers
// use it under the lock and don't keep it.
template <class T>
T* FindNamed(std::vector<T>& items, std::string_view name) {
    auto found = std::ranges::find_if(items, [&](const T& item) { return SameText(item.Name, name); });
    return found == items.end() ? nullptr : &*found;
}

/// Answers the index of the item, which is appended if need be.
template <class T>
int AddNamed(std::vector<T>& items, std::string_view name) {
    // A name that is already there gives its present index and adds nothing. A new item is built
    // from the name alone, so Name must stay the first member of the item types.
    T* item = FindNamed(items, name);
    if (!item)
        item = &items.emplace_back(T{std::string(name)});
    return static_cast<int>(item - items.data());
}

// Moves the item out before erasing it, so that the caller decides when its traits are let go.
// Items behind it move down by one, which changes their indexes.
template <class T>
std::optional<T> ExtractNamed(std::vector<T>& items, std::string_view name) {
    T* item = FindNamed(items, name);
    if (!item)
        return std::nullopt;
    T extracted = std::move(*item);
    items.erase(items.begin() + (item - items.data()));
    return extracted;
}

// ".txt" and "txt" both become "txt", and an empty extension stays empty. Only one leading dot is
// taken off.
std::string_view WithoutDot(std::string_view extension) {
    return extension.substr(extension.starts_with('.') ? 1 : 0);
}

TProjectPersonalityOf ProjectPersonality;

// Nothing is answered off the main thread or while no callback is set; callers then go on to
// search the registry.
std::optional<std::string> ProjectPersonalityOf(std::string_view fileName) {
    return IsMainThread() && ProjectPersonality ? ProjectPersonality(fileName) : std::nullopt;
}

}  // namespace

void SetProjectPersonalityOf(TProjectPersonalityOf answer) {
    ProjectPersonality = std::move(answer);
}

void TPersonalityServices::TTraitTable::Add(TInterfaceId id, Ref<IInterface> trait) {
    // One id can have one trait in a table, so a trait must be removed before another takes its
    // place. Find passes over null entries, so a null trait does not count as registered.
    if (Find(id))
        throw EListError(Format("Trait %s is already registered", id.Name()));
    FTraits.emplace_back(id, std::move(trait));
}

// The reference is taken before the entry is erased, so the trait outlives its place in the table.
// Null means that there was none.
Ref<IInterface> TPersonalityServices::TTraitTable::Remove(TInterfaceId id) {
    Ref<IInterface> trait = Find(id);
    std::erase_if(FTraits, [&](const auto& entry) { return entry.first == id; });
    return trait;
}

Ref<IInterface> TPersonalityServices::TTraitTable::Find(TInterfaceId id) const {
    for (const auto& [traitId, trait] : FTraits)
        if (traitId == id && trait)
            return trait;
    return nullptr;
}

// The first type that lists the extension wins; AddFileExtensions keeps a second type from
// claiming it.
auto TPersonalityServices::TTraitLists::TypeOfExtension(std::string_view extension) -> TFileTraits* {
    for (TFileTraits& type : FileTypes)
        if (IndexText(WithoutDot(extension), type.Extensions) >= 0)
            return &type;
    return nullptr;
}

// To be called with the lock held: the reference points into FPersonalities and adding or removing
// a personality can invalidate it.
auto TPersonalityServices::Checked(std::string_view personality) -> TTraitLists& {
    TTraitLists* found = FindNamed(FPersonalities, personality);
    if (!found)
        throw EPersonalityException(Format("Personality '%s' is not supported", personality));
    return *found;
}

TStrings TPersonalityServices::GetPersonalities() {
    std::lock_guard lock(FMutex);
    TStrings names;
    for (const TTraitLists& personality : FPersonalities)
        names.push_back(personality.Name);
    return names;
}

int TPersonalityServices::AddPersonality(std::string_view personality) {
    std::unique_lock lock(FMutex);
    const int index = AddNamed(FPersonalities, personality);
    // The first personality becomes current, and the default one gives way to the next that is
    // named here. This is decided for names already registered too, so a call that only adds a
    // trait can change the current personality.
    const bool becomesCurrent = FCurrentPersonality.empty() || FCurrentPersonality == sDefaultPersonality;
    // Unlocked before the switch, because SetCurrentPersonality sends an event and its listeners
    // should not run under the lock.
    lock.unlock();
    if (becomesCurrent)
        SetCurrentPersonality(personality);
    return index;
}

void TPersonalityServices::RemovePersonality(std::string_view personality) {
    // Declared before the lock and so destroyed after it: the traits are released when the mutex
    // is already free.
    std::optional<TTraitLists> removed;
    std::lock_guard lock(FMutex);
    removed = ExtractNamed(FPersonalities, personality);
}

bool TPersonalityServices::IsRegistered(std::string_view personality) {
    std::lock_guard lock(FMutex);
    return FindNamed(FPersonalities, personality);
}

// Being registered is not enough, as a personality must also be able to create projects. An empty
// name passes.
bool TPersonalityServices::PersonalityExists(std::string_view personality) {
    return personality.empty() || FindTrait(personality, TInterfaceId::Of<IProjectCreationTrait>());
}

int TPersonalityServices::GetPersonalityIndex(std::string_view personality) {
    std::lock_guard lock(FMutex);
    // The place in the vector is the index, so it holds only until a personality before it is
    // removed.
    return static_cast<int>(&Checked(personality) - FPersonalities.data());
}

std::string TPersonalityServices::GetCurrentPersonality() {
    std::lock_guard lock(FMutex);
    return FCurrentPersonality;
}

void TPersonalityServices::SetCurrentPersonality(std::string_view personality) {
    {
        std::lock_guard lock(FMutex);
        if (SameText(personality, FCurrentPersonality))
            return;
        // The registered spelling is stored, not the caller's. An unknown name throws before the
        // assignment, so the old personality stays and no event is sent.
        FCurrentPersonality = Checked(personality).Name;
    }
    // Sent outside the block that holds the lock, so a listener that waits for another thread does
    // not block the registry. Choosing the personality that is already current returns earlier and
    // sends nothing.
    EvPersonalityChanged.Send();
}

bool TPersonalityServices::SelectPersonality(TInterfaceId trait) {
    // Goes through a copy of the names without holding the lock, and the first one registered that
    // has the trait is chosen. FindTrait is used because it answers null, where GetTrait would
    // throw, if a personality has gone meanwhile.
    for (const std::string& personality : GetPersonalities()) {
        if (FindTrait(personality, trait)) {
            SetCurrentPersonality(personality);
            return true;
        }
    }
    return false;
}

void TPersonalityServices::AddPersonalityTrait(std::string_view personality, TInterfaceId id, Ref<IInterface> trait) {
    // Comes before the lock because it may send the change event. It also makes sure that Checked
    // finds the personality.
    AddPersonality(personality);
    std::lock_guard lock(FMutex);
    Checked(personality).Traits.Add(id, trait);
}

void TPersonalityServices::RemovePersonalityTrait(std::string_view personality, TInterfaceId id) {
    // Outlives the lock, as in RemovePersonality. An unknown personality is ignored here and is
    // not created.
    Ref<IInterface> removed;
    std::lock_guard lock(FMutex);
    if (TTraitLists* lists = FindNamed(FPersonalities, personality))
        removed = lists->Traits.Remove(id);
}

// Throws for an unknown personality and answers null for a missing trait; FindTrait answers null
// in both cases.
Ref<IInterface> TPersonalityServices::GetTrait(std::string_view personality, TInterfaceId id) {
    std::lock_guard lock(FMutex);
    return Checked(personality).Traits.Find(id);
}

Ref<IInterface> TPersonalityServices::FindTrait(std::string_view personality, TInterfaceId id) {
    std::lock_guard lock(FMutex);
    TTraitLists* lists = FindNamed(FPersonalities, personality);
    return lists ? lists->Traits.Find(id) : nullptr;
}

// The index counts within the file types of this personality, and an existing type gives the index
// it has.
int TPersonalityServices::AddFileType(std::string_view personality, std::string_view fileType) {
    AddPersonality(personality);
    std::lock_guard lock(FMutex);
    return AddNamed(Checked(personality).FileTypes, fileType);
}

void TPersonalityServices::RemoveFileType(std::string_view personality, std::string_view fileType) {
    AddPersonality(personality);
    // Holds the file type with its traits until the lock is released.
    std::optional<TFileTraits> removed;
    std::lock_guard lock(FMutex);
    removed = ExtractNamed(Checked(personality).FileTypes, fileType);
}

void TPersonalityServices::AddFileExtensions(std::string_view personality, std::string_view fileType,
                                             std::string_view extensions) {
    AddPersonality(personality);
    std::lock_guard lock(FMutex);
    TTraitLists& lists = Checked(personality);
    // A file type that is not registered is passed over in silence; it has to be added with
    // AddFileType first.
    TFileTraits* type = FindNamed(lists.FileTypes, fileType);
    if (!type)
        return;
    for (const std::string& extension : Split(extensions, ";")) {
        if (TFileTraits* owner = lists.TypeOfExtension(extension); owner && owner != type) {
            // Takes the list back so that a refused call leaves no part of it behind. For
            // "abc;xyz" with "xyz" owned by another type, "abc" has already been added and is
            // removed again before the throw. The owner is a different type, so its name can still
            // be read for the message.
            RemoveFileExtensions(personality, fileType, extensions);
            throw EPersonalityException(
                Format("Extension, '%s', is already assigned to '%s' file type", extension, owner->Name));
        }
        type->Extensions.emplace_back(WithoutDot(extension));
    }
}

void TPersonalityServices::RemoveFileExtensions(std::string_view personality, std::string_view fileType,
                                                std::string_view extensions) {
    AddPersonality(personality);
    std::lock_guard lock(FMutex);
    TFileTraits* type = FindNamed(Checked(personality).FileTypes, fileType);
    if (!type)
        return;
    // Extensions that the type does not have are passed over, so a list that was added only in
    // part can be removed whole.
    for (const std::string& extension : Split(extensions, ";"))
        if (const int index = IndexText(WithoutDot(extension), type->Extensions); index >= 0)
            type->Extensions.erase(type->Extensions.begin() + index);
}

void TPersonalityServices::AddFileTrait(std::string_view personality, std::string_view fileType, TInterfaceId id,
                                        Ref<IInterface> trait) {
    // Creates the personality and the file type if need be, so the caller can register a trait
    // without preparing either. A second trait with the same id throws.
    const int index = AddFileType(personality, fileType);
    std::lock_guard lock(FMutex);
    Checked(personality).FileTypes[index].Traits.Add(id, trait);
}

void TPersonalityServices::RemoveFileTrait(std::string_view personality, std::string_view fileType, TInterfaceId id) {
    AddPersonality(personality);
    Ref<IInterface> removed;
    std::lock_guard lock(FMutex);
    if (TFileTraits* type = FindNamed(Checked(personality).FileTypes, fileType))
        removed = type->Traits.Remove(id);
}

// Null if the personality is unknown, no type has the extension or the type lacks the trait. It
// locks for itself, and FindFileTrait also calls it with the lock already held.
Ref<IInterface> TPersonalityServices::TraitByExtension(std::string_view personality, std::string_view fileName,
                                                       TInterfaceId id) {
    std::lock_guard lock(FMutex);
    TTraitLists* lists = FindNamed(FPersonalities, personality);
    TFileTraits* type = lists ? lists->TypeOfExtension(ExtractFileExt(fileName)) : nullptr;
    return type ? type->Traits.Find(id) : nullptr;
}

/// A personality may accept a name that has no extension of its own, and then offers the first trait of that kind.
Ref<IInterface> TPersonalityServices::TraitOfFile(std::string_view personality, std::string_view fileName,
                                                  TInterfaceId id) {
    if (auto trait = TraitByExtension(personality, fileName, id))
        return trait;
    // The checker is called before the lock is taken, since it is code from a plug-in. The
    // extension has been tried first, so the checker matters only for names that it did not
    // settle.
    auto checker = IOTAPersonalityServices::GetTrait<ICheckExtensionlessPathTrait>(personality);
    if (!checker || !checker->CheckExtensionlessPath(fileName))
        return nullptr;
    std::lock_guard lock(FMutex);
    for (const TFileTraits& type : Checked(personality).FileTypes)
        if (auto trait = type.Traits.Find(id))
            return trait;
    return nullptr;
}

Ref<IInterface> TPersonalityServices::GetFileTrait(std::string_view personality, std::string_view fileName,
                                                   TInterfaceId id, TUseDefault useDefault) {
    auto trait = TraitOfFile(personality, fileName, id);
    // The default personality is asked by extension alone; its own check for names without one is
    // not used here.
    if (!trait && useDefault == TUseDefault::Yes)
        return TraitByExtension(sDefaultPersonality, fileName, id);
    return trait;
}

bool TPersonalityServices::SupportsFileTrait(std::string_view personality, std::string_view fileName, TInterfaceId id,
                                             TUseDefault useDefault) {
    // With the default allowed, the default personality is also asked with an empty file name, so
    // this can be true where GetFileTrait answers null.
    return GetFileTrait(personality, fileName, id, useDefault) ||
           (useDefault == TUseDefault::Yes && TraitByExtension(sDefaultPersonality, {}, id));
}

std::string TPersonalityServices::GetFilePersonality(std::string_view fileName) {
    // The open project decides before any extension does, and is asked before the lock is taken
    // because the callback is foreign code.
    if (auto personality = ProjectPersonalityOf(fileName))
        return *personality;
    std::lock_guard lock(FMutex);
    for (TTraitLists& lists : FPersonalities)
        if (lists.Name != sDefaultPersonality && lists.TypeOfExtension(ExtractFileExt(fileName)))
            return lists.Name;
    return {};
}

Ref<IInterface> TPersonalityServices::FindFileTrait(std::string_view fileName, TInterfaceId id) {
    // A project's personality is final: if it has no such trait for the file, the answer is null
    // and the others are not tried.
    if (auto personality = ProjectPersonalityOf(fileName))
        return TraitByExtension(*personality, fileName, id);
    std::lock_guard lock(FMutex);
    // The order goes from special to general: other personalities as registered, then the default
    // by extension, then its types without extensions. With "a.xyz" known to none, just the last
    // step can answer.
    for (const TTraitLists& lists : FPersonalities)
        if (lists.Name != sDefaultPersonality)
            if (auto trait = TraitByExtension(lists.Name, fileName, id))
                return trait;
    if (auto trait = TraitByExtension(sDefaultPersonality, fileName, id))
        return trait;
    // A default kind of file that names no extension stands for all others.
    if (TTraitLists* lists = FindNamed(FPersonalities, sDefaultPersonality))
        for (const TFileTraits& type : lists->FileTypes)
            if (auto trait = type.Traits.Find(id); trait && type.Extensions.empty())
                return trait;
    return nullptr;
}

}  // namespace tavrin
