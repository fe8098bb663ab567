#include "debug-interface/Launcher.h"

#include <unistd.h>
#include <fstream>
#include <optional>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"

namespace vorn {
namespace {

/// The "#!" line of a file, without its "#!" and the line end; nothing for a file that has none.
std::optional<std::string> InterpreterLine(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line) || !line.starts_with("#!"))
        return std::nullopt;
    if (line.ends_with('\r'))
        line.pop_back();
    return line.substr(2);
}

}  // namespace

TStrings LaunchCommand(std::string_view launcher, const std::string& program, std::string_view params) {
    TStrings debuggee{program};
    for (auto& param : SplitCommandLine(params))
        debuggee.push_back(std::move(param));
    TStrings command;
    bool placed = false;
    for (auto& word : SplitCommandLine(launcher)) {
        if (word != DebuggeeMacro) {
            command.push_back(std::move(word));
            continue;
        }
        command.insert(command.end(), debuggee.begin(), debuggee.end());
        placed = true;
    }
    if (!placed)
        command.insert(command.end(), debuggee.begin(), debuggee.end());
    return command;
}

TStrings SystemCommand(TStrings command, std::string_view dir) {
    if (command.empty())
        return {};
    std::string& program = command.front();
    program = program.find('/') == std::string::npos ? FindProgram(program) : ExpandFileName(program, dir);
    if (program.empty() || !FileExists(program) || access(program.c_str(), X_OK) != 0)
        return {};
    const auto line = InterpreterLine(program);
    if (!line)
        return command;
    // As the system reads the line: the interpreter, then at most one argument, which keeps its blanks.
    const std::string text = Trim(*line);
    const size_t blank = text.find_first_of(" \t");
    TStrings interpreter{text.substr(0, blank)};
    if (blank != std::string::npos)
        interpreter.push_back(Trim(text.substr(blank)));
    if (interpreter.front().empty() || !FileExists(interpreter.front()))
        return {};
    command.insert(command.begin(), interpreter.begin(), interpreter.end());
    return command;
}

bool IsScript(const std::string& fileName) {
    return InterpreterLine(fileName).has_value();
}

}  // namespace vorn
