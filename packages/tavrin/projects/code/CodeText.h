#pragma once

#include <string>
#include <string_view>

namespace tavrin {

/// The file's name without its directory and its extension, compound or plain.
std::string ExtractModuleName(std::string_view fileName);

/// Whether it is a name by the Unicode rules for identifiers. With `allowDots`, a dot may stand anywhere but first.
bool IsValidIdentEx(std::string_view name, bool allowDots = false);

/// Wraps generated code that starts at `column`. A "|" marks a place where a line may be broken, and is removed;
/// a line that passes the margin is broken at the last one, and goes on after `indent` blanks. A margin of 0 is 75.
std::string FormatText(std::string_view text, int column, int indent, int margin);
/// The same at the editor's right margin, if that is shown.
std::string FormatText(std::string_view text, int column, int indent);

}  // namespace tavrin
