/*
 * Gathers requests from any thread and hands them to their receivers when the application becomes
 * idle. Adding compares a request with those waiting, under the lock that also guards the idle
 * handler, which empties the list and posts each call whose receiver still lives.
 */
#include "tavrin/debugger/DebuggerActionQueue.h"

#include "ui/Application.h"

namespace tavrin {

TDebuggerActionQueue::TDebuggerActionQueue() {
    if (HasApplication())
        Application().Idle.Add(this, &TDebuggerActionQueue::InvokeItems);
}

void TDebuggerActionQueue::AddItem(const TObject* receiver, std::string request,
                                   std::unique_ptr<IArguments> arguments, std::function<void()> call) {
    const std::lock_guard lock(FLock);
    const auto equal = [&](const TItem& item) {
        return item.Receiver == receiver && item.Request == request && item.Arguments->Equals(*arguments);
    };
    if (std::ranges::any_of(FItems, equal))
        return;
    FItems.push_back({receiver, std::move(request), std::move(arguments), std::move(call)});
    // Only the first item asks for an idle event; later ones are taken by the same one.
    if (FItems.size() == 1)
        Post(this, [] { Application().RequestIdle(); });
}

void TDebuggerActionQueue::Clear() {
    const std::lock_guard lock(FLock);
    FItems.clear();
}

void TDebuggerActionQueue::InvokeItems() {
    const std::lock_guard lock(FLock);
    for (TItem& item : std::exchange(FItems, {}))
        if (item.Receiver)
            Post(item.Receiver.Get(), std::move(item.Call));
}

}  // namespace tavrin
