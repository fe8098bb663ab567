/*
 * Evaluates expressions without side effects and hands the answer to a callback, or turns it into
 * an address. GotoAddressOf holds the rules for an address and serves both the waiting and the
 * non-waiting form, so the two agree. The non-waiting form goes through EvaluateLater, which picks
 * the current thread, to EvaluateAside, which asks the kernel and answers at once or from a
 * handler on the kernel's completion event. A callback may therefore run before the call that was
 * given it returns.
 */
#include "drossel/engine/AsideEvaluation.h"

#include "base/Format.h"
#include "debug-interface/KernelHolder.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/Thread.h"

namespace drossel {
namespace {

/// The address that an evaluated expression stands for: its value's address, or its text read as one.
std::optional<vorn::TProcAddr> GotoAddressOf(std::string_view expression, vorn::TResult result,
                                             vorn::TEvalResultInfo info, std::string& errorMsg) {
    const std::string failed = Format("Unable to get address of '%s'", expression);
    // A deferred result has no value to read yet, so it ends here as a failure.
    if (vorn::IsDeferred(result)) {
        errorMsg = failed;
        return std::nullopt;
    }
    // A failed call whose return code still says 0 must not have its result text read as an
    // address.
    if (!vorn::IsOk(result) && info.ReturnCode == 0)
        info.ReturnCode = 1;
    try {
        if (info.ReturnCode == 0) {
            if (vorn::IsActualAddr(info.Address))
                return info.Address;
            std::string text = info.Result.substr(0, 255);
            // Turns the forms with a colon into hexadecimal text: both "0:1F" and ":1F" become
            // "$1F".
            if (text.size() > 1 && text[1] == ':')
                text = "$" + text.substr(2);
            else if (!text.empty() && text[0] == ':')
                text[0] = '$';
            return vorn::StringToAddr(text);
        }
        // What does not evaluate may itself be an address in text, such as "$401000".
        return vorn::StringToAddr(expression);
    } catch (const vorn::EAddressTooLarge& error) {
        errorMsg = error.Message();
        return std::nullopt;
    } catch (const Exception&) {
        // A value that is no address gets the general message; a failed evaluation gets the
        // evaluator's own text.
        errorMsg = info.ReturnCode == 0 ? failed : info.Result;
        return std::nullopt;
    }
}

}  // namespace

std::optional<vorn::TProcAddr> TAsideEvaluation::EvaluateGotoAddress(std::string_view expression,
                                                                     std::string& errorMsg) {
    TThread* thread = FCurrentThread();
    if (!thread) {
        errorMsg = Format("Unable to get address of '%s'", expression);
        return std::nullopt;
    }
    vorn::TEvalResultInfo info;
    info.ReturnCode = 1;
    const vorn::TResult result = thread->VornThread().Evaluate(expression, "", vorn::TSideEffects::None, {}, info);
    return GotoAddressOf(expression, result, info, errorMsg);
}

void TAsideEvaluation::EvaluateGotoAddressLater(std::string_view expression,
                                                std::function<void(std::optional<vorn::TProcAddr>, std::string)> done) {
    // The callback takes its own copy of the expression, as the caller's text may be gone when the
    // answer comes.
    EvaluateLater(std::string(expression), [expression = std::string(expression), done = std::move(done)](
                                               vorn::TResult result, const vorn::TEvalResultInfo& info) {
        std::string error;
        const auto address = GotoAddressOf(expression, result, info, error);
        done(address, error);
    });
}

void TAsideEvaluation::EvaluateLater(std::string expression, TAsideDone done, std::string_view formats) {
    if (TThread* thread = FCurrentThread())
        return EvaluateAside(*thread, std::move(expression), std::move(done), std::string(formats));
    vorn::TEvalResultInfo info;
    info.ReturnCode = 1;
    done(vorn::ErrorResult(vorn::TKernelError::InvalidRequest), info);
}

void EvaluateAside(TThread& thread, std::string expression, TAsideDone done, std::string formats, TAsideTurn turn) {
    const bool afterOthers = turn == TAsideTurn::AfterEvaluations;
    // When the evaluator is busy, the whole call is made again once it is free. The arguments are
    // copied, not moved, because the code below needs them when it is free already.
    if (afterOthers && !thread.WhenEvaluatorFree([self = TWeak<TThread>(&thread), expression, done, formats] {
            if (TThread* alive = self.Get())
                EvaluateAside(*alive, expression, done, formats, TAsideTurn::AfterEvaluations);
        }))
        return;
    vorn::TEvalResultInfo info;
    info.ReturnCode = 1;
    vorn::TDebugKernel* kernel = DebuggerKernel();
    if (!kernel)
        return done(vorn::ErrorResult(vorn::TKernelError::InvalidRequest), info);
    const vorn::TResult result =
        thread.VornThread().EvaluateAside(expression, formats, vorn::TSideEffects::None, {}, info);
    if (!vorn::IsDeferred(result))
        return done(result, info);
    // The evaluator is locked only after a deferral, so an answer given at once leaves nothing to
    // unlock.
    IProcessDebugger* holder = afterOthers && thread.Process() ? thread.Process()->Debugger() : nullptr;
    if (holder)
        holder->Evaluator().Lock();
    // The answer comes as the completion of its own call; work asked aside meanwhile waits in order behind it.
    const auto call = static_cast<int32_t>(vorn::DeferredApiNum(result));
    // The handler has to know its own id to take itself off, but Add returns the id only after the
    // handler is built; hence the shared place for it.
    auto handler = std::make_shared<TEventBase::THandlerId>();
    *handler = kernel->EvApiComplete.Add([handler, call, done = std::move(done), held = TWeak<IProcessDebugger>(holder),
                                          locked = holder != nullptr](vorn::TErrInfo& completion) {
        if (completion.ErrNum != call || completion.Kind != vorn::TErrInfoKind::EvalResult)
            return;
        if (vorn::TDebugKernel* kernel = DebuggerKernel())
            kernel->EvApiComplete.Remove(*handler);
        // `locked` tells a debugger that has gone from one that was never held, as the weak
        // pointer is null in both cases.
        if (locked) {
            IProcessDebugger* debugger = held.Get();
            if (!debugger)
                return;
            debugger->Evaluator().Unlock();
        }
        // After a deferral the call counts as Ok; whether the expression failed is told by the
        // return code in the result.
        done(vorn::Ok, completion.EvalResult);
    });
}

}  // namespace drossel
