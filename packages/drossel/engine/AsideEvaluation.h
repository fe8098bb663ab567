#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "debug-interface/Kernel.h"

namespace drossel {

class TThread;

/// What an evaluation aside hears: the kernel's answer to its call, at once or from its events.
using TAsideDone = std::function<void(vorn::TResult, const vorn::TEvalResultInfo&)>;

/// When an evaluation aside is asked of the kernel.
enum class TAsideTurn {
    /// At once: the kernel answers what is asked aside in order, between the evaluations under way.
    Now,
    /// Once the evaluations under way have ended, holding the debugger's evaluator until the answer has come, so that
    /// no other waits meanwhile; nothing is heard when the thread or its debugger has gone by then.
    AfterEvaluations,
};

/// Evaluates an expression in the thread's scope without side effects and without waiting, shown as `formats` ask:
/// the one way in which the engine evaluates aside.
void EvaluateAside(TThread& thread, std::string expression, TAsideDone done, std::string formats = {},
                   TAsideTurn turn = TAsideTurn::Now);

/// Evaluation in the current thread's scope, without side effects and aside from what the user evaluates: the CPU
/// view's addresses and values, and the dialogs that check what is typed. Without a current thread each fails at once.
class TAsideEvaluation {
public:
    explicit TAsideEvaluation(std::function<TThread*()> currentThread) : FCurrentThread(std::move(currentThread)) {}

    /// The address that an expression of the CPU view stands for: its value's address, or its text read as one.
    std::optional<vorn::TProcAddr> EvaluateGotoAddress(std::string_view expression, std::string& errorMsg);
    /// As EvaluateGotoAddress, without waiting: `done` hears the address, else why there is none.
    void EvaluateGotoAddressLater(std::string_view expression,
                                  std::function<void(std::optional<vorn::TProcAddr>, std::string)> done);
    /// Evaluates an expression, shown as `formats` ask: `done` hears what the kernel answered to this call, at once
    /// or from its events.
    void EvaluateLater(std::string expression, TAsideDone done, std::string_view formats = {});

private:
    std::function<TThread*()> FCurrentThread;
};

}  // namespace drossel
