#include "design-runtime/Faults.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <ucontext.h>

#include "base/Errors.h"
#include "design-runtime/CallWatch.h"

namespace design {
namespace {

constexpr int FaultSignals[] = {SIGSEGV, SIGFPE};
/// What the library's report of a component that failed in an event says of the component from then on.
constexpr std::string_view PlaceholderNote = " It is drawn as a placeholder";

/// The libraries whose faults are theirs. Written under a lock and only ever appended to; the signal handler reads
/// the count first, so every entry it reaches is complete.
struct TFaultOwner {
    const void* Base = nullptr;
    abi::TFault Handler = nullptr;
};
std::array<TFaultOwner, 256> Owners;
std::atomic<size_t> OwnerCount{0};
std::mutex Writing;
struct sigaction Previous[std::size(FaultSignals)]{};

const void* FaultingCode(void* userContext) {
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(static_cast<ucontext_t*>(userContext)->uc_mcontext.gregs[REG_RIP]);
#else
#error "The fault handler reads the instruction pointer of x86-64 only"
#endif
}

void HandOn(int signal, siginfo_t* info, void* userContext) {
    for (size_t i = 0; i < std::size(FaultSignals); ++i) {
        if (FaultSignals[i] != signal)
            continue;
        const struct sigaction& before = Previous[i];
        if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
            before.sa_sigaction(signal, info, userContext);
            return;
        }
        if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler) {
            before.sa_handler(signal);
            return;
        }
    }
    // Nobody else handles it: on return the fault happens again and ends the process as it would have.
    ::signal(signal, SIG_DFL);
}

/// The fault handler of the design library whose code is at `code`, if any.
abi::TFault OwnerOf(const void* code) {
    Dl_info where{};
    if (dladdr(code, &where) && where.dli_fbase) {
        const size_t count = OwnerCount.load(std::memory_order_acquire);
        for (size_t i = 0; i < count; ++i)
            if (Owners[i].Base == where.dli_fbase)
                return Owners[i].Handler;
    }
    return nullptr;
}

void OnFault(int signal, siginfo_t* info, void* userContext) {
    // The watchdog's signal to stop a component's call that runs on and on is handed to the library as a fault in its
    // code would be, but only where that code runs; where it finds other code, it is let pass, and sent again.
    if (signal == SIGFPE && info && info->si_code == SI_QUEUE) {
        if (const auto owner = StopsTheStalledCall(*info) ? OwnerOf(FaultingCode(userContext)) : nullptr)
            owner(signal, info, userContext);
        return;
    }
    if (const auto owner = OwnerOf(FaultingCode(userContext))) {
        owner(signal, info, userContext);
        return;
    }
    HandOn(signal, info, userContext);
}

std::function<void(const std::string&)>& FaultHandler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

}  // namespace

void OnComponentFault(std::function<void(const std::string& message)> handler) {
    FaultHandler() = std::move(handler);
}

void ReportComponentFault(void*, const char* text, int32_t length) {
    try {
        std::string message(text, size_t(std::max(length, 0)));
        // The library tells of the signal that stopped a call as of a fault: what stopped it is said instead, and
        // what becomes of the component after it.
        if (auto stopped = TakeStoppedDesignCall()) {
            const size_t after = message.find(PlaceholderNote);
            message = *stopped + "." + (after == std::string::npos ? "" : message.substr(after));
        }
        if (FaultHandler())
            FaultHandler()(message);
        else
            std::fprintf(stderr, "%s\n", message.c_str());
    } catch (...) {
        // Nothing may cross into the library; the library has contained the fault already.
    }
}

void HandFaultsTo(const void* base, abi::TFault handler) {
    std::lock_guard lock(Writing);
    const size_t count = OwnerCount.load(std::memory_order_relaxed);
    // A library opened again is the same code in the same place, with its handler already known.
    for (size_t i = 0; i < count; ++i)
        if (Owners[i].Base == base && Owners[i].Handler == handler)
            return;
    if (count == Owners.size())
        throw Exception("Too many design libraries were loaded in this session; restart the IDE");
    Owners[count] = {base, handler};
    OwnerCount.store(count + 1, std::memory_order_release);
    if (count > 0)
        return;
    struct sigaction action{};
    action.sa_sigaction = OnFault;
    // A fault in the library's error routine, while the first is handled, must reach this handler too. The signal that
    // stops a call which runs on and on is let pass outside the library's code: a read or write that the thread waits
    // in there is not cut short by it.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(FaultSignals); ++i)
        sigaction(FaultSignals[i], &action, &Previous[i]);
}

}  // namespace design
