/*
 * Appends lines to a log of limited length and tells listeners after each change. The caller's
 * options choose the kinds of line and the process suffix, while the length comes from the host's
 * global options, so processes with options of their own share one limit.
 */
#include "tavrin/debugger/DebuggerEventLog.h"

#include "base/Format.h"
#include "tavrin/debugger/DebugMgrOpts.h"
#include "tavrin/debugger/ProcessStates.h"

namespace tavrin {
namespace {

bool IsLogged(TLogItemType type, const TDebugSettings& options) {
    switch (type) {
        case TLogItemType::BreakpointHit:
        case TLogItemType::ExceptionFirstTry: return options.LogBPMessages;
        case TLogItemType::ProcessStart:
        case TLogItemType::ProcessExit: return options.LogProcessMessages;
        case TLogItemType::ThreadStart:
        case TLogItemType::ThreadExit: return options.LogThreadMessages;
        case TLogItemType::ModuleLoad:
        case TLogItemType::ModuleUnload: return options.LogModuleMessages;
        default: return true;
    }
}

// One-line text gets the process on the same line, text with a line break gets it on a new one.
std::string WithProcessInfo(std::string_view text, IOTAProcess& process) {
    const std::string info =
        process.GetExeName().empty() ? std::to_string(process.GetOSProcessId()) : ProcessDisplayName(process);
    return Concat({text, text.find_first_of(CRLF) == text.npos ? " " : CRLF, info});
}

}  // namespace

void TDebuggerEventLog::Add(std::string_view text, TLogItemType type, Ref<INTALogItem> item,
                            const Ref<IOTAProcess>& process, const TDebugSettings& options) {
    const TDebugSettings& global = FHost.Options.Values();
    if (!IsLogged(type, options) || global.LogLength <= 0)
        return;
    const bool withInfo = process && options.LogIncludeProcessInfo;
    FLines.push_back({withInfo ? WithProcessInfo(text, *process) : std::string(text), type, std::move(item)});
    while (!global.LogUnlimited && std::ssize(FLines) > global.LogLength) {
        FLines.pop_front();
        ++FDropped;
    }
    FHost.Changed.Send();
}

void TDebuggerEventLog::Clear() {
    FDropped += FLines.size();
    FLines.clear();
    FHost.Changed.Send();
}

}  // namespace tavrin
