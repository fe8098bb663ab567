#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"

/// Copies of edits that were not saved when the session ended, kept in the user's data folder until the user opens,
/// compares or discards them at a later start. The user's own files are never written here.
namespace tavrin {

struct TRecoveryCopy {
    /// The file whose edits these are.
    std::string Original;
    /// The copy, whose text is the edited buffer's.
    std::string Copy;
    TTimeStamp Written = NoTime;
};

/// <data folder>/Olvanta/recovery.
std::string RecoveryDirectory();
/// Writes the text beside a note of the original's name, and answers the copy. A failure throws and leaves no part.
TRecoveryCopy WriteRecoveryCopy(std::string_view original, std::string_view text);
/// Oldest first. A copy whose note is missing or unreadable is not one.
std::vector<TRecoveryCopy> RecoveryCopies();
void DiscardRecoveryCopy(const TRecoveryCopy& copy);

}  // namespace tavrin
