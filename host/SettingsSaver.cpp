#include "host/SettingsSaver.h"

#include "base/Settings.h"

namespace host {

void TSettingsSaver::SaveWhenIdle() {
    constexpr TMilliseconds Delay(1000);
    // What is pending now is what start-up could not write, and has told the user of.
    FFailing = UserSettings().HasPendingChanges();
    Application().Idle.Add(this, [this, Delay] {
        if (!FFailing && !FDelay.Running() && UserSettings().HasPendingChanges())
            FDelay.StartOnce(Delay);
    });
}

void TSettingsSaver::Save() {
    try {
        UserSettings().Flush();
        FFailing = false;
    } catch (...) {
        if (!std::exchange(FFailing, true))
            HandleException();
    }
}

}  // namespace host
