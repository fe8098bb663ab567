#pragma once

#include <string>
#include <string_view>

namespace tavrin {

/// Keeps other IDEs from editing a shared file. The lock file holds its owner's user name, in UTF-16, and is locked
/// with the system for as long. One that a user's crashed IDE left keeps out the other users only.
class TEditLock {
public:
    TEditLock() = default;
    TEditLock(const TEditLock&) = delete;
    ~TEditLock() { Release(); }

    /// Never waits. Answers whether it holds the lock now.
    bool Acquire(const std::string& lockFile);
    /// Deletes the file, if it holds the lock.
    void Release();
    /// Whom the last Acquire found in the file.
    const std::string& Owner() const { return FOwner; }

private:
    std::string FFileName, FOwner;
    int FHandle = -1;
};

}  // namespace tavrin
