#include "jostrin/DbgInsp.h"

#include <QPointer>

#include "base/Format.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Thread.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/VisualizerList.h"
#include "tavrin/debugger/views/ExprDlg.h"
#include "ui/Dialogs.h"

// Opening inspector windows: on an expression the user typed or pointed at, on a kernel's walk or on a plug-in's
// inspector, at once or once the kernel has read the value.
namespace jostrin {

namespace {

TDebugInspector* NewInspectorWindow(QPoint point, bool positionRelativeToEditPos) {
    auto* window = new TDebugInspector();
    window->SetPosition(point, positionRelativeToEditPos);
    return window;
}

/// Shows the inspector in the window; a window made for it that has nothing to show goes again.
TDebugInspector* Present(TDebugInspector* window, bool created, const Ref<IOTAExpressionInspector>& inspector,
                         std::string_view name, int selectIndex) {
    if (!window->SetData(inspector, name)) {
        if (created)
            window->CloseInspector();
        return created ? nullptr : window;
    }
    if (selectIndex != 0)
        window->SelectRow(selectIndex);
    window->Activate();
    return window;
}

/// Shows the kernel's answer on an expression in the window, or in a new one without a window.
void ShowInspection(std::string_view expression, const Ref<vorn::IVornInspect>& inspect, drossel::TThread& thread,
                    TDebugInspector* window, bool created, bool positionRelativeToEditPos) {
    if (inspect->GetError()) {
        ShowError(Format(ErrorInspecting, expression, inspect->GetErrorText()));
        inspect->Close();
        if (window && created)
            window->CloseInspector();
        return;
    }
    // The inspector owns the walk from here on.
    Ref<IOTAExpressionInspector> inspector(
        TDebuggerExpressionInspector::Wrap(inspect, thread, {.GroupAncestors = false, .AnswerLater = true}));
    // A plug-in's inspector enabled for the value's type shows it in place of the debugger's.
    if (tavrin::DebugMgr) {
        TOTAEvaluateResult result = TOTAEvaluateResult::Ok;
        inspector =
            tavrin::UseCustomInspector(tavrin::DebugMgr->DebuggerVisualizers, expression, std::move(inspector), result);
    }
    if (window)
        Present(window, created, inspector, {}, 0);
    else
        CreateDebugInspector(inspector, nullptr, {}, NoPoint, 0, positionRelativeToEditPos);
}

/// Shows the walk in the window once the kernel has read it; one that is unknown at its source line is walked again
/// where the program stands, as a walk that answers at once is.
void AwaitInspection(std::string_view expression, const Ref<vorn::IVornInspect>& inspect, drossel::TThread& engineThread,
                     TDebugInspector* window, bool created, bool atSourceLine) {
    window->AwaitKernel(
        inspect,
        [expression = std::string(expression), inspect, thread = TWeak(&engineThread), window, created,
         atSourceLine] {
            drossel::TThread* alive = thread.Get();
            if (!alive)
                return;
            if (inspect->GetError() && atSourceLine) {
                inspect->Close();
                Ref<vorn::IVornInspect> again;
                drossel::TDebugger* debugger = CurrentEngineDebugger();
                try {
                    alive->VornThread().Inspect(
                        expression, debugger ? debugger->Owning().EvaluationScope() : vorn::TCodePos{}, again);
                } catch (const Exception& e) {
                    ShowError(e.Message());
                    return;
                }
                if (!again)
                    return;
                if (!vorn::IsDeferred(again->GetLastResult()))
                    ShowInspection(expression, again, *alive, window, created, false);
                else
                    AwaitInspection(expression, again, *alive, window, created, false);
                return;
            }
            ShowInspection(expression, inspect, *alive, window, created, false);
        },
        [inspect, thread = TWeak(&engineThread)] {
            // A walk of a thread that has ended is the kernel's to drop.
            if (thread.Get())
                inspect->Close();
        });
}

}  // namespace

void ShowInspector(TDebugInspector* window, QPoint point) {
    const auto expression = tavrin::InspectDialog(std::max(point.x(), 0), std::max(point.y(), 0));
    if (expression)
        Inspect(*expression, window, {}, false);
}

void Inspect(std::string_view expression, TDebugInspector* window, const vorn::TCodePos& position,
             bool positionRelativeToEditPos) {
    drossel::TDebugger* debugger = CurrentEngineDebugger();
    if (!debugger || !debugger->ProcessList().Current() || !debugger->ProcessList().Current()->CurrentThread())
        return;
    drossel::TThread& engineThread = *debugger->ProcessList().Current()->CurrentThread();
    // While a window's evaluation is under way the inspection waits for its end, rather than failing.
    if (!engineThread.WhenEvaluatorFree([expression = std::string(expression), target = QPointer<TDebugInspector>(window),
                                         inWindow = window != nullptr, position, positionRelativeToEditPos] {
            if (!inWindow || target)
                Inspect(expression, target, position, positionRelativeToEditPos);
        }))
        return;
    vorn::IVornThread* thread = nullptr;
    try {
        thread = &engineThread.VornThread();
    } catch (const Exception& e) {
        ShowError(e.Message());
        return;
    }
    // An expression that names no place of its own is read in the frame chosen in the Call Stack, as Evaluate reads
    // it, and where nothing is known at a source line, it is looked for there too.
    const vorn::TCodePos chosen = debugger->Owning().EvaluationScope();
    Ref<vorn::IVornInspect> inspect;
    thread->Inspect(expression, position.FileIndex != 0 ? position : chosen, inspect);
    if (!inspect) {
        ShowError("Not enough memory to inspect");
        return;
    }
    if (inspect->GetError()) {
        // What is not known at the source line may be known where the program stands.
        inspect->Close();
        inspect = nullptr;
        thread->Inspect(expression, chosen, inspect);
        if (!inspect) {
            ShowError("Not enough memory to inspect");
            return;
        }
        if (inspect->GetError()) {
            ShowError(Format(ErrorInspecting, expression, inspect->GetErrorText()));
            inspect->Close();
            return;
        }
    }
    if (!vorn::IsDeferred(inspect->GetLastResult())) {
        ShowInspection(expression, inspect, engineThread, window, false, positionRelativeToEditPos);
        return;
    }
    // Its type tells which inspector shows it: the window shows the value once the kernel has answered.
    const bool created = !window;
    if (created)
        window = NewInspectorWindow(NoPoint, positionRelativeToEditPos);
    AwaitInspection(expression, inspect, engineThread, window, created, position.FileIndex != 0);
    window->Activate();
}

TDebugInspector* CreateDebugInspector(const Ref<vorn::IVornInspect>& inspect, TDebugInspector* window,
                                      std::string_view name, QPoint point, int selectIndex,
                                      bool positionRelativeToEditPos) {
    drossel::TDebugger* debugger = CurrentEngineDebugger();
    drossel::TThread* thread =
        debugger && debugger->ProcessList().Current() ? debugger->ProcessList().Current()->CurrentThread() : nullptr;
    if (!inspect || !thread)
        return nullptr;
    const auto inspector =
        TDebuggerExpressionInspector::Wrap(inspect, *thread, {.GroupAncestors = false, .AnswerLater = true});
    return CreateDebugInspector(Ref<IOTAExpressionInspector>(inspector), window, name, point, selectIndex,
                                positionRelativeToEditPos);
}

TDebugInspector* CreateDebugInspector(const Ref<IOTAExpressionInspector>& inspector, TDebugInspector* window,
                                      std::string_view name, QPoint point, int selectIndex,
                                      bool positionRelativeToEditPos) {
    if (!inspector)
        return nullptr;
    const bool created = !window;
    if (created)
        window = NewInspectorWindow(point, positionRelativeToEditPos);
    auto* ours = dynamic_cast<TDebuggerExpressionInspector*>(inspector.Get());
    vorn::IVornInspect* kernel = ours ? ours->VornInspect() : nullptr;
    if (!kernel || !vorn::IsDeferred(kernel->GetLastResult()))
        return Present(window, created, inspector, name, selectIndex);
    // The inspector, which owns the walk, lets it go when the wait is cancelled.
    window->AwaitKernel(kernel, [window, created, inspector, name = std::string(name), selectIndex] {
        Present(window, created, inspector, name, selectIndex);
    });
    window->Activate();
    return window;
}

}  // namespace jostrin
