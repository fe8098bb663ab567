#pragma once

#include <functional>
#include <string>

namespace pellam {

/// Makes the options of the compiler and the resource compiler known, with the build tasks that run the two and the
/// tasks' host objects. Only the first call acts.
void RegisterCommonOptions();

/// For other packages to set: called after each successful compile, on the thread that builds.
extern std::function<void(const std::string& fileName, const std::string& options, const std::string& hostFileName)>
    OrmicPostCompile;

}  // namespace pellam
