#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

namespace tavrin {

/// A span of the process's life. It is a point in time when it stops as it starts.
struct TPerformanceTimer {
    /// Counted from the start of the process.
    using TTime = std::chrono::nanoseconds;

    bool IsRunning() const { return !Stop; }
    /// 0 while it runs.
    int64_t ElapsedMs() const;
    /// The date and time of a point, or the seconds of a span.
    std::string ToString() const;
    /// "category,description,elapsed ms,start ms"
    std::string LogLine() const;

    std::string Category;
    std::string Description;
    TTime Start{};
    std::optional<TTime> Stop;
};

/// Timers in the order of their starting, the first being the start of the process. Safe on any thread.
class TPerformanceMonitor {
public:
    TPerformanceMonitor();

    /// Answers its index.
    int StartTimer(std::string_view description, std::string_view category);
    void StopTimerByIndex(int index);
    /// Stops the newest running timer that fits.
    void StopTimer(std::string_view description, std::string_view category);
    void MarkElapsed(std::string_view description);
    void Clear();

    int GetCount() const;
    std::optional<TPerformanceTimer> GetTimer(int index) const;
    /// The index of the newest timer that fits, or -1. An empty description or category fits all.
    int Find(std::string_view description, std::string_view category, bool runningOnly) const;

    /// Appends the timers that were not saved before, or else writes them all anew.
    void SaveToFile(std::string_view fileName, bool append);
    TStrings SaveToStrings() const;

private:
    mutable std::recursive_mutex FMutex;
    std::vector<TPerformanceTimer> FTimers;
    size_t FTimersWritten = 0;
};

}  // namespace tavrin
