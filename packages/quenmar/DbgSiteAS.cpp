#include "quenmar/DbgSiteAS.h"

#include <atomic>
#include <mutex>

#include "base/Format.h"
#include "base/Threads.h"
#include "script-engine/ScriptEngine.h"

namespace quenmar {
namespace {

bool BreakFlag = false;

constexpr char NoDebuggerMessage[] =
    "Initialization of script debugger failed. Verify that a script debugger is installed";

}  // namespace

TStrings InstalledScriptEngines() { return {TScriptEngine::LanguageName}; }

std::string TimedOutMessage(int seconds) { return Format("Script execution timed out after %d seconds", seconds); }

// The watchdog

struct TTimeoutThread::TState {
    std::atomic<bool> TimedOut = false;
    std::unique_ptr<TWorkerThread> Thread;
};

TTimeoutThread::TTimeoutThread(int seconds, std::function<void()> interrupt) : FState(std::make_shared<TState>()) {
    FState->Thread = std::make_unique<TWorkerThread>(
        "Script time-out", [state = FState.get(), seconds, interrupt = std::move(interrupt)](TWorkerThread& thread) {
            if (thread.Sleep(std::chrono::seconds(seconds))) {
                state->TimedOut = true;
                interrupt();
            }
        });
}

TTimeoutThread::~TTimeoutThread() {
    Terminate();
    FState->Thread.reset();
}

void TTimeoutThread::Terminate() { FState->Thread->Terminate(); }

bool TTimeoutThread::TimedOut() const { return FState->TimedOut; }

// One run: the engine lives on the run's own thread, which makes and destroys it.

class TScriptRun {
public:
    TScriptRun(TScriptFile file, int timeoutSeconds) : FFile(std::move(file)), FTimeout(timeoutSeconds) {}
    ~TScriptRun() { Stop(); }

    void Start(const TObject* receiver, std::function<void(const TScriptOutcome&)> done) {
        FThread = std::make_unique<TWorkerThread>("Page script", [this, receiver, done = std::move(done)](TWorkerThread&) {
            TScriptOutcome outcome = Execute();
            const std::lock_guard lock(FMutex);
            // A run that was stopped, for a new one or because its window went, says nothing.
            if (!FStopped && done)
                Post(receiver, [outcome = std::move(outcome), done] { done(outcome); });
            FFinished = true;
        });
    }

    void Stop() {
        {
            const std::lock_guard lock(FMutex);
            FStopped = true;
            if (FEngine)
                FEngine->Interrupt();
        }
        FThread.reset();
    }

    bool Finished() const { return FFinished; }

private:
    TScriptOutcome Execute() {
        TScriptOutcome outcome;
        std::unique_ptr<TTimeoutThread> watchdog;
        try {
            TScriptEngine engine;
            {
                const std::lock_guard lock(FMutex);
                if (FStopped)
                    return outcome;
                FEngine = &engine;
            }
            for (const auto& [name, json] : FFile.GlobalObjects)
                engine.AddGlobal(name, json);
            if (FTimeout >= 1)
                watchdog = std::make_unique<TTimeoutThread>(FTimeout, [this] { Interrupt(); });
            try {
                outcome.Output = engine.Run(FFile.ScriptText);
            } catch (const EScriptError& error) {
                if (watchdog && watchdog->TimedOut()) {
                    outcome.TimedOut = true;
                    outcome.Errors.push_back(TimedOutMessage(FTimeout));
                } else {
                    outcome.Errors.push_back(error.Line > 0 ? Format("%s (line %d)", error.what(), error.Line)
                                                            : std::string(error.what()));
                }
            }
            watchdog.reset();
            const std::lock_guard lock(FMutex);
            FEngine = nullptr;
        } catch (const std::exception& error) {
            outcome.Errors.push_back(error.what());
        }
        return outcome;
    }

    void Interrupt() {
        const std::lock_guard lock(FMutex);
        if (FEngine)
            FEngine->Interrupt();
    }

    TScriptFile FFile;
    int FTimeout;
    std::mutex FMutex;
    TScriptEngine* FEngine = nullptr;
    bool FStopped = false;
    std::atomic<bool> FFinished = false;
    std::unique_ptr<TWorkerThread> FThread;
};

// The site

TDesignerDebugScriptSite::~TDesignerDebugScriptSite() { Stop(); }

bool TDesignerDebugScriptSite::BreakOnFirstStatement() { return BreakFlag; }

void TDesignerDebugScriptSite::RunExpression(const TScriptFile& file, int timeoutSeconds,
                                             std::function<void(const TScriptOutcome&)> done) {
    if (BreakOnFirstStatement())
        throw EActiveScriptError(NoDebuggerMessage);
    Stop();
    FRun = std::make_shared<TScriptRun>(file, timeoutSeconds);
    FRun->Start(FReceiver, std::move(done));
}

void TDesignerDebugScriptSite::Stop() { FRun.reset(); }

bool TDesignerDebugScriptSite::Running() const { return FRun && !FRun->Finished(); }

void TScriptDebugger::StartScriptDebugging(const TRunScript& run) {
    BreakFlag = true;
    try {
        if (run)
            run();
    } catch (...) {
        BreakFlag = false;
        throw;
    }
    BreakFlag = false;
}

}  // namespace quenmar
