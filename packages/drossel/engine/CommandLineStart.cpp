/*
 * Turns a debugging command line into an attach to a running process or the start of a program.
 * Parse collects settings switch by switch until an attach or a program switch ends the reading,
 * and Start makes a run of them. What a program start used stays in FKept, from which Restart
 * calls Start again without parsing.
 */
#include "drossel/engine/CommandLineStart.h"

#include <cctype>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "drossel/engine/DebugKernel.h"
#include "plugin-api/DebugManager.h"

namespace drossel {

std::string ResolveProgram(std::string_view name, std::string_view baseDir) {
    std::string program = Trim(name);
    // Two characters at least, so that a lone quote is not taken for both the opening and the
    // closing one.
    if (program.size() >= 2 && program.front() == '"' && program.back() == '"')
        program = program.substr(1, program.size() - 2);
    // An empty name stays empty rather than being expanded to a directory.
    return program.empty() ? program : ExpandFileName(program, baseDir);
}

void TCommandLineStart::Restart() {
    if (FKept && DebuggerManagerServices && DebuggerManagerServices->GetMarrowGoodies())
        Start(*FKept);
}

void TCommandLineStart::Start(const TCommandLineDebugging& kept) {
    TRunStart start{kept.ExeName, kept.Parameters, kept.Launcher, kept.CWD, kept.SourcePath};
    // The program runs on the machine that the command line named, or not at all.
    if (!kept.RemoteHost.empty()) {
        KernelSession();
        start.Host = DebuggerKernel()->ConnectToHost(kept.RemoteHost, {});
    }
    if (kept.TraceStartup)
        FHooks.Load(start);
    else
        FHooks.RunToMain(start);
}

bool TCommandLineStart::Parse(const TStrings& params, bool checkOnly) {
    TCommandLineDebugging kept;
    bool found = false;
    size_t next = 0;
    for (; next < params.size() && !found; ++next) {
        const std::string& param = params[next];
        if (param.empty() || (param[0] != '-' && param[0] != '/'))
            continue;
        const std::string sw = param.substr(1);
        if (StartsText(sw, "attach:")) {
            // The id ends at a semicolon, if there is one: "attach:1234;x" gives 1234. A bad id
            // throws even with checkOnly.
            const std::string value = sw.substr(sw.find(':') + 1);
            const auto pid = TryStrToInt(value.substr(0, value.find(';')));
            if (!pid)
                throw Exception(Format("Invalid process id, '%s'", value));
            if (!checkOnly) {
                FHooks.Activate();
                FHooks.Attach(static_cast<uint32_t>(*pid));
            }
            return true;
        }
        if (StartsText(sw, "sd")) {
            kept.SourcePath = sw.substr(2);
            continue;
        }
        if (sw.empty())
            continue;
        const std::string rest = sw.substr(1);
        switch (std::tolower(static_cast<unsigned char>(sw[0]))) {
        case 't': kept.CWD = rest; break;
        case 'c': kept.Launcher = rest; break;
        case 'h': kept.RemoteHost = rest; break;
        case 'l': kept.TraceStartup = true; break;
        case 'd':
            kept.ExeName = rest;
            // The name may be the next parameter instead. With "-d", "a.exe", "x", "y", this step
            // and the loop's own leave next at "x", and the program gets "x y".
            if (kept.ExeName.empty() && next + 1 < params.size())
                kept.ExeName = params[++next];
            found = true;
            break;
        default: break;
        }
    }
    // A mere check ends before the file is looked for, so a missing program still answers true
    // there.
    if (!found || checkOnly)
        return found;
    const std::string program = ResolveProgram(kept.ExeName);
    if (!FileExists(program))
        throw Exception(Format("Could not find program, '%s'", kept.ExeName));
    kept.ExeName = program;
    // Everything after the program belongs to it, even what looks like a switch of the debugger.
    for (; next < params.size(); ++next)
        kept.Parameters = kept.Parameters.empty() ? params[next] : Format("%s %s", kept.Parameters, params[next]);
    FKept = kept;
    FHooks.Activate();
    Start(kept);
    return true;
}

}  // namespace drossel
