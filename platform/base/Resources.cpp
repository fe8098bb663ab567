/*
 * Finds files under the installation's share folder and reads them whole, with one lookup that
 * tolerates a missing file and one that does not.
 */
#include "base/Resources.h"

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"

inline namespace tessel {

std::string ResourcePath(std::string_view name) {
    return JoinPath(JoinPath(InstallDirectory(), "share"), name);
}

std::optional<std::string> FindResource(std::string_view name) {
    const std::string path = ResourcePath(name);
    // An empty file still gives a value, an empty string, so test the optional and not the text.
    return FileExists(path) ? std::optional(ReadFile(path)) : std::nullopt;
}

std::string LoadResource(std::string_view name) {
    return ReadFile(ResourcePath(name));
}

}  // namespace tessel
