#pragma once

#include <functional>

#include "base/Object.h"
#include "plugin-api/DebuggerAbilities.h"

namespace drossel {

class TThread;

/// A debugger's evaluation of expressions for watches, hover and Evaluate: in the current thread while a process is
/// stopped, else by the kernel alone, which can still read constants and types. A kernel that cannot start answers
/// its reason as the text.
class TDebuggerEvaluation {
public:
    /// What it asks of the debugger that evaluates.
    struct THost {
        /// The debugger: an answer that comes after it is gone is dropped.
        TObject* Owner;
        std::function<TThread*()> CurrentThread;
    };

    explicit TDebuggerEvaluation(THost host) : FHost(std::move(host)) {}

    /// Answers at once, or Deferred while the kernel still works on it.
    TOTAEvaluation Evaluate(const TOTAEvaluateRequest& request);
    /// done hears the answer, at once in a stopped thread, else when the kernel has it.
    void EvaluateLater(const TOTAEvaluateRequest& request, std::function<void(const TOTAEvaluation&)> done);
    /// Answers whether the evaluator is ready; else ready is called once it is.
    bool PrepareEvaluator(std::function<void()> ready);

private:
    THost FHost;
};

}  // namespace drossel
