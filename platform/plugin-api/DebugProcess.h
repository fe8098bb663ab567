#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/Notifier.h"

/// A program under a debugger: its process, threads and modules. Main thread only.
inline namespace dravel {

struct IOTADebugger;
struct IOTAProcess;
struct IOTASourceBreakpoint;

using TOTAAddress = uint64_t;

/// An empty name means that there is no source.
struct TOTASourceLocation {
    std::string FileName;
    int Line = 0;
};

enum class TOTAEvaluateResult { Ok, Error, Deferred, Busy };

struct TOTAEvaluateRequest {
    std::string Expression;
    std::string FormatSpecifiers;
    bool AllowSideEffects = false;
    /// Whose scope applies, if not that of the place where the thread stands.
    TOTASourceLocation Scope;
    /// For callers that must not wait, as the IDE's own windows: the evaluation may go on aside and answer Deferred,
    /// its outcome then coming to the thread's notifiers; so may a Modify that follows it.
    bool NoWait = false;
};

struct TOTAEvaluation {
    /// The outcome of a deferred one goes to the thread's notifiers.
    TOTAEvaluateResult Result = TOTAEvaluateResult::Error;
    /// The value, or the error's message.
    std::string Text;
    std::string TypeName;
    bool CanModify = false;
    TOTAAddress Address = 0;
    uint64_t Size = 0;
    int ReturnCode = 0;
};

enum class TOTANotifyReason { Other, Running, Stopped, Terminated, Faulted };

struct IOTAThreadNotifier : virtual IOTANotifier {
    virtual void ThreadNotify(TOTANotifyReason) {}
    virtual void EvaluateComplete(const std::string& /*expression*/, const TOTAEvaluation&) {}
    virtual void ModifyComplete(const std::string& /*expression*/, const TOTAEvaluation&) {}
};

enum class TOTAThreadState { Stopped, Running };
enum class TOTACallStackState { Accessible, Inaccessible, Wait };

/// Frames count from 1.
struct IOTAThread : virtual IInterface {
    virtual int AddNotifier(Ref<IOTAThreadNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;

    virtual Ref<IOTAProcess> GetOwningProcess() = 0;
    virtual int GetOSThreadID() = 0;
    /// Empty when it has none.
    virtual std::string GetThreadName() = 0;
    virtual TOTAThreadState GetState() = 0;
    virtual TOTASourceLocation GetCurrentLocation() = 0;

    /// End the access whatever the start answered.
    virtual TOTACallStackState StartCallStackAccess() = 0;
    virtual void EndCallStackAccess() = 0;
    virtual int GetCallCount() = 0;
    /// With qualified names, and without.
    virtual std::string GetCallHeader(int frame) = 0;
    virtual std::string GetSimpleCallHeader(int frame) = 0;
    virtual TOTASourceLocation GetCallPos(int frame) = 0;

    virtual TOTAEvaluation Evaluate(const TOTAEvaluateRequest& request) = 0;
    /// Assigns to what was evaluated last.
    virtual TOTAEvaluation Modify(std::string_view value) = 0;
    virtual bool IsDescendantOf(std::string_view className, std::string_view baseName) = 0;
};

/// The program, or a library that it has loaded, with the compilation units, files and entry points of its symbols.
/// The index of a compilation unit or an entry point must lie below its count.
struct IOTAProcessModule : virtual IInterface {
    virtual int GetCompUnitCount() = 0;
    /// The unit's name.
    virtual std::string GetCompUnit(int index) = 0;
    /// The unit's source files besides its own.
    virtual int GetCompUnitFileCount(int index) = 0;
    virtual std::string GetCompUnitFileName(int index, int fileIndex) = 0;
    virtual TOTAAddress GetEntryPoint() = 0;
    virtual TOTAAddress GetBaseAddress() = 0;
    virtual int GetFileCount() = 0;
    virtual std::string GetFileName(int index) = 0;
    virtual int GetModuleEntryPointCount() = 0;
    virtual std::string GetModuleEntryPoint(int index) = 0;
    virtual TOTAAddress GetModuleEntryPointAddress(int index) = 0;
    virtual std::string GetModuleFileName() = 0;
    virtual std::string GetModuleName() = 0;
    virtual bool CanReloadSymbolTable() = 0;
    virtual void ReloadSymbolTable(std::string_view fileName) = 0;
    /// By name (sort type 0) or by address; descending when direction is 1.
    virtual void SortEntryPoints(int sortType, int direction) = 0;
    virtual bool GetHasSymbols() = 0;
    virtual std::string GetSymbolFileName() = 0;
    virtual bool ContainsSourceFile(std::string_view fileName) = 0;
};

enum class TOTAProcessState { Nothing, Running, Stopping, Stopped, Fault, ResFault, Terminated, Exception, NoProcess };

enum class TOTARunMode {
    Run,
    RunToEntry,
    RunToMain,
    RunToCursor,
    StmtStepInto,
    StmtStepOver,
    InstStepInto,
    InstStepOver,
    StmtStepToSource,
    Unused,
    RunUntilReturn,
};

struct IOTAProcessNotifier : virtual IOTANotifier {
    virtual void ThreadCreated(const Ref<IOTAThread>&) {}
    virtual void ThreadDestroyed(const Ref<IOTAThread>&) {}
    virtual void CurrentThreadChanged(const Ref<IOTAThread>&) {}
    virtual void ThreadListChanged(const Ref<IOTAProcess>&) {}
    virtual void ProcessModuleCreated(const Ref<IOTAProcessModule>&) {}
    virtual void ProcessModuleDestroyed(const Ref<IOTAProcessModule>&) {}
    virtual void RootScopeChanged(const Ref<IOTAProcess>&) {}
};

struct IOTAProcess : virtual IInterface {
    virtual int AddNotifier(Ref<IOTAProcessNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;

    /// The debugger's number for it, and the system's.
    virtual int GetProcessId() = 0;
    virtual int GetOSProcessId() = 0;
    virtual std::string GetExeName() = 0;
    virtual TOTAProcessState GetProcessState() = 0;
    virtual void SetProcessState(TOTAProcessState state) = 0;

    virtual std::vector<Ref<IOTAThread>> GetThreads() = 0;
    virtual Ref<IOTAThread> GetCurrentThread() = 0;
    virtual void SetCurrentThread(const Ref<IOTAThread>& thread) = 0;
    virtual std::vector<Ref<IOTAProcessModule>> GetProcessModules() = 0;

    virtual void Run(TOTARunMode mode) = 0;
    virtual void Pause() = 0;
    virtual void Terminate() = 0;
    virtual void Detach() = 0;

    /// These may move fewer bytes than were asked for.
    virtual std::string ReadProcessMemory(TOTAAddress address, size_t count) = 0;
    virtual size_t WriteProcessMemory(TOTAAddress address, std::string_view bytes) = 0;

    virtual bool GetSourceIsDebuggable(std::string_view fileName) = 0;
    /// Those that have code.
    virtual std::vector<int> GetSourceLines(std::string_view fileName) = 0;
    virtual TOTASourceLocation SourceLocationFromAddress(TOTAAddress address) = 0;
    virtual bool BreakpointIsValid(const Ref<IOTASourceBreakpoint>& breakpoint) = 0;
};

struct IOTAInternalProcess : virtual IInterface {
    virtual Ref<IOTADebugger> GetOwningDebugger() = 0;
};

}  // namespace dravel
