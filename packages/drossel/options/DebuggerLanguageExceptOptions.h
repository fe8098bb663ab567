#pragma once

/// The option page "Language Exceptions" below "Olvanta Debuggers": whether the debugger stops at language exceptions
/// and which classes it passes over. The personalities' own entries can be switched but not removed.
namespace drossel {

void InitDebuggerLanguageExceptOptions();
void DoneDebuggerLanguageExceptOptions();

}  // namespace drossel
