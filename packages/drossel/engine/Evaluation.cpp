/*
 * Evaluates expressions for a debugger and passes its inspections to the inspector service. With a
 * current thread, evaluation belongs to that thread; without one, the kernel's session evaluates
 * with no process context. PrepareEvaluator tells whether that session can evaluate yet, Evaluate
 * answers at once, and EvaluateLater answers through a callback. Failure to get a session is
 * caught in all three, so it reaches the caller as a result and not as an exception.
 */
#include "base/Format.h"
#include "base/Threads.h"
#include "plugin-api/Services.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Thread.h"

namespace drossel {

// Evaluation

TOTAEvaluation TDebugger::Evaluate(const TOTAEvaluateRequest& request) {
    if (TThread* thread = CurrentThread())
        return thread->Evaluate(request);
    TOTAEvaluation evaluation;
    vorn::TDebugKernel* kernel = DebuggerKernel();
    // Without a kernel the evaluation goes back as it was built, with no message.
    if (!kernel)
        return evaluation;
    bool canModify = false;
    vorn::TProcAddr address;
    uint32_t size = 0;
    // Starts as a failure, so a call that never sets it does not pass for a success.
    int32_t returnCode = 1;
    Ref<vorn::IVornSession> session;
    try {
        session = kernel->GetVornSession();
    } catch (const Exception& e) {
        // The reason becomes the text, where the caller would otherwise find the value.
        evaluation.Text = e.Message();
        return evaluation;
    }
    const vorn::TResult result =
        session->Evaluate(request.Expression, evaluation.Text, canModify, vorn::TSideEffects::None,
                                   request.FormatSpecifiers, address, size, returnCode);
    // Tested before the return code is looked at, since a deferred answer is neither a success nor
    // an error. The text is cleared so that nothing left in it is taken for a value.
    if (vorn::IsDeferred(result)) {
        evaluation.Result = TOTAEvaluateResult::Deferred;
        evaluation.Text.clear();
        return evaluation;
    }
    // A failed call may leave the return code unset: it is a failure all the same.
    if (!vorn::IsOk(result))
        returnCode = 1;
    // Only a good call with return code 0 is Ok. A good call with code 5 gives Error and keeps the
    // 5; a failed call with code 0 was set to 1 above and gives Error too.
    evaluation.Result = returnCode == 0 ? TOTAEvaluateResult::Ok : TOTAEvaluateResult::Error;
    evaluation.ReturnCode = returnCode;
    evaluation.CanModify = canModify;
    evaluation.Address = vorn::GetFlatAddr(address);
    evaluation.Size = size;
    return evaluation;
}

// The callback may run before this returns, when a thread, a missing kernel or a failed session
// decides the answer, or later from the session. Callers must be ready for both.
void TDebugger::EvaluateLater(const TOTAEvaluateRequest& request, std::function<void(const TOTAEvaluation&)> done) {
    vorn::TDebugKernel* kernel = DebuggerKernel();
    if (CurrentThread() || !kernel)
        return done(Evaluate(request));
    Ref<vorn::IVornSession> session;
    try {
        session = kernel->GetVornSession();
    } catch (const Exception& e) {
        return done({.Text = e.Message()});
    }
    // The debugger is held weakly: if it is gone when the value comes, done is not called at all.
    // A later answer carries only result, text and return code; address, size and CanModify keep
    // their defaults.
    session->EvaluateLater(request.Expression, request.FormatSpecifiers,
                           [self = TWeak<TDebugger>(this), done = std::move(done)](const auto& value) {
                               if (!self)
                                   return;
                               // A failed call may leave the return code unset: it is a failure all the same.
                               const int returnCode = vorn::IsOk(value.Result) ? value.ReturnCode : 1;
                               done({.Result = returnCode == 0 ? TOTAEvaluateResult::Ok : TOTAEvaluateResult::Error,
                                     .Text = value.Text,
                                     .ReturnCode = returnCode});
                           });
}

// True means that Evaluate can be called now. On the paths that return it before reaching the
// session, ready is dropped without being called, so the caller must go on by itself.
bool TDebugger::PrepareEvaluator(std::function<void()> ready) {
    if (CurrentThread())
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
    // The wrapper allows for an empty ready and for a debugger that is gone by the time the
    // evaluator is prepared.
    return session->PrepareEvaluator([self = TWeak<TDebugger>(this), ready = std::move(ready)] {
        if (self && ready)
            ready();
    });
}

// Inspectors come from their own package, through its service.

TOTAEvaluateResult TDebugger::CreateInspector(std::string_view expression, Ref<IOTAExpressionInspector>& inspector) {
    // Cleared before the lookup, so no inspector from an earlier call survives an error.
    inspector = nullptr;
    const auto inspectors = Service<IDebuggerInspectors>();
    return inspectors ? inspectors->CreateInspector(expression, inspector) : TOTAEvaluateResult::Error;
}

TOTAEvaluateResult TDebugger::CreateInspectorAtSource(std::string_view expression, std::string_view fileName,
                                                      int line, Ref<IOTAExpressionInspector>& inspector) {
    inspector = nullptr;
    const auto inspectors = Service<IDebuggerInspectors>();
    // File name and expression change places here: the service expects the file name first.
    return inspectors ? inspectors->CreateInspectorAtSource(fileName, expression, line, inspector)
                      : TOTAEvaluateResult::Error;
}

TOTAEvaluateResult TDebugger::CreateInspectorLater(std::string_view expression, std::string_view fileName, int line,
                                                   Ref<IOTAExpressionInspector>& inspector) {
    inspector = nullptr;
    const auto inspectors = Service<IDebuggerInspectors>();
    return inspectors ? inspectors->CreateInspectorLater(fileName, expression, line, inspector)
                      : TOTAEvaluateResult::Error;
}

TOTAEvaluateResult TDebugger::CreateLocalsInspector(int frame, Ref<IOTAExpressionInspector>& inspector) {
    inspector = nullptr;
    const auto inspectors = Service<IDebuggerInspectors>();
    // The frame number goes to the service unchanged; no check is made of it here.
    return inspectors ? inspectors->CreateLocalsInspector(frame, inspector) : TOTAEvaluateResult::Error;
}

void TDebugger::Inspect(std::string_view expression) {
    if (const auto inspectors = Service<IDebuggerInspectors>())
        inspectors->Inspect(*this, expression);
}

void TDebugger::InspectAtSource(std::string_view expression, std::string_view fileName, int line) {
    // The same change of order as in CreateInspectorAtSource.
    if (const auto inspectors = Service<IDebuggerInspectors>())
        inspectors->InspectAtSource(*this, fileName, expression, line);
}

void TDebugger::InspectInspector(const Ref<IOTAExpressionInspector>& inspector) {
    // Needs both the service and an inspector; a null inspector is ignored.
    if (const auto inspectors = Service<IDebuggerInspectors>(); inspectors && inspector)
        inspectors->InspectInspector(*this, inspector);
}

void TDebugger::InspectKernelInspector(const Ref<vorn::IVornInspect>& inspect) {
    // The service receives just the walk, without this debugger.
    if (const auto inspectors = Service<IDebuggerInspectors>(); inspectors && inspect)
        inspectors->InspectKernelInspector(inspect);
}

}  // namespace drossel
