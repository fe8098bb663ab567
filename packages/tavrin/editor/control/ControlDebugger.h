#pragma once

#include <QPoint>
#include <QRect>

#include "base/Event.h"
#include "tavrin/editor-core/marks/EditorDebugger.h"

/// What the editor control asks of the debugger, beyond IEditorDebugger. All of it belongs to the main thread.
namespace tavrin {

class TCustomEditControl;

struct TTipValue {
    /// GivenUp: a deferred value that will not come, since another frame, thread or stop was chosen meanwhile.
    enum class TResult { Ok, Error, Deferred, Busy, GivenUp } Result = TResult::Error;
    std::string Text;
};

/// A debugged thread, as far as hints need it.
struct ITipEvaluator : virtual IInterface {
    /// Without side effects. An empty file name asks in the thread's own scope.
    virtual TTipValue Evaluate(std::string_view expression, std::string_view formatSpecifiers,
                               std::string_view fileName, int line) = 0;
    /// Brings a deferred result: a value, an error, or that it was given up.
    TEvent<const TTipValue&> EvEvaluateComplete;
};

/// A value for the expandable tip. Its places are on the screen.
struct TEvalTip {
    std::string Expression, Value;
    QRect TokenRect;
    QPoint Position;
    std::string FileName;
    int Line = 0;
};

/// Answered by EditorDebugger.
struct IControlDebugger : virtual IInterface {
    virtual bool CanMoveExecutionPoint() = 0;
    virtual bool CanSetNextStatement(std::string_view fileName, int line) = 0;
    virtual bool SetNextStatement(std::string_view fileName, int line) = 0;
    /// Adds one with the same properties.
    virtual void CopyBreakpoint(const Ref<IOTASourceBreakpoint>& breakpoint, int line) = 0;
    virtual std::string GetBreakpointHint(const Ref<IOTASourceBreakpoint>& breakpoint) = 0;
    /// The current thread; empty unless its process stands still.
    virtual Ref<ITipEvaluator> GetTipEvaluator() = 0;
    virtual bool EvalToolTipShowing() = 0;
    /// False where the debugger, answering another window, cannot inspect the value yet: the hint asks again.
    virtual bool ShowEvalToolTip(TCustomEditControl& control, const TEvalTip& tip) = 0;
};

/// Empty without a debugger.
inline Ref<IControlDebugger> ControlDebugger() {
    return Supports<IControlDebugger>(EditorDebugger);
}

inline bool IsDebugging() {
    return EditorDebugger && EditorDebugger->GetCurrentProcess();
}

/// Empty when the line has none.
Ref<IOTASourceBreakpoint> FindLineBreakpoint(std::string_view fileName, int line);

}  // namespace tavrin
