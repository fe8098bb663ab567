#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/DateTime.h"

namespace tavrin {

/// The file dates that a compiler has asked for, by full name. Safe on any thread.
class TFileAgeCache {
public:
    std::optional<TTimeStamp> FindAge(const std::string& fileName) const;
    /// In the place of any that it has.
    void Add(const std::string& fileName, TTimeStamp age);
    void Remove(const std::string& fileName);
    void Clear();

private:
    mutable std::mutex FLock;
    std::unordered_map<std::string, TTimeStamp> FAges;
};

extern TFileAgeCache FileAgeCache;

}  // namespace tavrin
