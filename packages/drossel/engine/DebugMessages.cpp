#include "drossel/engine/DebugMessages.h"

#include "debug-interface/Kernel.h"
#include "plugin-api/DebugManager.h"
#include "drossel/engine/Process.h"

namespace drossel {

void TDebugMessages::Post(TDebugMsg message, TObject* parameter) {
    if (DebuggerManagerServices)
        DebuggerManagerServices->PostDebugMessage(FHost.Owner, static_cast<int>(message), TWeak<TObject>(parameter));
}

void TDebugMessages::ProcessKernelEvents() {
    if (DebuggerKernel())
        DebuggerKernel()->ProcessEvents();
}

void TDebugMessages::Handle(int message, const std::any& parameter) {
    const auto* weak = std::any_cast<TWeak<TObject>>(&parameter);
    TObject* object = weak ? weak->Get() : nullptr;
    auto* process = dynamic_cast<TProcess*>(object);
    // A process that is being ended goes no further: what its start or a breakpoint asked for is dropped quietly.
    const auto live = [&] {
        return process && !process->FTerminating && process->GetProcessState() != TProcessState::Terminated;
    };
    switch (static_cast<TDebugMsg>(message)) {
    case TDebugMsg::ProcessDebugEvents:
        ProcessKernelEvents();
        break;
    case TDebugMsg::Run:
        if (live()) {
            process->Replies().HearRunRefusals();
            vorn::CheckRetVal(process->VornProcess().Run());
        }
        break;
    case TDebugMsg::RunOnFromHit:
        if (live()) {
            // The hit did not break: no breakpoint explains the next stop but its own.
            if (IProcessDebugger* debugger = process->Debugger())
                debugger->SetLastBreakpoint(nullptr);
            process->Replies().HearRunRefusals();
            bool stepEnds = false;
            vorn::CheckRetVal(process->VornProcess().GoOnFromHit(stepEnds));
            // The hit stands where the step ends: the step's stop is shown.
            if (stepEnds) {
                process->TakeStop();
                process->SetProcessState(TProcessState::Stopped);
            }
        }
        break;
    case TDebugMsg::RunToFirstSource:
        if (live()) {
            process->Replies().HearRunRefusals();
            vorn::CheckRetVal(process->VornProcess().RunToFirstSource());
        }
        break;
    case TDebugMsg::SendModuleEvent:
    case TDebugMsg::SendLinkUnitCreatedEvent:
        if (auto* unit = dynamic_cast<TLinkUnit*>(object); unit && unit->Process())
            unit->Process()->EvLinkUnitCreated.Send(unit);
        break;
    case TDebugMsg::SetProcessStateStopped:
        // The stop of a hit that its breakpoint decided on later, which was not taken as the thread stopped.
        if (live()) {
            process->TakeStop();
            if (IProcessDebugger* debugger = process->Debugger())
                debugger->SetLastBreakpoint(nullptr);
            process->SetProcessState(TProcessState::Stopped);
        }
        break;
    case TDebugMsg::ReInitSession:
        FHost.ReInitSession();
        break;
    }
}

}  // namespace drossel
