#include "base/Format.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/GdbReplies.h"

// The threads of a debugged process, as gdb reports them.
namespace vorn::gdb {

TThread* TThreadList::Find(uint32_t id) const {
    const auto found = FThreads.find(id);
    return found == FThreads.end() ? nullptr : found->second.Get();
}

void TThreadList::Created(uint32_t id) {
    ListChanged();
    if (!id || FThreads.contains(id))
        return;
    auto thread = New<TThread>(FProc, id);
    FThreads[id] = thread;
    // Until gdb tells, the first thread is the process's own.
    if (FThreads.size() == 1)
        thread->FOsId = FProc.FPid;
    // The thread list tells the system's thread id: "Thread 0x… (LWP 123)" or "process 123". It is not waited for:
    // gdb may still be reading the program's libraries, and it answers before the stop that shows the thread.
    const auto taken = [owner = TWeak<TProc>(&FProc),
                        known = TWeak<TThread>(thread.Get())](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        TThread* created = known.Get();
        if (!proc || !created || proc->FGone)
            return;
        if (reply)
            TakeInfo(*created, *reply);
        proc->Log({.Type = TLogEventType::ThreadStart, .ThreadId = created->FOsId});
    };
    FProc.FLink->Post(Format("-thread-info %d", id), taken);
    // Threads are made known at the first stop, when the program can be asked about them.
    if (FProc.FInitialStopDone)
        Announce();
}

void TThreadList::Exited(uint32_t id) {
    ListChanged();
    const auto found = FThreads.find(id);
    if (found == FThreads.end())
        return;
    const Ref<TThread> thread = found->second;
    FThreads.erase(found);
    thread->Ended();
    FProc.Log({.Type = TLogEventType::ThreadExit, .ThreadId = thread->FOsId});
    if (thread->FAnnounced && FProc.FClient)
        FProc.FClient->NtfyThreadGone(id);
}

void TThreadList::ListChanged() {
    for (const auto& [id, thread] : FThreads)
        thread->FSystemName.reset();
}

void TThreadList::TakeInfo(TThread& thread, const TReply& reply) {
    const mi::TValue* threads = reply.Done() ? reply.Result.Results.Find("threads") : nullptr;
    if (!threads || threads->Items().empty())
        return;
    const auto& info = threads->Items().front().second;
    thread.FOsId = OsThreadIdOf(info.Get("target-id")).value_or(thread.FOsId);
    thread.FName = info.Get("name");
    // gdb tells the name that the thread had as it began, mostly its creator's: the system is asked again.
    thread.FSystemName.reset();
}

void TThreadList::Announce() {
    if (!FProc.FClient)
        return;
    for (const auto& [id, thread] : FThreads) {
        if (thread->FAnnounced)
            continue;
        thread->FAnnounced = true;
        thread->Client = FProc.FClient->NtfyNewThread(id);
        if (thread->Client)
            thread->Client->NtfyThread(TThreadReason::Created);
    }
}

uint32_t TThreadList::StoppedId(const mi::TValue& results) const {
    const uint32_t id = static_cast<uint32_t>(ParseNumber(results.Get("thread-id")).value_or(0));
    return FThreads.contains(id) || FThreads.empty() ? id : FThreads.begin()->first;
}

void TThreadList::DropClients() {
    for (const auto& [id, thread] : FThreads)
        thread->Client = nullptr;
}

void TThreadList::Drop() {
    for (const auto& [id, thread] : std::exchange(FThreads, {}))
        thread->Ended();
}

}  // namespace vorn::gdb
