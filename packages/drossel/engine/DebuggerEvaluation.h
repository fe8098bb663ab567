#pragma once

#include <functional>

#include "base/Object.h"
#include "plugin-api/DebuggerAbilities.h"

namespace drossel {

class TThread;

/// A debugger's evaluation of expressions for watches, hover and Evaluate: in the current thread while a process is
/// stopped, else by the kernel alone, which can still read constants and types. A kernel that cannot start answers
/// its reason as the text. Its debugger offers it as the delegate that answers IOTADebuggerPreparedEvaluator; it asks
/// the debugger for every other interface, and lives and dies with it.
class TDebuggerEvaluation : public IOTADebuggerPreparedEvaluator {
public:
    /// What it asks of the debugger that evaluates.
    struct THost {
        /// The debugger: an answer that comes after it is gone is dropped. It answers the interfaces that evaluation
        /// does not.
        TObject* Owner;
        std::function<TThread*()> CurrentThread;
    };

    explicit TDebuggerEvaluation(THost host) : FHost(std::move(host)) {}

    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(FHost.Owner); }

    /// Answers at once, or Deferred while the kernel still works on it.
    TOTAEvaluation Evaluate(const TOTAEvaluateRequest& request);
    /// done hears the answer, at once in a stopped thread, else when the kernel has it.
    void EvaluateLater(const TOTAEvaluateRequest& request,
                       std::function<void(const TOTAEvaluation&)> done) override;
    /// Answers whether the evaluator is ready; else ready is called once it is.
    bool PrepareEvaluator(std::function<void()> ready) override;

private:
    THost FHost;
};

}  // namespace drossel
