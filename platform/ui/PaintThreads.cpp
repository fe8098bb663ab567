#include "ui/PaintThreads.h"

#include <QThreadPool>
#include <latch>
#include <memory>

#include "base/Scope.h"

inline namespace tessel {

void StartPaintThreads() {
    QThreadPool& pool = *QThreadPool::globalInstance();
    // Threads that wait now take the new time as their next work is done.
    pool.setExpiryTimeout(-1);
    pool.start([&pool] {
        // The pool makes a thread for a task only while none of its threads is idle: the tasks hold theirs until the
        // last is handed out, which does not wait for any of them to have begun.
        auto handedOut = std::make_shared<std::latch>(1);
        const TFinally release([&] { handedOut->count_down(); });
        for (int thread = 1; thread < pool.maxThreadCount(); ++thread)
            pool.start([handedOut] { handedOut->wait(); });
    });
}

}  // namespace tessel
