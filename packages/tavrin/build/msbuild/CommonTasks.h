#pragma once

#include <string>

namespace tavrin {

/// The tasks that the common and the group targets in data/targets call.
void RegisterCommonTasks();
void UnregisterCommonTasks();

/// The value that the task "KibitzResult" hands to whoever runs targets that end in it: while one of these lives, what
/// the task hands over on this thread goes to it, and the value of an outer one is kept meanwhile.
class TKibitzResult {
public:
    TKibitzResult();
    TKibitzResult(const TKibitzResult&) = delete;
    TKibitzResult& operator=(const TKibitzResult&) = delete;
    ~TKibitzResult();

    /// Empty until the task has run.
    const std::string& Value() const;

private:
    std::string FValue;
    std::string* FOuter;
};

}  // namespace tavrin
