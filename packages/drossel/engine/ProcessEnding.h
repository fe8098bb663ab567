#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/Event.h"
#include "base/Object.h"
#include "tavrin/debugger/EndingDebugger.h"

namespace drossel {

class TProcess;

/// The ending of a debugger's processes: Program Reset and Detach, of the current process or of all. The IDE's own
/// commands go on from a callback once the kernel tells that a process has gone, asking the user what to do when
/// that takes too long; only a plug-in's synchronous call waits for it. Its debugger offers it as the delegate that
/// answers the IDE's way of ending (tavrin::IEndingDebugger); it asks the debugger for every other interface, and
/// lives and dies with it.
class TProcessEnding : public tavrin::IEndingDebugger {
public:
    /// What it asks of the debugger whose processes it ends.
    struct THost {
        /// The debugger: a wait that outlives it no longer calls back. It answers the interfaces that the ending does
        /// not.
        TObject* Owner;
        std::function<const std::vector<Ref<TProcess>>&()> Processes;
        std::function<TProcess*()> Current;
        std::function<void(TProcess*)> MakeCurrent;
        /// Tells the user that the kernel refused to end a process, with its error number.
        std::function<void(uint16_t error)> ShowResetError;
        /// In the older stand-alone mode, starts the program of the command line again.
        std::function<void()> Restart;
        /// Sent when a process is gone, before it leaves the list.
        TEvent<TProcess*>& ProcessDestroyed;
    };

    explicit TProcessEnding(THost host) : FHost(std::move(host)) {}

    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(FHost.Owner); }

    const THost& Host() const { return FHost; }

    /// Answers whether the current process is gone or was let go; in the older stand-alone mode, with restart, the
    /// program of the command line starts again. With wait, returns only then: for plug-ins alone.
    bool ResetOrDetach(bool wait, bool restart, bool detach);
    /// Resets or detaches every process, until one refuses; returns once they have gone, for plug-ins alone.
    bool EndAll(bool detach);
    /// Ends or lets go the current process; `then` hears whether it went, or the user chose to go on all the same.
    void EndCurrentThen(bool restart, bool detach, std::function<void(bool)> then) override;
    /// Ends or lets go every process, one after the other, until one refuses; `then` hears whether none did.
    void EndAllThen(bool detach, std::function<void(bool)> then) override;
    /// The debugger goes: each process is let go, where it was attached to or spawned, or else ended, at once and
    /// while the kernel that runs it is still there, and goes without waiting for the kernel's notice.
    void EndAsDebuggerGoes();

private:
    /// Asks the kernel to end or let go the process. Nothing when it was asked; else the answer that ResetOrDetach
    /// gives at once.
    std::optional<bool> BeginEnd(const Ref<TProcess>& process, bool detach);
    /// Calls then once the process is gone (true), or when the user gave up waiting for it (false, or true where
    /// they chose to go on all the same).
    void AwaitEnd(const Ref<TProcess>& process, std::function<void(bool)> then);

    THost FHost;
};

}  // namespace drossel
