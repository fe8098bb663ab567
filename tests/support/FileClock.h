#pragma once

#include <sched.h>

#include <ctime>

#include "base/DateTime.h"

/// Returns once the clock that stamps the change times of files has passed `time`: a change that another program
/// makes comes later than the IDE's last look, where one made within the same tick would leave the change time as it
/// was.
inline void UntilTheFileClockPasses(TTimeStamp time) {
    for (timespec now{};
         clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 && now.tv_sec * NanosecondsPerSecond + now.tv_nsec <= time;)
        sched_yield();
}
