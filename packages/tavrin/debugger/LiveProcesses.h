#pragma once

#include <memory>
#include <vector>

#include "plugin-api/DebugProcess.h"
#include "plugin-api/NotifierSlot.h"

namespace tavrin {

class TDebugMgrOptions;

/// The processes that the debuggers run, from their creation to their end: each has options of its own, which begin
/// as a copy of the global ones, and the notifier that the debugger manager put on it.
class TLiveProcesses {
public:
    /// What it takes of the debugger manager. The reference outlives it.
    struct THost {
        TDebugMgrOptions& Global;
    };

    explicit TLiveProcesses(THost host) : FHost(host) {}

    /// A change to its options goes to the process's debugger.
    void Add(const Ref<IOTAProcess>& process, Ref<IOTAProcessNotifier> notifier);
    /// Takes the notifier off the process again.
    void Remove(const Ref<IOTAProcess>& process);
    size_t Count() const { return FProcesses.size(); }
    bool Empty() const { return FProcesses.empty(); }

    /// Null for a process that is empty or gone.
    std::shared_ptr<TDebugMgrOptions> Local(const Ref<IOTAProcess>& process) const;
    /// The global ones for a process that is empty or gone.
    TDebugMgrOptions& Options(const Ref<IOTAProcess>& process);

    /// Each process's options get the kind too.
    void AddEventLogOptionType(std::string_view name, bool listed = true);
    /// The global options changed: each process takes them, and its debugger hears of it. Of a process whose options
    /// were set locally the user is asked first, once.
    void TakeGlobalOptions();

private:
    struct TLive {
        std::shared_ptr<TDebugMgrOptions> Options;
        std::unique_ptr<TNotifierSlot<IOTAProcess>> Notifier;
    };

    THost FHost;
    std::vector<TLive> FProcesses;
};

}  // namespace tavrin
