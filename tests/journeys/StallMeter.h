#pragma once

#include <pthread.h>
#include <unistd.h>

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWindow>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The stall meter of the journeys' harness: how long the IDE's main thread kept its event loop from serving anything,
// and where the thread was meanwhile, as a run of the IDE measures it from its first frame to its window's end.
namespace journeys {

/// Tells once when the window is first exposed, as it is about to be drawn for the first time.
class TExposureWatch : public QObject {
public:
    TExposureWatch(QWindow& window, std::function<void()> exposed) : FExposed(std::move(exposed)) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() && FExposed) {
            watched->removeEventFilter(this);
            std::exchange(FExposed, nullptr)();
        }
        return false;
    }

private:
    std::function<void()> FExposed;
};

/// What the main thread spent of the machine over a stretch of time: its own CPU time, the time it was ready to run
/// but waited for a processor (on a busy machine, after being preempted or woken), the page faults it took (the
/// major ones read the disk; the minor ones map pages that are in memory already, as a library's first use does),
/// and how often it gave the processor up: by waiting (on a lock, a file, a worker) or by being preempted. Beside a
/// stall's wall time they tell the IDE's work from the machine's load: what is neither CPU nor queued time, the
/// thread spent waiting.
struct TThreadUsage {
    double CpuMs = 0, QueuedMs = 0;
    long MajorFaults = 0, MinorFaults = 0, Waits = 0, Preemptions = 0;

    /// Read on the thread that it measures.
    static TThreadUsage Now();
    TThreadUsage operator-(const TThreadUsage& earlier) const {
        return {CpuMs - earlier.CpuMs,
                QueuedMs - earlier.QueuedMs,
                MajorFaults - earlier.MajorFaults,
                MinorFaults - earlier.MinorFaults,
                Waits - earlier.Waits,
                Preemptions - earlier.Preemptions};
    }
    TThreadUsage& operator+=(const TThreadUsage& more) {
        CpuMs += more.CpuMs;
        QueuedMs += more.QueuedMs;
        MajorFaults += more.MajorFaults;
        MinorFaults += more.MinorFaults;
        Waits += more.Waits;
        Preemptions += more.Preemptions;
        return *this;
    }

private:
    /// The scheduler's count of the time that this thread spent runnable on a queue, 0 where the kernel keeps none.
    /// Read each millisecond, so the file stays open: a thread's own file, opened on the thread it describes.
    static double QueuedNow();
};

/// Where the main thread is over a stall, taken from outside it: a watcher thread sees the meter's ticks stop, and
/// once a gap has lasted `After`, samples the thread every `Every` until the gap ends. A sample holds the thread's
/// call stack, which the thread notes itself in a signal's handler, and its kernel side, which the kernel tells of
/// any of the process's threads: the system call that it is in and the kernel function that it sleeps in. A wait
/// inside a step (a lock, a call to another thread, a file synced, a process waited for) is so named by the function
/// that waits and by its call, where the step alone says only when it fell; a stall of work shows the functions that
/// work. With no stall the watcher only looks at the ticks' count, a hundred times a second. Each sample wakes a
/// waiting thread for its handler, which adds one to the thread's count of waits.
class TStackSampler {
public:
    static constexpr auto After = std::chrono::milliseconds(30);
    static constexpr auto Every = std::chrono::milliseconds(4);
    static constexpr auto Look = std::chrono::milliseconds(10);
    static constexpr int Depth = 48;
    /// The samples kept of one gap; of a longer one, a fair choice among all that were taken.
    static constexpr size_t Kept = 256;
    /// The innermost frames say what waits or works; those beneath, which step it serves.
    static constexpr size_t MaxNamed = 16;
    /// The stacks told of a stall, those seen most first.
    static constexpr size_t StacksTold = 3;
    /// The system call of a thread that was on a processor.
    static constexpr long Running = -2;
    /// Told of the samples of a thread that did not take the signal, which have no call stack.
    static constexpr const char* NoStack = "without a call stack: the thread did not take the signal";

    struct TSample {
        /// Innermost first: the first is the instruction that the signal came at, the others return addresses.
        std::array<void*, Depth> Frames{};
        int Count = 0;
        /// The number of the system call that the thread was in; -1 in none, `Running` on a processor.
        long Call = -1;
        /// The kernel function that it slept in, empty if it did not.
        std::array<char, 64> Asleep{};
    };
    using TSamples = std::vector<TSample>;
    /// The time that the process's other threads waited for a processor over a stall, from its first sample to its
    /// last: a main thread that waits for a worker (or for Qt's painting threads) on a busy machine waits as long as
    /// the worker is queued, which its own figures do not show.
    struct TOthersQueued {
        double Ms = 0;
        /// The thread queued longest, by its name, and how long.
        std::string Most;
        double MostMs = 0;
        /// How often each other thread was found at work as the main thread was sampled, by its name and what it
        /// was in: on a processor or in a system call other than those that idle threads wait in. One that holds what
        /// the main thread waits for is among them.
        std::map<std::string, int> Busy;
    };

    explicit TStackSampler(const std::atomic<uint64_t>& gap);
    ~TStackSampler();
    TStackSampler(const TStackSampler&) = delete;
    TStackSampler& operator=(const TStackSampler&) = delete;

    /// The samples taken in that gap, if any were: gaps are numbered by the tick that began them.
    TSamples SamplesOf(uint64_t gap) const;
    TOthersQueued OthersQueuedIn(uint64_t gap) const;
    /// Not while the test works aside: what it does is not the IDE's. A pause waits for a signal already on its way to
    /// be answered: the test's own work aside, such as a read of a socket with a timeout, which no signal's handler
    /// lets go on, would be cut short by it.
    void Pause(bool paused) {
        const std::scoped_lock signalling(FSignalling);
        FPaused = paused;
    }

    /// What the samples of a stall saw: how many there were, where in the kernel they found the thread, how long the
    /// other threads were queued for a processor meanwhile, and the call stacks seen most, each as function names
    /// innermost first, without the frames of the handler, the C library and Qt's loop beneath. The parts are set apart
    /// by " | "; empty if there was no sample.
    static std::string Describe(const TSamples& samples, const TOthersQueued& others);

private:
    class TSymbols;

    static std::string KernelSide(const TSample& sample);

    void Watch(const std::stop_token& stop);
    /// Reads how long each other thread of the process has been queued for a processor. A thread that ended keeps
    /// what it had, and one that began is counted from nothing.
    void CountOthersQueued(bool start);
    /// What a thread's system call file says it is at, if it is not waiting as an idle thread does.
    static std::string BusyIn(std::string_view call);
    TOthersQueued OthersQueued() const;

    bool Take(uint64_t gap, TSample& sample);
    static bool ReadSmall(const std::string& file, char (&text)[128]);

    static inline int Signal = 0;
    static inline void* Frames[Depth];
    static inline std::atomic<int> Taken = -1;

    const std::atomic<uint64_t>& FGap;
    pthread_t FMainThread;
    const int FMainThreadId = gettid();
    const std::string FCallFile, FAsleepFile;
    struct TThreadSeen {
        double First, Last;
        std::string Name;
    };
    std::map<int, TThreadSeen> FOthersSeen;
    std::map<std::string, int> FBusy;
    TOthersQueued FOthers;
    struct sigaction FPrevious{};
    std::atomic<bool> FPaused = false;
    /// Held from the look at the pause to the signal's answer.
    std::mutex FSignalling;
    /// Whether the last signal sent went unanswered in time, so that the next answer is its late one.
    bool FUnanswered = false;
    mutable std::mutex FMutex;
    TSamples FSamples;
    uint64_t FSampledGap = 0;
    std::jthread FWatcher;
};

/// How long the main thread kept its event loop from serving anything: the longest gap between the ticks of a timer
/// that asks for one each millisecond, from the main window's first drawing until it is closed. The step under way
/// when the longest gap began is kept with it, so that a stall can be traced to what the user did, and so is what the
/// thread spent over the gap (`TThreadUsage`), read at the same ticks.
class TStallMeter {
public:
    TStallMeter();
    /// The count begins once the window has been drawn for the first time: until then there is no window on the
    /// screen for a stall to hold, and what the start does until its first frame is the start's time, measured with
    /// it.
    void Start(QWindow* window);
    void Stop();
    /// The loop would serve its timers here, between pieces of its work that a step runs one after the other.
    void Served();
    /// A step is the user's input: had it come as an event, the loop would have served it, so the gap before it ends
    /// where it begins, rather than running on into it as the steps follow each other without the loop between them.
    void Doing(std::string step);
    /// From Pause to Resume the test works outside the IDE: that time is taken out of the gap that it falls in, and
    /// so is what the thread spent on it.
    void Pause();
    void Resume();
    /// How long closing the main window took.
    void Closed(double milliseconds) { FClosing = milliseconds; }
    double Closing() const { return FClosing; }

    double Longest() const { return FLongest; }
    /// What the main thread spent over the longest stall.
    const TThreadUsage& LongestUsage() const { return FLongestUsage; }
    /// What the user was doing when the longest stall began, and what when it ended if that was something else.
    const std::string& Where() const { return FWhere; }
    /// Where the samples of the longest stall found the main thread, as `TStackSampler::Describe` tells it; empty if
    /// it was too short for a sample to be taken.
    std::string Stack() const { return TStackSampler::Describe(FLongestStack, FLongestOthers); }

private:
    void Tick();

    QTimer FTimer;
    std::chrono::steady_clock::time_point FLast, FPausedAt;
    TThreadUsage FUsageAtLast, FUsageAtPause, FLongestUsage;
    int FPauses = 0;
    std::string FStep = "start", FStepAtLast = "start", FWhere;
    /// The number of the gap since the last tick, for the sampler.
    std::atomic<uint64_t> FGap = 0;
    std::optional<TStackSampler> FSampler;
    TStackSampler::TSamples FLongestStack;
    TStackSampler::TOthersQueued FLongestOthers;
    double FLongest = 0, FClosing = 0;
    bool FBeforeFirstFrame = false, FExposed = false;
    std::optional<TExposureWatch> FExposure;
};

}  // namespace journeys
