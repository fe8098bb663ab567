#include "tavrin/editor/search/SearchThreads.h"

#include <unistd.h>

#include "base/Errors.h"

namespace tavrin {
namespace {

constexpr int Niceness = 2;

}  // namespace

void TSearchThreads::Run(std::string name, std::function<void()> call) {
    std::unique_lock lock(FLock);
    FCalls.push_back({std::move(name), std::move(call)});
    // Those who are idle may have been woken for the calls before it, and not have taken them yet.
    if (FCalls.size() <= FIdle) {
        lock.unlock();
        FCallArrived.notify_one();
        return;
    }
    FThreads.emplace_back("Find in Files Thread", [this](TWorkerThread&) { Serve(); });
}

void TSearchThreads::End() {
    {
        std::scoped_lock lock(FLock);
        FEnding = true;
    }
    FCallArrived.notify_all();
    FThreads.clear();
    std::scoped_lock lock(FLock);
    FEnding = false;
}

void TSearchThreads::Serve() {
    std::ignore = nice(Niceness);  // On Linux, of this thread alone, and once: the thread keeps it.
    std::unique_lock lock(FLock);
    while (true) {
        ++FIdle;
        FCallArrived.wait(lock, [this] { return FEnding || !FCalls.empty(); });
        --FIdle;
        if (FCalls.empty())
            return;
        TCall call = std::move(FCalls.front());
        FCalls.pop_front();
        lock.unlock();
        NameCurrentThread(call.Name);
        Guarded(std::exchange(call.Run, nullptr));
        lock.lock();
    }
}

}  // namespace tavrin
