#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/services/files/Recovery.h"

/// What a journey reads of the recovery that the running IDE writes while it goes on. The recovery writer writes each
/// new set's changed copies under new names, names them in the set, then removes the copies before them, and a set
/// emptied goes: a copy or set that a look lists may be gone by the time it reads it, and a later look reads what
/// took its place. Every other failure to read throws, and fails the journey.

/// What the file of the recovery folder holds, or nothing where it was gone when it was read.
std::optional<std::string> ReadUnlessReplaced(const std::string& file);

/// A line of a running IDE's set: the kind of copy ("text", "form", "options"...), the file whose edits it holds,
/// and the copy's path; empty for the project that was open, which has no copy.
struct TLiveCopy {
    std::string Kind, Original, Copy;
};

/// What the sets of the running IDE hold, set after set; a set gone meanwhile is passed over.
std::string LiveSets();
/// The lines of those sets that name a file, copies and open projects.
std::vector<TLiveCopy> LiveCopies();
/// Whether a copy of the file that a set names holds the text; a form's binary copy holds its strings as they are. A
/// newer copy that no set names yet would not come back after a kill.
bool TheNamedCopyHolds(std::string_view original, std::string_view text);
/// What the copies of that kind that the sets name hold together; empty while there is none, or where one was gone
/// when it was read.
std::string LiveCopy(tavrin::TRecoveryKind kind);
