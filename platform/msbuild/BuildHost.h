#pragma once

#include <functional>
#include <optional>

#include "base/Interfaces.h"
#include "msbuild/ProjectState.h"

namespace msbuild {

/// The last three are plain output, from the most important to the least.
enum class TMessageKind { Error, Warning, High, Normal, Low };

struct TMessage {
    TMessageKind Kind;
    std::string Text;
    TLocation Location;
    std::string Code;
};

/// What a build needs of whoever runs it. All is optional, and called on the thread that builds.
struct TBuildHost {
    std::function<void(const TMessage&)> OnMessage;
    /// Asked before each task, and often while a command runs.
    std::function<bool()> Cancelled;
    /// The text to use in place of the file, for an import or for a project that a task builds.
    std::function<std::optional<std::string>(const std::string& fileName)> UnsavedText;
    /// By the name of the task that gets it.
    TTextMap<Ref<IInterface>> HostObjects;
};

}  // namespace msbuild
