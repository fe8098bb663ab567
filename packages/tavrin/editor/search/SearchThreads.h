#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>

#include "base/Threads.h"

namespace tavrin {

/// The threads that searches in files run on, kept from one search to the next: a new thread waits for the system to
/// give it a processor, which on a busy machine takes milliseconds, and its ending costs as much again. They run a
/// little below the other threads of the IDE. Find in Files owns the IDE's, from its start to its end. For any thread.
class TSearchThreads {
public:
    /// Waits for the calls that are running.
    ~TSearchThreads() { End(); }

    /// Runs the call on a thread that is idle, or on a new one when none is.
    void Run(std::string name, std::function<void()> call);
    /// Ends the idle threads once the calls that are running or waiting are over. No call may come meanwhile.
    void End();

private:
    struct TCall {
        std::string Name;
        std::function<void()> Run;
    };

    void Serve();

    std::mutex FLock;
    std::condition_variable FCallArrived;
    std::deque<TCall> FCalls;
    /// Threads waiting for a call.
    size_t FIdle = 0;
    bool FEnding = false;
    std::list<TWorkerThread> FThreads;
};

}  // namespace tavrin
