#pragma once

#include <functional>

#include "base/Interfaces.h"
#include "base/Text.h"

/// The objects through which MSBuild tasks call back into the IDE, by the name of the task.
namespace tavrin {

/// Makes one for a build of that project file.
using THostObjectClass = std::function<Ref<IInterface>(const std::string& projectFileName)>;

/// Throws when the task has one already.
void RegisterHostObjectClass(std::string_view taskName, THostObjectClass hostObjectClass);
void UnregisterHostObjectClass(std::string_view taskName);
const TTextMap<THostObjectClass>& HostObjects();

}  // namespace tavrin
