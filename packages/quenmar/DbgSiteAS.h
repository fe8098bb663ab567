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
/// internet options has passed. No script debugger is installed here: a run that must break on its first statement
/// is refused.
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
    /// The objects the script sees by name, each as JSON: the module's adapters.
    std::vector<std::pair<std::string, std::string>> GlobalObjects;
};

/// What a run ended with: the page's output, or the errors it met, the last one first to show.
struct TScriptOutcome {
    std::string Output;
    TStrings Errors;
    bool TimedOut = false;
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
    explicit TDesignerDebugScriptSite(const TObject* receiver) : FReceiver(receiver) {}
    ~TDesignerDebugScriptSite();

    /// Starts the script; done is called on the main thread, unless the receiver has gone by then. A run that is still
    /// going is stopped first. timeoutSeconds below 1: no time-out. Throws, running nothing, when the script is to
    /// break on its first statement.
    void RunExpression(const TScriptFile& file, int timeoutSeconds, std::function<void(const TScriptOutcome&)> done);
    /// Stops the run that goes now, if any.
    void Stop();
    bool Running() const;

    /// True only while the script debugger hook runs a script.
    static bool BreakOnFirstStatement();

private:
    const TObject* FReceiver;
    std::shared_ptr<TScriptRun> FRun;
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
