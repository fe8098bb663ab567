#pragma once

#include "msbuild/Task.h"

namespace msbuild {

/// The tasks that every project can use.
const TTextMap<TTask>& StandardTasks();

}  // namespace msbuild
