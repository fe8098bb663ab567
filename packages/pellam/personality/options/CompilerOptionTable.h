#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "pellam/personality/options/CompilerOptions.h"

namespace pellam {

/// How one property of the compiler options is kept in a configuration.
struct TOptionAccess {
    TOTAOptionKind Kind;
    std::function<TVariant(TCompilerOptions&)> Get;
    std::function<void(TCompilerOptions&, const TVariant&)> Set;
};

struct TOptionProperty {
    std::string_view Name;
    TOptionAccess Access;
};

/// All of them, in the order in which plug-ins see them.
std::span<const TOptionProperty> OptionProperties();
/// Ignores case. Null when there is none.
const TOptionProperty* FindOptionProperty(std::string_view name);

}  // namespace pellam
