#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/Variant.h"
#include "pellam/Pellam.h"
#include "plugin-api/Options.h"

namespace pellam {

class TCompilerOptions;

/// How one property of the compiler options is kept in a configuration.
struct TOptionAccess {
    TOTAOptionKind Kind;
    std::function<TVariant(TCompilerOptions&)> Get;
    std::function<void(TCompilerOptions&, const TVariant&)> Set;
};

}  // namespace pellam

/// The ways in which a property of the compiler options can stand for MSBuild properties.
namespace pellam::stored {

using TName = std::string_view;
using TNames = std::vector<std::string_view>;

TOptionAccess Flag(TName property);
TOptionAccess Negated(TOptionAccess flag);
TOptionAccess Number(TName property);
TOptionAccess Text(TName property);
TOptionAccess ByPersonality(TOptionAccess pascal, TOptionAccess cpp);
/// The same value, read as the ordinal of an enumeration.
TOptionAccess Ordinal(TOptionAccess access);
/// In the options object only.
TOptionAccess Transient(TName name, TVariant initial);

TOptionAccess Switch(char letter);
TOptionAccess Warning(int code);

/// True when the text is `on`.
TOptionAccess Keyword(TName property, TName on, TName off);
/// As Keyword, where case counts.
TOptionAccess ExactKeyword(TName property, TName on, TName off);
/// True unless the text is `off`.
TOptionAccess UnlessKeyword(TName property, TName on, TName off);
/// True when any of the flags is. Setting it sets the one that is `written`, if any.
TOptionAccess AnyFlag(TNames properties, TName written = {});
/// An enumeration as a text for each ordinal. One without a text cannot be set.
TOptionAccess Choice(TName property, TNames texts, int fallback, TName refusal = "Invalid option value");
/// An enumeration of three values as a flag for each. Reading tries the second, then the first.
TOptionAccess OneOfFlags(TNames properties);

/// A half of "major.minor".
TOptionAccess MajorVersion(TName property, int fallback);
TOptionAccess MinorVersion(TName property, int majorFallback);
TOptionAccess Hexadecimal(TName property);

TOptionAccess OutputObjects();
TOptionAccess OutputHeaders();
TOptionAccess PrecompiledHeaders();

}  // namespace pellam::stored
