#include "ui/LoopJobs.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "base/Errors.h"
#include "ui/Application.h"
#include "ui/Connect.h"

inline namespace tessel {

namespace {

/// The jobs of the application's loop, which its end asks to stop and waits for. Of the main thread; never
/// destroyed, as what a worker runs may outlive the statics.
struct TLoopJobs {
    std::vector<std::weak_ptr<TKeptJob>> Jobs;
    /// Those let go of before their end, held until it.
    std::vector<std::shared_ptr<TKeptJob>> Left;
    /// The application whose end is watched, and the one whose loop has ended: null once it is gone, so that an
    /// application made after it starts afresh.
    QPointer<QCoreApplication> Watched, Ended;
    /// Whether the application watched has ended: what runs after it, as the statics go, hands nothing over.
    bool Gone = false;

    void Stop() {
        for (const auto& held : Jobs)
            if (const auto job = held.lock())
                job->Terminate();
    }

    /// From the end of the process, as the application goes: its jobs run no more once this returns.
    void Finish() {
        Stop();
        for (const auto& held : std::exchange(Jobs, {}))
            if (const auto job = held.lock())
                job->WaitFor();
        Left.clear();
    }

    void Watch() {
        if (Watched == qApp)
            return;
        Watched = qApp;
        Gone = false;
        Connect(qApp, &QCoreApplication::aboutToQuit, qApp, [this] {
            Ended = qApp;
            Stop();
        });
        Application().Ending.Add([this] {
            Ended = qApp;
            Gone = true;
            Finish();
        });
    }
};

TLoopJobs& LoopJobs() {
    static auto& jobs = *new TLoopJobs;
    return jobs;
}

/// Whether the event loop of the application has ended, or the application has gone: what is handed over from then
/// on does not run. A program that has never had an application hands its work over as to the workers themselves.
bool LoopEnded() {
    const TLoopJobs& jobs = LoopJobs();
    return HasApplication() ? jobs.Ended == qApp : jobs.Gone;
}

}  // namespace

bool TLoopJob::Run(TKeptWorkers& workers, std::string name, std::function<void(const TKeptJob&)> body) {
    if (LoopEnded())
        return false;
    TLoopJobs& jobs = LoopJobs();
    if (HasApplication())
        jobs.Watch();
    std::erase_if(jobs.Left, [](const auto& job) { return job->Finished(); });
    std::erase_if(jobs.Jobs, [](const auto& held) { return held.expired(); });
    FJob = workers.Run(std::move(name), [body = std::move(body)](const TKeptJob& job) {
        if (!job.Terminated())
            body(job);
    });
    jobs.Jobs.push_back(FJob);
    return true;
}

void TLoopJob::LetGo() {
    Post(nullptr, [job = std::move(FJob)] {});
}

void TLoopJob::LetEndAside() {
    if (!FJob)
        return;
    FJob->Terminate();
    TLoopJobs& jobs = LoopJobs();
    std::erase_if(jobs.Left, [](const auto& job) { return job->Finished(); });
    jobs.Left.push_back(std::move(FJob));
}

}  // namespace tessel
