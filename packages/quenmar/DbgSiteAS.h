#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "base/Object.h"
#include "base/Text.h"


/// Runs the server-side script of a page at design time, as the page preview shows it. Each script runs on a thread
/// of its own, so that the IDE keeps answering while it runs, and a watchdog thread stops it once the time-out of the
/// internet options has passed. A run under the script debugger stops at its first statement or its breakpoints,
/// steps, and shows values where it stands; it has no time-out while the user holds it.
namespace quenmar {

struct EActiveScriptError : Exception {
    using Exception::Exception;
};

/// The engines that can run here, by language name.
TStrings InstalledScriptEngines();

/// A page's script as the producer hands it over.
struct TScriptFile {
    std::string ApplicationName;
    /// The program that a page's template turns into.
    std::string ScriptText;
    /// The template the script was made of, line for line: what the script debugger steps through.
    std::string TemplateText;
    /// The objects the script sees by name, each as JSON: the module's adapters.
    std::vector<std::pair<std::string, std::string>> GlobalObjects;
};

/// What a run ended with: the page's output, or the errors it met, the last one first to show.
struct TScriptOutcome {
    std::string Output;
    TStrings Errors;
    bool TimedOut = false;
    /// The template's line of the error, 0 when it has none.
    int ErrorLine = 0;
};

/// Where a debugged script stands: its line, and the values of the page's objects and of the variables that the
/// template declares, as far as they are known there.
struct TScriptStop {
    int Line = 0;
    std::vector<std::pair<std::string, std::string>> Values;
};

/// One run of a page's script under the script debugger, on a thread of its own. It stops where it is asked to: at
/// its first statement, at a breakpoint (a template line), or at the next statement after a step; while it stands,
/// expressions are evaluated in its scope. What it says comes on the main thread, unless the receiver has gone.
class TScriptDebugSession {
public:
    struct TEvents {
        std::function<void(const TScriptStop&)> Stopped;
        std::function<void(const TScriptOutcome&)> Finished;
    };

    TScriptDebugSession(const TObject* receiver, TScriptFile file, bool breakOnFirstStatement, TEvents events);
    ~TScriptDebugSession();
    TScriptDebugSession(const TScriptDebugSession&) = delete;
    TScriptDebugSession& operator=(const TScriptDebugSession&) = delete;

    void Start();
    void ToggleBreakpoint(int line);
    bool HasBreakpoint(int line) const;
    /// While it stands: goes on to the next breakpoint, or to the next statement.
    void Continue();
    void StepOver();
    /// Ends the run where it is; it says nothing more.
    void Stop();
    /// While it stands: the expression's value where the script stands, or the error, given on the main thread.
    void Evaluate(std::string expression, std::function<void(const std::string& value, bool failed)> done);
    bool Standing() const;
    bool Finished() const;

    /// What the run and its thread share.
    struct TState;

private:
    std::shared_ptr<TState> FState;
};

class TScriptRun;

/// Stops a script once the time passes, unless it ended before. Its clock is monotonic.
class TTimeoutThread {
public:
    TTimeoutThread(int seconds, std::function<void()> interrupt);
    ~TTimeoutThread();
    /// The script ended: the thread ends without interrupting.
    void Terminate();
    bool TimedOut() const;

private:
    struct TState;
    std::shared_ptr<TState> FState;
};

/// The site that runs pages' scripts at design time.
class TDesignerDebugScriptSite {
public:
    /// Runs the file under the script debugger: from its first statement, or up to the template's line given.
    using TDebug = std::function<void(const TScriptFile& file, bool breakOnFirstStatement, int breakLine)>;

    explicit TDesignerDebugScriptSite(const TObject* receiver) : FReceiver(receiver) {}
    ~TDesignerDebugScriptSite();

    /// The script debugger that a run may enter; without one, a run that must break on its first statement fails.
    void SetDebugger(TDebug debug) { FDebug = std::move(debug); }

    /// Starts the script; done is called on the main thread, unless the receiver has gone by then. A run that is still
    /// going is stopped first. timeoutSeconds below 1: no time-out. When the script is to break on its first
    /// statement it goes to the script debugger instead, and throws, running nothing, where there is none. A script
    /// that fails asks whether to debug it (HandleScriptError) before done hears of it.
    void RunExpression(const TScriptFile& file, int timeoutSeconds, std::function<void(const TScriptOutcome&)> done);
    /// Whether to enter the debugger for the error: never when the internet options turn script debugging off, else
    /// as the user answers.
    static bool HandleScriptError(const TScriptOutcome& outcome);
    /// Stops the run that goes now, if any.
    void Stop();
    bool Running() const;

    /// True only while the script debugger hook runs a script.
    static bool BreakOnFirstStatement();

private:
    const TObject* FReceiver;
    std::shared_ptr<TScriptRun> FRun;
    TDebug FDebug;
};

/// The hook through which a script runs with a break on its first statement.
class TScriptDebugger {
public:
    using TRunScript = std::function<void()>;
    /// Runs the script with BreakOnFirstStatement set, and clears it afterwards, also on error.
    void StartScriptDebugging(const TRunScript& run);
    /// Whether a script can be run at all; false without a way to run one.
    bool ScriptDebuggingAvailable(const TRunScript& run) const { return static_cast<bool>(run); }
};

/// "Script execution timed out after %d seconds".
std::string TimedOutMessage(int seconds);

}  // namespace quenmar
