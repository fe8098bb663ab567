#pragma once

#include <exception>
#include <functional>
#include <vector>

#include "tavrin/services/files/Recovery.h"

namespace host {

/// How a set's restoring ended: the copies that came back, and the first failure of those that did not, if any.
using TRecoveryCopiesRestored =
    std::function<void(std::vector<tavrin::TRecoveryCopy> back, std::exception_ptr failure)>;

/// Restores a set of recovery copies: a project group, units with their forms, project options and resources, modified
/// and unsaved, and the breakpoints, watches and bookmarks. A unit or form that is gone from the disk comes back in its
/// place, under its own name, as does every file of a project that was never saved. A form is read once the design
/// library is ready: `done` hears once every copy came back or failed, before this returns or from the form's opening,
/// where it may not throw. Out of memory, this throws at once, or `done` hears that nothing came back.
void RestoreRecoveryCopies(const std::vector<tavrin::TRecoveryCopy>& copies, TRecoveryCopiesRestored done);

}  // namespace host
