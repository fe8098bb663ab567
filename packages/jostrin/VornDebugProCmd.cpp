#include "jostrin/VornDebugProCmd.h"

#include <QPointer>

#include "base/Format.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "jostrin/DbgInsp.h"
#include "jostrin/VornInspector.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/CallStac.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"

namespace jostrin {
namespace {

TEventBase::THandlerId FStartupHandler = 0;

constexpr TDebuggerExpressionInspector::TOptions CreatorOptions{
    .PrefetchSubInspectors = true, .GroupAncestors = true, .UseVisualizer = true};

/// For the IDE's own windows, which go on from the inspector's notices rather than wait.
constexpr TDebuggerExpressionInspector::TOptions WindowOptions{
    .PrefetchSubInspectors = true, .GroupAncestors = true, .UseVisualizer = true, .AnswerLater = true};

// A value that a custom inspector is enabled for is shown with that inspector.
TOTAEvaluateResult CreateExpressionInspector(std::string_view expression, std::string_view fileName, int line,
                                             Ref<IOTAExpressionInspector>& inspector,
                                             const TDebuggerExpressionInspector::TOptions& options = CreatorOptions) {
    TOTAEvaluateResult result;
    inspector = TDebuggerExpressionInspector::Create(expression, result, options, fileName, line);
    if (tavrin::DebugMgr)
        inspector = tavrin::UseCustomInspector(tavrin::DebugMgr->DebuggerVisualizers, expression,
                                               std::move(inspector), result);
    return result;
}

bool ProcessRunning(drossel::TDebugger& debugger) {
    const TOTAProcessState state = debugger.ProcessList().Current()->GetProcessState();
    return state == TOTAProcessState::Running || state == TOTAProcessState::Stopping;
}

/// Whether the current process has ended: it stays the current one until the kernel lets it go.
bool ProcessEnded(drossel::TDebugger& debugger) {
    return debugger.ProcessList().Current()->GetProcessState() == TOTAProcessState::Terminated;
}

void InspectExpression(std::string_view expression, const vorn::TCodePos& position) {
    if (expression.empty())
        ShowInspector(nullptr, NoPoint);
    else
        Inspect(expression, nullptr, position, true);
}

/// The debugger engine's inspections open this package's windows.
class TInspectorWindows : public drossel::IDebuggerInspectors {
public:
    void Inspect(drossel::TDebugger&, std::string_view expression) override { InspectExpression(expression, {}); }
    void InspectAtSource(drossel::TDebugger& debugger, std::string_view fileName, std::string_view expression,
                         int line) override {
        if (!debugger.ProcessList().Current() || ProcessRunning(debugger))
            return;
        vorn::TCodePos position = debugger.Frames().GetCodePos(fileName, line);
        if (position.FileIndex == 0)
            position = {};
        InspectExpression(expression, position);
    }
    void InspectInspector(drossel::TDebugger&, const Ref<IOTAExpressionInspector>& inspector) override {
        CreateDebugInspector(inspector, nullptr, {}, NoPoint, 0, false);
    }
    void InspectKernelInspector(const Ref<vorn::IVornInspect>& inspect) override {
        CreateDebugInspector(inspect, nullptr, {}, NoPoint, 0, false);
    }
    TOTAEvaluateResult CreateInspector(std::string_view expression, Ref<IOTAExpressionInspector>& inspector) override {
        return CreateExpressionInspector(expression, {}, 0, inspector);
    }
    TOTAEvaluateResult CreateInspectorAtSource(std::string_view fileName, std::string_view expression, int line,
                                               Ref<IOTAExpressionInspector>& inspector) override {
        return CreateExpressionInspector(expression, fileName, line, inspector);
    }
    TOTAEvaluateResult CreateInspectorLater(std::string_view fileName, std::string_view expression, int line,
                                            Ref<IOTAExpressionInspector>& inspector) override {
        return CreateExpressionInspector(expression, fileName, line, inspector, WindowOptions);
    }
    TOTAEvaluateResult CreateLocalsInspector(int frame, Ref<IOTAExpressionInspector>& inspector) override {
        TOTAEvaluateResult result;
        inspector = TDebuggerExpressionInspector::Create({}, result, CreatorOptions, {}, 0, true, frame);
        return result;
    }
};

tavrin::TOTAExtensionSlot FServiceSlot, FLocalsSlot;

/// The window that shows the locals of a frame of the call stack, while it is open.
QPointer<TDebugInspector> FLocalsWindow;

void ViewLocals(int frame, bool focus);

/// The locals of the frame in the window, or in a new one without.
void LocalsIn(int frame, TDebugInspector* window, bool focus) {
    TOTAEvaluateResult result;
    const auto inspector = TDebuggerExpressionInspector::Create({}, result, WindowOptions, {}, 0, true, frame);
    if (result == TOTAEvaluateResult::Busy) {
        // The watches are being read, as after a frame is chosen: the locals are read once they are in, unless the
        // program they were asked of has gone or runs on by then.
        drossel::TDebugger* debugger = CurrentEngineDebugger();
        drossel::TProcess* current = debugger ? debugger->ProcessList().Current() : nullptr;
        const TWeak<drossel::TProcess> process = current ? TWeak<drossel::TProcess>(current) : nullptr;
        const QPointer<TDebugInspector> into = window;
        const bool intoWindow = window != nullptr;
        const auto retry = [frame, focus, process, into, intoWindow] {
            auto& queue = tavrin::DebugMgr->DebuggerActionQueue;
            queue.Add(&queue, Format("ViewLocals %d %d %d", frame, focus, intoWindow),
                      [frame, focus, process, into, intoWindow] {
                          drossel::TDebugger* now = CurrentEngineDebugger();
                          if (!process || !now || now->ProcessList().Current() != process.Get() ||
                              ProcessRunning(*now) || ProcessEnded(*now))
                              return;
                          // A window closed meanwhile asks for none; without one, the locals window may have opened
                          // meanwhile.
                          if (intoWindow && into)
                              LocalsIn(frame, into.data(), focus);
                          else if (!intoWindow)
                              ViewLocals(frame, focus);
                      });
        };
        // Asked again once the evaluation is over, rather than at every turn while it goes on.
        drossel::TThread* thread = current ? current->CurrentThread() : nullptr;
        CountBusyRetry();
        if (!thread || thread->WhenEvaluatorFree(retry))
            retry();
        return;
    }
    FLocalsWindow = CreateDebugInspector(Ref<IOTAExpressionInspector>(inspector), window, {}, NoPoint, 0, false);
    if (focus && FLocalsWindow)
        FLocalsWindow->Activate();
}

/// The call stack's locals view: "View Locals" opens the window, or brings it to the front; a frame chosen with the
/// window open shows its locals there.
void ViewLocals(int frame, bool focus) {
    TDebugInspector* window = FLocalsWindow.data();
    if (!window && !focus)
        return;
    LocalsIn(frame, window, focus);
}

class TCallStackLocals : public tavrin::ICallStackLocals {
public:
    void ViewLocals(int frame, bool focus) override { jostrin::ViewLocals(frame, focus); }
};

}  // namespace

namespace {

/// Whether the query is this package's own, which it then takes back.
bool FCanInspectAssigned = false;

}  // namespace

void ShowLocals(int frame, TDebugInspector& window) {
    LocalsIn(frame, &window, false);
}

void AssignInspectHooks() {
    // Inspecting at the editor's caret is offered from now on, as far as the host has not said already when.
    if (tavrin::DebugMgr && !tavrin::DebugMgr->OnCanInspectQuery) {
        tavrin::DebugMgr->OnCanInspectQuery = [] { return true; };
        FCanInspectAssigned = true;
    }
    if (!FServiceSlot.Added())
        FServiceSlot.Add(New<TInspectorWindows>());
}

void ClearInspectHooks() {
    if (std::exchange(FCanInspectAssigned, false) && tavrin::DebugMgr)
        tavrin::DebugMgr->OnCanInspectQuery = nullptr;
    FServiceSlot.Remove();
}

void IDERegisterDebugProCmd() {
    if (!FLocalsSlot.Added())
        FLocalsSlot.Add(New<TCallStackLocals>());
    // A package that loads once the window has shown finds it made.
    if (tavrin::QuorvelIDE)
        AssignInspectHooks();
    else if (!FStartupHandler)
        FStartupHandler = tavrin::MainFormCreated().Add([] { AssignInspectHooks(); });
}

void DoneDebugProCmd() {
    if (FStartupHandler)
        tavrin::MainFormCreated().Remove(FStartupHandler);
    FStartupHandler = 0;
    FLocalsSlot.Remove();
    ClearInspectHooks();
}

}  // namespace jostrin
