#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"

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

struct IOTADebuggerVisualizerCustomInspector : virtual IOTADebuggerVisualizer {
    // TODO(debugger): the operation that makes its IOTAExpressionInspector.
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
