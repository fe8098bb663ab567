#pragma once

#include <optional>
#include <string>

namespace design {

/// The description of each design library, kept on disk so that the palette and the inspector know a library's
/// classes before it is loaded. An entry belongs to one library file as it is: its path, size and time.
class TDescriptionCache {
public:
    explicit TDescriptionCache(std::string directory) : FDirectory(std::move(directory)) {}

    /// The stored description of the library as it is on disk now, or nothing.
    std::optional<std::string> Find(const std::string& libraryPath) const;
    /// Whether an entry may be stored for the library as it is now, without reading it: Find tells for sure.
    bool MayHold(const std::string& libraryPath) const;
    void Store(const std::string& libraryPath, const std::string& description) const;
    /// Deletes the entry of the library as it is on disk now, before the library itself goes.
    void Remove(const std::string& libraryPath) const;

private:
    std::string EntryFile(const std::string& key) const;

    std::string FDirectory;
};

}  // namespace design
