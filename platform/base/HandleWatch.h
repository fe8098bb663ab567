#pragma once

#include <functional>

/// How the main thread's event loop watches file handles for reading; the application sets one up as it starts.
struct IHandleWatcher {
    virtual ~IHandleWatcher() = default;
    /// From now on, `readable` runs on the main thread from the event loop whenever the handle can be read without
    /// waiting, also once its other end has closed, until Unwatch; it may unwatch the handle itself.
    virtual void Watch(int handle, std::function<void()> readable) = 0;
    virtual void Unwatch(int handle) = 0;
};
/// Sets what watches handles, or none. Main thread only.
void SetHandleWatcher(IHandleWatcher* watcher);
/// Whether the main thread's event loop watches handles: else WatchHandle refuses, and a handle is read another way.
bool HandlesWatched();
/// Watches a handle on the main thread's event loop (IHandleWatcher::Watch); false, and nothing watched, where the
/// loop watches none. Main thread only.
bool WatchHandle(int handle, std::function<void()> readable);
void UnwatchHandle(int handle);
