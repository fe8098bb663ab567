#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/Errors.h"

class QJSValue;

inline namespace tessel {

/// A script that failed, with the line it failed in (0 when unknown).
struct EScriptError : Exception {
    EScriptError(std::string message, int line) : Exception(std::move(message)), Line(line) {}
    int Line;
};

/// One JavaScript engine. Scripts see the language only, and a Response object whose Write appends to the output:
/// there is no file, network, module or console access. A script that makes its engine hold more than the memory
/// limit beyond what it held when the script began is stopped; what other engines hold meanwhile does not count.
/// Used on the thread that made it, but Interrupt may come from any thread.
class TScriptEngine {
public:
    /// The language it runs, as pages name it.
    static constexpr char LanguageName[] = "JScript";
    /// Far more than a page's script needs to make its page.
    static constexpr size_t DefaultMemoryLimit = size_t(256) << 20;

    explicit TScriptEngine(size_t memoryLimit = DefaultMemoryLimit);
    ~TScriptEngine();
    TScriptEngine(const TScriptEngine&) = delete;
    TScriptEngine& operator=(const TScriptEngine&) = delete;

    /// Makes the value, JSON text, a global object of that name for the scripts that run after. Throws EScriptError
    /// for a name that is no identifier or text that is no JSON.
    void AddGlobal(std::string_view name, std::string_view json);
    /// Runs the script and answers what it wrote; throws EScriptError, also when it was interrupted or passed the
    /// memory limit, which ends the engine's use as Interrupt does.
    std::string Run(std::string_view script);
    /// What a script that is stepped offers at each of its statements: the value of an expression where the script
    /// stands, as text (JSON where it has one); throws EScriptError for an expression that fails.
    using TEvaluator = std::function<std::string(std::string_view expression)>;
    /// Runs a script made by SteppedPageScriptOf as Run does, calling atStatement before each of its statements with
    /// the line it is in, on this thread; atStatement may wait there for as long as it likes.
    std::string RunStepped(std::string_view script, const std::function<void(int line, const TEvaluator&)>& atStatement);
    /// Stops the script that runs now, or the next one, as soon as it can.
    void Interrupt();
    bool Interrupted() const;

private:
    std::string Execute(const std::function<QJSValue()>& run);

    struct TState;
    std::unique_ptr<TState> FState;
};

}  // namespace tessel
