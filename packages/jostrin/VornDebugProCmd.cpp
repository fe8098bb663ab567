#include "jostrin/VornDebugProCmd.h"

#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "jostrin/DbgInsp.h"
#include "jostrin/VornInspector.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/services/IDEIntf.h"

namespace jostrin {
namespace {

TEventBase::THandlerId FStartupHandler = 0;

constexpr TDebuggerExpressionInspector::TOptions CreatorOptions{
    .PrefetchSubInspectors = true, .GroupAncestors = true, .UseVisualizer = true};

// A value that a custom inspector is enabled for is shown with that inspector.
TOTAEvaluateResult CreateExpressionInspector(std::string_view expression, std::string_view fileName, int line,
                                             Ref<IOTAExpressionInspector>& inspector) {
    TOTAEvaluateResult result;
    inspector = TDebuggerExpressionInspector::Create(expression, result, CreatorOptions, fileName, line);
    if (tavrin::DebugMgr)
        inspector = tavrin::UseCustomInspector(tavrin::DebugMgr->DebuggerVisualizers, expression,
                                               std::move(inspector), result);
    return result;
}

bool ProcessRunning(drossel::TDebugger& debugger) {
    const TOTAProcessState state = debugger.CurrentProcess()->GetProcessState();
    return state == TOTAProcessState::Running || state == TOTAProcessState::Stopping;
}

void InspectExpression(std::string_view expression, const vorn::TCodePos& position) {
    if (expression.empty())
        ShowInspector(nullptr, NoPoint);
    else
        Inspect(expression, nullptr, position, true);
}

}  // namespace

void AssignInspectHooks() {
    // Inspecting at the editor's caret is offered from now on.
    if (tavrin::DebugMgr)
        tavrin::DebugMgr->OnCanInspectQuery = [] { return true; };
    drossel::OnInspect = [](drossel::TDebugger&, std::string_view, std::string_view expression, int) {
        InspectExpression(expression, {});
    };
    drossel::OnInspectAtSource = [](drossel::TDebugger& debugger, std::string_view fileName,
                                    std::string_view expression, int line) {
        if (!debugger.CurrentProcess() || ProcessRunning(debugger))
            return;
        vorn::TCodePos position = debugger.GetCodePos(fileName, line);
        if (position.FileIndex == 0)
            position = {};
        InspectExpression(expression, position);
    };
    drossel::OnInspectVornInsp = [](const Ref<vorn::IVornInspect>& inspect) {
        CreateDebugInspector(inspect, nullptr, {}, NoPoint, 0, false);
    };
    drossel::OnInspectInspector = [](drossel::TDebugger&, const Ref<IOTAExpressionInspector>& inspector) {
        CreateDebugInspector(inspector, nullptr, {}, NoPoint, 0, false);
    };
    drossel::OnCreateInspector = [](std::string_view, std::string_view expression, int,
                                    Ref<IOTAExpressionInspector>& inspector) {
        return CreateExpressionInspector(expression, {}, 0, inspector);
    };
    drossel::OnCreateInspectorAtSource = [](std::string_view fileName, std::string_view expression, int line,
                                            Ref<IOTAExpressionInspector>& inspector) {
        return CreateExpressionInspector(expression, fileName, line, inspector);
    };
    // The frame comes as the line.
    drossel::OnCreateLocalsInspector = [](std::string_view, std::string_view, int initialFrame,
                                          Ref<IOTAExpressionInspector>& inspector) {
        TOTAEvaluateResult result;
        inspector = TDebuggerExpressionInspector::Create({}, result, CreatorOptions, {}, 0, true, initialFrame);
        return result;
    };
}

void ClearInspectHooks() {
    if (tavrin::DebugMgr)
        tavrin::DebugMgr->OnCanInspectQuery = nullptr;
    drossel::OnInspect = nullptr;
    drossel::OnInspectAtSource = nullptr;
    drossel::OnInspectVornInsp = nullptr;
    drossel::OnInspectInspector = nullptr;
    drossel::OnCreateInspector = nullptr;
    drossel::OnCreateInspectorAtSource = nullptr;
    drossel::OnCreateLocalsInspector = nullptr;
}

void IDERegisterDebugProCmd() {
    if (!FStartupHandler)
        FStartupHandler = tavrin::MainFormCreated().Add([] { AssignInspectHooks(); });
}

void DoneDebugProCmd() {
    if (FStartupHandler)
        tavrin::MainFormCreated().Remove(FStartupHandler);
    FStartupHandler = 0;
    ClearInspectHooks();
}

}  // namespace jostrin
