#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "debug-kernel/Kernel.h"

namespace drossel {

class TThread;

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
    void EvaluateLater(std::string expression, std::function<void(vorn::TResult, const vorn::TEvalResultInfo&)> done,
                       std::string_view formats = {});

private:
    std::function<TThread*()> FCurrentThread;
};

}  // namespace drossel
