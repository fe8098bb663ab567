/*
 * Looks up the breakpoint on a source line by walking the debugger's list; the first match wins.
 */
#include "tavrin/editor/control/ControlDebugger.h"

#include "base/Paths.h"

namespace tavrin {

Ref<IOTASourceBreakpoint> FindLineBreakpoint(std::string_view fileName, int line) {
    if (!EditorDebugger)
        return {};
    for (const Ref<IOTASourceBreakpoint>& breakpoint : EditorDebugger->GetSourceBreakpoints()) {
        const std::string name = breakpoint->GetFileName();
        // A breakpoint stored under the bare name counts too: "src/Main.pas" finds one named
        // "Main.pas".
        if (breakpoint->GetLineNumber() == line && (name == fileName || name == ExtractFileName(fileName)))
            return breakpoint;
    }
    return {};
}

}  // namespace tavrin
