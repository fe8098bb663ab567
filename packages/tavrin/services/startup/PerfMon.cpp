/*
 * Records named timers against the start of the process and writes them as comma-separated lines.
 * Times come from the boot clock less the moment at which the kernel says the process began, so
 * work done before the monitor existed is counted too. The monitor keeps its timers in one vector
 * and hands out indexes into it. Its public methods call each other while they hold the lock,
 * which is why the mutex must be recursive.
 */
#include "tavrin/services/startup/PerfMon.h"

#include <unistd.h>

#include <ctime>
#include <fstream>

#include "base/DateTime.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/WritesAside.h"

namespace tavrin {
namespace {

using TTime = TPerformanceTimer::TTime;

// This clock also runs while the machine sleeps and has the same origin as the start time in
// /proc/self/stat, so the two can be subtracted. A monotonic clock would drift from it at each
// suspend.
TTime SinceBoot() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + TTime(now.tv_nsec);
}

/// The kernel knows it to a clock tick: it is the twentieth field after the program's name.
TTime ProcessStartSinceBoot() {
    // Counted from zero: the state is field 3 of the line and the start time is field 22, so the
    // distance is 19.
    constexpr size_t StartTimeField = 19;
    std::string status;
    std::getline(std::ifstream("/proc/self/stat"), status);
    // The name stands in parentheses and may itself hold spaces or parentheses, so the split
    // begins after the last one. If the file can't be read, the line is empty and there are too
    // few fields.
    const TStrings fields = SplitList(status.substr(status.rfind(')') + 1), ' ');
    const auto ticks = fields.size() > StartTimeField ? TryStrToInt64(fields[StartTimeField]) : std::nullopt;
    // With 100 ticks a second a tick is 10,000,000 ns, so 12345 ticks make 123.45 s. Without a
    // usable field the present moment stands in for the start.
    return ticks ? TTime(*ticks * (NanosecondsPerSecond / sysconf(_SC_CLK_TCK))) : SinceBoot();
}

TTime SinceProcessStart() {
    // Worked out once, at the first call, so that all times share one origin.
    static const TTime start = ProcessStartSinceBoot();
    return SinceBoot() - start;
}

// Goes back from the present: in a process 10 s old, a time of 4 s lies 6 s before now.
TTimeStamp ToTimeStamp(TTime time) {
    return Now() - (SinceProcessStart() - time).count();
}

int64_t Milliseconds(TTime time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
}

}  // namespace

int64_t TPerformanceTimer::ElapsedMs() const {
    return Stop ? Milliseconds(*Stop - Start) : 0;
}

std::string TPerformanceTimer::ToString() const {
    // An empty Stop never equals Start, so a running timer goes on to the seconds and shows as
    // "0.0".
    if (Stop == Start)
        return FormatDateTime("%x %X", ToTimeStamp(Start));
    std::string seconds = Format("%.3f", ElapsedMs() / 1000.0);
    // Keeps one digit after the point: "1.500" becomes "1.5" and "2.000" becomes "2.0".
    while (seconds.ends_with('0') && !seconds.ends_with(".0"))
        seconds.pop_back();
    return seconds;
}

std::string TPerformanceTimer::LogLine() const {
    return Format("%s,%s,%d,%d", Category, Description, ElapsedMs(), Milliseconds(Start));
}

TPerformanceMonitor::TPerformanceMonitor() {
    const TTimeStamp start = ToTimeStamp({});
    const std::string category =
        Format("%s.%.3d", FormatDateTime("%Y.%m.%d.%H.%M.%S", start), DecodeDateTime(start).Millisecond);
    // Start and stop are both zero, which makes this a point in time. The category carries the
    // wall-clock start, so runs appended to one log can be told apart.
    FTimers.push_back({category, "Process Started", TTime(), TTime()});
}

int TPerformanceMonitor::StartTimer(std::string_view description, std::string_view category) {
    std::lock_guard lock(FMutex);
    FTimers.push_back({std::string(category), std::string(description), SinceProcessStart()});
    return GetCount() - 1;
}

// An index out of range is ignored, which StopTimer relies on when Find answers -1. Stopping a
// timer again moves its stop time.
void TPerformanceMonitor::StopTimerByIndex(int index) {
    std::lock_guard lock(FMutex);
    if (index >= 0 && index < GetCount())
        FTimers[index].Stop = SinceProcessStart();
}

void TPerformanceMonitor::StopTimer(std::string_view description, std::string_view category) {
    std::lock_guard lock(FMutex);
    StopTimerByIndex(Find(description, category, true));
}

void TPerformanceMonitor::MarkElapsed(std::string_view description) {
    std::lock_guard lock(FMutex);
    // The reference stays good because the lock is held to the end; another StartTimer could move
    // the vector's contents.
    TPerformanceTimer& timer = FTimers[StartTimer(description, "Elapsed Time")];
    timer.Stop = timer.Start;
}

void TPerformanceMonitor::Clear() {
    std::lock_guard lock(FMutex);
    FTimers.clear();
    // Without this reset the next append would skip as many new timers as had been written before.
    FTimersWritten = 0;
}

int TPerformanceMonitor::GetCount() const {
    std::lock_guard lock(FMutex);
    return static_cast<int>(FTimers.size());
}

std::optional<TPerformanceTimer> TPerformanceMonitor::GetTimer(int index) const {
    std::lock_guard lock(FMutex);
    // A copy is answered, so the caller can read it after the lock is gone and while the vector
    // grows.
    return index >= 0 && index < GetCount() ? std::optional(FTimers[index]) : std::nullopt;
}

int TPerformanceMonitor::Find(std::string_view description, std::string_view category, bool runningOnly) const {
    std::lock_guard lock(FMutex);
    for (int index = GetCount() - 1; index >= 0; --index) {
        const TPerformanceTimer& timer = FTimers[index];
        if ((description.empty() || timer.Description == description) &&
            (category.empty() || timer.Category == category) && (!runningOnly || timer.IsRunning()))
            return index;
    }
    return -1;
}

void TPerformanceMonitor::SaveToFile(std::string_view fileName, bool append) {
    std::lock_guard lock(FMutex);
    std::string lines;
    // With five timers of which three are written, an append takes those at 3 and 4. When nothing
    // is left, neither directory nor file is touched.
    for (size_t index = append ? FTimersWritten : 0; index < FTimers.size(); ++index)
        lines += Concat({FTimers[index].LogLine(), CRLF});
    if (lines.empty())
        return;

    const std::string path = ExpandFileName(fileName);
    ForceDirectories(ExtractFileDir(path));
    if (append)
        TFileStream(path, TFileStream::TMode::Append).Write(lines);
    else
        WriteFileAside(path, lines);
    // Set last, so that if writing throws, the same timers are tried again next time.
    FTimersWritten = FTimers.size();
}

TStrings TPerformanceMonitor::SaveToStrings() const {
    std::lock_guard lock(FMutex);
    TStrings lines;
    for (const TPerformanceTimer& timer : FTimers)
        lines.push_back(timer.LogLine());
    lines.push_back("Results Generated: " + FormatDateTime("%x %X", Now()));
    return lines;
}

}  // namespace tavrin
