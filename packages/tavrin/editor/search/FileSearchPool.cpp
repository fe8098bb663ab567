#include "tavrin/editor/search/FileSearchPool.h"

#include <thread>

#include "base/Format.h"
#include "base/Scope.h"
#include "tavrin/editor/search/SearchThreads.h"

namespace tavrin {
namespace {

constexpr int MostThreads = 16;
/// Enough for the workers to find a next file while the hand-over waits for a slow one, and for the hand-over to
/// take many files each time it wakes. The walk stops this far ahead of the first file not yet handed over, and on a
/// busy machine the worker of that file can be left without a processor for 20 to 40 ms: with a quarter of this, the
/// others had searched every file there was by then, and waited with the walk. A file waiting costs its name.
constexpr size_t SlotsPerThread = 1024;
/// A worker passes on its matches in groups of this many, so that those of a big file show while it is searched.
constexpr size_t PublishedTogether = 256;
/// A file with more matches waiting for the hand-over is searched no faster than they are taken, so that they do not
/// pile up in memory.
constexpr size_t MostWaiting = 16 * PublishedTogether;
/// Workers that list directories ahead of the walk at a time. Listing is the system's work on shared structures:
/// more of them list no faster, and the others search the files meanwhile.
constexpr int MostListers = 2;
/// The walk and the workers take files in groups, so that they seldom meet at the lock.
constexpr size_t AddedTogether = 64, ClaimedTogether = 16;

}  // namespace

TFileSearchPool::TFileSearchPool(TSearchThreads& runOn, std::string_view pattern, qvreditu::TEdSearchFlags flags,
                                 TSearchFile searchFile, THandOver handOver, int threads)
    : FPattern(pattern),
      FFlags(flags),
      FSearchFile(std::move(searchFile)),
      FHandOver(std::move(handOver)),
      FThreads(std::max(threads, 1)),
      FMostAhead(SlotsPerThread * FThreads),
      FListings([this] {
          // A worker that has just found nothing to do is waiting, or about to test again. Those awake, and the
          // listers, who go on while there is something to list, test again before they wait.
          {
              std::scoped_lock lock(FLock);
              if (FIdle == 0 || FListers >= MostListers)
                  return;
          }
          FWorkArrived.notify_one();
      }) {
    // The pattern's errors show here, before any thread starts.
    TFileScanner(pattern, flags, [] { return true; }, [](TMatchInfo) {});
    FWorking = FThreads;
    for (int number = 1; number <= FThreads; ++number)
        runOn.Run(Format("Find in Files Worker %d", number), [this] {
            const TFinally ended([this] {
                // Under the lock, so that once Close lets go of the pool nothing here touches it.
                std::scoped_lock lock(FLock);
                --FWorking;
                FWorkEnded.notify_all();
            });
            Work();
        });
}

TFileSearchPool::~TFileSearchPool() {
    Stop();
    Close();
}

void TFileSearchPool::Close() {
    std::unique_lock lock(FLock);
    FClosing = true;
    FWorkArrived.notify_all();
    FWorkEnded.wait(lock, [this] { return FWorking == 0; });
}

int TFileSearchPool::DefaultThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MostThreads);
}

void TFileSearchPool::Stop() {
    FStopped = true;
    FWorkArrived.notify_all();
    FSlotDone.notify_all();
    FFrontTaken.notify_all();
}

void TFileSearchPool::Add(std::string fileName) {
    FAdded.push_back(std::move(fileName));
    if (FAdded.size() >= AddedTogether)
        PassOn();
}

void TFileSearchPool::PassOn() {
    std::unique_lock lock(FLock);
    HandOver(lock, [this] { return FSlots.size() >= FMostAhead; });
    if (FStopped || FAdded.empty())
        return;
    for (std::string& fileName : FAdded)
        FSlots.push_back({.Result = {.FileName = std::move(fileName)}});
    // As many workers as the files can keep busy, counting those awake, which take the files when they are done with
    // theirs: a wake costs a wait for a processor, and when the walk is slower than the workers, which it mostly is, a
    // worker woken for a few files sleeps again at once.
    FAdded.clear();
    const size_t waiting = FSlots.size() - FFirstUnclaimed;
    const size_t wanted = (waiting + ClaimedTogether - 1) / ClaimedTogether;
    const size_t awake = static_cast<size_t>(FThreads - FIdle);
    const size_t woken = wanted > awake ? std::min(wanted - awake, static_cast<size_t>(FIdle)) : 0;
    if (woken == static_cast<size_t>(FIdle))
        FWorkArrived.notify_all();
    else
        for (size_t wake = 0; wake < woken; ++wake)
            FWorkArrived.notify_one();
    // The new files are being searched meanwhile.
    HandOver(lock, [this] { return FrontHasNews(); });
}

bool TFileSearchPool::FrontHasNews() const {
    return !FSlots.empty() && (FSlots.front().Done || !FSlots.front().Result.Matches.empty());
}

void TFileSearchPool::AddMessage(std::string message) {
    PassOn();
    std::unique_lock lock(FLock);
    HandOver(lock, [this] { return FSlots.size() >= FMostAhead; });
    FSlots.push_back({.Result = {.Error = std::move(message)}, .Claimed = true, .Done = true});
    HandOver(lock, [this] { return FrontHasNews(); });
}

void TFileSearchPool::Finish() {
    PassOn();
    std::unique_lock lock(FLock);
    HandOver(lock, [this] { return !FSlots.empty(); });
}

void TFileSearchPool::HandOver(std::unique_lock<std::mutex>& lock, const std::function<bool()>& waitWhile) {
    std::vector<TFileMatches> taken;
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
        // All that is ready at once: the workers finish files faster than one at a time could take them.
        for (; !FSlots.empty() && FSlots.front().Fatal.empty(); FSlots.pop_front()) {
            TSlot& slot = FSlots.front();
            if (!slot.Done) {
                if (!slot.Result.Matches.empty())
                    taken.push_back({slot.Result.FileName, std::exchange(slot.Result.Matches, {})});
                break;
            }
            taken.push_back(std::move(slot.Result));
            FFirstUnclaimed -= FFirstUnclaimed > 0;
        }
        FFrontTaken.notify_all();
        lock.unlock();
        TFinally relock([&] { lock.lock(); });
        for (TFileMatches& file : taken)
            if (!FStopped)
                FHandOver(file);
        taken.clear();
    }
}

void TFileSearchPool::Work() {
    TSlot* current = nullptr;
    std::vector<TMatchInfo> found;
    TFileScanner scanner(
        FPattern, FFlags, [this] { return !FStopped; },
        [&](TMatchInfo match) {
            found.push_back(std::move(match));
            if (found.size() >= PublishedTogether)
                Publish(*current, found);
        });
    struct TOutcome {
        TSlot* Slot;
        std::vector<TMatchInfo> Matches;
        std::string Error, Fatal;
    };
    std::vector<TOutcome> outcomes;
    std::unique_lock lock(FLock);
    while (true) {
        ++FIdle;
        FWorkArrived.wait(lock, [this] { return FClosing || FStopped || CanList() || NextUnclaimed(); });
        --FIdle;
        if (FClosing || FStopped)
            return;
        // The walk waits for the listings, and the files come from it.
        if (CanList()) {
            ++FListers;
            lock.unlock();
            while (!FStopped && FListings.ListOne()) {
            }
            lock.lock();
            --FListers;
            continue;
        }
        // A few files at a time, so that the workers seldom meet at the lock, shared among those awake.
        const size_t waiting = FSlots.size() - FFirstUnclaimed;
        const size_t awake = static_cast<size_t>(FThreads - FIdle);
        for (size_t claim = std::clamp<size_t>(waiting / awake, 1, ClaimedTogether); claim > 0; --claim) {
            TSlot* next = NextUnclaimed();
            if (!next)
                break;
            next->Claimed = true;
            ++FFirstUnclaimed;
            outcomes.push_back({next});
        }
        lock.unlock();
        for (TOutcome& outcome : outcomes) {
            current = outcome.Slot;
            try {
                FSearchFile(scanner, current->Result.FileName);
            } catch (const EEditorError& error) {
                outcome.Fatal = error.Message();
            } catch (...) {
                found.clear();
                outcome.Error = CurrentExceptionMessage();
            }
            outcome.Matches = std::exchange(found, {});
        }
        lock.lock();
        bool frontDone = false;
        for (TOutcome& outcome : outcomes) {
            TSlot& slot = *outcome.Slot;
            std::ranges::move(outcome.Matches, std::back_inserter(slot.Result.Matches));
            slot.Result.Error = std::move(outcome.Error);
            slot.Fatal = std::move(outcome.Fatal);
            slot.Done = true;
            frontDone |= &slot == &FSlots.front();
        }
        outcomes.clear();
        // The hand-over waits only for the first; it takes those done behind it when it wakes.
        if (frontDone)
            FSlotDone.notify_one();
    }
}

bool TFileSearchPool::CanList() const {
    return FListers < MostListers && FListings.HasWork();
}

TFileSearchPool::TSlot* TFileSearchPool::NextUnclaimed() {
    // Messages, which need no worker, are passed over.
    while (FFirstUnclaimed < FSlots.size() && FSlots[FFirstUnclaimed].Claimed)
        ++FFirstUnclaimed;
    return FFirstUnclaimed < FSlots.size() ? &FSlots[FFirstUnclaimed] : nullptr;
}

void TFileSearchPool::Publish(TSlot& slot, std::vector<TMatchInfo>& found) {
    std::unique_lock lock(FLock);
    // Only the first file's are taken; the files behind it wait for it anyway.
    FFrontTaken.wait(lock,
                     [&] { return FStopped || &slot != &FSlots.front() || slot.Result.Matches.size() < MostWaiting; });
    std::ranges::move(found, std::back_inserter(slot.Result.Matches));
    found.clear();
    if (&slot == &FSlots.front())
        FSlotDone.notify_one();
}

}  // namespace tavrin
