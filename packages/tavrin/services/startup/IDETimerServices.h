#pragma once

#include "plugin-api/Timers.h"

namespace tavrin {

IOTATimerServices& TimerServices();

/// Times the rest of a scope: `TScopedTimer timer(fileName, "Open Project");`
class [[nodiscard]] TScopedTimer {
public:
    TScopedTimer(std::string_view description, std::string_view category)
        : FIndex(TimerServices().StartTimer(description, category)) {}
    TScopedTimer(const TScopedTimer&) = delete;
    ~TScopedTimer() { TimerServices().StopTimer(FIndex); }

private:
    int FIndex;
};

/// Offers the service to plug-ins until the main window is destroyed, and writes the log then.
void InitIDETimerServices();
/// Forgets the timers; the next use reads the command line again.
void DoneIDETimerServices();

}  // namespace tavrin
