/*
 * Runs page scripts on worker threads and brings their outcomes back to the receiver by Post. The
 * site stops its former run, then starts a plain run with an optional watchdog, or hands the file
 * to the debugger while the break flag is set. A debug session steps through the template instead:
 * its script thread halts at a statement and waits on a condition variable for commands and
 * expressions. In both kinds a mutex guards the stopped flag and the pointer to the engine,
 * through which another thread interrupts the script.
 */
#include "quenmar/DbgSiteAS.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <regex>
#include <set>

#include "base/Format.h"
#include "base/Threads.h"
#include "quenmar/InetEnvOptions.h"
#include "script-engine/PageScript.h"
#include "script-engine/ScriptEngine.h"
#include "ui/Dialogs.h"

namespace quenmar {
namespace {

// Set only while StartScriptDebugging calls its callback. The callback must reach RunExpression
// directly, since a call queued for later would find the flag cleared.
bool BreakFlag = false;

constexpr char NoDebuggerMessage[] =
    "Initialization of script debugger failed. Verify that a script debugger is installed";

}  // namespace

// The built-in engine is the single entry, so the filtered list of languages has one name at most.
TStrings InstalledScriptEngines() { return {TScriptEngine::LanguageName}; }

std::string TimedOutMessage(int seconds) { return Format("Script execution timed out after %d seconds", seconds); }

// The watchdog

struct TTimeoutThread::TState {
    std::atomic<bool> TimedOut = false;
    std::unique_ptr<TWorkerThread> Thread;
};

TTimeoutThread::TTimeoutThread(int seconds, std::function<void()> interrupt) : FState(std::make_shared<TState>()) {
    // The thread gets a bare pointer to the state: the state owns the thread, and a shared pointer
    // here would close a cycle.
    FState->Thread = std::make_unique<TWorkerThread>(
        "Script time-out", [state = FState.get(), seconds, interrupt = std::move(interrupt)](TWorkerThread& thread) {
            if (thread.Sleep(std::chrono::seconds(seconds))) {
                // Set before the interrupt, so that the script's thread already finds the flag
                // when the interrupted run throws.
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
            // The lock spans both the test and the Post, so once Stop has set FStopped no outcome
            // is posted any more.
            const std::lock_guard lock(FMutex);
            // A run that was stopped, for a new one or because its window went, says nothing.
            if (!FStopped && done)
                Post(receiver, [outcome = std::move(outcome), done] { done(outcome); });
            FFinished = true;
        });
    }

    void Stop() {
        {
            // The lock is let go before FThread is reset: the thread's body needs the same mutex
            // to end, and waiting for it with the lock held would never return.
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
                // Testing FStopped and publishing the engine under one lock leaves no gap: an
                // earlier Stop ends the run here, a later one finds an engine to interrupt.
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
                // An interrupted run also ends in EScriptError, and the flag tells the time-out
                // from the script's own error. With a limit of 30 the text names 30 seconds and
                // ErrorLine stays 0.
                if (watchdog && watchdog->TimedOut()) {
                    outcome.TimedOut = true;
                    outcome.Errors.push_back(TimedOutMessage(FTimeout));
                } else {
                    outcome.Errors.push_back(error.Line > 0 ? Format("%s (line %d)", error.what(), error.Line)
                                                            : std::string(error.what()));
                    outcome.ErrorLine = error.Line;
                }
            }
            // Ends the watchdog before the lock is taken, because its Interrupt wants the same
            // mutex.
            watchdog.reset();
            const std::lock_guard lock(FMutex);
            FEngine = nullptr;
        } catch (const std::exception& error) {
            outcome.Errors.push_back(error.what());
        }
        return outcome;
    }

    // Called on the watchdog's thread. The lock keeps Execute from clearing FEngine between the
    // test and the call.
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
    if (BreakOnFirstStatement()) {
        // Tested before Stop, so a refused request leaves the run that is going untouched.
        if (!FDebug)
            throw EActiveScriptError(NoDebuggerMessage);
        Stop();
        FDebug(file, true, 0);
        return;
    }
    Stop();
    FRun = std::make_shared<TScriptRun>(file, timeoutSeconds);
    FRun->Start(FReceiver, [this, file, done = std::move(done)](const TScriptOutcome& outcome) {
        if (done)
            done(outcome);
        // A script stopped by the time-out or its memory limit has no statement to show.
        if (FDebug && !outcome.Errors.empty() && !outcome.TimedOut && outcome.ErrorLine > 0 &&
            HandleScriptError(outcome))
            FDebug(file, false, outcome.ErrorLine);
    });
}

bool TDesignerDebugScriptSite::HandleScriptError(const TScriptOutcome&) {
    if (TInternetEnvOptions::Read().DisableScriptDebugger)
        return false;
    return MessageDlg("A script error occured.  Do you want to debug?", TMsgDlgType::Error, Yes | No) ==
           TModalResult::Yes;
}

// The script debugger's run

struct TScriptDebugSession::TState {
    // None means that no command has come yet, and keeps a standing script waiting.
    enum class TCommand { None, Continue, Step, Stop };

    const TObject* Receiver;
    TScriptFile File;
    TEvents Events;
    mutable std::mutex Mutex;
    std::condition_variable Wake;
    std::set<int> Breakpoints;
    // Halts at the next statement whatever its line. A break on the first statement is simply a
    // step ordered before the run begins.
    bool Stepping;
    // True while the script's thread waits in AtStatement; commands and expressions are accepted
    // only then.
    bool Standing = false;
    bool Stopped = false;
    TCommand Command = TCommand::None;
    // Expressions queue here because the script's own thread evaluates them, with the evaluator
    // that the engine handed to AtStatement.
    std::deque<std::pair<std::string, std::function<void(const std::string&, bool)>>> Evaluations;
    TScriptEngine* Engine = nullptr;
    std::atomic<bool> Done = false;
    std::unique_ptr<TWorkerThread> Thread;

    TState(const TObject* receiver, TScriptFile file, bool breakFirst, TEvents events)
        : Receiver(receiver), File(std::move(file)), Events(std::move(events)), Stepping(breakFirst) {}

    /// The names whose values a stop shows: the page's objects, then what the template declares, each once.
    TStrings WatchedNames() const {
        TStrings names;
        for (const auto& [name, json] : File.GlobalObjects)
            names.push_back(name);
        // Takes the name right after the keyword: "var total = 0" gives total, and "let a = 1, b =
        // 2" gives a alone. It reads plain text, so a match inside a comment counts too; a name
        // that cannot be evaluated is left out of the stop.
        static const std::regex declared(R"(\b(?:var|let|const)\s+([A-Za-z_$][A-Za-z0-9_$]*))");
        for (auto it = std::sregex_iterator(File.TemplateText.begin(), File.TemplateText.end(), declared);
             it != std::sregex_iterator(); ++it)
            if (std::ranges::find(names, (*it)[1].str()) == names.end())
                names.push_back((*it)[1].str());
        return names;
    }

    void AtStatement(int line, const TScriptEngine::TEvaluator& evaluate, int& lastLine, const TStrings& watched) {
        {
            const std::lock_guard lock(Mutex);
            const bool stop = Stepping || (Breakpoints.contains(line) && line != lastLine);
            // Kept up to date at statements that do not halt as well, or coming back to a
            // breakpoint's line would go unnoticed.
            lastLine = line;
            if (!stop || Stopped)
                return;
        }
        TScriptStop stop{.Line = line};
        for (const auto& name : watched)
            try {
                // Evaluated without the lock, since this runs script code and the main thread
                // needs the mutex for breakpoints meanwhile.
                stop.Values.emplace_back(name, evaluate(name));
            } catch (const EScriptError&) {
                // Not declared where the script stands yet.
            }
        std::unique_lock lock(Mutex);
        Standing = true;
        // Clears the command that ended the previous stop, which would otherwise end this one at
        // once.
        Command = TCommand::None;
        // Posted after Standing is set, so a command given from the Stopped handler is not turned
        // away.
        Post(Receiver, [events = Events, stop] {
            if (events.Stopped)
                events.Stopped(stop);
        });
        for (;;) {
            Wake.wait(lock, [this] { return Command != TCommand::None || !Evaluations.empty(); });
            // Waiting expressions go before a command: with two of them and a Step queued, both
            // values are posted, then the script moves on.
            if (!Evaluations.empty()) {
                auto [expression, done] = std::move(Evaluations.front());
                Evaluations.pop_front();
                // Released while the expression runs, so that the caller can queue more; the entry
                // was moved out first because the queue may change meanwhile.
                lock.unlock();
                std::string value;
                bool failed = false;
                try {
                    value = evaluate(expression);
                } catch (const EScriptError& error) {
                    value = error.what();
                    failed = true;
                }
                Post(Receiver, [done = std::move(done), value, failed] { done(value, failed); });
                lock.lock();
                continue;
            }
            break;
        }
        Standing = false;
        // Continue clears the flag, so after it only breakpoints halt the script.
        Stepping = Command == TCommand::Step;
        if (Command == TCommand::Stop && Engine)
            Engine->Interrupt();
    }

    TScriptOutcome Execute() {
        TScriptOutcome outcome;
        const TStrings watched = WatchedNames();
        // Steps at each line first; a template whose lines cannot be told apart that way steps by its scripts.
        for (const bool eachLine : {true, false}) {
            bool reached = false;
            try {
                TScriptEngine engine;
                {
                    const std::lock_guard lock(Mutex);
                    // Tested in each pass, so a Stop that falls between the two attempts prevents
                    // the second.
                    if (Stopped)
                        return outcome;
                    Engine = &engine;
                }
                for (const auto& [name, json] : File.GlobalObjects)
                    engine.AddGlobal(name, json);
                int lastLine = 0;
                try {
                    outcome.Output = engine.RunStepped(SteppedPageScriptOf(File.TemplateText, eachLine),
                                                       [&](int line, const TScriptEngine::TEvaluator& evaluate) {
                                                           reached = true;
                                                           AtStatement(line, evaluate, lastLine, watched);
                                                       });
                } catch (const EScriptError& error) {
                    const std::lock_guard lock(Mutex);
                    Engine = nullptr;
                    // Trying again is allowed only while no statement was reached; later, a second
                    // pass would repeat what the script had already done. In the second pass a
                    // syntax error is reported like any other.
                    if (eachLine && !reached && std::string_view(error.what()).starts_with("SyntaxError"))
                        continue;
                    outcome.Errors.push_back(error.Line > 0 ? Format("%s (line %d)", error.what(), error.Line)
                                                            : std::string(error.what()));
                    outcome.ErrorLine = error.Line;
                    return outcome;
                }
                const std::lock_guard lock(Mutex);
                Engine = nullptr;
                return outcome;
            } catch (const std::exception& error) {
                const std::lock_guard lock(Mutex);
                Engine = nullptr;
                outcome.Errors.push_back(error.what());
                return outcome;
            }
        }
        return outcome;
    }
};

TScriptDebugSession::TScriptDebugSession(const TObject* receiver, TScriptFile file, bool breakOnFirstStatement,
                                         TEvents events)
    : FState(std::make_shared<TState>(receiver, std::move(file), breakOnFirstStatement, std::move(events))) {}

TScriptDebugSession::~TScriptDebugSession() {
    // Must come first: a standing script waits for a command and would not end by itself.
    Stop();
    FState->Thread.reset();
}

void TScriptDebugSession::Start() {
    FState->Thread = std::make_unique<TWorkerThread>("Script debugger", [state = FState.get()](TWorkerThread&) {
        TScriptOutcome outcome = state->Execute();
        {
            const std::lock_guard lock(state->Mutex);
            // Tested and posted under one lock, as in a plain run: after Stop, Finished is not
            // posted.
            if (!state->Stopped)
                Post(state->Receiver, [events = state->Events, outcome = std::move(outcome)] {
                    if (events.Finished)
                        events.Finished(outcome);
                });
        }
        state->Done = true;
    });
}

void TScriptDebugSession::ToggleBreakpoint(int line) {
    const std::lock_guard lock(FState->Mutex);
    if (!FState->Breakpoints.erase(line))
        FState->Breakpoints.insert(line);
}

bool TScriptDebugSession::HasBreakpoint(int line) const {
    const std::lock_guard lock(FState->Mutex);
    return FState->Breakpoints.contains(line);
}

namespace {

void Command(TScriptDebugSession::TState& state, TScriptDebugSession::TState::TCommand command) {
    const std::lock_guard lock(state.Mutex);
    // A command given while the script runs is dropped, not kept for the next stop.
    if (!state.Standing)
        return;
    state.Command = command;
    state.Wake.notify_all();
}

}  // namespace

void TScriptDebugSession::Continue() { Command(*FState, TState::TCommand::Continue); }

void TScriptDebugSession::StepOver() { Command(*FState, TState::TCommand::Step); }

void TScriptDebugSession::Stop() {
    const std::lock_guard lock(FState->Mutex);
    FState->Stopped = true;
    FState->Stepping = false;
    // A standing script is woken and interrupts its own engine as it leaves the wait; a running
    // one is interrupted from here. With no engine yet, the Stopped flag alone ends the run.
    if (FState->Standing) {
        FState->Command = TState::TCommand::Stop;
        FState->Wake.notify_all();
    } else if (FState->Engine) {
        FState->Engine->Interrupt();
    }
}

void TScriptDebugSession::Evaluate(std::string expression,
                                   std::function<void(const std::string& value, bool failed)> done) {
    const std::lock_guard lock(FState->Mutex);
    // Outside a stop the request is dropped and done is never called, so a caller must not wait
    // for it.
    if (!FState->Standing)
        return;
    FState->Evaluations.emplace_back(std::move(expression), std::move(done));
    FState->Wake.notify_all();
}

bool TScriptDebugSession::Standing() const {
    const std::lock_guard lock(FState->Mutex);
    return FState->Standing;
}

bool TScriptDebugSession::Finished() const { return FState->Done; }

// Destroying the run stops it, through its destructor.
void TDesignerDebugScriptSite::Stop() { FRun.reset(); }

bool TDesignerDebugScriptSite::Running() const { return FRun && !FRun->Finished(); }

void TScriptDebugger::StartScriptDebugging(const TRunScript& run) {
    BreakFlag = true;
    try {
        if (run)
            run();
    } catch (...) {
        // Cleared on the way out of a failure too, such as the error thrown when no debugger is
        // set, which then goes on to the caller.
        BreakFlag = false;
        throw;
    }
    BreakFlag = false;
}

}  // namespace quenmar
