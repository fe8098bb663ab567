#pragma once

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

/// What the user feels of the window: how long the main thread was kept from its events.
namespace bench {

/// The gaps between the ticks of a timer on the main thread, from its start until it is read.
class TTickGaps {
public:
    TTickGaps() {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            FGaps.push_back(std::chrono::duration<double, std::milli>(now - FLast).count());
            FLast = now;
        });
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.start(1);
    }

    /// How often the timer ticked so far.
    size_t Ticks() const { return FGaps.size(); }

    /// The longest gap and the 99th percentile, in milliseconds.
    std::pair<double, double> Read() {
        FTimer.stop();
        if (FGaps.empty())
            return {0, 0};
        std::ranges::sort(FGaps);
        return {FGaps.back(), FGaps[FGaps.size() * 99 / 100]};
    }

private:
    QTimer FTimer;
    std::chrono::steady_clock::time_point FLast = std::chrono::steady_clock::now();
    std::vector<double> FGaps;
};

}  // namespace bench
