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

/// A project's text, parsed. It never changes: every build starts afresh, and several may run at once.
class TProject {
public:
    /// The file need not exist; its name is what relative paths start from. Throws EProjectError.
    TProject(std::string_view text, std::string_view fileName);

    /// Runs the ";"-separated targets, or without any the default ones. What goes wrong is a message, not an exception.
    bool Build(std::string_view targets, const TProperties& globals, const TBuildHost& host) const;
    /// The text with the project's properties and items filled in. Runs no target. Throws EProjectError.
    std::string Expand(std::string_view text, const TProperties& globals = {}, const TBuildHost& host = {}) const;

private:
    std::shared_ptr<const TElement> FRoot;
};

/// Reads `A=1;B="x;y"`. A piece without "=" continues the value before it.
TProperties ParseProperties(std::string_view list);

}  // namespace msbuild
