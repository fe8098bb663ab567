#include "tests/journeys/StallMeter.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <ranges>
#include <unordered_map>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/Utf8.h"
#include "debug-kernel/ElfImage.h"

namespace {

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

}  // namespace

namespace journeys {

TThreadUsage TThreadUsage::Now() {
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

double TThreadUsage::QueuedNow() {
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

/// Function names for addresses of the process: the exported ones from the loader, the others from the symbol
/// tables of the files, read once each.
class TStackSampler::TSymbols {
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
                name.find("___interceptor_") == 0 || name.starts_with("std::_Function_handler<") ||
                name.starts_with("std::function<"))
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
            const auto after = std::ranges::upper_bound(functions, offset, {}, &vorn::TElfImage::TFunction::Address);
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

TStackSampler::TStackSampler(const std::atomic<uint64_t>& gap)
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

TStackSampler::~TStackSampler() {
    FWatcher.request_stop();
    FWatcher.join();
    sigaction(Signal, &FPrevious, nullptr);
}

TStackSampler::TSamples TStackSampler::SamplesOf(uint64_t gap) const {
    const std::scoped_lock lock(FMutex);
    return FSampledGap == gap ? FSamples : TSamples{};
}

TStackSampler::TOthersQueued TStackSampler::OthersQueuedIn(uint64_t gap) const {
    const std::scoped_lock lock(FMutex);
    return FSampledGap == gap ? FOthers : TOthersQueued{};
}

std::string TStackSampler::Describe(const TSamples& samples, const TOthersQueued& others) {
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

std::string TStackSampler::KernelSide(const TSample& sample) {
    if (sample.Call == Running)
        return "running";
    const std::string_view asleep = sample.Asleep.data();
    std::string call = sample.Call < 0                       ? "in no system call"
                       : SystemCallName(sample.Call).empty() ? Format("in system call %d", sample.Call)
                                                             : Format("in %s", SystemCallName(sample.Call));
    return asleep.empty() ? call : Format("%s, asleep in %s", call, asleep);
}

void TStackSampler::Watch(const std::stop_token& stop) {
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

void TStackSampler::CountOthersQueued(bool start) {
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

std::string TStackSampler::BusyIn(std::string_view call) {
    if (call.starts_with("running"))
        return "running";
    const long number = std::strtol(std::string(call.substr(0, call.find(' '))).c_str(), nullptr, 10);
    static const std::set<std::string_view> idle = {"futex",    "ppoll",  "poll",      "epoll_wait",      "epoll_pwait",
                                                    "pselect6", "select", "nanosleep", "clock_nanosleep", "wait4",
                                                    "waitid",   "read",   "recvmsg",   "recvfrom"};
    const std::string_view name = SystemCallName(number);
    if (idle.contains(name))
        return {};
    return number < 0     ? "in no system call"
           : name.empty() ? Format("in system call %d", number)
                          : Format("in %s", name);
}

TStackSampler::TOthersQueued TStackSampler::OthersQueued() const {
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

bool TStackSampler::Take(uint64_t gap, TSample& sample) {
    const std::scoped_lock signalling(FSignalling);
    if (FPaused)
        return false;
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
    // Waited for by the clock, not by a count of naps: on a busy machine each nap may last a millisecond or more, and
    // five hundred of them outlast the stall, whose sample would then count for nothing.
    const auto answerBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (Taken.load(std::memory_order_acquire) < 0 && std::chrono::steady_clock::now() < answerBy)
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

bool TStackSampler::ReadSmall(const std::string& file, char (&text)[128]) {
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

TStallMeter::TStallMeter() {
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
}

void TStallMeter::Start(QWindow* window) {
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

void TStallMeter::Stop() {
    if (FTimer.isActive())
        Tick();
    FTimer.stop();
    FSampler.reset();
}

void TStallMeter::Served() {
    if (FTimer.isActive())
        Tick();
}

void TStallMeter::Doing(std::string step) {
    if (FTimer.isActive())
        Tick();
    FStep = FStepAtLast = std::move(step);
}

void TStallMeter::Pause() {
    if (FPauses++ == 0) {
        FPausedAt = std::chrono::steady_clock::now();
        FUsageAtPause = TThreadUsage::Now();
        if (FSampler)
            FSampler->Pause(true);
    }
}

void TStallMeter::Resume() {
    if (--FPauses == 0) {
        FLast += std::chrono::steady_clock::now() - FPausedAt;
        FUsageAtLast += TThreadUsage::Now() - FUsageAtPause;
        // What the gap held before the pause is told apart from what it holds after it.
        ++FGap;
        if (FSampler)
            FSampler->Pause(false);
    }
}

void TStallMeter::Tick() {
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

}  // namespace journeys
