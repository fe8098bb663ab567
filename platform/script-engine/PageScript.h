#pragma once

#include <string>
#include <string_view>

/// How a page template becomes the script that renders it: text outside "<% %>" is written as it stands, "<%= x %>"
/// writes the value of x, and "<% code %>" runs the code where it stands.
inline namespace tessel {

/// Throws for a "<%" that is not closed.
std::string PageScriptOf(std::string_view templateText);
/// The same script as a generator for TScriptEngine::RunStepped, which stops before each script of the template
/// and, with eachLine, before each line of a script that begins a statement. A step never falls inside a function
/// that a script declares; where a line cannot be told from its text, eachLine may make a script that does not
/// compile, which the caller tries again without it.
std::string SteppedPageScriptOf(std::string_view templateText, bool eachLine = true);
/// Whether the template holds any script at all.
bool HasPageScript(std::string_view templateText);
/// A JavaScript string literal of the text.
std::string ScriptLiteral(std::string_view text);

}  // namespace tessel
