/*
 * Passes each inspection of a debugger on to the inspector service, which is looked up anew for
 * every request. The requests that make an inspector return the service's result, and those that
 * open a window return nothing. No inspector or service is kept here between calls.
 */
#include "drossel/engine/DebuggerInspectors.h"

#include "plugin-api/Services.h"
#include "tavrin/services/packages/IDEPackages.h"

namespace drossel {
namespace {

/// Inspectors come from their own package, through its service; a package that waits to be needed loads first.
auto Inspectors() {
    // Loading must come before the lookup, or the first request would find no service while the
    // package still waits.
    tavrin::LoadIDEPackagesWhenNeeded();
    return Service<IDebuggerInspectors>();
}

}  // namespace

bool TDebuggerInspectors::QueryDelegates(TInterfaceQuery& query) {
    return query.Ask(&FOwner);
}

TOTAEvaluateResult TDebuggerInspectors::CreateInspector(std::string_view expression,
                                                        Ref<IOTAExpressionInspector>& inspector) {
    // Cleared first, so that an error leaves the caller with null and not with an inspector from
    // an earlier call.
    inspector = nullptr;
    const auto inspectors = Inspectors();
    return inspectors ? inspectors->CreateInspector(expression, inspector) : TOTAEvaluateResult::Error;
}

TOTAEvaluateResult TDebuggerInspectors::CreateInspectorAtSource(std::string_view expression, std::string_view fileName,
                                                                int line, Ref<IOTAExpressionInspector>& inspector) {
    inspector = nullptr;
    const auto inspectors = Inspectors();
    // The service takes the file name before the expression, the reverse of this method. Both are
    // string views, so the compiler would not notice a swap.
    return inspectors ? inspectors->CreateInspectorAtSource(fileName, expression, line, inspector)
                      : TOTAEvaluateResult::Error;
}

TOTAEvaluateResult TDebuggerInspectors::CreateInspectorLater(std::string_view expression, std::string_view fileName,
                                                             int line, Ref<IOTAExpressionInspector>& inspector) {
    inspector = nullptr;
    const auto inspectors = Inspectors();
    // A service that does not override this call answers it through its CreateInspectorAtSource.
    return inspectors ? inspectors->CreateInspectorLater(fileName, expression, line, inspector)
                      : TOTAEvaluateResult::Error;
}

TOTAEvaluateResult TDebuggerInspectors::CreateLocalsInspector(int frame, Ref<IOTAExpressionInspector>& inspector) {
    inspector = nullptr;
    const auto inspectors = Inspectors();
    return inspectors ? inspectors->CreateLocalsInspector(frame, inspector) : TOTAEvaluateResult::Error;
}

void TDebuggerInspectors::Inspect(std::string_view expression) {
    if (const auto inspectors = Inspectors())
        inspectors->Inspect(FDebugger, expression);
}

void TDebuggerInspectors::InspectAtSource(std::string_view expression, std::string_view fileName, int line) {
    if (const auto inspectors = Inspectors())
        inspectors->InspectAtSource(FDebugger, fileName, expression, line);
}

void TDebuggerInspectors::InspectInspector(const Ref<IOTAExpressionInspector>& inspector) {
    // The lookup runs before the null test, so even a null inspector can cause the package to
    // load.
    if (const auto inspectors = Inspectors(); inspectors && inspector)
        inspectors->InspectInspector(FDebugger, inspector);
}

void TDebuggerInspectors::InspectKernelInspector(const Ref<vorn::IVornInspect>& inspect) {
    // Unlike the other windows, this one is opened without naming the debugger.
    if (const auto inspectors = Inspectors(); inspectors && inspect)
        inspectors->InspectKernelInspector(inspect);
}

}  // namespace drossel
