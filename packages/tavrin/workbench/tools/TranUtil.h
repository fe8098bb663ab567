#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "base/Text.h"

/// The "$" macros of the tools' parameter lines, and the expander that turns a line into the tool's arguments.
namespace tavrin {

struct EMacroSyntax : Exception {
    EMacroSyntax(std::string_view message, int position) : Exception(message), Position(position) {}
    /// From 1, where reading stood.
    int Position;
};

struct TTransferMacro {
    std::string_view Name;
    bool TakesArgument;
    std::string_view Description;
};
std::span<const TTransferMacro> TransferMacros();

/// Each macro with its description.
void FillMacroList(std::vector<std::pair<std::string, std::string>>& list);
/// The name, with "()" when it takes an argument.
std::string GetMacroName(int index);

/// What the macros stand for. An empty answer is a value that is not there now.
class ITransferState {
public:
    virtual ~ITransferState() = default;
    /// Column and row of the caret in the topmost editor.
    virtual std::optional<std::pair<int, int>> Caret() = 0;
    virtual std::string CurrentToken() = 0;
    virtual std::string EditorFileName() = 0;
    virtual std::string ProjectName() = 0;
    virtual std::string ExeName() = 0;
    virtual std::string HostName() = 0;
    virtual std::string RunParams() = 0;
    /// Nothing when the user cancelled.
    virtual std::optional<std::string> Prompt(std::string_view prompt, std::string_view value) = 0;
    /// Whether they succeeded.
    virtual bool Save() = 0;
    virtual bool SaveAll() = 0;
};

/// What ValidateCommand answers besides a syntax error's position.
inline constexpr int CommandValid = 0, CommandAbandoned = -1, CommandDebuggerSetup = -2;

/// Expands a parameter line into arguments. A value of a macro stays within one argument; only $PARAMS and $PROMPT
/// are split, as a shell would split them, and the rest of the line is split so too. No shell runs them.
///
/// Without `state` the line is only checked, and nothing is asked or saved. Answers CommandValid, CommandAbandoned
/// (a prompt cancelled, a save failed), CommandDebuggerSetup ($MARROWW), or the position of a syntax error from 1;
/// with `execute` that error is also shown.
int ValidateCommand(std::string_view command, TStrings* arguments, bool execute, ITransferState* state = nullptr);

/// The saves that a parameter line asks for: $SAVE, the current module, and $SAVEALL, every modified one.
struct TWantedSaves {
    bool Current = false, All = false;

    TWantedSaves operator|(const TWantedSaves& other) const { return {Current || other.Current, All || other.All}; }
};
/// Reads them from the line without asking or saving anything; none where the line is faulty.
TWantedSaves WantedSaves(std::string_view command);

}  // namespace tavrin
