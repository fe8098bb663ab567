#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "plugin-api/Debugger.h"

namespace tavrin {

/// The debugging switches of the IDE's command line: "-debugger=<name>" hands the rest to the registered debugger
/// of that name or of one of its older names; without it, the first debugger that reads command lines takes it.
class TDebugCommandLine {
public:
    /// What it asks of the debugger manager.
    struct THost {
        std::function<std::vector<Ref<IOTADebugger>>()> Debuggers;
        /// No debugger took the command line.
        std::function<void()> NoneTook;
    };

    explicit TDebugCommandLine(THost host) : FHost(std::move(host)) {}

    /// Whether a registered debugger takes the command line. Throws when "-debugger=" names none.
    bool CheckCommandLineForDebugProcess(const TStrings& words) { return ProcessCommandLine(words, true); }
    /// As the above, and the debugger that takes it acts on it.
    bool ParseCommandLine(const TStrings& words) { return ProcessCommandLine(words, false); }
    /// The command-line help of every debugger, a line each.
    std::string GetCommandLineInfo();

private:
    bool ProcessCommandLine(const TStrings& words, bool checkOnly);

    THost FHost;
};

}  // namespace tavrin
