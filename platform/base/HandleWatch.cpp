/*
 * Forwards to a single watcher that is borrowed, never deleted here; while none is set,
 * WatchHandle answers false and UnwatchHandle does nothing.
 */
#include "base/HandleWatch.h"

#include <utility>

namespace {
IHandleWatcher* HandleWatcher = nullptr;
}  // namespace

void SetHandleWatcher(IHandleWatcher* watcher) {
    HandleWatcher = watcher;
}

bool HandlesWatched() {
    return HandleWatcher != nullptr;
}

bool WatchHandle(int handle, std::function<void()> readable) {
    if (!HandleWatcher || handle < 0)
        return false;
    HandleWatcher->Watch(handle, std::move(readable));
    return true;
}

void UnwatchHandle(int handle) {
    if (HandleWatcher)
        HandleWatcher->Unwatch(handle);
}
