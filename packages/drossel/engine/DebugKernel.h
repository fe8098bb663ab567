#pragma once

#include <set>
#include <vector>

#include "base/Event.h"
#include "debug-kernel/Kernel.h"

/// The one kernel session of the IDE, shared by every debugger of this engine, and the callbacks that it makes on
/// the session as a whole.
namespace drossel {

class TDebugger;
class TProcess;

/// What a debugger posts to itself through the debugger manager, to be handled on the main thread.
enum class TDebugMsg {
    ProcessDebugEvents = 0,
    Run = 1,
    RunToFirstSource = 2,
    SendModuleEvent = 3,
    SendLinkUnitCreatedEvent = 4,
    SetProcessStateStopped = 5,
    ReInitSession = 6,
};

class TDebugKernel : public vorn::ISessionClient {
public:
    /// Throws EVornError when the kernel cannot be started.
    void Start();
    /// Ends every process and the session.
    void Stop();

    /// The session; throws when there is none.
    vorn::IVornSession& Session();
    bool HasSession() const { return static_cast<bool>(FSession); }
    /// Whether a deferred call has not been completed yet.
    bool EventPending() const { return !FPendingCalls.empty(); }
    /// Remembers a deferred call until its completion arrives.
    void CallDeferred(vorn::TResult result);
    void ProcessEvents();

    /// The debuggers of this engine, in the order of their creation.
    std::vector<TDebugger*> Debuggers;
    /// Every completion of a deferred call; handlers compare its number with the call they wait for.
    TEvent<const vorn::TErrInfo&> EvApiComplete;

    // ISessionClient
    void ApiComplete(vorn::TErrInfo& info) override;
    Ref<vorn::IProcClient> ProcSpawn(const Ref<vorn::IVornProc>& proc) override;
    void ProcObjectDeleted(const Ref<vorn::IVornProc>& proc) override;
    void HostDisconnected(vorn::THostId host) override;
    void EventsPending() override;
    uint32_t MsgBox(std::string_view caption, std::string_view text, std::string_view detail,
                    uint32_t flags) override;

private:
    Ref<vorn::IVornSession> FSession;
    std::set<int32_t> FPendingCalls;
};

/// Exists between InitVornSession and DoneVornSession; the first debugger starts it and the last one ends it.
TDebugKernel* DebuggerKernel();
void InitVornSession();
void DoneVornSession();
/// After a fatal kernel error: a fresh session, with every process gone.
void ReInitVornSession();

/// The process of any debugger of this engine that the kernel's process object stands for.
TProcess* ProcessFromVornProc(vorn::IVornProc& proc);

}  // namespace drossel
