#pragma once

#include <optional>

#include "base/Text.h"

namespace ormic {

/// A command line is arguments separated by blanks. Double quotes protect blanks, and inside them two stand for one.
std::string QuoteArgument(std::string_view argument);
std::string JoinArguments(const TStrings& arguments);
TStrings SplitArguments(std::string_view commandLine);

/// A command line, read. It has fpc's switches and these, where each item of a list is absolute or ends in ";":
///     -U<list> -I<list> -R<list>    search paths of units, included files and resources
///     -LU<list>                     run-time packages
///     --package-dir= --symbol-dir=  where a package's library and its ".scp" go
///     --name= --prefix= --suffix= --version=    a library's whole name, or its parts
struct TOptions {
    /// Relative directories start from the base, and are absolute from here on.
    TOptions(std::string_view commandLine, std::string_view baseDirectory);

    /// What goes to fpc as it is.
    TStrings Switches;
    TStrings UnitPath, IncludePath, ResourcePath, ObjectPath;
    TStrings Namespaces, Packages;
    std::string OutputDir, UnitOutputDir, PackageOutputDir, SymbolOutputDir;
    std::string Name;
    std::optional<std::string> Prefix, Suffix, Version;
    /// Of the file that is made, without a dot; it wins over the one that the source states.
    std::optional<std::string> Extension;
    /// Whether to compile also what has not changed.
    bool Build = false;
    bool HasCodePage = false;
};

}  // namespace ormic
