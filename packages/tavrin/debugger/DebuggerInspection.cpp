/*
 * Decides whether an expression can be inspected and passes the request to the current debugger.
 * Everything about debuggers, processes and the user comes through the host's functions, and a
 * request that cannot be served ends without a message.
 */
#include "tavrin/debugger/DebuggerInspection.h"

#include "plugin-api/DebuggerAbilities.h"

namespace tavrin {

bool TDebuggerInspection::Supported() const {
    return FHost.CanInspectQuery && FHost.CanInspectQuery() &&
           std::ranges::any_of(FHost.Debuggers(),
                               [](const auto& debugger) { return bool(Supports<IOTADebuggerInspector>(debugger)); });
}

bool TDebuggerInspection::Possible() const {
    const auto process = FHost.CurrentProcess();
    if (!process)
        return false;
    const TOTAProcessState state = process->GetProcessState();
    return state != TOTAProcessState::Running && state != TOTAProcessState::Stopping;
}

void TDebuggerInspection::Inspect(std::string_view expression, std::string_view fileName, int line) const {
    const auto inspector = Supports<IOTADebuggerInspector>(FHost.Current());
    if (!inspector)
        return;
    std::optional<std::string> asked;
    if (expression.empty()) {
        if (FHost.AskExpression)
            asked = FHost.AskExpression();
        if (!asked || asked->empty())
            return;
        // The view now points into `asked`, which is declared outside this block so that its text
        // lives until the inspector is called.
        expression = *asked;
    }
    fileName.empty() ? inspector->Inspect(expression) : inspector->InspectAtSource(expression, fileName, line);
}

}  // namespace tavrin
