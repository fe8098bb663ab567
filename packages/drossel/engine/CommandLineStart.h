#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/Text.h"
#include "drossel/engine/RunStart.h"
#include "plugin-api/DebuggerAbilities.h"

namespace drossel {

/// What a debugging command line asked for, kept for restarts.
struct TCommandLineDebugging {
    std::string ExeName, Parameters, CWD, SourcePath, Launcher, RemoteHost;
    bool TraceStartup = false;
};

/// The IDE's debugging command line: reads its switches, attaches to the process or starts the program it names, and
/// starts that program again on a restart in the older stand-alone mode. Once a program was started from it, what the
/// line asked for is kept. Its debugger offers it as the delegate that answers IOTADebuggerCommandLineParser, which
/// the IDE asks when "-debugger=" chooses this debugger or none is named; it asks the debugger for every other
/// interface, and lives and dies with it.
class TCommandLineStart : public IOTADebuggerCommandLineParser {
public:
    struct THooks {
        /// The debugger, which answers the interfaces that the command line does not.
        TObject* Owner;
        /// The switch that chooses the debugger ("-debugger=switch").
        std::function<std::string()> Switch;
        /// Makes the debugger the active one.
        std::function<void()> Activate;
        /// Attaches to a running process and pauses it.
        std::function<void(uint32_t osProcessId)> Attach;
        /// Creates the program's process, stopped at its start.
        std::function<void(const TRunStart&)> Load;
        /// Starts the program and runs it to its main block.
        std::function<void(const TRunStart&)> RunToMain;
    };

    explicit TCommandLineStart(THooks hooks) : FHooks(std::move(hooks)) {}

    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(FHooks.Owner); }

    bool ParseCommandLine(const TStrings& params, bool checkOnly) override { return Parse(params, checkOnly); }
    std::string GetCommandLineInfo() override { return {}; }
    std::string GetCommandLineSwitch() override { return FHooks.Switch(); }

    /// Reads the debugging switches of the command line; answers whether one was found. Only looks with checkOnly.
    /// Throws on a process id or program that is not there, or a remote host that cannot be reached.
    bool Parse(const TStrings& params, bool checkOnly);
    /// Starts the kept program again, as the line asked, when the debugger manager is in the older stand-alone mode.
    void Restart();

    const std::optional<TCommandLineDebugging>& Kept() const { return FKept; }
    /// Whether the kept line asked only to load the program, not to run it.
    bool TraceStartup() const { return FKept && FKept->TraceStartup; }

private:
    void Start(const TCommandLineDebugging& kept);

    THooks FHooks;
    std::optional<TCommandLineDebugging> FKept;
};

}  // namespace drossel
