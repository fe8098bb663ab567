#pragma once

#include "base/Event.h"

/// Tells which package a registration came from, so that unloading the package can undo it. Main thread only.
inline namespace dravel {

/// The group of what the IDE itself registers, which is never unloaded.
inline constexpr int NoPackageGroup = -1;

/// The package loader sets it while a package registers.
extern int CurrentGroup;

/// Sent by the package loader with the group of a package that is about to go.
TEvent<int>& NotifyGroupChange();

}  // namespace dravel
