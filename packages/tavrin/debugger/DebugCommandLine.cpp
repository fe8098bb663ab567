#include "tavrin/debugger/DebugCommandLine.h"

#include "base/Format.h"
#include "base/Text.h"
#include "plugin-api/DebuggerAbilities.h"
#include "plugin-api/Exceptions.h"

namespace tavrin {
namespace {

constexpr std::string_view DebuggerSwitch = "-debugger=";

}  // namespace

bool TDebugCommandLine::ProcessCommandLine(const TStrings& words, bool checkOnly) {
    TStrings rest = words;
    std::optional<std::string> requested;
    if (const auto found = std::ranges::find_if(rest, [](const std::string& word) {
            return StartsText(word, DebuggerSwitch);
        });
        found != rest.end()) {
        requested = found->substr(DebuggerSwitch.size());
        rest.erase(found);
    }

    std::string known;
    for (const auto& debugger : FHost.Debuggers()) {
        const auto parser = Supports<IOTADebuggerCommandLineParser>(debugger);
        if (!parser)
            continue;
        const std::string own = parser->GetCommandLineSwitch();
        known += Format("%s%s (%s%s)", CRLF, debugger->GetDisplayableDebuggerName(), DebuggerSwitch, own);
        const TStrings older = parser->GetOldCommandLineSwitches();
        const auto matches = [&](const std::string& name) { return SameText(name, *requested); };
        if (!requested || matches(own) || std::ranges::any_of(older, matches))
            return parser->ParseCommandLine(rest, checkOnly);
    }

    FHost.NoneTook();
    if (!requested)
        return false;
    if (known.empty())
        throw ENonAIRException(
            Format("The specified debugger '%s' is not registered.  There are no registered debuggers", *requested));
    throw ENonAIRException(Format("The specified debugger '%s' is not registered.  Use one of the following "
                                  "registered debuggers:",
                                  *requested) +
                           std::string(CRLF) + known);
}

std::string TDebugCommandLine::GetCommandLineInfo() {
    std::string info;
    for (const auto& debugger : FHost.Debuggers())
        if (const auto parser = Supports<IOTADebuggerCommandLineParser>(debugger))
            if (const std::string text = parser->GetCommandLineInfo(); !text.empty())
                info += Concat({text, CRLF});
    return info;
}

}  // namespace tavrin
