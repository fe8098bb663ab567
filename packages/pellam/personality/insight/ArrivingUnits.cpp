/*
 * Puts a layer in front of a compiled unit source that asks again, on a worker thread, for what a
 * main-thread lookup missed. A miss in Find goes through Behind into a queue, Run takes it out and
 * repeats the lookup, and a unit found then has the notice posted to the receiver. The queue, the
 * set of its keys and the stop flag are shared by both threads under one lock.
 */
#include "pellam/personality/insight/ArrivingUnits.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "base/Text.h"
#include "base/Threads.h"

namespace pellam {

using namespace ormic::insight;

namespace {

class TArrivingUnits final : public ICompiledUnitSource {
public:
    TArrivingUnits(std::shared_ptr<ICompiledUnitSource> inner, const TObject* receiver, std::function<void()> notice)
        : FInner(std::move(inner)), FReceiver(receiver), FNotice(std::move(notice)) {}

    ~TArrivingUnits() override {
        {
            const std::lock_guard lock(FLock);
            FStop = true;
        }
        // The lock is released by now, as Run needs it to see the flag. Questions still queued are
        // dropped.
        FWake.notify_all();
        FWorker.reset();
    }

    const std::shared_ptr<ICompiledUnitSource>& Inner() const { return FInner; }

    std::shared_ptr<const TCodeUnit> Find(std::string_view unitName,
                                          const std::vector<std::string>& searchPath) override {
        auto found = FInner ? FInner->Find(unitName, searchPath) : nullptr;
        // Only misses on the main thread are queued: elsewhere the inner source has already
        // waited, so its null is final.
        if (!found && FInner && IsMainThread())
            Behind(std::string(unitName), searchPath);
        return found;
    }

private:
    struct TMissed {
        std::string UnitName;
        std::vector<std::string> SearchPath;
    };

    // The search path is part of the question: a unit missed with the path a, b has a key ending
    // in "a;b" and is queued apart from the same unit missed with a alone.
    static std::string KeyOf(const TMissed& missed) {
        return IdentKey(missed.UnitName) + "\n" + Join(missed.SearchPath, ";");
    }

    void Behind(std::string unitName, const std::vector<std::string>& searchPath) {
        TMissed missed{std::move(unitName), searchPath};
        {
            const std::lock_guard lock(FLock);
            // A key stays in the set until its lookup has ended, so repeats meanwhile add nothing.
            if (!FQueued.insert(KeyOf(missed)).second)
                return;
            FQueue.push_back(std::move(missed));
            // The thread starts with the first miss. It finds the queue filled even if the wake-up
            // below comes before it waits.
            if (!FWorker)
                FWorker = std::make_unique<TWorkerThread>("Arriving Units", [this](TWorkerThread&) { Run(); });
        }
        FWake.notify_one();
    }

    void Run() {
        for (;;) {
            TMissed missed;
            {
                std::unique_lock lock(FLock);
                FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
                if (FStop)
                    return;
                missed = std::move(FQueue.front());
                FQueue.pop_front();
            }
            // Off the main thread the provider waits for the unit.
            std::shared_ptr<const TCodeUnit> unit;
            try {
                // Asked without the lock, so that Behind never holds up the main thread for the
                // length of a read.
                unit = FInner->Find(missed.UnitName, missed.SearchPath);
            } catch (const std::exception&) {
                unit = nullptr;
            }
            {
                const std::lock_guard lock(FLock);
                // Forgotten even when nothing was found, and before the notice goes out, so that a
                // later miss can queue the unit again.
                FQueued.erase(KeyOf(missed));
                if (FStop)
                    return;
            }
            if (unit && FNotice)
                Post(FReceiver, FNotice);
        }
    }

    const std::shared_ptr<ICompiledUnitSource> FInner;
    const TObject* const FReceiver;
    const std::function<void()> FNotice;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FStop = false;
    std::deque<TMissed> FQueue;
    std::set<std::string> FQueued;
    /// Last, so that it stops before what it uses goes.
    std::unique_ptr<TWorkerThread> FWorker;
};

}  // namespace

std::shared_ptr<ICompiledUnitSource> ArrivingUnitsSource(std::shared_ptr<ICompiledUnitSource> inner,
                                                         const TObject* receiver, std::function<void()> notice) {
    return std::make_shared<TArrivingUnits>(std::move(inner), receiver, std::move(notice));
}

void WatchArrivingUnits(const TObject* receiver, std::function<void()> notice) {
    auto current = DefaultCompiledUnitSource();
    auto inner = current;
    // An earlier layer is taken off first, so that repeated calls replace it rather than stack up.
    if (const auto* watching = dynamic_cast<const TArrivingUnits*>(current.get()))
        inner = watching->Inner();
    if (!receiver) {
        SetDefaultCompiledUnitSource(inner);
        return;
    }
    if (inner)
        SetDefaultCompiledUnitSource(ArrivingUnitsSource(inner, receiver, std::move(notice)));
}

}  // namespace pellam
