#pragma once

#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tests/journeys/debugging/CurrentDebugger.h"
#include "tests/journeys/pascal/PascalProjects.h"

// What the journeys of running under the debugger share: the processes that the IDE started, the lines of a
// program's text and where the debugger stopped, and the fixture that builds a program and runs it to a line.

/// The names of the programs that this process started and that still run.
inline TStrings Children() {
    TStrings names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || !FileExists(entry.path().string() + "/stat"))
            continue;
        std::string stat;
        try {
            stat = ReadFile(entry.path().string() + "/stat");
        } catch (const Exception&) {
            continue;  // It ended while we looked.
        }
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && state != 'Z')
            names.push_back(stat.substr(stat.find('(') + 1, close - stat.find('(') - 1));
    }
    return names;
}

/// The ids of this process's children of that name.
inline std::vector<pid_t> ChildIds(std::string_view name) {
    std::vector<pid_t> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string id = entry.path().filename().string();
        if (id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat;
        try {
            stat = ReadFile(entry.path().string() + "/stat");
        } catch (const Exception&) {
            continue;
        }
        std::istringstream rest(stat.substr(stat.rfind(')') + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && stat.find("(" + std::string(name) + ")") != std::string::npos)
            ids.push_back(std::stoi(id));
    }
    return ids;
}

inline int CurrentLine() {
    return CurrentDebugger().GetCurrentSourceLocation().Line;
}

/// The line of a program's text that holds the part, from 1.
inline int LineOf(const std::string& fileName, std::string_view part) {
    const TStrings lines = SplitLines(ReadFile(fileName));
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos)
            return static_cast<int>(i) + 1;
    throw Exception(Format("%s has no \"%s\"", fileName, part));
}

/// The process's state as the system tells it: 'T' once it is stopped; none once it has ended.
inline std::optional<char> StateOf(pid_t id) {
    std::string stat;
    try {
        stat = ReadFile(Format("/proc/%d/stat", id));
    } catch (const Exception&) {
        return std::nullopt;
    }
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? std::nullopt : std::optional(stat[close + 2]);
}

/// A program that declares a thread of its own, TWorker, with what follows the declaration.
inline std::string WithAWorker(std::string_view name, std::string_view units, std::string_view rest) {
    return Concat({"program ", name, ";\n\nuses\n  ", units,
                   ";\n\ntype\n  TWorker = class(TThread)\n  protected\n    procedure Execute; override;\n  end;\n",
                   rest});
}

/// Every gdb of the IDE's, stopped as the system stops a process until Resume: what the IDE posts to gdb meanwhile
/// is answered only after it.
class THeldGdbs {
public:
    THeldGdbs() : FIds(ChildIds("gdb")) {
        for (const pid_t id : FIds)
            kill(id, SIGSTOP);
    }
    ~THeldGdbs() { Resume(); }
    THeldGdbs(const THeldGdbs&) = delete;
    THeldGdbs& operator=(const THeldGdbs&) = delete;
    bool Holds() const {
        // One that has ended answers nothing either.
        return !FIds.empty() && std::ranges::all_of(FIds, [](pid_t id) { return StateOf(id).value_or('T') == 'T'; });
    }
    void Resume() {
        for (const pid_t id : std::exchange(FIds, {}))
            kill(id, SIGCONT);
    }

private:
    std::vector<pid_t> FIds;
};

struct Debugging : PascalProjects {
    /// Gives a command and waits until the program pauses again, or ends. The command is a step of the user's, such
    /// as a key, that names itself to the stall meter.
    static void Await(drossel::TDebugger& debugger, const std::function<void()>& command,
                      TWhere where = TWhere::current()) {
        bool paused = false;
        const auto handler = debugger.EvProcessStateChanged.Add(nullptr, [&](drossel::TProcess* process) {
            paused = paused || (process && drossel::IsPausedState(process->GetProcessState()));
        });
        const TFinally done([&] { debugger.EvProcessStateChanged.Remove(handler); });
        command();
        WaitFor([&] { return paused || debugger.ProcessList().Items().empty(); }, where);
    }
    /// The same for a call into the debugger that is no step of its own: the step is the call, named `what`.
    static void Await(drossel::TDebugger& debugger, std::string_view what, const std::function<void()>& command,
                      TWhere where = TWhere::current()) {
        Await(debugger, [&] { Call(what, command, where); }, where);
    }
    /// Program Reset, as the debugger's own call, and the program gone.
    static void ResetAndWaitForTheEnd(drossel::TDebugger& debugger, TWhere where = TWhere::current()) {
        Call("debugger.Reset", [&] { debugger.Reset(); }, where);
        WaitFor([&] { return debugger.ProcessList().Items().empty(); }, where);
    }
    /// Builds the program and runs it under the debugger to a breakpoint on the first line that holds the part; answers
    /// the debugger, stopped there.
    static drossel::TDebugger& BuildAndStopAt(const std::string& program, std::string_view part) {
        if (!Compile())
            throw Exception("The build failed: " + BuildMessages());
        const int line = LineOf(program, part);
        tavrin::DebugMgr->ToggleBreakpoint(program, line);
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "RunCommands.Run", [&] { tavrin::DebugMgr->RunCommands.Run(); });
        if (CurrentLine() != line)
            throw Exception(Format("Stopped at line %d, not at %d", CurrentLine(), line));
        return debugger;
    }
    /// Ends the program, and leaves the edits of its source unsaved when the IDE closes.
    void EndLeavingEditsUnsaved(drossel::TDebugger& debugger) {
        ResetAndWaitForTheEnd(debugger);
        ExpectMessage("Save changes", "NoButton");
    }
    /// The line of the text as the editor has it now that holds the part, from 1.
    static int ShownLine(std::string_view part) {
        const TStrings lines = SplitLines(Page().GetEditBuffer()->GetText());
        const auto holds = [&](const std::string& line) { return line.find(part) != std::string::npos; };
        return static_cast<int>(std::ranges::find_if(lines, holds) - lines.begin()) + 1;
    }
};
