/*
 * Splits a command line into arguments and sorts each into a field of TOptions, and quotes and
 * joins arguments the other way. The constructor runs SplitArguments and hands the arguments in
 * turn to Read, which tries the tables of switches, then a few single cases, and keeps whatever
 * matches none for fpc. Lists grow with each repeat of a switch, while for a single value the last
 * one wins.
 */
#include "compiler/Options.h"

#include "base/Paths.h"

namespace ormic {
namespace {

const struct {
    std::string_view Switch;
    TStrings TOptions::* Path;
    /// Whether fpc has switches that start alike, and differ in having no ";" or "/".
    bool NeedsDelimiter = false;
} PathSwitches[] = {
    {"-Fu", &TOptions::UnitPath},      {"-Fi", &TOptions::IncludePath}, {"-Fo", &TOptions::ObjectPath},
    {"-U", &TOptions::UnitPath, true}, {"-I", &TOptions::IncludePath},  {"-R", &TOptions::ResourcePath, true},
};

// Matching heeds case: "-FU" sets one directory here, while "-Fu" adds to a search path above.
const std::pair<std::string_view, std::string TOptions::*> DirectorySwitches[] = {
    {"-FE", &TOptions::OutputDir},
    {"-FU", &TOptions::UnitOutputDir},
    {"--package-dir=", &TOptions::PackageOutputDir},
    {"--symbol-dir=", &TOptions::SymbolOutputDir},
};

// These fields are optional, so "--suffix=" with nothing after it stores an empty string, which
// differs from a switch that was not given.
const std::pair<std::string_view, std::optional<std::string> TOptions::*> NamePartSwitches[] = {
    {"--prefix=", &TOptions::Prefix},
    {"--suffix=", &TOptions::Suffix},
    {"--version=", &TOptions::Version},
    {"--extension=", &TOptions::Extension},
};

// Cuts the text only on a match, so a caller can try one prefix after another on the same view.
bool TakePrefix(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

void Read(TOptions& options, std::string_view argument, std::string_view baseDirectory) {
    const auto absolute = [&](std::string_view directory) {
        return ExcludeTrailingPathDelimiter(ExpandFileName(directory, baseDirectory));
    };
    // The delimiter is sought in the whole argument before the prefix is cut: "-U/lib" is a search
    // path, but "-Ux" falls through to Switches.
    for (const auto& [name, path, needsDelimiter] : PathSwitches)
        if ((!needsDelimiter || argument.find_first_of(";/") != argument.npos) && TakePrefix(argument, name)) {
            for (const auto& directory : SplitList(argument))
                (options.*path).push_back(absolute(directory));
            return;
        }
    for (const auto& [name, directory] : DirectorySwitches)
        if (TakePrefix(argument, name)) {
            options.*directory = absolute(argument);
            return;
        }
    for (const auto& [name, part] : NamePartSwitches)
        if (TakePrefix(argument, name)) {
            options.*part = argument;
            return;
        }

    if (TakePrefix(argument, "-LU")) {
        std::ranges::move(SplitList(argument), std::back_inserter(options.Packages));
    } else if (TakePrefix(argument, "--name=")) {
        options.Name = argument;
    } else if (argument == "-B") {
        options.Build = true;
    } else {
        // Stored before "-FN" is cut off below, so fpc still gets the whole switch and Namespaces
        // only its value.
        options.Switches.emplace_back(argument);
        options.HasCodePage |= argument.starts_with("-Fc");
        if (TakePrefix(argument, "-FN"))
            options.Namespaces.emplace_back(argument);
    }
}

}  // namespace

std::string QuoteArgument(std::string_view argument) {
    const bool plain = std::ranges::none_of(argument, [](char c) { return IsBlank(c) || c == '"'; });
    return plain ? std::string(argument) : QuotedStr(argument, '"');
}

std::string JoinArguments(const TStrings& arguments) {
    TStrings quoted;
    std::ranges::transform(arguments, std::back_inserter(quoted), QuoteArgument);
    return Join(quoted, " ");
}

TStrings SplitArguments(std::string_view commandLine) {
    TStrings arguments;
    while (!(commandLine = TrimView(commandLine)).empty()) {
        std::string argument;
        // Quotes may open in the middle of an argument: -Fu"/a b"/c gives the single argument
        // -Fu/a b/c.
        while (!commandLine.empty() && !IsBlank(commandLine[0])) {
            if (commandLine[0] == '"') {
                argument += ExtractQuotedStr(commandLine, '"');
            } else {
                argument += commandLine[0];
                commandLine.remove_prefix(1);
            }
        }
        // A bare pair of quotes yields no argument.
        if (!argument.empty())
            arguments.push_back(std::move(argument));
    }
    return arguments;
}

TOptions::TOptions(std::string_view commandLine, std::string_view baseDirectory) {
    for (const auto& argument : SplitArguments(commandLine))
        Read(*this, argument, baseDirectory);
}

}  // namespace ormic
