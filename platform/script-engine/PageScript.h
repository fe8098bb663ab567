#pragma once

#include <string>
#include <string_view>

/// How a page template becomes the script that renders it: text outside "<% %>" is written as it stands, "<%= x %>"
/// writes the value of x, and "<% code %>" runs the code where it stands.
inline namespace tessel {

/// Throws for a "<%" that is not closed.
std::string PageScriptOf(std::string_view templateText);
/// Whether the template holds any script at all.
bool HasPageScript(std::string_view templateText);
/// A JavaScript string literal of the text.
std::string ScriptLiteral(std::string_view text);

}  // namespace tessel
