#pragma once

#include <chrono>
#include <string>

#include "tavrin/services/utils/ProducerQueue.h"

namespace tavrin {

/// Carries lines of output to the main thread. From another thread they go in batches, so that a talkative command
/// does not wait for each. Whoever owns it flushes it in the end.
class TOutputQueue : public TProducerQueue<std::string> {
public:
    explicit TOutputQueue(std::function<void(std::string)> show)
        : TProducerQueue([this, show](TProducerQueue& queue) {
              while (queue.Count() > 0)
                  show(queue.Extract());
              FLastFlush = std::chrono::steady_clock::now();
          }) {}

    /// For the pauses of a command, in which its last lines should not stay unseen.
    void FlushIfDue() {
        if (std::chrono::steady_clock::now() - FLastFlush > TMilliseconds(100))
            Flush();
    }

private:
    static constexpr size_t BatchSize = 21;

    bool ShouldFlush() const override { return IsMainThread() || Count() >= BatchSize; }

    std::chrono::steady_clock::time_point FLastFlush;
};

}  // namespace tavrin
