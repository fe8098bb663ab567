#pragma once

#include <string>
#include <string_view>

#include "tavrin/project-manager/nodes/ContainerIntf.h"

namespace tavrin {

/// Lets the user pick one of the selectable creators for a file, and answers its id. Empty for none.
std::string SelectContainer(std::string_view fileName, const TContainerCreators& creators);

}  // namespace tavrin
