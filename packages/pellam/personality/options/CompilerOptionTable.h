#pragma once

#include <span>
#include <string>
#include <string_view>

#include "pellam/personality/options/OptionAccess.h"

namespace pellam {

struct TOptionProperty {
    std::string_view Name;
    TOptionAccess Access;
};

/// All of them, in the order in which plug-ins see them.
std::span<const TOptionProperty> OptionProperties();
/// Ignores case. Null when there is none.
const TOptionProperty* FindOptionProperty(std::string_view name);

}  // namespace pellam
