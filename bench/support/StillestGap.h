#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace bench {

/// The longest time that the main thread went without serving its event loop while the IDE did something, as a timer
/// that ticks every 5 ms sees it: the longest gap between two ticks, and between the last tick and now.
class TStillestGap {
public:
    using TClock = std::chrono::steady_clock;

    TStillestGap() {
        FTicks.setInterval(5);
        QObject::connect(&FTicks, &QTimer::timeout, [this] {
            FStillest = Longest();
            FLast = TClock::now();
        });
    }

    /// Answers the time it starts at, from which the work that it watches is timed.
    TClock::time_point Start() {
        FStillest = {};
        FLast = TClock::now();
        FTicks.start();
        return FLast;
    }
    /// Up to now, and on.
    TClock::duration Longest() const { return std::max(FStillest, TClock::now() - FLast); }
    /// Up to now, where it ends.
    TClock::duration Stop() {
        FStillest = Longest();
        FTicks.stop();
        return FStillest;
    }

private:
    QTimer FTicks;
    TClock::time_point FLast = TClock::now();
    TClock::duration FStillest{};
};

}  // namespace bench
