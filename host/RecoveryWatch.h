#pragma once

#include <memory>

#include "base/Object.h"
#include "tavrin/services/files/Recovery.h"

namespace host {

/// While it lives, what the user has not saved (editors' text, designed forms, project options and resources, the
/// project group's list of projects) is copied for recovery a moment after each change: the main thread takes a
/// snapshot, and the copies are written off it as one set, so that however the IDE ends it loses at most the last two
/// seconds. What is saved leaves the set with the next snapshot; a close in good order removes the set, one at the
/// end of the session keeps it for the next start.
class TRecoveryWatch : public virtual TObject {
public:
    TRecoveryWatch();
    ~TRecoveryWatch() override;

    /// For the end of the session: writes what is unsaved now, on this thread, and keeps that set as it is from
    /// then on. Throws.
    void Flush();

private:
    void Changed();
    void SnapshotNow();

    tavrin::TRecoveryKeeper FKeeper;
    struct TState;
    std::unique_ptr<TState> FState;
};

/// What the user has not saved, as the recovery copies take it.
tavrin::TRecoverySnapshot UnsavedWork();

/// Restores a set of recovery copies: a project group, units with their forms, and project options and resources,
/// modified and unsaved.
void RestoreRecoveryCopies(const std::vector<tavrin::TRecoveryCopy>& copies);

}  // namespace host
