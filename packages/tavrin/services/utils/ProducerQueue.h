#pragma once

#include <deque>
#include <functional>

#include "base/Errors.h"
#include "base/Threads.h"

namespace tavrin {

/// Carries items from one producing thread to the main thread. It needs no lock, because the main thread takes items
/// only inside the signal, while the producer waits for it.
template <class T>
class TProducerQueue {
public:
    using TSignalEvent = std::function<void(TProducerQueue&)>;

    explicit TProducerQueue(TSignalEvent onSignal) : FOnSignal(std::move(onSignal)) {}
    virtual ~TProducerQueue() = default;

    void Add(T item) {
        FQueue.push_back(std::move(item));
        if (ShouldFlush())
            Flush();
    }
    void Flush() {
        if (!FQueue.empty() && FOnSignal)
            Synchronize([this] { FOnSignal(*this); });
    }

    size_t Count() const { return FQueue.size(); }
    /// Takes the oldest item.
    T Extract() {
        if (FQueue.empty())
            throw EListError("The queue is empty");
        T item = std::move(FQueue.front());
        FQueue.pop_front();
        return item;
    }

protected:
    /// Whether the item just added has to be delivered at once.
    virtual bool ShouldFlush() const = 0;

private:
    TSignalEvent FOnSignal;
    std::deque<T> FQueue;
};

}  // namespace tavrin
