#pragma once

#include <functional>

#include "debug-interface/KernelHolder.h"

/// The engine's side of the one kernel session: it holds the kernel holder, which the debuggers share (the host that
/// answers the kernel for them is the debugger's, in EngineSession.cpp).
namespace drossel {

/// What a debugger posts to itself through the debugger manager, to be handled on the main thread.
enum class TDebugMsg {
    ProcessDebugEvents = 0,
    Run = 1,
    RunToFirstSource = 2,
    SendModuleEvent = 3,
    SendLinkUnitCreatedEvent = 4,
    SetProcessStateStopped = 5,
    ReInitSession = 6,
    /// A breakpoint's hit that does not break: a step that it cut short goes on, else the program runs.
    RunOnFromHit = 7,
};

/// There between InitVornSession and DoneVornSession; the first debugger starts it and the last one ends it. The
/// session itself is made on first use, so that a missing kernel is told when the user asks for it.
vorn::TDebugKernel* DebuggerKernel();
/// What the user is told of a kernel's failed result, as CheckRetVal raises it; empty for one that did not fail.
std::string FailureText(vorn::TResult result);
/// The session; throws EVornError when the kernel cannot be started.
Ref<vorn::IVornSession> KernelSession();
/// Makes the kernel holder, with the host that `host` makes, unless there is one.
void InitVornSession(const std::function<Ref<vorn::IKernelHost>()>& host);
void DoneVornSession();

}  // namespace drossel
