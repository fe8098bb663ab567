#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Object.h"
#include "tavrin/services/files/Recovery.h"

namespace tavrin {
class TEditBuffer;
}

namespace host {

/// While it lives, what the user has not saved (editors' text, designed forms, project options and resources, the
/// project group's list of projects, breakpoints, watches and bookmarks) is copied for recovery a moment after each
/// change: the main thread takes a snapshot, and the copies are written off it as one set, so that however the IDE
/// ends it loses at most the last two seconds. What is saved leaves the set as its save ends (the breakpoints,
/// watches and bookmarks once the desktop file that keeps them is on the disk); a close in good order removes the
/// set, one at the end of the session keeps it for the next start.
class TRecoveryWatch : public virtual TObject {
public:
    TRecoveryWatch();
    ~TRecoveryWatch() override;

    /// For the end of the session: writes what is unsaved now, on this thread, and keeps that set as it is from
    /// then on. Throws.
    void Flush();

    /// Whether every change so far is in a snapshot that the writer is done with, whether its set was written or
    /// failed.
    bool Settled() const;

    /// The copies of ended sessions whose edits were just restored go once this session's copies hold those edits,
    /// and not before: a kill meanwhile offers them again.
    void Replaces(std::vector<tavrin::TRecoveryCopy> copies);

    /// As a change of a designed root begins, before a component's code runs, which may never return: takes the
    /// snapshot that text typed since the last one waits for now, where the main thread may not come back to take it
    /// a moment later.
    void CatchUp();
    /// As a component's code is about to run for any other reason, as for a read, a paint or a verb: takes the snapshot
    /// that text typed since the last one waits for, and nothing more, so that a turn takes one snapshot at most and a
    /// repaint with nothing typed none.
    void CatchUpTyping();

private:
    void Changed();
    void Closed();
    void TextChanged();
    /// The caret of a text that is not saved comes back where it stood: its moves change the set as typing does.
    void WatchCaret(tavrin::TEditBuffer& buffer);
    void DebugStateChanged();
    /// The project's or group's desktop file was read or written: it holds the breakpoints and watches as they are.
    void DebugStateStored();
    /// The desktop file whose breakpoints and watches the set is to hold, or nothing while it holds them as they are.
    std::string DebugStateToKeep() const;
    void SnapshotNow();
    void KeepUnsaved();
    /// What the set is to hold now; without `wait`, nothing while a form could not be written without waiting.
    std::optional<tavrin::TRecoverySnapshot> Unsaved(bool wait) const;

    tavrin::TRecoveryKeeper FKeeper;
    struct TState;
    std::unique_ptr<TState> FState;
};

}  // namespace host
