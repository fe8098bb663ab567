#include "host/SettingsSaver.h"

#include "base/Settings.h"

namespace host {

void TSettingsSaver::SaveWhenIdle() {
    constexpr TMilliseconds Delay(1000);
    // What is pending now is what start-up could not write, and has told the user of, or what the packages and the
    // desktop wrote after start-up's write (the package cache among it). It is tried once more without a second
    // message: until then a crash would lose every change of the session, and the next start would load each
    // design package again for want of its cache.
    FFailing = FRetrying = UserSettings().HasPendingChanges();
    Application().Idle.Add(this, [this, Delay] {
        if ((!FFailing || FRetrying) && !FDelay.Running() && UserSettings().HasPendingChanges())
            FDelay.StartOnce(Delay);
    });
}

void TSettingsSaver::Save() {
    FRetrying = false;
    try {
        UserSettings().Flush();
        FFailing = false;
    } catch (...) {
        FFailing = true;
        UserSettings().ShowFailure(std::current_exception());
    }
}

void TSettingsSaver::SaveAside() {
    // The disk is waited for on a thread of its own; asked while the last write still runs, this one follows it.
    UserSettings().FlushAside(this, [this](std::exception_ptr error) {
        FRetrying = false;
        if (!error) {
            FFailing = false;
            return;
        }
        FFailing = true;
        UserSettings().ShowFailure(error);
    });
}

}  // namespace host
