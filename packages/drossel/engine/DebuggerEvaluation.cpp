/*
 * Evaluates expressions by one of two routes: the current thread if there is one, else a session
 * of the kernel. Evaluate answers at once or reports Deferred, EvaluateLater passes the answer to
 * a callback, and PrepareEvaluator tells whether the caller has to wait first. A session that
 * cannot be had throws, and each method turns that into an ordinary answer.
 */
#include "drossel/engine/DebuggerEvaluation.h"

#include "base/Errors.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/Thread.h"

namespace drossel {

TOTAEvaluation TDebuggerEvaluation::Evaluate(const TOTAEvaluateRequest& request) {
    if (TThread* thread = FHost.CurrentThread())
        return thread->Evaluate(request);
    TOTAEvaluation evaluation;
    vorn::TDebugKernel* kernel = DebuggerKernel();
    // Without a kernel the caller gets a default evaluation with no text set.
    if (!kernel)
        return evaluation;
    bool canModify = false;
    vorn::TProcAddr address;
    uint32_t size = 0;
    // Starts as a failure, so only a call that sets it to 0 can give Ok.
    int32_t returnCode = 1;
    Ref<vorn::IVornSession> session;
    try {
        session = kernel->GetVornSession();
    } catch (const Exception& e) {
        evaluation.Text = e.Message();
        return evaluation;
    }
    const vorn::TResult result =
        session->Evaluate(request.Expression, evaluation.Text, canModify, vorn::TSideEffects::None,
                                   request.FormatSpecifiers, address, size, returnCode);
    // Must come before the return code is judged: a code still at 1 would turn a pending answer
    // into Error.
    if (vorn::IsDeferred(result)) {
        evaluation.Result = TOTAEvaluateResult::Deferred;
        evaluation.Text.clear();
        return evaluation;
    }
    // A failed call may leave the return code unset: it is a failure all the same.
    if (!vorn::IsOk(result))
        returnCode = 1;
    evaluation.Result = returnCode == 0 ? TOTAEvaluateResult::Ok : TOTAEvaluateResult::Error;
    evaluation.ReturnCode = returnCode;
    evaluation.CanModify = canModify;
    evaluation.Address = vorn::GetFlatAddr(address);
    evaluation.Size = size;
    return evaluation;
}

void TDebuggerEvaluation::EvaluateLater(const TOTAEvaluateRequest& request,
                                        std::function<void(const TOTAEvaluation&)> done) {
    vorn::TDebugKernel* kernel = DebuggerKernel();
    // Both cases can be answered at once, so done runs before this method returns.
    if (FHost.CurrentThread() || !kernel)
        return done(Evaluate(request));
    Ref<vorn::IVornSession> session;
    try {
        session = kernel->GetVornSession();
    } catch (const Exception& e) {
        return done({.Text = e.Message()});
    }
    // The callback may run after the debugger is gone, so it holds a weak reference and no this;
    // done is then never called. The answer carries only result, text and return code, leaving
    // CanModify, Address and Size at their defaults.
    session->EvaluateLater(request.Expression, request.FormatSpecifiers,
                           [owner = TWeak<TObject>(FHost.Owner), done = std::move(done)](const auto& value) {
                               if (!owner)
                                   return;
                               // A failed call may leave the return code unset: it is a failure all the same.
                               const int returnCode = vorn::IsOk(value.Result) ? value.ReturnCode : 1;
                               done({.Result = returnCode == 0 ? TOTAEvaluateResult::Ok : TOTAEvaluateResult::Error,
                                     .Text = value.Text,
                                     .ReturnCode = returnCode});
                           });
}

// When this returns true, on the paths that ask no session, ready is dropped uncalled, so a caller
// should wait only after false.
bool TDebuggerEvaluation::PrepareEvaluator(std::function<void()> ready) {
    if (FHost.CurrentThread())
        return true;
    vorn::TDebugKernel* kernel = DebuggerKernel();
    if (!kernel)
        return true;
    Ref<vorn::IVornSession> session;
    try {
        session = kernel->GetVornSession();
    } catch (const Exception&) {
        // Evaluate tells why.
        return true;
    }
    return session->PrepareEvaluator([owner = TWeak<TObject>(FHost.Owner), ready = std::move(ready)] {
        // An empty ready is allowed and simply not called.
        if (owner && ready)
            ready();
    });
}

}  // namespace drossel
