// sfmres: the resource compiler that fpc runs for {$R} files that are not ".res". A form file, binary or text,
// becomes a ".res" file of one RCDATA resource named after the form's class; a resource script goes on to fpcres.
// A damaged form is reported as "file(line,column) Error: ...", which the IDE shows at its place.
#include <cstdio>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Process.h"
#include "base/forms/FormStreams.h"
#include "compiler/FormResource.h"

namespace {

using namespace ormic;

void Report(std::string_view text) {
    std::fputs(Concat({text, "\n"}).c_str(), stderr);
}

int CompileForm(const std::string& input, const std::string& output) {
    try {
        WriteFile(output, FormResFile(ReadFile(input)));
        return 0;
    } catch (const EFormError& error) {
        if (error.Line == 0)
            Report(Format("%s Error: %s", input, error.what()));
        else
            Report(Format("%s(%d,%d) Error: %s%s%s", input, error.Line, error.Column, error.Reason,
                          error.Where.empty() ? "" : " in ", error.Where));
    } catch (const std::exception& error) {
        Report(Format("%s Error: %s", input, error.what()));
    }
    DeleteFile(output);
    return 1;
}

int Run(const TStrings& arguments) {
    const TResourceRequest request = ParseResourceArguments(arguments);
    // A form file that holds no form is refused here; fpc's tool would make an empty resource of it.
    const bool forms = std::ranges::any_of(request.Inputs, [](const std::string& input) {
        return HasFormExtension(input) || (FileExists(input) && IsFormFile(ReadFile(input)));
    });
    if (!forms) {
        const auto result = RunProcess({ScriptCompilerCommand(request)});
        if (!result.Output.empty())
            std::fputs(result.Output.c_str(), stderr);
        return result.ExitCode;
    }
    if (request.Inputs.size() != 1) {
        Report("Error: A form file is compiled by itself, into a resource file of its own");
        return 1;
    }
    return CompileForm(request.Inputs.front(), request.Output);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(TStrings(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        Report(Format("Error: %s", error.what()));
        return 1;
    }
}
