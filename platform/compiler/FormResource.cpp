/*
 * Turns a form file into a resource file, and carries a resource compiler's arguments over into a
 * request that can be spelt out again as an fpcres command. The format test that tells a form from
 * other bytes also picks the way a form is converted. Parsing throws at the first argument it
 * cannot take, so a request that comes back has an output and at least one input.
 */
#include "compiler/FormResource.h"

#include "base/Encodings.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/forms/FormStreams.h"
#include "compiler/ResWriter.h"

namespace ormic {
namespace {

constexpr uint16_t RawData = 10;

/// Options are told apart by case: "-o" is not "-O".
bool IsOption(std::string_view argument, std::initializer_list<std::string_view> names) {
    return std::ranges::find(names, argument) != names.end();
}

}  // namespace

bool IsFormFile(std::string_view bytes) {
    return TestStreamFormat(bytes) != TStreamOriginalFormat::Unknown;
}

bool HasFormExtension(std::string_view fileName) {
    return HasExtension(fileName, ".sfm") || HasExtension(fileName, ".cfm");
}

// Only the first 256 bytes go to the format test here, or the whole file if it is shorter. The
// resource's name comes from the rebuilt binary, not from a file name.
std::string FormResFile(std::string_view formFile) {
    // A binary form is written anew, so that the program reads what this converter writes.
    const std::string binary = TestStreamFormat(formFile.substr(0, 256)) == TStreamOriginalFormat::Binary
                                   ? ObjectTextToBinary(ObjectResourceToText(formFile))
                                   : FormStreamToBinary(DecodeText(formFile));
    TResWriter file;
    file.Add(RawData, UpperCase(FormClassName(binary)), binary);
    return file.Bytes();
}

TResourceRequest ParseResourceArguments(const TStrings& arguments) {
    TResourceRequest request;
    for (size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        // Moves `at` on to the value, so that the loop's own step then passes it and no value is
        // read as an input. The value is taken as it stands, even with a leading dash: "-o -x"
        // gives the output "-x".
        const auto value = [&]() -> const std::string& {
            if (at + 1 == arguments.size())
                throw EConvertError(Format("The option '%s' needs a value", argument));
            return arguments[++at];
        };
        if (IsOption(argument, {"--include", "-I"}))
            request.IncludeDirs.push_back(value());
        else if (IsOption(argument, {"--define", "-D"}))
            request.Defines.push_back(value());
        else if (IsOption(argument, {"-O", "-of", "--output-format"})) {
            // `value()` has moved `at` by the time the message reads `arguments[at]`, which is
            // therefore the refused format and not the option.
            if (!SameText(value(), "res"))
                throw EConvertError(Format("Only resource files are written, not '%s'", arguments[at]));
        } else if (IsOption(argument, {"-o", "--output"}))
            request.Output = value();
        else if (argument.starts_with('-'))
            throw EConvertError(Format("Unknown option '%s'", argument));
        else
            request.Inputs.push_back(argument);
    }
    // Inputs add up, while a repeated output option replaces the one before.
    if (request.Inputs.empty() || request.Output.empty())
        throw EConvertError("Usage: sfmres [--include DIR] [-D SYMBOL] -o OUTPUT.res INPUT");
    return request;
}

TStrings ScriptCompilerCommand(const TResourceRequest& request) {
    // "-D FPC -I inc -o a.res b.rc" becomes "fpcres -of res -o a.res --include inc --define FPC
    // b.rc": folders come before symbols, whatever order they were given in.
    TStrings command{"fpcres", "-of", "res", "-o", request.Output};
    for (const auto& directory : request.IncludeDirs)
        command.insert(command.end(), {"--include", directory});
    for (const auto& symbol : request.Defines)
        command.insert(command.end(), {"--define", symbol});
    command.insert(command.end(), request.Inputs.begin(), request.Inputs.end());
    return command;
}

}  // namespace ormic
