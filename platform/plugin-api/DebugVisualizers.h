#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "plugin-api/ExpressionInspector.h"

/// Plug-ins that change how the debugger shows the values of some types.
inline namespace dravel {

struct TOTAVisualizedType {
    std::string TypeName;
    bool AllDescendants = false;
};

struct TOTAVisualizedValue {
    std::string Expression, TypeName, EvalResult;
};

/// What kinds it is of shows in which of the interfaces below it has.
struct IOTADebuggerVisualizer : virtual IInterface {
    virtual std::string GetVisualizerIdentifier() = 0;
    virtual std::string GetVisualizerName() = 0;
    virtual std::string GetVisualizerDescription() = 0;
    virtual std::vector<TOTAVisualizedType> GetSupportedTypes() = 0;
};

struct IOTADebuggerVisualizerValueReplacer : virtual IOTADebuggerVisualizer {
    virtual std::string GetReplacementValue(const TOTAVisualizedValue& value) = 0;
};

/// Shows values of its types with an inspector of its own: in inspector windows, expanded watches and tooltips.
struct IOTADebuggerVisualizerCustomInspector : virtual IOTADebuggerVisualizer {
    /// Its inspector of the expression, of that type, on that thread. Answers as the debugger's inspectors do: when
    /// deferred, the inspector tells its notifiers when it is ready. An error, or no inspector, leaves the value to
    /// the debugger's own inspector.
    virtual TOTAEvaluateResult CreateInspector(std::string_view expression, std::string_view typeName,
                                               const Ref<IOTAThread>& thread,
                                               Ref<IOTAExpressionInspector>& inspector) = 0;
};

enum class TOTAVisualizerUnavailableReason { ProcessRunning, OutOfScope };

/// An open viewer.
struct IOTADebuggerVisualizerExternalViewerUpdater : virtual IInterface {
    virtual void CloseVisualizer() = 0;
    virtual void MarkUnavailable(TOTAVisualizerUnavailableReason reason) = 0;
    virtual void RefreshVisualizer(const TOTAVisualizedValue& value) = 0;
    virtual void SetClosedCallback(std::function<void()> closed) = 0;
};

struct IOTADebuggerVisualizerExternalViewer : virtual IOTADebuggerVisualizer {
    virtual std::string GetMenuText() = 0;
    virtual Ref<IOTADebuggerVisualizerExternalViewerUpdater> Show(const TOTAVisualizedValue& value, int left,
                                                                  int top) = 0;
};

}  // namespace dravel
