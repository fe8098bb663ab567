#pragma once

#include <functional>
#include <vector>

#include "base/Object.h"
#include "plugin-api/DebugProcess.h"

namespace drossel {

class TProcess;

/// Keeps the debugger options in step: each process starts with a copy of the global ones, which the user may then
/// change for that process alone, and a change of the global ones reaches the kernel and the plug-ins. The global
/// options are there from Start to Stop.
class TProcessOptionsSync {
public:
    /// What it asks of the debugger whose processes' options it keeps.
    struct THost {
        /// The debugger: listens to the global options on its behalf.
        TObject* Owner;
        std::function<const std::vector<Ref<TProcess>>&()> Processes;
        /// Tells the plug-ins that the global options have changed.
        std::function<void()> OptionsChanged;
    };

    explicit TProcessOptionsSync(THost host) : FHost(std::move(host)) {}

    void Start();
    void Stop();

    /// A new process takes the global options, and the kernel hears of them even when they are the defaults.
    void TakeGlobal(TProcess& process);
    /// The options of one of the debugger's processes changed, or with any other process the global ones.
    void Changed(const Ref<IOTAProcess>& process);
    /// The process's own options become a copy of the global ones again.
    void ReplaceWithGlobal(const Ref<IOTAProcess>& process);

private:
    void GlobalChanged();

    THost FHost;
};

}  // namespace drossel
