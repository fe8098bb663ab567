#include "base/Format.h"
#include "base/Threads.h"
#include "plugin-api/Services.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Thread.h"

namespace drossel {

// Inspectors come from their own package, through its service.

TOTAEvaluateResult TDebugger::CreateInspector(std::string_view expression, Ref<IOTAExpressionInspector>& inspector) {
    inspector = nullptr;
    const auto inspectors = Service<IDebuggerInspectors>();
    return inspectors ? inspectors->CreateInspector(expression, inspector) : TOTAEvaluateResult::Error;
}

TOTAEvaluateResult TDebugger::CreateInspectorAtSource(std::string_view expression, std::string_view fileName,
                                                      int line, Ref<IOTAExpressionInspector>& inspector) {
    inspector = nullptr;
    const auto inspectors = Service<IDebuggerInspectors>();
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
    return inspectors ? inspectors->CreateLocalsInspector(frame, inspector) : TOTAEvaluateResult::Error;
}

void TDebugger::Inspect(std::string_view expression) {
    if (const auto inspectors = Service<IDebuggerInspectors>())
        inspectors->Inspect(*this, expression);
}

void TDebugger::InspectAtSource(std::string_view expression, std::string_view fileName, int line) {
    if (const auto inspectors = Service<IDebuggerInspectors>())
        inspectors->InspectAtSource(*this, fileName, expression, line);
}

void TDebugger::InspectInspector(const Ref<IOTAExpressionInspector>& inspector) {
    if (const auto inspectors = Service<IDebuggerInspectors>(); inspectors && inspector)
        inspectors->InspectInspector(*this, inspector);
}

void TDebugger::InspectKernelInspector(const Ref<vorn::IVornInspect>& inspect) {
    if (const auto inspectors = Service<IDebuggerInspectors>(); inspectors && inspect)
        inspectors->InspectKernelInspector(inspect);
}

}  // namespace drossel
