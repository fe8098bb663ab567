#include "base/EnvironmentVariables.h"

#include <unistd.h>

#include <mutex>

#include "base/Errors.h"
#include "base/Format.h"

inline namespace tessel {
namespace {

constinit std::mutex EnvironmentMutex;

}  // namespace

std::optional<std::string> FindEnvironmentVariable(std::string_view name) {
    const std::lock_guard lock(EnvironmentMutex);
    const char* value = getenv(std::string(name).c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string GetEnvironmentVariable(std::string_view name) {
    return FindEnvironmentVariable(name).value_or("");
}

void SetEnvironmentVariable(std::string_view name, std::string_view value) {
    const std::lock_guard lock(EnvironmentMutex);
    if (setenv(std::string(name).c_str(), std::string(value).c_str(), true) != 0)
        throw EOSError(Format("Cannot set the environment variable \"%s\"", name), errno);
}

void DeleteEnvironmentVariable(std::string_view name) {
    const std::lock_guard lock(EnvironmentMutex);
    unsetenv(std::string(name).c_str());
}

TStrings EnvironmentBlock() {
    const std::lock_guard lock(EnvironmentMutex);
    TStrings entries;
    for (char** entry = environ; *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

}  // namespace tessel
