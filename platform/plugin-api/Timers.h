#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

inline namespace dravel {

struct IOTAPerformanceTimer : virtual IInterface {
    virtual std::string GetCategory() = 0;
    virtual std::string GetDescription() = 0;
    /// 0 while it runs.
    virtual int64_t GetElapsedMs() = 0;
};

/// Named timers for the IDE's own work. Unless the IDE was started with "-TS[log file]" there are none, and the calls
/// do nothing. Timers may be started and stopped on any thread.
struct IOTATimerServices : virtual IInterface {
    /// The newest that fits; an empty description or category fits all.
    virtual Ref<IOTAPerformanceTimer> FindTimer(std::string_view description, std::string_view category,
                                                bool runningOnly) = 0;
    /// For an index without a timer: one with no names and an elapsed time of -1.
    virtual Ref<IOTAPerformanceTimer> GetTimer(int index) = 0;
    virtual int GetTimerCount() = 0;

    virtual void MarkElapsedTime(std::string_view description) = 0;
    /// Answers its index, or -1 when timing is off.
    virtual int StartTimer(std::string_view description, std::string_view category) = 0;
    virtual void StopTimer(int index) = 0;
    virtual void StopTimer(std::string_view description, std::string_view category) = 0;

    /// Appends the timers that are not in the log yet.
    virtual void UpdateLogFile() = 0;
    virtual std::string GetLogFileName() = 0;
    virtual void SetLogFileName(std::string_view fileName) = 0;
};

}  // namespace dravel
