#pragma once

#include <string>
#include <string_view>

#include "base/Object.h"

namespace tavrin {
struct ICustomProject;
}

namespace pellam {

/// Looks through the build's errors for those that the IDE can repair, and offers to: a form whose unit is not used,
/// and a required package that has a successor. On any thread.
void CheckErrors(const Ref<tavrin::ICustomProject>& project);

/// A ";"-separated list of packages, with the successor in place of each that has one.
std::string UpgradedPackageList(std::string_view packages);

}  // namespace pellam
