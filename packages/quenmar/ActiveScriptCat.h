#pragma once

#include <string_view>

#include "base/Text.h"

/// The script languages that pages can run at design time, sorted: the engines installed here, less those that only
/// encode scripts, read XML or sign them.
namespace quenmar {

/// Whether a language of that program identifier is offered.
bool PassesLanguageFilter(std::string_view programId);
/// Built on first use, kept until the package unloads.
const TStrings& ScriptLanguages();
void DoneScriptLanguages();

}  // namespace quenmar
