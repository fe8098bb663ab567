#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Object.h"
#include "base/Text.h"
#include "tavrin/services/files/Recovery.h"

namespace tavrin {
class TDocModule;
struct IProjectResource;
}  // namespace tavrin

// What the recovery set is to hold: the user's unsaved work, taken as the copies are to be written, and what of it a
// save leaves with nothing to recover.

namespace host {

/// What the user has not saved, as the recovery copies take it; with the breakpoints, watches and bookmarks when they
/// changed since the desktop file `debugStateOf` was read or written, and that file is still the open project's or
/// group's, or the user's own, which keeps the bookmarks of work without either.
tavrin::TRecoverySnapshot UnsavedWork(std::string_view debugStateOf = {});
/// The same, unless a form could not be written without waiting for a value that one of its components still makes
/// aside, such as a password's hash, or an undo is still taking back its step in parts: nothing then, at once.
std::optional<tavrin::TRecoverySnapshot> UnsavedWorkUnlessWaiting(std::string_view debugStateOf = {});

/// The texts and the form of a module whose save has ended that hold nothing unsaved: none while it has changes.
/// The name it was saved from goes too: its edits are in the file it was saved as.
TStrings SavedAsTheyAre(tavrin::TDocModule& module, const std::string& oldName);

/// A project's compiled resources: its icon and version information, which Project Options changes in memory. Null
/// for a module that is not a project.
Ref<tavrin::IProjectResource> ResourcesOf(tavrin::TDocModule& module);

}  // namespace host
