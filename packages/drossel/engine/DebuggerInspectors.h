#pragma once

#include <string_view>

#include "plugin-api/DebuggerAbilities.h"

namespace vorn {
struct IVornInspect;
}

namespace drossel {

class TDebugger;

/// The inspector windows, which the inspector package offers through `Service<IDebuggerInspectors>()` once the main
/// window exists. Without the service an inspection does nothing and making an inspector answers an error; a method
/// left as it is here does the same.
struct IDebuggerInspectors : virtual IInterface {
    /// An inspection at the current place.
    virtual void Inspect(TDebugger&, std::string_view /*expression*/) {}
    /// An inspection in the scope of a file and line.
    virtual void InspectAtSource(TDebugger&, std::string_view /*fileName*/, std::string_view /*expression*/,
                                 int /*line*/) {}
    /// Opens the window of an expression inspector that a caller already has.
    virtual void InspectInspector(TDebugger&, const Ref<IOTAExpressionInspector>& /*inspector*/) {}
    /// Opens a window on the kernel's walk over a value.
    virtual void InspectKernelInspector(const Ref<vorn::IVornInspect>& /*inspect*/) {}
    /// The making of an inspector, at the current place, in the scope of a file and line, or on the locals of a frame.
    virtual TOTAEvaluateResult CreateInspector(std::string_view /*expression*/, Ref<IOTAExpressionInspector>&) {
        return TOTAEvaluateResult::Error;
    }
    virtual TOTAEvaluateResult CreateInspectorAtSource(std::string_view /*fileName*/, std::string_view /*expression*/,
                                                       int /*line*/, Ref<IOTAExpressionInspector>&) {
        return TOTAEvaluateResult::Error;
    }
    virtual TOTAEvaluateResult CreateLocalsInspector(int /*frame*/, Ref<IOTAExpressionInspector>&) {
        return TOTAEvaluateResult::Error;
    }
    /// For the IDE's own windows: an inspector whose members' walks are not waited for (IOTADebuggerInspectorLater).
    virtual TOTAEvaluateResult CreateInspectorLater(std::string_view fileName, std::string_view expression, int line,
                                                    Ref<IOTAExpressionInspector>& inspector) {
        return CreateInspectorAtSource(fileName, expression, line, inspector);
    }
};

/// A debugger's inspections: it hands each request to the inspector windows' service. The debugger offers it as the
/// delegate that answers IOTADebuggerInspector and IOTADebuggerInspectorLater; it asks its debugger for every other
/// interface, and lives and dies with it.
class TDebuggerInspectors : public IOTADebuggerInspector, public IOTADebuggerInspectorLater {
public:
    /// owner is the debugger itself, which answers every other interface.
    TDebuggerInspectors(TDebugger& debugger, TObject& owner) : FDebugger(debugger), FOwner(owner) {}

    bool QueryDelegates(TInterfaceQuery& query) override;

    void Inspect(std::string_view expression) override;
    void InspectAtSource(std::string_view expression, std::string_view fileName, int line) override;
    void InspectInspector(const Ref<IOTAExpressionInspector>& inspector) override;
    /// A window on a walk of the kernel's own.
    void InspectKernelInspector(const Ref<vorn::IVornInspect>& inspect);
    TOTAEvaluateResult CreateInspector(std::string_view expression, Ref<IOTAExpressionInspector>& inspector) override;
    TOTAEvaluateResult CreateInspectorAtSource(std::string_view expression, std::string_view fileName, int line,
                                               Ref<IOTAExpressionInspector>& inspector) override;
    TOTAEvaluateResult CreateLocalsInspector(int frame, Ref<IOTAExpressionInspector>& inspector) override;
    TOTAEvaluateResult CreateInspectorLater(std::string_view expression, std::string_view fileName, int line,
                                            Ref<IOTAExpressionInspector>& inspector) override;

private:
    TDebugger& FDebugger;
    TObject& FOwner;
};

}  // namespace drossel
