/*
 * Remembers file dates by name under one lock, which each method takes for itself, so single calls
 * are atomic but a FindAge followed by an Add is not.
 */
#include "tavrin/build/compiling/AgeCache.h"

namespace tavrin {

TFileAgeCache FileAgeCache;

// Empty means never asked; a stored NoTime is an answer too.
std::optional<TTimeStamp> TFileAgeCache::FindAge(const std::string& fileName) const {
    std::scoped_lock lock(FLock);
    auto found = FAges.find(fileName);
    return found == FAges.end() ? std::nullopt : std::optional(found->second);
}

void TFileAgeCache::Add(const std::string& fileName, TTimeStamp age) {
    std::scoped_lock lock(FLock);
    FAges[fileName] = age;
}

void TFileAgeCache::Remove(const std::string& fileName) {
    std::scoped_lock lock(FLock);
    FAges.erase(fileName);
}

void TFileAgeCache::Clear() {
    std::scoped_lock lock(FLock);
    FAges.clear();
}

}  // namespace tavrin
