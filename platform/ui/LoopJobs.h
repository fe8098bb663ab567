#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/Threads.h"

inline namespace tessel {

/// A piece of work handed to kept workers that ends with the application's event loop, for what makes or reads
/// things aside while the windows are up and uses the application, or code and statics that go after it, to do so.
/// As the loop ends the job is asked to stop, and one that its worker starts only then runs nothing; the
/// application's end waits for the job that still runs, before the application goes. Nothing is handed over once
/// the loop has ended. Of the main thread.
class TLoopJob {
public:
    TLoopJob() = default;
    TLoopJob(const TLoopJob&) = delete;
    TLoopJob& operator=(const TLoopJob&) = delete;
    /// Asks the job to stop and waits for it, as the job of TKeptWorkers does.
    ~TLoopJob() = default;

    /// Hands the body to the workers in place of the job held, unless the loop has ended; whether it did.
    bool Run(TKeptWorkers& workers, std::string name, std::function<void(const TKeptJob&)> body);
    /// Whether a job was handed over and not let go of.
    explicit operator bool() const { return FJob != nullptr; }
    /// The job held, for another job to wait for; null for none.
    std::shared_ptr<const TKeptJob> Job() const { return FJob; }
    /// For the job's last call, which it posted as the last thing its body does: the job is let go of in a later
    /// turn, by when its body has returned, rather than waited for here.
    void LetGo();
    /// Asks the job to stop and lets go of it without waiting: it runs to its end aside, and the application's end
    /// waits for it as for the others.
    void LetEndAside();
    /// Asks the job to stop, waits for it and lets go of it, for the end of what holds it.
    void End() { FJob.reset(); }

private:
    std::shared_ptr<TKeptJob> FJob;
};

}  // namespace tessel
