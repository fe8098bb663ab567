#pragma once

#include "base/Text.h"

/// The user's own commands for project items. The settings hold them; a build reads them from "UserTools.proj".
namespace tavrin {

struct TCustomTool {
    std::string Name, Description;
    /// One command, and one file, to a line.
    std::string Command, Output;
    bool operator==(const TCustomTool&) const = default;
};

using TCustomTools = std::vector<TCustomTool>;

/// What a tool goes by in the settings and in a build. Keys ignore case.
std::string CustomToolKey(std::string_view name);
/// "CustomTool1", or the first such name that is free.
std::string UniqueToolName(const TCustomTools& tools);

TCustomTools GetCustomTools();
/// Replaces both stored forms, or throws and leaves both: also for a blank name, and for two names with one key.
void SetCustomTools(const TCustomTools& tools);

/// Offers the tools' names to the files of projects.
void InitCustomTools();
void DoneCustomTools();


}  // namespace tavrin
