#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/Object.h"

namespace tavrin {

/// Work that waits until the application is idle, so that a burst of equal requests costs one call:
///     queue.Add(this, "Refresh", [this] { Refresh(); });
/// Safe on any thread. The calls run on the main thread, in the order of adding.
class TDebuggerActionQueue : public virtual TObject {
public:
    TDebuggerActionQueue();

    /// Dropped if the receiver already waits for a request of that name, or dies first.
    void Add(const TObject* receiver, std::string request, std::function<void()> call);
    void Clear();
    /// Posts what waits.
    void InvokeItems();

private:
    struct TItem {
        TWeak<const TObject> Receiver;
        std::string Request;
        std::function<void()> Call;
    };

    std::mutex FLock;
    std::vector<TItem> FItems;
};

}  // namespace tavrin
