#pragma once

#include <deque>
#include <string>

#include "base/Event.h"
#include "plugin-api/DebugManager.h"

namespace tavrin {

class TDebugMgrOptions;
struct TDebugSettings;

struct TLogLine {
    std::string Text;
    TLogItemType LogItemType;
    Ref<INTALogItem> LogItem;
};

/// The event log of the debuggers: the lines that they and the IDE add, oldest first, each with the item that draws
/// it. It keeps as many as the global options allow, and only the kinds that the options of the line's process log.
class TDebuggerEventLog {
public:
    /// What it takes of the debugger manager. The references outlive it.
    struct THost {
        /// The global options, which say how long the log is.
        const TDebugMgrOptions& Options;
        /// Sent after every change.
        TEvent<>& Changed;
    };

    explicit TDebuggerEventLog(THost host) : FHost(host) {}

    /// `options` are those of the process, or the global ones: which kinds they log, and whether a line names its
    /// process.
    void Add(std::string_view text, TLogItemType type, Ref<INTALogItem> item, const Ref<IOTAProcess>& process,
             const TDebugSettings& options);
    void Clear();
    const std::deque<TLogLine>& Lines() const { return FLines; }
    /// How many lines went from its start, to keep its length or by Clear, since it began.
    size_t Dropped() const { return FDropped; }

private:
    THost FHost;
    std::deque<TLogLine> FLines;
    size_t FDropped = 0;
};

}  // namespace tavrin
