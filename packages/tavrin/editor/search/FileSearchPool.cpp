#include "tavrin/editor/search/FileSearchPool.h"

#include <unistd.h>

#include <thread>

#include "base/Format.h"
#include "base/Scope.h"

namespace tavrin {
namespace {

constexpr int MostThreads = 16;
/// Enough for the workers to find a next file while the hand-over waits for a slow one.
constexpr size_t SlotsPerThread = 8;
constexpr int Niceness = 2;
/// A worker passes on its matches in groups of this many, so that those of a big file show while it is searched.
constexpr size_t PublishedTogether = 256;

}  // namespace

TFileSearchPool::TFileSearchPool(std::string_view pattern, qvreditu::TEdSearchFlags flags, TSearchFile searchFile,
                                 THandOver handOver, int threads)
    : FPattern(pattern),
      FFlags(flags),
      FSearchFile(std::move(searchFile)),
      FHandOver(std::move(handOver)),
      FMostAhead(SlotsPerThread * std::max(threads, 1)) {
    // The pattern's errors show here, before any thread starts.
    TFileScanner(pattern, flags, [] { return true; }, [](TMatchInfo) {});
    for (int number = 0; number < std::max(threads, 1); ++number)
        FWorkers.emplace_back(Format("Find in Files Worker %d", number + 1), [this](TWorkerThread&) { Work(); });
}

TFileSearchPool::~TFileSearchPool() {
    Stop();
    {
        std::scoped_lock lock(FLock);
        FClosing = true;
    }
    FWorkArrived.notify_all();
    FWorkers.clear();
}

int TFileSearchPool::DefaultThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MostThreads);
}

void TFileSearchPool::Stop() {
    FStopped = true;
    FWorkArrived.notify_all();
    FSlotDone.notify_all();
}

void TFileSearchPool::Add(std::string fileName) {
    std::unique_lock lock(FLock);
    HandOver(lock, [this] { return FSlots.size() >= FMostAhead; });
    if (FStopped)
        return;
    FSlots.push_back({.Result = {.FileName = std::move(fileName)}});
    ++FUnclaimed;
    lock.unlock();
    FWorkArrived.notify_one();
}

void TFileSearchPool::AddMessage(std::string message) {
    std::unique_lock lock(FLock);
    HandOver(lock, [this] { return FSlots.size() >= FMostAhead; });
    FSlots.push_back({.Result = {.Error = std::move(message)}, .Claimed = true, .Done = true});
    HandOver(lock, [this] { return !FSlots.empty() && FSlots.front().Done; });
}

void TFileSearchPool::Finish() {
    std::unique_lock lock(FLock);
    HandOver(lock, [this] { return !FSlots.empty(); });
}

void TFileSearchPool::HandOver(std::unique_lock<std::mutex>& lock, const std::function<bool()>& waitWhile) {
    while (!FStopped && waitWhile()) {
        TSlot* front = FSlots.empty() ? nullptr : &FSlots.front();
        if (!front || (!front->Done && front->Result.Matches.empty())) {
            FSlotDone.wait(lock);
            continue;
        }
        if (!front->Fatal.empty()) {
            Stop();
            throw EEditorError(front->Fatal);
        }
        TFileMatches taken{front->Result.FileName, std::exchange(front->Result.Matches, {})};
        if (front->Done) {
            taken.Error = std::move(front->Result.Error);
            FSlots.pop_front();
        }
        lock.unlock();
        TFinally relock([&] { lock.lock(); });
        FHandOver(taken);
    }
}

void TFileSearchPool::Work() {
    std::ignore = nice(Niceness);  // On Linux, of this thread alone.
    TSlot* current = nullptr;
    std::vector<TMatchInfo> found;
    TFileScanner scanner(
        FPattern, FFlags, [this] { return !FStopped; },
        [&](TMatchInfo match) {
            found.push_back(std::move(match));
            if (found.size() >= PublishedTogether)
                Publish(*current, found);
        });
    std::unique_lock lock(FLock);
    while (true) {
        FWorkArrived.wait(lock, [this] { return FClosing || FStopped || FUnclaimed > 0; });
        if (FClosing || FStopped)
            return;
        current = &*std::ranges::find_if(FSlots, [](const TSlot& slot) { return !slot.Claimed; });
        current->Claimed = true;
        --FUnclaimed;
        lock.unlock();
        Search(scanner, *current, found);
        lock.lock();
        std::ranges::move(found, std::back_inserter(current->Result.Matches));
        found.clear();
        current->Done = true;
        FSlotDone.notify_all();
    }
}

void TFileSearchPool::Publish(TSlot& slot, std::vector<TMatchInfo>& found) {
    {
        std::scoped_lock lock(FLock);
        std::ranges::move(found, std::back_inserter(slot.Result.Matches));
    }
    found.clear();
    FSlotDone.notify_all();
}

void TFileSearchPool::Search(TFileScanner& scanner, TSlot& slot, std::vector<TMatchInfo>& found) {
    try {
        FSearchFile(scanner, slot.Result.FileName);
    } catch (const EEditorError& error) {
        std::scoped_lock lock(FLock);
        slot.Fatal = error.Message();
    } catch (...) {
        found.clear();
        std::scoped_lock lock(FLock);
        slot.Result.Error = CurrentExceptionMessage();
    }
}

}  // namespace tavrin
