#pragma once

#include <vector>

#include "debug-kernel/KernelHolder.h"

/// The engine's side of the one kernel session: it hosts the kernel holder and knows the debuggers that share it.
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

/// There between InitVornSession and DoneVornSession; the first debugger starts it and the last one ends it. The
/// session itself is made on first use, so that a missing kernel is told when the user asks for it.
vorn::TDebugKernel* DebuggerKernel();
/// What the user is told of a kernel's failed result, as CheckRetVal raises it; empty for one that did not fail.
std::string FailureText(vorn::TResult result);
/// The session; throws EVornError when the kernel cannot be started.
Ref<vorn::IVornSession> KernelSession();
/// The debuggers of this engine, in the order of their creation.
std::vector<TDebugger*>& EngineDebuggers();
void InitVornSession();
void DoneVornSession();
/// After a fatal kernel error: every process is gone, and the next use makes a fresh session.
void ReInitVornSession();

/// The process of any debugger of this engine that the kernel's process object stands for.
TProcess* ProcessFromVornProc(vorn::IVornProc& proc);

}  // namespace drossel
