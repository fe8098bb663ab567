#pragma once

#include <optional>

#include "msbuild/BuildHost.h"

namespace msbuild {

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

}  // namespace msbuild
