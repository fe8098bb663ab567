#include "tests/journeys/Journey.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QWindow>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <ranges>
#include <set>
#include <thread>
#include <unordered_map>

#include "base/Environment.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Utf8.h"
#include "base/WritesAside.h"
#include "debug-kernel/ElfImage.h"
#include "form-designer/FormDesigner.h"
#include "host/Documents.h"
#include "host/Host.h"
#include "host/SessionEnd.h"
#include "sarvik/DeclaredNames.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tests/journeys/JourneyParts.h"
#include "tests/support/Gui.h"
#include "ui/Actions.h"
#include "ui/Dialogs.h"
#include "ui/WidgetApplication.h"

namespace {

/// The design library is built with fpc on a machine that may be busy.
constexpr TMilliseconds LibraryWaitLimit(600'000);
/// Where a run leaves the longest stall of its main thread for the test, in its home folder.
constexpr std::string_view StallFile = ".longest-stall";

/// Where the journeys of this build keep the declared names of the installed source trees, which the IDE of every
/// fresh home would otherwise read anew, for minutes on a busy machine.
std::string SharedDeclaredNames() {
    return JoinPath(ExtractFileDir(ExecutablePath()), ".journey-cache/declared-names");
}

/// Once per test program, a process of its own has the installed trees' declared names kept in the shared folder,
/// at the lowest priority: they are read where no copy of them is kept there yet, and no other test program's
/// process reads them already. Nobody waits for it, and it outlives the test program as it must; the IDEs that start
/// meanwhile read the trees themselves, as they would without it.
void KeepSharedDeclaredNames() {
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string folder = SharedDeclaredNames();
        ForceDirectories(folder);
        std::fflush(nullptr);
        if (fork() != 0)
            return;
        setsid();
        const int nothing = open("/dev/null", O_RDWR);
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            dup2(nothing, stream);
        setpriority(PRIO_PROCESS, 0, 19);
        const int lock = open(JoinPath(folder, ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0)
            _exit(EXIT_SUCCESS);
        // What was kept after the trees last changed is not read again to be checked.
        namespace fs = std::filesystem;
        const fs::path filled = JoinPath(folder, ".filled");
        std::error_code error;
        const auto keptAt = fs::last_write_time(filled, error);
        if (!error && std::ranges::all_of(TStrings{sarvik::InstalledSourceTree(), sarvik::ClassLibrarySourceTree()},
                                          [&](const std::string& tree) {
                                              std::error_code missing;
                                              const auto changed = fs::last_write_time(tree, missing);
                                              return missing || changed < keptAt;
                                          }))
            _exit(EXIT_SUCCESS);
        std::latch read(2);
        {
            const sarvik::TDeclaredNames installed(sarvik::InstalledSourceTree, folder, [&] { read.count_down(); });
            const sarvik::TDeclaredNames classes(
                sarvik::ClassLibrarySourceTree, folder, [&] { read.count_down(); },
                sarvik::TSourceLayout::ClassLibrary);
            read.wait();
        }
        WriteFile(filled.string(), "");
        _exit(EXIT_SUCCESS);
    });
}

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
    static TThreadUsage Now() {
        TThreadUsage usage;
        timespec cpu{};
        if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0)
            usage.CpuMs = static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6;
        usage.QueuedMs = QueuedNow();
        rusage counts{};
        if (getrusage(RUSAGE_THREAD, &counts) == 0) {
            usage.MajorFaults = counts.ru_majflt;
            usage.MinorFaults = counts.ru_minflt;
            usage.Waits = counts.ru_nvcsw;
            usage.Preemptions = counts.ru_nivcsw;
        }
        return usage;
    }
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
    static double QueuedNow() {
        thread_local const int file = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        char text[96];
        const ssize_t read = file < 0 ? -1 : pread(file, text, sizeof text - 1, 0);
        if (read <= 0)
            return 0;
        text[read] = 0;
        // "<time on a processor> <time waiting for one> <time slices>", in nanoseconds.
        unsigned long long onCpu = 0, queued = 0;
        if (std::sscanf(text, "%llu %llu", &onCpu, &queued) != 2)
            return 0;
        return static_cast<double>(queued) / 1e6;
    }
};

/// The names of the system calls that a main thread waits in, for the kernel's side of a stall.
std::string_view SystemCallName(long number) {
#define LINTERA_CALL(name) {SYS_##name, #name}
    static const std::unordered_map<long, std::string_view> names = {
        LINTERA_CALL(read),
        LINTERA_CALL(write),
        LINTERA_CALL(openat),
        LINTERA_CALL(close),
        LINTERA_CALL(pread64),
        LINTERA_CALL(pwrite64),
        LINTERA_CALL(readv),
        LINTERA_CALL(writev),
        LINTERA_CALL(fsync),
        LINTERA_CALL(fdatasync),
        LINTERA_CALL(sync),
        LINTERA_CALL(syncfs),
        LINTERA_CALL(msync),
        LINTERA_CALL(futex),
        LINTERA_CALL(ppoll),
        LINTERA_CALL(pselect6),
        LINTERA_CALL(epoll_pwait),
        LINTERA_CALL(wait4),
        LINTERA_CALL(waitid),
        LINTERA_CALL(clock_nanosleep),
        LINTERA_CALL(nanosleep),
        LINTERA_CALL(mmap),
        LINTERA_CALL(munmap),
        LINTERA_CALL(mprotect),
        LINTERA_CALL(ioctl),
        LINTERA_CALL(fcntl),
        LINTERA_CALL(flock),
        LINTERA_CALL(newfstatat),
        LINTERA_CALL(statx),
        LINTERA_CALL(getdents64),
        LINTERA_CALL(renameat2),
        LINTERA_CALL(unlinkat),
        LINTERA_CALL(mkdirat),
        LINTERA_CALL(execve),
        LINTERA_CALL(clone),
        LINTERA_CALL(clone3),
        LINTERA_CALL(connect),
        LINTERA_CALL(accept4),
        LINTERA_CALL(sendmsg),
        LINTERA_CALL(recvmsg),
        LINTERA_CALL(sendto),
        LINTERA_CALL(recvfrom),
        LINTERA_CALL(sched_yield),
        LINTERA_CALL(madvise),
        LINTERA_CALL(fallocate),
        LINTERA_CALL(ftruncate),
        LINTERA_CALL(copy_file_range),
#ifdef SYS_poll
        LINTERA_CALL(poll),
        LINTERA_CALL(select),
        LINTERA_CALL(epoll_wait),
        LINTERA_CALL(open),
        LINTERA_CALL(stat),
        LINTERA_CALL(fstat),
        LINTERA_CALL(lstat),
        LINTERA_CALL(rename),
        LINTERA_CALL(unlink),
        LINTERA_CALL(mkdir),
        LINTERA_CALL(fork),
        LINTERA_CALL(vfork),
#endif
    };
#undef LINTERA_CALL
    const auto found = names.find(number);
    return found == names.end() ? std::string_view() : found->second;
}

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

    explicit TStackSampler(const std::atomic<uint64_t>& gap)
        : FGap(gap),
          FMainThread(pthread_self()),
          FCallFile(Format("/proc/self/task/%d/syscall", gettid())),
          FAsleepFile(Format("/proc/self/task/%d/wchan", gettid())) {
        Signal = SIGRTMIN + 5;
        // The first call of backtrace loads what it unwinds with, which a signal's handler may not.
        void* warm[1];
        backtrace(warm, 1);
        struct sigaction action{};
        action.sa_handler = [](int) { Taken.store(backtrace(Frames, Depth), std::memory_order_release); };
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(Signal, &action, &FPrevious);
        FSamples.reserve(Kept);
        FWatcher = std::jthread([this](std::stop_token stop) { Watch(stop); });
    }
    ~TStackSampler() {
        FWatcher.request_stop();
        FWatcher.join();
        sigaction(Signal, &FPrevious, nullptr);
    }
    TStackSampler(const TStackSampler&) = delete;
    TStackSampler& operator=(const TStackSampler&) = delete;

    /// The samples taken in that gap, if any were: gaps are numbered by the tick that began them.
    TSamples SamplesOf(uint64_t gap) const {
        const std::scoped_lock lock(FMutex);
        return FSampledGap == gap ? FSamples : TSamples{};
    }
    TOthersQueued OthersQueuedIn(uint64_t gap) const {
        const std::scoped_lock lock(FMutex);
        return FSampledGap == gap ? FOthers : TOthersQueued{};
    }
    /// Not while the test works aside: what it does is not the IDE's.
    void Pause(bool paused) { FPaused = paused; }

    /// What the samples of a stall saw: how many there were, where in the kernel they found the thread, how long the
    /// other threads were queued for a processor meanwhile, and the call stacks seen most, each as function names
    /// innermost first, without the frames of the handler, the C library and Qt's loop beneath. The parts are set apart
    /// by " | "; empty if there was no sample.
    static std::string Describe(const TSamples& samples, const TOthersQueued& others) {
        if (samples.empty())
            return {};
        TSymbols symbols;
        std::map<std::string, int> kernel, stacks;
        for (const TSample& sample : samples) {
            ++kernel[KernelSide(sample)];
            ++stacks[sample.Count ? symbols.StackOf(sample) : NoStack];
        }
        const auto mostSeen = [](const std::map<std::string, int>& counts) {
            std::vector<std::pair<int, std::string>> sorted;
            for (const auto& [what, count] : counts)
                sorted.emplace_back(count, what);
            std::ranges::stable_sort(sorted, std::greater{}, &std::pair<int, std::string>::first);
            return sorted;
        };
        TStrings where;
        for (const auto& [count, what] : mostSeen(kernel))
            where.push_back(Format("%d %s", count, what));
        TStrings parts{
            Format("%d samples from %d ms on: %s", samples.size(), static_cast<int>(After.count()), Join(where, ", "))};
        parts.push_back(Format("the other threads were queued for a processor %.1f ms meanwhile", others.Ms));
        if (!others.Most.empty())
            parts.back() += Format(", %s %.1f ms of it", others.Most, others.MostMs);
        TStrings busy;
        for (const auto& [count, what] : mostSeen(others.Busy) | std::views::take(StacksTold))
            busy.push_back(Format("%s %d", what, count));
        if (!busy.empty())
            parts.back() += "; at work beside it: " + Join(busy, ", ");
        for (const auto& [count, stack] : mostSeen(stacks) | std::views::take(StacksTold))
            parts.push_back(stack == NoStack ? Format("%d of %d %s", count, samples.size(), NoStack)
                                             : Format("%d of %d in %s", count, samples.size(),
                                                      stack.empty() ? "no function of the IDE's" : stack.c_str()));
        return Join(parts, " | ");
    }

private:
    /// Function names for addresses of the process: the exported ones from the loader, the others from the symbol
    /// tables of the files, read once each.
    class TSymbols {
    public:
        /// Empty for a frame that is not told: one of the C library's.
        std::string NameOf(void* address, bool returned) {
            if (const auto known = FNames.find(address); known != FNames.end())
                return known->second;
            return FNames[address] = Find(address, returned);
        }
        std::string StackOf(const TSample& sample) {
            TStrings names;
            for (int i = 0; i < sample.Count; ++i) {
                std::string name = NameOf(sample.Frames[i], i > 0);
                // The sampler's own handler, which a sanitized build calls from a handler of its own: what was
                // named before it was the signal's delivery.
                if (name.find("TStackSampler") != name.npos) {
                    names.clear();
                    continue;
                }
                // The frames of the standard library's templates that hand a call on say nothing of their own.
                // A sanitizer's interceptors stand where the C library's calls stand.
                if (name.empty() || name.find("std::__invoke") != name.npos || name.find("__interceptor_") == 0 ||
                    name.find("___interceptor_") == 0 ||
                    name.starts_with("std::_Function_handler<") || name.starts_with("std::function<"))
                    continue;
                // What the frames of the loop and the harness beneath the IDE's own say, each step's stack says too.
                if (name.starts_with("QCoreApplication::") || name.starts_with("QEventLoop::") ||
                    name.starts_with("Journey::"))
                    break;
                if (names.empty() || names.back() != name)
                    names.push_back(std::move(name));
                if (names.size() == MaxNamed)
                    break;
            }
            return Join(names, " < ");
        }

    private:
        std::string Find(void* address, bool returned) {
            Dl_info info{};
            link_map* map = nullptr;
            if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP))
                return {};
            const std::string file = map && map->l_name && *map->l_name ? map->l_name : "/proc/self/exe";
            // The C library, the standard one and a sanitizer's runtime where it is a library of its own.
            if (file.find("libc.so") != std::string::npos || file.find("libstdc++") != std::string::npos ||
                file.find("libasan") != std::string::npos || file.find("libubsan") != std::string::npos)
                return {};
            const auto at = reinterpret_cast<uintptr_t>(address);
            std::string name = info.dli_sname ? info.dli_sname : "";
            if (name.empty() && map) {
                // A return address is one past its call, which may be the last instruction of its function.
                const uint64_t offset = at - (returned ? 1 : 0) - map->l_addr;
                const auto& functions = FunctionsOf(file);
                const auto after =
                    std::ranges::upper_bound(functions, offset, {}, &vorn::TElfImage::TFunction::Address);
                if (after != functions.begin() && offset < std::prev(after)->Address + std::prev(after)->Size)
                    name = std::prev(after)->Name;
            }
            if (name.empty())
                return Format("%s+0x%x", ExtractFileName(file), at - reinterpret_cast<uintptr_t>(info.dli_fbase));
            int status = 0;
            char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
            if (status == 0)
                name = Shortened(demangled);
            std::free(demangled);
            return std::string(LeftChars(name, 160));
        }
        /// A demangled name without its template arguments and parameters, which say little of where the thread was
        /// and can take hundreds of characters: "std::deque<>::_M_push_back_aux()", "(anonymous namespace)::Run()".
        static std::string Shortened(std::string_view name) {
            std::string shortened;
            int angles = 0, parentheses = 0;
            for (size_t at = 0; at < name.size(); ++at) {
                const char c = name[at];
                const bool anOperator =
                    (shortened.ends_with("operator") || shortened.ends_with("operator<")) && !angles && !parentheses;
                if (name.substr(at).starts_with("(anonymous namespace)") && !angles && !parentheses) {
                    shortened += "(anonymous namespace)";
                    at += std::string_view("(anonymous namespace)").size() - 1;
                } else if (name.substr(at).starts_with("[abi:")) {
                    at = std::min(name.find(']', at), name.size() - 1);
                } else if ((c == '<' || c == '(') && !anOperator) {
                    if (!angles && !parentheses)
                        shortened += c;
                    ++(c == '<' ? angles : parentheses);
                } else if ((c == '>' && angles) || (c == ')' && parentheses)) {
                    --(c == '>' ? angles : parentheses);
                    if (!angles && !parentheses)
                        shortened += c;
                } else if (!angles && !parentheses) {
                    shortened += c;
                }
            }
            return shortened;
        }
        const std::vector<vorn::TElfImage::TFunction>& FunctionsOf(const std::string& file) {
            auto [kept, added] = FFiles.try_emplace(file);
            if (added) {
                if (auto image = vorn::ReadElfImage(file))
                    kept->second = std::move(image->Functions);
                std::ranges::sort(kept->second, {}, &vorn::TElfImage::TFunction::Address);
            }
            return kept->second;
        }

        std::map<std::string, std::vector<vorn::TElfImage::TFunction>> FFiles;
        std::unordered_map<void*, std::string> FNames;
    };

    static std::string KernelSide(const TSample& sample) {
        if (sample.Call == Running)
            return "running";
        const std::string_view asleep = sample.Asleep.data();
        std::string call = sample.Call < 0                       ? "in no system call"
                           : SystemCallName(sample.Call).empty() ? Format("in system call %d", sample.Call)
                                                                 : Format("in %s", SystemCallName(sample.Call));
        return asleep.empty() ? call : Format("%s, asleep in %s", call, asleep);
    }

    void Watch(const std::stop_token& stop) {
        auto gapSeen = FGap.load();
        auto since = std::chrono::steady_clock::now();
        bool sampling = false;
        size_t taken = 0;
        std::minstd_rand choice;
        // This thread is the harness's, not the IDE's: it may sleep.
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(sampling ? Every : Look);
            const auto now = std::chrono::steady_clock::now();
            if (const uint64_t gap = FGap.load(); gap != gapSeen) {
                gapSeen = gap;
                since = now;
                sampling = false;
                continue;
            }
            if (FPaused || gapSeen == 0 || now - since < After)
                continue;
            if (!sampling) {
                sampling = true;
                taken = 0;
                CountOthersQueued(true);
                const std::scoped_lock lock(FMutex);
                FSamples.clear();
                FOthers = {};
                FSampledGap = gapSeen;
            }
            TSample sample;
            const bool took = Take(gapSeen, sample);
            CountOthersQueued(false);
            if (TOthersQueued others = OthersQueued(); FGap.load() == gapSeen) {
                const std::scoped_lock lock(FMutex);
                FOthers = std::move(others);
            }
            if (!took)
                continue;
            ++taken;
            const std::scoped_lock lock(FMutex);
            if (FSamples.size() < Kept)
                FSamples.push_back(sample);
            else if (const size_t replaced = choice() % taken; replaced < Kept)
                FSamples[replaced] = sample;
        }
    }
    /// Reads how long each other thread of the process has been queued for a processor. A thread that ended keeps
    /// what it had, and one that began is counted from nothing.
    void CountOthersQueued(bool start) {
        if (start) {
            FOthersSeen.clear();
            FBusy.clear();
        }
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
            const int id = std::atoi(task.path().filename().c_str());
            char text[128];
            unsigned long long onCpu = 0, waited = 0;
            if (id == FMainThreadId || id == gettid() || !ReadSmall(task.path().string() + "/schedstat", text) ||
                std::sscanf(text, "%llu %llu", &onCpu, &waited) != 2)
                continue;
            const double queued = static_cast<double>(waited) / 1e6;
            auto [seen, added] = FOthersSeen.try_emplace(id, TThreadSeen{start ? queued : 0, queued, {}});
            seen->second.Last = queued;
            if (added && ReadSmall(task.path().string() + "/comm", text))
                seen->second.Name = Format("\"%s\"", text);
            if (!start && ReadSmall(task.path().string() + "/syscall", text))
                if (const std::string doing = BusyIn(text); !doing.empty())
                    ++FBusy[seen->second.Name + " " + doing];
        }
    }
    /// What a thread's system call file says it is at, if it is not waiting as an idle thread does.
    static std::string BusyIn(std::string_view call) {
        if (call.starts_with("running"))
            return "running";
        const long number = std::strtol(std::string(call.substr(0, call.find(' '))).c_str(), nullptr, 10);
        static const std::set<std::string_view> idle = {
            "futex",     "ppoll",           "poll",  "epoll_wait", "epoll_pwait", "pselect6", "select",
            "nanosleep", "clock_nanosleep", "wait4", "waitid",     "read",        "recvmsg",  "recvfrom"};
        const std::string_view name = SystemCallName(number);
        if (idle.contains(name))
            return {};
        return number < 0     ? "in no system call"
               : name.empty() ? Format("in system call %d", number)
                              : Format("in %s", name);
    }
    TOthersQueued OthersQueued() const {
        TOthersQueued others;
        others.Busy = FBusy;
        for (const auto& [id, seen] : FOthersSeen) {
            const double queued = seen.Last - seen.First;
            others.Ms += queued;
            if (queued > others.MostMs)
                others.MostMs = queued, others.Most = seen.Name;
        }
        return others;
    }

    bool Take(uint64_t gap, TSample& sample) {
        // Before the signal, which wakes the thread from its wait.
        char text[128];
        if (ReadSmall(FCallFile, text))
            sample.Call = std::string_view(text).starts_with("running") ? Running : std::strtol(text, nullptr, 10);
        if (ReadSmall(FAsleepFile, text) && std::strcmp(text, "0") != 0)
            std::strncpy(sample.Asleep.data(), text, sample.Asleep.size() - 1);
        // A signal that the thread did not take in time stays pending, and its handler runs once the thread lets it
        // in, after the place that its sample told: that answer, here already or still to come, is of no sample.
        if (FUnanswered && Taken.load(std::memory_order_acquire) >= 0)
            FUnanswered = false;
        Taken.store(-1);
        if (pthread_kill(FMainThread, Signal) != 0)
            return false;
        for (int i = 0; i < 500 && Taken.load(std::memory_order_acquire) < 0; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        // The first two frames are the handler's and the signal's return. A sample that came once the gap had
        // ended is of the thread's next turn. A thread that could not take the signal in time (it holds it blocked,
        // or sleeps where no signal reaches it: a disk's wait, a child's start by vfork) is told by its kernel side
        // alone, without a call stack.
        const int count = Taken.load(std::memory_order_acquire);
        if (FGap.load() != gap)
            return false;
        if (count < 0) {
            FUnanswered = true;
            return true;
        }
        if (std::exchange(FUnanswered, false) || count <= 2)
            return false;
        sample.Count = count - 2;
        std::copy(Frames + 2, Frames + count, sample.Frames.begin());
        return true;
    }
    static bool ReadSmall(const std::string& file, char (&text)[128]) {
        const int handle = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (handle < 0)
            return false;
        const ssize_t got = read(handle, text, sizeof text - 1);
        close(handle);
        if (got <= 0)
            return false;
        text[got] = 0;
        text[std::strcspn(text, "\n")] = 0;
        return true;
    }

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
    TStallMeter() {
        FTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
    }
    /// The count begins once the window has been drawn for the first time: until then there is no window on the
    /// screen for a stall to hold, and what the start does until its first frame is the start's time, measured with
    /// it.
    void Start(QWindow* window) {
        FLast = std::chrono::steady_clock::now();
        FUsageAtLast = TThreadUsage::Now();
        FGap = 1;
        FSampler.emplace(FGap);
        FTimer.start(1);
        if (!window || window->isExposed())
            return;
        FBeforeFirstFrame = true;
        FExposure.emplace(*window, [this] { FExposed = true; });
    }
    void Stop() {
        if (FTimer.isActive())
            Tick();
        FTimer.stop();
        FSampler.reset();
    }
    /// The loop would serve its timers here, between pieces of its work that a step runs one after the other.
    void Served() {
        if (FTimer.isActive())
            Tick();
    }
    /// A step is the user's input: had it come as an event, the loop would have served it, so the gap before it ends
    /// where it begins, rather than running on into it as the steps follow each other without the loop between them.
    void Doing(std::string step) {
        if (FTimer.isActive())
            Tick();
        FStep = FStepAtLast = std::move(step);
    }
    /// From Pause to Resume the test works outside the IDE: that time is taken out of the gap that it falls in, and
    /// so is what the thread spent on it.
    void Pause() {
        if (FPauses++ == 0) {
            FPausedAt = std::chrono::steady_clock::now();
            FUsageAtPause = TThreadUsage::Now();
            if (FSampler)
                FSampler->Pause(true);
        }
    }
    void Resume() {
        if (--FPauses == 0) {
            FLast += std::chrono::steady_clock::now() - FPausedAt;
            FUsageAtLast += TThreadUsage::Now() - FUsageAtPause;
            // What the gap held before the pause is told apart from what it holds after it.
            ++FGap;
            if (FSampler)
                FSampler->Pause(false);
        }
    }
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
    void Tick() {
        const auto now = std::chrono::steady_clock::now();
        const TThreadUsage usage = TThreadUsage::Now();
        // The first tick after the window's exposure comes once its first frame is drawn.
        if (FBeforeFirstFrame) {
            FBeforeFirstFrame = !FExposed;
            FLast = now;
            FUsageAtLast = usage;
            FStepAtLast = FStep;
            ++FGap;
            return;
        }
        if (const double gap = std::chrono::duration<double, std::milli>(now - FLast).count(); gap > FLongest) {
            FLongest = gap;
            FLongestUsage = usage - FUsageAtLast;
            FWhere = FStepAtLast == FStep ? FStep : FStepAtLast + ", until " + FStep;
            FLongestStack = FSampler ? FSampler->SamplesOf(FGap) : TStackSampler::TSamples{};
            FLongestOthers = FSampler ? FSampler->OthersQueuedIn(FGap) : TStackSampler::TOthersQueued{};
        }
        ++FGap;
        FLast = now;
        FUsageAtLast = usage;
        FStepAtLast = FStep;
    }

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

/// The meter of the IDE's run in this process, if it is one.
TStallMeter* Meter = nullptr;

/// The last steps taken in the IDE's run, oldest first, for a failure to say what led to it.
std::deque<std::string> StepsTaken;

/// A wait or a run that took a good part of its limit is told, so that one that a busier machine would make run out is
/// seen before it does.
void TellIfNearItsLimit(std::string_view what, std::chrono::steady_clock::duration took, TMilliseconds limit) {
    if (took < limit / 3)
        return;
    std::printf("[ NEAR END ] %s took %.1f s of its %lld\n", std::string(what).c_str(),
                std::chrono::duration<double>(took).count(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
    std::fflush(stdout);
}

}  // namespace

namespace journeys {

void Took(std::string step) {
    StepsTaken.push_back(std::move(step));
    if (StepsTaken.size() > 12)
        StepsTaken.pop_front();
}

void Doing(std::string step) {
    Took(step);
    if (Meter)
        Meter->Doing(std::move(step));
}

std::string LastSteps() {
    return StepsTaken.empty() ? "no step" : Join(TStrings(StepsTaken.begin(), StepsTaken.end()), ", ");
}

void Served() {
    if (Meter)
        Meter->Served();
}

[[noreturn]] void GiveUp(const std::string& reason) {
    ADD_FAILURE() << reason;
    std::fflush(nullptr);
    _exit(EXIT_FAILURE);
}

void OrGiveUp(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        GiveUp(CurrentExceptionMessage());
    }
}

}  // namespace journeys

using namespace journeys;

class Journey::TDialogWatcher : public QObject {
public:
    explicit TDialogWatcher(Journey& journey) : FJourney(journey) {
        qApp->installEventFilter(this);
        SetModalsAnswered(true);
    }
    ~TDialogWatcher() override { SetModalsAnswered(false); }

    bool eventFilter(QObject* object, QEvent* event) override {
        auto* window =
            event->type() == QEvent::Show && !event->spontaneous() ? qobject_cast<QWidget*>(object) : nullptr;
        if (window && window->isWindow() && window->isModal())
            QTimer::singleShot(0, window, [this, window] { FJourney.Answer(*window); });
        return false;
    }

private:
    Journey& FJourney;
};

/// The failures of a run, told to the test as they happen: the IDE may be killed, crash or end on its own before it
/// can give its status, and what failed until then is not to be lost with it. The run's process appends each failure
/// to a file that only the two processes hold; the test adds them to itself once the run has ended, however it ended.
class Journey::TRunFailures {
public:
    TRunFailures() : FFile(memfd_create("journey-failures", MFD_CLOEXEC)) {
        if (FFile < 0)
            throw Exception(Format("No file for the run's failures: %s", std::strerror(errno)));
    }
    ~TRunFailures() { close(FFile); }
    TRunFailures(const TRunFailures&) = delete;
    TRunFailures& operator=(const TRunFailures&) = delete;

    /// In the run's process, from now on.
    void TellFromThisProcess() const { testing::UnitTest::GetInstance()->listeners().Append(new TTeller(FFile)); }

    /// In the test's, once the run has ended: whether it told any.
    bool AddToTest() const {
        std::string told;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t got = TEMP_FAILURE_RETRY(pread(FFile, buffer, sizeof buffer, at));
            if (got <= 0)
                break;
            told.append(buffer, got);
            at += got;
        }
        bool any = false;
        for (std::string_view rest = told; !rest.empty(); any = true) {
            // Each failure: "<length of the file name> <line> <length of the message>\n", the name, the message.
            const size_t header = rest.find('\n');
            size_t fileLength = 0, messageLength = 0;
            int line = 0;
            if (header == rest.npos ||
                std::sscanf(std::string(rest.substr(0, header)).c_str(), "%zu %d %zu", &fileLength, &line,
                            &messageLength) != 3 ||
                rest.size() - header - 1 < fileLength + messageLength) {
                ADD_FAILURE() << "The run's failures were told in a broken form: " << rest;
                return true;
            }
            rest.remove_prefix(header + 1);
            const std::string file(rest.substr(0, fileLength));
            const std::string_view message = rest.substr(fileLength, messageLength);
            rest.remove_prefix(fileLength + messageLength);
            ADD_FAILURE_AT(file.empty() ? nullptr : file.c_str(), line) << "In the IDE's run:\n" << message;
        }
        return any;
    }

private:
    class TTeller : public testing::EmptyTestEventListener {
    public:
        explicit TTeller(int file) : FFile(file) {}

        void OnTestPartResult(const testing::TestPartResult& result) override {
            if (!result.failed())
                return;
            const std::string_view file = result.file_name() ? result.file_name() : "";
            const std::string_view message = result.message();
            std::string record = std::to_string(file.size()) + ' ' + std::to_string(result.line_number()) + ' ' +
                                 std::to_string(message.size()) + '\n';
            record.append(file).append(message);
            // Straight to the file, which the process's end by a signal leaves as it is.
            for (std::string_view rest = record; !rest.empty();) {
                const ssize_t written = TEMP_FAILURE_RETRY(write(FFile, rest.data(), rest.size()));
                if (written <= 0)
                    break;
                rest.remove_prefix(written);
            }
        }

    private:
        int FFile;
    };

    int FFile;
};

Journey::Journey() {
    Override("HOME", FHome.Path());
    // The fresh home's IDE finds the declared names that the journeys share, where the cache folder is the home's.
    KeepSharedDeclaredNames();
    if (const std::string kept = sarvik::DeclaredNamesCacheFolder();
        kept.starts_with(IncludeTrailingPathDelimiter(FHome.Path())) && !DirectoryExists(kept)) {
        ForceDirectories(ExtractFileDir(kept));
        symlink(SharedDeclaredNames().c_str(), kept.c_str());
    }
    const std::string screen = Write(".screen.json", R"({"screens": [{"name": "", "width": 1400, "height": 900}]})");
    // The screen file goes with the home folder, so that no later test in this process is left naming it.
    Override("QT_QPA_PLATFORM", "offscreen:configfile=" + screen);
}

Journey::~Journey() {
    for (const auto& [name, before] : std::views::reverse(FOverridden))
        before ? SetEnvironmentVariable(name, *before) : DeleteEnvironmentVariable(name);
}

void Journey::Override(const char* name, const std::string& value) {
    FOverridden.emplace_back(name, FindEnvironmentVariable(name));
    SetEnvironmentVariable(name, value);
}

void Journey::Run(const TStrings& arguments, const std::function<void()>& steps) {
    RunUntilEnded(arguments, steps, 0, EXIT_SUCCESS);
}

void Journey::RunUntilEnded(const TStrings& arguments, const std::function<void()>& steps, int signal, int exitCode) {
    if (HasFailure())
        return;
    const TRunFailures failures;
    const auto began = std::chrono::steady_clock::now();
    const pid_t child = Start(arguments, steps, failures);
    ASSERT_GT(child, 0) << "The IDE could not be started: " << std::strerror(errno);
    int status = 0;
    const pid_t ended = TEMP_FAILURE_RETRY(waitpid(child, &status, 0));
    TellIfNearItsLimit("The run", std::chrono::steady_clock::now() - began, std::chrono::seconds(FRunLimitSeconds));
    const bool told = failures.AddToTest();
    ASSERT_EQ(ended, child);
    if (signal) {
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "The IDE was to end with " << strsignal(signal) << ", status " << status;
        return;
    }
    ASSERT_FALSE(WIFSIGNALED(status)) << "The IDE ended with: " << strsignal(WTERMSIG(status));
    ReportStall();
    // A run that told its failures ends with the status that says it had some.
    if (!(told && WEXITSTATUS(status) == EXIT_FAILURE))
        ASSERT_EQ(WEXITSTATUS(status), exitCode);
}

pid_t Journey::Start(const TStrings& arguments, const std::function<void()>& steps, const TRunFailures& failures) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        failures.TellFromThisProcess();
        RunInThisProcess(arguments, steps);
    }
    FScript.clear();
    return child;
}

void Journey::ReportStall() {
    const std::string file = Path(StallFile);
    if (!FileExists(file))
        return;
    const std::string text = ReadFile(file);
    DeleteFile(file);
    const auto fields = Split(text, "\t");
    const auto longest = TryStrToFloat(fields.front());
    constexpr size_t StackField = 8, StepField = 9;
    if (!longest || fields.size() <= StepField)
        return;
    const std::string where = Join(TStrings(fields.begin() + StepField, fields.end()), "\t");
    // Shown for every run, with what the main thread spent over that stall; the properties hold the longest of the
    // test's runs.
    std::printf(
        "[ STALLED  ] The main thread served no event for %.1f ms at most, in %s; closing took %s ms; over the "
        "stall it spent %s ms of CPU and %s ms waiting for a processor, took %s major and %s minor page faults, "
        "waited %s times and was preempted %s times\n",
        *longest, where.c_str(), fields[1].c_str(), fields[2].c_str(), fields[7].c_str(), fields[3].c_str(),
        fields[4].c_str(), fields[5].c_str(), fields[6].c_str());
    const std::string& stack = fields[StackField];
    for (const std::string& part : stack.empty() ? TStrings{} : Split(stack, " | "))
        std::printf("[ STALLED  ] %s\n", part.c_str());
    std::fflush(stdout);
    if (*longest > FLongestStall) {
        FLongestStall = *longest;
        FLongestStallStack = stack;
        FLongestStallCpu = TryStrToFloat(fields[2]).value_or(-1);
        FLongestStallQueued = TryStrToFloat(fields[7]).value_or(-1);
        FLongestStallStep = where;
        if (!FStallsReported)
            return;
        RecordProperty("longest_stall_ms", Format("%.1f", *longest));
        RecordProperty("longest_stall_step", where);
        RecordProperty("longest_stall_cpu_ms", fields[2]);
        RecordProperty("longest_stall_major_faults", fields[3]);
        RecordProperty("longest_stall_minor_faults", fields[4]);
        RecordProperty("longest_stall_waits", fields[5]);
        RecordProperty("longest_stall_preemptions", fields[6]);
        RecordProperty("longest_stall_queued_ms", fields[7]);
        RecordProperty("longest_stall_stack", stack);
    }
}

void Journey::RunUntilStuck(const TStrings& arguments, const std::function<void()>& steps,
                            const std::function<bool()>& stuck, int signal) {
    if (HasFailure())
        return;
    const TRunFailures failures;
    const pid_t child = Start(arguments, steps, failures);
    ASSERT_GT(child, 0) << "The IDE could not be started: " << std::strerror(errno);
    // The IDE is frozen and can tell nothing: the test looks at what it left, a few times a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(FRunLimitSeconds);
    int status = 0;
    while (!stuck()) {
        if (const pid_t ended = TEMP_FAILURE_RETRY(waitpid(child, &status, WNOHANG)); ended == child) {
            failures.AddToTest();
            ADD_FAILURE() << "The IDE ended by itself, with status " << status;
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "The IDE did not get stuck";
            break;
        }
        usleep(50'000);
    }
    kill(child, signal);
    const pid_t ended = TEMP_FAILURE_RETRY(waitpid(child, &status, 0));
    failures.AddToTest();
    ASSERT_EQ(ended, child);
    if (signal != SIGKILL)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal)
            << "The stuck IDE was to end on " << strsignal(signal) << ", status " << status;
}

void Journey::RunInThisProcess(const TStrings& arguments, const std::function<void()>& steps) {
    // The IDE's Qt reads the process's own environment: the run gives it the variables the test has set, while it
    // runs alone.
    ApplyEnvironmentVariablesToProcess();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    alarm(FRunLimitSeconds);
    SetCommandLine(arguments);
    {
        TWidgetApplication application;
        TDialogWatcher watcher(*this);
        TStallMeter meter;
        Meter = &meter;
        tavrin::MainFormShown().Add([&] {
            meter.Start(MainWindow().windowHandle());
            QTimer::singleShot(0, [&] { OrGiveUp([&] { TakeStepsAndClose(steps); }); });
        });
        EXPECT_EQ(host::RunIDE(), EXIT_SUCCESS);
        meter.Stop();
        Meter = nullptr;
        // The step goes last, as it may hold a tab of what was typed.
        const TThreadUsage& spent = meter.LongestUsage();
        WriteFile(Path(StallFile),
                  Format("%.1f\t%.1f\t%.1f\t%d\t%d\t%d\t%d\t%.1f\t%s\t%s", meter.Longest(), meter.Closing(),
                         spent.CpuMs, spent.MajorFaults, spent.MinorFaults, spent.Waits, spent.Preemptions,
                         spent.QueuedMs, meter.Stack(), meter.Where()));
    }
    for (const auto& missing : FScript)
        ADD_FAILURE() << "This dialog never came: " << missing.Name;
    std::exit(HasFailure() ? EXIT_FAILURE : EXIT_SUCCESS);
}

void Journey::TakeStepsAndClose(const std::function<void()>& steps) {
    Doing("the steps' start");
    Settle();
    if (steps)
        steps();
    // Closing is measured on its own: the main thread is taken by it until the window goes.
    if (Meter)
        Meter->Stop();
    const auto closing = std::chrono::steady_clock::now();
    // The window may go on while what still runs ends (the programs being debugged, a build), and close once it has:
    // a build's fpc on a busy machine may take as long as any step's wait.
    if (MainWindow().isVisible() && !MainWindow().close() &&
        !WaitUntil([] { return !MainWindow().isVisible(); }, WaitLimit))
        throw Exception("The main window would not close");
    if (Meter)
        Meter->Closed(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closing).count());
}

std::string Journey::Read(std::string_view name) const {
    const std::string path = Path(name);
    if (PendingWrite(path) || AwaitsItsBytes(path))
        WaitFor([&] { return !PendingWrite(path) && !AwaitsItsBytes(path); });
    std::string bytes;
    Aside([&] { bytes = ReadFile(path); });
    return bytes;
}

std::string Journey::Write(std::string_view name, std::string_view bytes) const {
    // The test's files are its own work beside the IDE, and so is the disk's sync of their save.
    Aside([&] {
        ForceDirectories(ExtractFileDir(Path(name)));
        WriteFile(Path(name), bytes);
    });
    return Path(name);
}

void Journey::WithSettings(const std::function<void(TRegistryIniFile&)>& use, std::string_view product) const {
    // In the IDE's run, its own writes aside reach the file first, or this would read it without them. Outside a run
    // the user's store is left alone: it takes its file's name when first used, and the runs forked later keep it.
    if (Meter && UserSettings().FlushingAside())
        WaitFor([] { return !UserSettings().FlushingAside(); });
    Aside([&] {
        TSettingsStore store(UserSettingsFileName());
        store.Load();
        TRegistryIniFile settings(Format("Software\\Olvanta\\%s\\8.0", product), store);
        use(settings);
        store.Flush();
    });
}

void Journey::Aside(const std::function<void()>& work) {
    // Another thread of the test's holds the main thread up in nothing.
    if (!Meter || !IsMainThread())
        return work();
    Meter->Pause();
    TFinally resume([] {
        if (Meter)
            Meter->Resume();
    });
    work();
}

TProcessResult Journey::RunProcess(const TProcessOptions& options, const std::function<void(std::string_view)>& onLine,
                                   const std::function<bool()>& cancelled) {
    TProcessResult result;
    Aside([&] { result = tessel::RunProcess(options, onLine, cancelled); });
    return result;
}

void Journey::Call(std::string_view what, const std::function<void()>& call, TWhere where) {
    Doing(Format("Call(%s) at %s:%d", what, ExtractFileName(where.file_name()), where.line()));
    call();
}

void Journey::WaitFor(const std::function<bool()>& condition, TWhere where) {
    Doing(Format("the wait at %s:%d", ExtractFileName(where.file_name()), where.line()));
    const auto began = std::chrono::steady_clock::now();
    if (!WaitUntil(condition, WaitLimit))
        throw Exception(Format("%s:%d: waited in vain", where.file_name(), where.line()));
    TellIfNearItsLimit(Format("The wait at %s:%d", ExtractFileName(where.file_name()), where.line()),
                       std::chrono::steady_clock::now() - began, WaitLimit);
}

void Journey::WaitForParse(TWhere where) {
    // The parser thread's own wait blocks its caller, so another thread does it while this one serves the loop.
    std::atomic<int> parsed = -1;
    std::jthread waiter([&parsed] { parsed = tavrin::ParseThread->WaitForParse(false, WaitLimit) ? 1 : 0; });
    WaitFor([&] { return parsed >= 0; }, where);
    waiter.join();
    if (!parsed)
        throw Exception(Format("%s:%d: the parser did not parse", where.file_name(), where.line()));
}

void Journey::Settle() {
    // The search's answer may come in any of the turns below, the last one too, and the offer's bar that it adds is
    // shown by a call that Qt queues for the next turn: a settle that saw the search pending goes on past its answer.
    const bool offerPending = host::RecoveryOfferPending();
    QApplication::processEvents();
    // The calls posted so far, and the idle work after them: the loop serves its timers between them, and between the
    // slices of the posted calls. Those that the calls post in turn wait for a later turn, as in the loop: work that
    // shows its results in batches, each posting the next, would otherwise be followed to its end.
    const auto reached = std::make_shared<bool>(false);
    Post(nullptr, [reached] { *reached = true; });
    while (!*reached && ProcessPostedCallsFor(PostedCallsSlice))
        Served();
    Served();
    UpdateVisibleActions();
    Application().Idle.Send();
    Served();
    QApplication::processEvents();
    // A step that makes or shows the first form goes on once the form designer's library is mapped, as the user sees;
    // what it does then is settled in turn.
    if (tavrin::FormDesignerMapping()) {
        if (!WaitUntil([] { return !tavrin::FormDesignerMapping(); }, LibraryWaitLimit))
            throw Exception("The form designer's library was never mapped");
        return Settle();
    }
    // The files of the command line open once what they need is read or readied, a moment after the window: a first
    // step that runs or builds their project finds it open, as the user who waits for it to show does.
    if (host::StartupDesktopPending()) {
        if (!WaitUntil([] { return !host::StartupDesktopPending(); }, WaitLimit))
            throw Exception("The files of the command line never opened");
        return Settle();
    }
    // The offer of the edits that earlier sessions left shows once they are found, a moment after the window: the user
    // sees it before going on.
    if (offerPending || host::RecoveryOfferPending()) {
        if (!WaitUntil([] { return !host::RecoveryOfferPending(); }, WaitLimit))
            throw Exception("The edits that earlier sessions left were never looked for to the end");
        return Settle();
    }
    // A form opens once the design library is built, and the user waits to see it before going on with it.
    if (WaitsForForms &&
        std::ranges::any_of(designer::OpenDesigners(), [](const auto& open) { return open->Waiting(); }))
        if (!WaitUntil(
                [] {
                    return std::ranges::none_of(designer::OpenDesigners(),
                                                [](const auto& open) { return open->Waiting(); });
                },
                LibraryWaitLimit))
            throw Exception("The forms waited in vain for the design library");
}
