#pragma once

#include "msbuild/Task.h"

namespace msbuild {

/// The task of that name that a build runs: a registered one, else a standard one, else none. Safe on any thread.
std::optional<TTask> FindTask(std::string_view name);

}  // namespace msbuild
