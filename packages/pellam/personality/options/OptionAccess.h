#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "base/Variant.h"
#include "pellam/Pellam.h"
#include "plugin-api/Options.h"

namespace tavrin {
struct IBuildConfiguration;
}

namespace pellam {

/// The MSBuild property of each switch letter, from A.
extern const std::array<std::string_view, 26> ToggleNames;
using TToggles = std::array<uint8_t, 26>;

enum class TWarningLevel { Off, On, Error };

/// What an access reads and writes: the configuration that the compiler options are bound to, and the values of the
/// few properties that no configuration stores.
struct TOptionTarget {
    /// Null while the options are bound to none.
    IBuildConfiguration* Configuration;
    /// Whether the C++ personality's properties count, where the two differ.
    bool IsHalvery;
    TTextMap<TVariant>& Transient;
};

/// How one property of the compiler options is kept in a configuration.
struct TOptionAccess {
    TOTAOptionKind Kind;
    std::function<TVariant(const TOptionTarget&)> Get;
    std::function<void(const TOptionTarget&, const TVariant&)> Set;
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

/// By a letter from 'A' to 'Z'. A, Y and Z are numbers, the others 0 or 1.
int ReadToggle(IBuildConfiguration& config, char letter);
void WriteToggle(IBuildConfiguration& config, char letter, int value);
/// By the index of its identifier in WarningString.
TWarningLevel ReadWarning(IBuildConfiguration& config, int code);
void WriteWarning(IBuildConfiguration& config, int code, TWarningLevel level);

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
