#pragma once

#include <string_view>

#include "base/Text.h"

/// The script languages that pages can run at design time, sorted: the engines installed here, less those that only
/// encode scripts, read XML or sign them.
namespace quenmar {

/// Whether a language of that program identifier is offered.
bool PassesLanguageFilter(std::string_view programId);
/// Asked anew each time, so that it says what is installed now.
TStrings ScriptLanguages();

}  // namespace quenmar
