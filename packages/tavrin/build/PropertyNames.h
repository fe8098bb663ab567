#pragma once

#include <string>
#include <string_view>

#include "base/Errors.h"

/// What properties and configurations may be called.
namespace tavrin {

struct EInvalidToken : Exception {
    using Exception::Exception;
};
struct EInvalidName : EInvalidToken {
    explicit EInvalidName(std::string_view name, std::string_view forbidden = "' < > $ ( ) \" @ = %");
};
struct EInvalidTagName : EInvalidToken {
    explicit EInvalidTagName(std::string_view name);
};

/// Throws EInvalidTagName unless an MSBuild property can have the name. An empty one passes.
void ValidPropertyName(std::string_view name);
/// The name with "_" for each character that an MSBuild property cannot have there. Empty when it has no usable
/// character, or is the name of one of MSBuild's own elements.
std::string MakeValidPropertyName(std::string_view name);

/// Throws EInvalidName if the name has a character that means something in a condition. An empty one passes.
void ValidName(std::string_view name);
/// The name with "_" for each such character.
std::string MakeValidName(std::string_view name);
/// For a new name: also refuses a blank one, "|", which would cut it, and ";", which separates properties.
void ValidConfigurationName(std::string_view name);

}  // namespace tavrin
