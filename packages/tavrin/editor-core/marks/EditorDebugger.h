#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "plugin-api/Breakpoints.h"

/// Where the editor and the debugger manager meet. The editor knows a process only by its identity.
/// All of it belongs to the main thread.
namespace tavrin {

enum class TBreakpointValidity {
    /// No process runs, or it has not said yet.
    Unknown,
    Invalid,
    /// The process has set it.
    Verified,
};

/// What the editor asks of the debugger.
struct IEditorDebugger : virtual IInterface {
    virtual std::vector<Ref<IOTASourceBreakpoint>> GetSourceBreakpoints() = 0;
    virtual void ToggleBreakpoint(std::string_view fileName, int line, bool flag) = 0;
    virtual void DeleteBreakpoint(const Ref<IOTASourceBreakpoint>& breakpoint) = 0;
    /// Sets a breakpoint deleted before, as it was, in the file and on the line given: the file may have been renamed
    /// since. Answers the breakpoint that stands for it now.
    virtual Ref<IOTASourceBreakpoint> RestoreBreakpoint(const Ref<IOTASourceBreakpoint>& breakpoint,
                                                        std::string_view fileName, int line) = 0;
    virtual TBreakpointValidity GetValidity(const Ref<IOTASourceBreakpoint>& breakpoint) = 0;

    /// Empty while nothing is debugged.
    virtual Ref<IInterface> GetCurrentProcess() = 0;
    /// The lines of the file that have code in the current process. Nothing when no process can tell, and while the
    /// process reads them: SourceLinesRead tells when they have come.
    virtual std::optional<std::vector<int>> GetSourceLines(std::string_view fileName) = 0;
    virtual bool GetReadOnlyOnRun() = 0;
    virtual bool GetRearrangeLocalMenu() = 0;

    virtual void AddWatch(std::string_view expression) = 0;
    /// Does nothing when it cannot inspect now.
    virtual void Inspect(std::string_view expression, std::string_view fileName, int line) = 0;
};

/// Set by the debugger manager, which also sends the events below.
inline Ref<IEditorDebugger> EditorDebugger;

struct TEditorDebuggerEvents {
    TEvent<const Ref<IOTASourceBreakpoint>&> SourceBreakpointAdded, SourceBreakpointChanged, SourceBreakpointDeleted;
    /// All source breakpoints were deleted at once, told after each one's SourceBreakpointDeleted.
    TEvent<> SourceBreakpointsCleared;
    TEvent<const Ref<IInterface>&> ProcessCreated, ProcessDestroyed;
    /// Also when another debugger becomes current. The process may be empty.
    TEvent<const Ref<IInterface>&> CurrentProcessChanged;
    /// A process changed its state, or loaded or unloaded a module.
    TEvent<> ProcessStateChanged;
    /// The lines with code of a file that GetSourceLines could not tell at once have come.
    TEvent<> SourceLinesRead;
    /// A process runs on: the place where it stood is no longer where it is.
    TEvent<const Ref<IInterface>&> ProcessRunning;
    /// The last process has ended, and the options ask that the files opened for debugging close with it.
    TEvent<> DebuggingFilesDone;
};

inline TEditorDebuggerEvents EditorDebuggerEvents;

}  // namespace tavrin
