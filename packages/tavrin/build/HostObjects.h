#pragma once

#include <functional>

#include "base/Interfaces.h"

/// The objects through which MSBuild tasks call back into the IDE, by the name of the task.
namespace tavrin {

/// Makes one for a build of that project file. The option manager keeps them, by task (`build/options/OptionManager.h`).
using THostObjectClass = std::function<Ref<IInterface>(const std::string& projectFileName)>;

}  // namespace tavrin
