#pragma once

#include <set>

#include "pellam/source-model/project/ProjectSourceIntf.h"

/// Compiler options as the directives at the head of a library or package.
namespace pellam {

enum class TDirectiveRead { Taken, NotAnOption, ParameterMissing };

/// A switch may be written with a blank for its "$": it then keeps its value and has no effect on the compiler.
using TDisabledSwitches = std::set<char>;

/// Whether the comment is a directive that ReadPackageDirective knows, or one of them disabled. Changes nothing.
bool IsOptionDirective(std::string_view comment);
/// These change the options by one comment. The first knows only the directives that name a library.
TDirectiveRead ReadLibraryDirective(std::string_view comment, TDirectiveOptions& options);
TDirectiveRead ReadPackageDirective(std::string_view comment, TDirectiveOptions& options, TDisabledSwitches& disabled);

/// Whether the comment states the image base, which a package's source holds only where it was written so.
bool IsImageBaseDirective(std::string_view comment);

TStrings LibraryDirectives(const TDirectiveOptions& options);
/// The image base, the base address of another system's executable format, is written where the source stated it or
/// the options ask for another than the usual one.
TStrings PackageDirectives(const TDirectiveOptions& options, const TDisabledSwitches& disabled,
                           bool statesImageBase = false);

/// The number, name or unquoted string at the start of the text, after blanks.
std::string DirectiveParam(std::string_view text);

}  // namespace pellam
