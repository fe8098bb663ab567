#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "base/Interfaces.h"
#include "base/Threads.h"

namespace tavrin {

/// A source larger than this is not parsed in the background: its folds, error marks and structure say nothing, since
/// parsing it would cost many times its size in memory. Real units stay far below it; the compiler's own largest
/// sources are about 6 MB.
inline constexpr int64_t MaxBackgroundParseSize = int64_t{16} << 20;

struct IParseThreadParser : virtual IInterface {
    /// Runs on the parser thread, under its lock. It should look at GetCancelState often, and return when that is set.
    virtual void ThreadParse() = 0;
};

/// A piece of work for the parser thread. Safe on any thread.
struct IParserTask : virtual IInterface {
    /// A task that has not begun never will, and never finishes. One that has is asked to stop, and waited for.
    virtual void Cancel() = 0;
    virtual bool IsFinished() const = 0;
    /// False when the time ran out.
    virtual bool WaitFor(TMilliseconds timeout) = 0;

    /// What the task and its caller hand each other.
    virtual void SetValue(std::string_view name, std::any value) = 0;
    virtual std::any GetValue(std::string_view name) const = 0;
};

using TParserTaskAction = std::function<void(IParserTask&)>;

/// The thread that runs all parsers once the sources have been quiet for a moment, and tasks at once. Whoever changes
/// what they read holds its lock meanwhile; see TParseLock.
class TParseThread {
public:
    TParseThread();
    ~TParseThread();

    /// Nothing runs before this.
    void Resume();
    bool Suspended() const { return !FResumed; }
    /// Ends the thread for good, without waiting. The cancel state stays set.
    void Terminate();
    /// Whether the caller runs on a parser thread.
    static bool IsCurrent();

    void Add(const Ref<IParseThreadParser>& parser);
    void Remove(const Ref<IParseThreadParser>& parser);

    /// Asks whatever parser or task runs to stop, waits until none runs, and keeps it so until Unlock. Calls nest.
    /// A parse that this cuts short is done again later.
    void CancelAndLock();
    void Unlock();
    bool Locked() const { return FLockCount > 0; }
    bool Parsing() const { return FParsing; }
    /// Sent on the main thread, as the thread's passes (its tasks and parsers) begin (true) and end (false): posted
    /// from the thread, in their order.
    TEvent<bool> ParsingChanged;

    /// The request to stop parsing, one for the process. Setting it answers what was set before.
    static bool GetCancelState();
    static bool SetCancelState(bool cancel);

    /// The sources changed: a parse follows when they have been quiet for the delay.
    void Modified();
    void ParseNow() { Modified(); }
    void SetDelay(TMilliseconds delay);
    /// Asks for a parse, which begins without the delay, and waits until one that began after the call has ended.
    /// False when the time ran out.
    bool WaitForParse(bool checkSynchronize, TMilliseconds timeout);

    /// Tasks run in the order of starting, before the next parse. Without an action there is no task.
    Ref<IParserTask> StartTask(bool cancelCurrentTasks, TParserTaskAction action);

private:
    class TParserTask;
    using TClock = std::chrono::steady_clock;

    void Execute();
    void PostParsing(bool parsing);
    TMilliseconds TimeToNextPass();
    bool LockForWork();
    void Parse();
    void ExecuteTasks();
    Ref<TParserTask> TakeTask();

    TServingMutex FLock;
    std::atomic<int> FLockCount = 0;
    std::vector<Ref<IParseThreadParser>> FParsers;

    /// Guards the next four. It may be taken under FLock, never the other way round.
    std::mutex FStateLock;
    TMilliseconds FDelay{500};
    /// When the sources last changed, if no parse has begun since.
    std::optional<TClock::time_point> FLastModified;
    std::deque<Ref<TParserTask>> FTasks;
    /// Those who wait for the next parse to begin and end.
    std::vector<std::shared_ptr<TSignal>> FWaiters;

    std::atomic<bool> FParsing = false;
    std::atomic<bool> FResumed = false;
    std::atomic<bool> FTerminated = false;
    TSignal FWake;
    std::optional<TWorkerThread> FThread;
    /// Whom the passes' starts and ends are posted to, gone with this.
    TObject FPosted;
};

/// The one of the IDE. The host resumes it.
extern TParseThread* ParseThread;

/// Stops the running parse and keeps the parser thread idle until the scope ends.
class [[nodiscard]] TParseLock {
public:
    explicit TParseLock(TParseThread* thread = ParseThread);
    TParseLock(const TParseLock&) = delete;
    ~TParseLock();

private:
    TParseThread* FThread;
};

void InitParserThread();
void DoneParserThread();

}  // namespace tavrin
