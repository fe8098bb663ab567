#include "base/Format.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"

// The threads of a process: the kernel tells of them, the process keeps them and the one the user looks at.
namespace drossel {

void TProcess::ReleaseThreads() {
    while (!FThreads.empty()) {
        const Ref<TThread> thread = FThreads.back();
        EvThreadDestroyed.Send(thread.Get());
        thread->ReleaseCallback();
        NotifyThreadListChanged();
    }
}

void TProcess::NotifyCurrentThreadState(TOTAProcessState state) {
    if (TThread* thread = FCurrentThread.Get())
        thread->DoNotifyThreadState(state);
}

Ref<TThread> TProcess::DoCreateThreadObject(uint32_t threadId) {
    return New<TThread>(threadId, *this);
}

std::vector<Ref<IOTAThread>> TProcess::GetThreads() {
    return {FThreads.begin(), FThreads.end()};
}

Ref<IOTAThread> TProcess::GetCurrentThread() {
    return FCurrentThread.Get();
}

void TProcess::SetCurrentThread(const Ref<IOTAThread>& thread) {
    for (const auto& own : FThreads)
        if (own == thread)
            return SetCurrentThread(own.Get());
}

void TProcess::SetCurrentThread(TThread* thread) {
    if (thread == FCurrentThread.Get())
        return;
    // A caller picked in one thread's stack is no frame of another's: the thread made current is read at its own
    // innermost call, as the Call Stack shows it, until a caller is picked in its stack.
    if (FChosenFrame > 0 && IsPausedState(GetProcessState())) {
        for (TThread* each : {FCurrentThread.Get(), thread})
            if (each)
                each->VornThread().ChooseFrame(0);
        FChosenFrame = 0;
        FChosenScope.reset();
    }
    FCurrentThread = thread;
    if (IProcessDebugger* debugger = FDebugger.Get(); debugger && debugger->CurrentProcess() == this)
        debugger->DoThreadChange();
}

void TProcess::NotifyCurrentThreadChanged(TThread& thread) {
    for (const auto& notifier : FNotifiers)
        notifier->CurrentThreadChanged(&thread);
}

void TProcess::NtfyThreadGone(uint32_t threadId) {
    const Ref<TThread> thread = &GetThreadFromId(threadId);
    if (thread->FMainThread) {
        FRunRequested = false;
        for (const auto& other : FThreads)
            if (other != thread) {
                other->FMainThread = true;
                break;
            }
    }
    EvThreadDestroyed.Send(thread.Get());
    thread->ReleaseCallback();
    NotifyThreadListChanged();
}

Ref<vorn::IThreadClient> TProcess::NtfyNewThread(uint32_t threadId) {
    const bool first = FThreads.empty();
    const Ref<TThread> thread = DoCreateThreadObject(threadId);
    FThreads.push_back(thread);
    for (const auto& notifier : FNotifiers)
        notifier->ThreadCreated(thread);
    thread->FMainThread = first;
    EvThreadCreated.Send(thread.Get());
    NotifyThreadListChanged();
    return thread;
}

bool TProcess::FindExceptionAddress() {
    TThread* thread = FCurrentThread.Get();
    if (FProcessState != TOTAProcessState::Exception || !thread || FExceptionThread.Get() != thread)
        return false;
    // The stop came with its call stack and the raising line; memory written since changes neither, though the
    // kernel would read the stack again.
    if (FExceptionPos) {
        FCodePos = *FExceptionPos;
        return FCodePos.FileIndex != 0;
    }
    const int count = thread->GetCallCount();
    if (count <= 0)
        return false;
    vorn::TCodePos found = FindSourceLine(thread->DoGetExceptionAddress());
    // Raised inside the runtime: the raising line is the first frame with source. A frame that the stack names
    // without one has no line at its address either.
    for (int frame = 1; found.FileIndex == 0 && frame <= count; ++frame) {
        vorn::TProcAddr addr;
        vorn::TCodePos pos;
        if (vorn::IsOk(thread->VornThread().GetCallPos(static_cast<uint32_t>(frame), addr, pos)))
            found = pos;
    }
    FExceptionPos = found;
    FCodePos = found;
    return found.FileIndex != 0;
}

TThread& TProcess::GetThreadFromId(uint32_t threadId) {
    for (const auto& thread : FThreads)
        if (thread->GetThreadId() == threadId)
            return *thread;
    throw Exception(Format("Invalid Thread ID: %d", threadId));
}

void TProcess::RemoveThread(TThread& thread) {
    for (const auto& notifier : FNotifiers)
        notifier->ThreadDestroyed(&thread);
    std::erase_if(FThreads, [&](const Ref<TThread>& own) { return own.Get() == &thread; });
    if (FCurrentThread.Get() == &thread || !FCurrentThread)
        SetCurrentThread(FThreads.empty() ? nullptr : FThreads.front().Get());
}

void TProcess::NotifyThreadListChanged() {
    if (IProcessDebugger* debugger = FDebugger.Get())
        debugger->ThreadListChanged();
    for (const auto& notifier : FNotifiers)
        notifier->ThreadListChanged(this);
}

vorn::TCodePos TProcess::GetCodePos() {
    if (FProcessState == TOTAProcessState::Running || FProcessState == TOTAProcessState::Stopping ||
        FProcessState == TOTAProcessState::Terminated)
        throw Exception("Cannot get source position on a running or terminated application");
    if (FCodePos.FileIndex == 0 && FCurrentThread)
        FCodePos = FCurrentThread->GetCodePos();
    return FCodePos;
}

bool TProcess::CodePosReady() {
    return FCodePos.FileIndex != 0 || !FCurrentThread || FCurrentThread->CodePosReady(nullptr);
}

void TProcess::ResetContext(bool resetCodePos) {
    if (resetCodePos) {
        FCodePos = {};
        FExceptionPos.reset();
        FChosenScope.reset();
    }
    for (const auto& thread : FThreads)
        thread->ResetContext();
}

}  // namespace drossel
