/*
 * Builds a text of compiler directives from a set of options: one switch list, a few single
 * directives, then a line per warning. The overload without arguments looks up the active
 * project's options and hands them to the other one, or gives an empty string when there are none.
 */
#include "pellam/personality/compiler/OptStr.h"

#include "base/Format.h"
#include "pellam/personality/compiler/ComTypes.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {
namespace {

// Most letters give a plus or minus, so B with 1 becomes "B+". Z always carries its number, even
// "Z0", while A does so only when it is not zero: 8 gives "A8" and 0 gives "A-".
std::string Switch(char letter, int value) {
    const bool numbered = letter == 'Z' || (letter == 'A' && value != 0);
    return letter + (numbered ? std::to_string(value) : value ? "+" : "-");
}

}  // namespace

std::string CompilerOptions(TCompilerOptions& options) {
    TStrings switches;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        switches.push_back(Switch(letter, options.GetToggle(letter)));
    std::string text =
        Format("{$%s}\r{$MINSTACKSIZE $%.8x}\r{$MAXSTACKSIZE $%.8x}\r{$IMAGEBASE $%.8x}\r{$APPTYPE %s}\r",
               Join(switches, ","), options.Get(opt::StackSize), options.Get(opt::MaxStackSize),
               options.Get(opt::ImageBase), options.Get(opt::GenConsoleApp) ? "CONSOLE" : "GUI");

    constexpr const char* Levels[] = {"OFF", "ON", "ERROR"};
    // The position in WarningString is the warning's code, and Levels is indexed by the setting's
    // enum value, so both tables must keep their order.
    for (int code = 0; code < std::ssize(WarningString); ++code)
        text += Format("{$WARN %s %s}\r", WarningString[code],
                       Levels[static_cast<int>(options.GetPasCompilerWarning(code))]);
    return text;
}

std::string CompilerOptions() {
    const auto project = Supports<IProject>(MainProjectGroup().GetActiveProject());
    TCompilerOptions* options = project ? CompilerOptionsOf(project->GetOptions()) : nullptr;
    return options ? CompilerOptions(*options) : std::string();
}

}  // namespace pellam
