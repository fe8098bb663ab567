#include "design-runtime/DescriptionCache.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/WritesAside.h"

namespace design {
namespace {

/// What names the library as it is: the same path rebuilt in place gives another key.
std::optional<std::string> Identity(const std::string& libraryPath) {
    const auto info = GetFileInfo(libraryPath);
    if (!info || !info->IsRegular)
        return {};
    return Format("%s\n%d\n%d\n", libraryPath, info->Size, info->Modified);
}

uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

}  // namespace

std::string TDescriptionCache::EntryFile(const std::string& key) const {
    return JoinPath(FDirectory, Format("%x.json", Fnv1a(key)));
}

std::optional<std::string> TDescriptionCache::Find(const std::string& libraryPath) const {
    const auto key = Identity(libraryPath);
    if (!key)
        return {};
    const std::string file = EntryFile(*key);
    std::string entry;
    if (auto pending = PendingWrite(file))
        entry = std::move(*pending);
    else if (FileExists(file))
        entry = ReadFile(file);
    else
        return {};
    // The entry starts with the whole key, so that two keys of one hash never mix.
    if (!entry.starts_with(*key))
        return {};
    return entry.substr(key->size());
}

bool TDescriptionCache::MayHold(const std::string& libraryPath) const {
    const auto key = Identity(libraryPath);
    if (!key)
        return false;
    const std::string file = EntryFile(*key);
    // The write on its way first: the writer puts the file in place before it lets the write go, so an entry that
    // is not on its way by then is on the disk, where looking at the disk first could miss one that lands between.
    return PendingWrite(file) || FileExists(file);
}

void TDescriptionCache::Store(const std::string& libraryPath, const std::string& description) const {
    const auto key = Identity(libraryPath);
    if (!key)
        return;
    ForceDirectories(FDirectory);
    // Written aside: the turn in which a new library arrives does not wait for the disk, and what is on its way is
    // found meanwhile. An entry that cannot be written only costs describing the library again.
    auto file = std::make_unique<TSafeFileStream>(EntryFile(*key));
    std::string entry = *key + description;
    file->Write(entry);
    CommitAside(std::move(file), std::move(entry), {}, TAsideFailure::Ignored);
}

void TDescriptionCache::Remove(const std::string& libraryPath) const {
    if (const auto key = Identity(libraryPath))
        DeleteFile(EntryFile(*key));
}

}  // namespace design
