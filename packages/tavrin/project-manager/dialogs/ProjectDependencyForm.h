#pragma once

#include "base/Object.h"

namespace tavrin {

struct ICustomProject;

/// Lets the user tick the projects of the group that are built before this one. Answers whether they were stored.
bool EditDependencies(const Ref<ICustomProject>& project);

}  // namespace tavrin
