#pragma once

#include <functional>
#include <optional>

#include "base/Text.h"

/// The commands of build events and custom tools.
namespace tavrin {

struct TUserCommands {
    /// The heading of their lines in the message view.
    std::string Title;
    TStrings Lines;
    std::string Directory;
    /// Whether a failure is an error, or only a warning.
    bool FailureIsError = true;
    /// Without it, only the output of a command that failed is shown.
    bool Capture = true;
};

/// Runs each line in /bin/sh, until one fails, and shows and counts what happens. Answers whether the build may go on,
/// and throws EAbort when it is cancelled. On any thread.
bool RunUserCommands(const TUserCommands& commands);

/// Answers the value of a name, or nothing for a name that is not one of its macros.
using TMacroLookup = std::function<std::optional<std::string>(std::string_view name)>;

/// Fills in "$(NAME)" for the names that have values, so that the shell reads each value as it stands, inside quotes
/// or not. What is left, such as "$(date)", is the shell's.
std::string FillInShellWords(std::string_view command, const TMacroLookup& valueOf);
std::string FillInShellWords(std::string_view command, const TTextMap<std::string>& values);

}  // namespace tavrin
