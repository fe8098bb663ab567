#pragma once

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <ctime>

namespace tavrin {

/// The thread's own time so far, in ms: what it ran, not what it waited for a processor.
inline double OwnTimeMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// The longest turn of the main thread as a window serves its event loop, and the most of its own time that a turn
/// took: on a loaded machine a turn also holds the time the thread waited for a processor.
struct TLongestTurn {
    double Longest = 0, LongestOwn = 0;
    template <class F>
    void operator()(const F& turn) {
        const auto start = std::chrono::steady_clock::now();
        const double own = OwnTimeMs();
        turn();
        LongestOwn = std::max(LongestOwn, OwnTimeMs() - own);
        Longest = std::max(Longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    /// Serves the loop until `done` holds, then for a few turns more: what was let go of may be freed behind.
    template <class F>
    void ServeUntil(const F& done) {
        do
            (*this)([] { QApplication::processEvents(); });
        while (!done());
        for (int turn = 0; turn < 50; ++turn)
            (*this)([] { QApplication::processEvents(); });
    }
};

}  // namespace tavrin
