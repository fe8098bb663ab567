/*
 * Puts performance timing behind a plug-in interface and turns it on from the command line. The
 * service object reads the arguments once, in its constructor, and makes a monitor if a timing
 * switch is there. Its timing calls pass through to that monitor, or do nothing and answer neutral
 * values when there is none. Timers handed out hold the monitor and an index, not a copy of the
 * data. The log is written when the main window is destroyed.
 */
#include "tavrin/services/startup/IDETimerServices.h"

#include <memory>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/startup/PerfMon.h"

namespace tavrin {
namespace {

/// Shows a timer as it is at each call.
class TOTAPerformanceTimer : public IOTAPerformanceTimer {
public:
    TOTAPerformanceTimer(std::shared_ptr<TPerformanceMonitor> monitor, int index)
        : FMonitor(std::move(monitor)), FIndex(index) {}

    std::string GetCategory() override { return Timer().value_or(TPerformanceTimer()).Category; }
    std::string GetDescription() override { return Timer().value_or(TPerformanceTimer()).Description; }
    // Answers -1 when the monitor or the index is missing, which keeps that case apart from the 0
    // of a timer that still runs.
    int64_t GetElapsedMs() override {
        auto timer = Timer();
        return timer ? timer->ElapsedMs() : -1;
    }

private:
    std::optional<TPerformanceTimer> Timer() const { return FMonitor ? FMonitor->GetTimer(FIndex) : std::nullopt; }

    std::shared_ptr<TPerformanceMonitor> FMonitor;
    int FIndex;
};

class TOTATimerServices : public IOTATimerServices {
public:
    TOTATimerServices() {
        // The first argument that fits wins. "-TS/tmp/a.log" leaves "/tmp/a.log" after its three
        // characters are cut, and a bare "-TS" leaves an empty name, for which GetLogFileName puts
        // in the default.
        for (const std::string& argument : CommandLine()) {
            // The value is a path, so IsSwitch would take "/TS/var/log/x" for a file.
            if (StartsText(argument, "-TS") || (StartsText(argument, "/TS") && !GetFileInfo(argument))) {
                FMonitor = std::make_shared<TPerformanceMonitor>();
                FLogFileName = argument.substr(3);
                break;
            }
        }
    }

    Ref<IOTAPerformanceTimer> FindTimer(std::string_view description, std::string_view category,
                                        bool runningOnly) override {
        const int index = FMonitor ? FMonitor->Find(description, category, runningOnly) : -1;
        return index < 0 ? nullptr : GetTimer(index);
    }
    // The index is not checked here: one out of range still gives an object, whose texts are empty
    // and whose elapsed time is -1.
    Ref<IOTAPerformanceTimer> GetTimer(int index) override { return New<TOTAPerformanceTimer>(FMonitor, index); }
    int GetTimerCount() override { return FMonitor ? FMonitor->GetCount() : 0; }

    void MarkElapsedTime(std::string_view description) override {
        if (FMonitor)
            FMonitor->MarkElapsed(description);
    }
    // The -1 given while timing is off may be passed back to StopTimer, so callers such as
    // TScopedTimer need not ask whether timing is on.
    int StartTimer(std::string_view description, std::string_view category) override {
        return FMonitor ? FMonitor->StartTimer(description, category) : -1;
    }
    void StopTimer(int index) override {
        if (FMonitor)
            FMonitor->StopTimerByIndex(index);
    }
    void StopTimer(std::string_view description, std::string_view category) override {
        if (FMonitor)
            FMonitor->StopTimer(description, category);
    }

    void UpdateLogFile() override {
        // Appending lets this be called repeatedly, since the monitor remembers how many timers it
        // has already written.
        if (FMonitor)
            FMonitor->SaveToFile(GetLogFileName(), true);
    }
    std::string GetLogFileName() override {
        return FLogFileName.empty() ? fnLocalAppDataDir() + "OrvoPerformanceData.log" : FLogFileName;
    }
    void SetLogFileName(std::string_view fileName) override { FLogFileName = fileName; }

private:
    /// Null when timing is off.
    std::shared_ptr<TPerformanceMonitor> FMonitor;
    std::string FLogFileName;
};

/// Made at the first use, from the command line as it is then.
std::unique_ptr<TOTATimerServices> Services;
TOTAExtensionSlot TimerSlot;

}  // namespace

IOTATimerServices& TimerServices() {
    if (!Services)
        Services = std::make_unique<TOTATimerServices>();
    return *Services;
}

// Timers already handed out share ownership of the old monitor, so they can still be read after
// this.
void DoneIDETimerServices() {
    Services.reset();
}

void InitIDETimerServices() {
    // The slot is given a plain pointer to an object that Services owns, so it has to be emptied
    // before DoneIDETimerServices destroys that object.
    TimerSlot.Add(&TimerServices());
    MainFormDestroyed().Add([] {
        TimerSlot.Remove();
        Guarded([] { TimerServices().UpdateLogFile(); });
    });
}

}  // namespace tavrin
