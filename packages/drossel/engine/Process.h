#pragma once

#include <map>
#include <memory>
#include <optional>

#include "drossel/engine/ClassDerivedCache.h"
#include "drossel/engine/KernelReplies.h"
#include "drossel/engine/ProcessDebugger.h"
#include "drossel/engine/ProcessMemory.h"

namespace drossel {

class TBreakpoint;
class TLinkUnit;
class TProcessModule;
class TThread;
class TVornDebugOptions;

/// One symbol table of a process: a loaded image and its debug information. Values are fetched once.
/// A compilation unit: its own source file (-1 when none of its files is it) and its other files, sorted by name.
struct TCompUnit {
    std::string Name;
    int64_t OwnFileIndex = -1;
    std::vector<std::pair<std::string, uint32_t>> Files;
};

struct TEntryPoint {
    std::string Name;
    vorn::TProcAddr Address;
    uint32_t Size = 0, Flags = 0;
};

class TLinkUnit : public vorn::ILinkUnitClient {
public:
    TLinkUnit(TProcess& process, uint32_t id, uint32_t evalType = vorn::PascalEvaluator)
        : FProcess(&process), FId(id), FEvalType(evalType) {}

    uint32_t GetId() const { return FId; }
    TProcess* Process() const { return FProcess.Get(); }
    vorn::IVornLinkUnit& VornLinkUnit();
    std::string GetModName();
    std::string GetPathName();
    vorn::TProcAddr GetBaseAddress();
    vorn::TProcAddr GetEntryPoint();
    bool GetHasDebug();
    /// The kernel's name of a file; empty for an index that it does not know.
    std::string GetFileName(uint32_t fileIndex);
    uint32_t GetFileIndex(std::string_view fileName);
    uint32_t GetFileCount();
    std::string GetSymbolFileName();
    uint32_t GetEvalType() const { return FEvalType; }

    /// Read from the kernel on first use, and again after ClearLists.
    const std::vector<TCompUnit>& CompUnits();
    std::vector<TEntryPoint>& EntryPoints();
    /// Sort type 0 is by name, without regard to case, any other by address; direction 1 is descending.
    void SortEntryPoints(int sortType, int direction);
    void ClearLists();
    /// The kernel let go of the link unit: so does this, which the kernel's link unit holds in turn.
    void ReleaseCallback();
    /// Reads the symbols again, from another file. Throws when the kernel cannot.
    void Reload(std::string_view fileName);

private:
    TWeak<TProcess> FProcess;
    uint32_t FId;
    uint32_t FEvalType;
    std::optional<std::vector<TCompUnit>> FCompUnits;
    std::optional<std::vector<TEntryPoint>> FEntryPoints;
    Ref<vorn::IVornLinkUnit> FUnit;
    std::optional<std::string> FModName, FPathName;
    std::optional<vorn::TProcAddr> FBaseAddress;
};

/// A loaded image as plug-ins see it: the program or a library. It holds the link units that share its base address.
class TProcessModule : public IOTAProcessModule {
public:
    explicit TProcessModule(const Ref<TLinkUnit>& unit) { AddLinkUnit(unit); }

    int GetCompUnitCount() override;
    std::string GetCompUnit(int index) override;
    int GetCompUnitFileCount(int index) override;
    std::string GetCompUnitFileName(int index, int fileIndex) override;
    TOTAAddress GetEntryPoint() override;
    TOTAAddress GetBaseAddress() override;
    int GetFileCount() override;
    std::string GetFileName(int index) override;
    int GetModuleEntryPointCount() override;
    std::string GetModuleEntryPoint(int index) override;
    TOTAAddress GetModuleEntryPointAddress(int index) override;
    std::string GetModuleFileName() override;
    std::string GetModuleName() override;
    bool CanReloadSymbolTable() override;
    void ReloadSymbolTable(std::string_view fileName) override;
    void SortEntryPoints(int sortType, int direction) override;
    bool GetHasSymbols() override;
    std::string GetSymbolFileName() override;
    bool ContainsSourceFile(std::string_view fileName) override;

    /// The link unit that answers for the module's symbols: the first with debug information of the kernel's default
    /// language, else the newest.
    TLinkUnit* CurrentLinkUnit() const { return FCurLinkUnit.Get(); }
    bool HasLinkUnit(const TLinkUnit& unit) const;
    void AddLinkUnit(const Ref<TLinkUnit>& unit);
    /// Answers whether any are left.
    bool RemoveLinkUnit(const TLinkUnit& unit);

private:
    const TCompUnit& CompUnit(int index);
    TEntryPoint& EntryPoint(int index);

    std::vector<Ref<TLinkUnit>> FLinkUnits;
    TWeak<TLinkUnit> FCurLinkUnit;
};

/// The kernel tells of link units through the evaluator of each language.
class TEvaluatorCallback : public vorn::IEvaluatorClient {
public:
    TEvaluatorCallback(TProcess& process, uint32_t evalType) : FProcess(&process), FEvalType(evalType) {}
    Ref<vorn::ILinkUnitClient> NtfyLinkUnitDelta(uint32_t linkUnitId, bool created) override;

private:
    TWeak<TProcess> FProcess;
    uint32_t FEvalType;
};

/// One program under the debugger. It mirrors the kernel's process, owns its threads, modules and link units and a
/// copy of the native options, and keeps the state that the IDE sees.
class TProcess : public IOTAProcess,
                 public IOTAInternalProcess,
                 public IOTAProcessPreparedSourceLines,
                 public IOTAProcessBreakpointPlacing,
                 public vorn::IProcClient {
public:
    explicit TProcess(IProcessDebugger& debugger);
    ~TProcess() override;

    /// The kernel let go of the process: everything that belongs to it goes, and the IDE hears of it.
    virtual void ReleaseCallback();
    virtual Ref<TThread> DoCreateThreadObject(uint32_t threadId);
    virtual void DoSetExceptOption() {}
    void SetExceptOption() { DoSetExceptOption(); }

    // IOTAProcess
    int AddNotifier(Ref<IOTAProcessNotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    int GetProcessId() override { return static_cast<int>(FProcessId); }
    int GetOSProcessId() override;
    std::string GetExeName() override { return FExeName; }
    TOTAProcessState GetProcessState() override { return FProcessState; }
    /// A run or step was asked for and the kernel has not told yet that the program runs: another is not taken.
    bool RunRequested() const { return FRunRequested; }
    /// The kernel was asked to run or step from the stop that the IDE still shows: what is read now would be
    /// answered by a program that runs, and so waits until the run is told or withdrawn.
    bool LeavingStop() const { return FRunRequested && IsPausedState(FProcessState); }
    /// Calls `ready`, posted, once the program no longer leaves the stop.
    void WhenStopLeft(std::function<void()> ready) { FWhenStopLeft.push_back(std::move(ready)); }
    /// The run asked from the stop is told, or withdrawn: those who waited to read go on.
    void StopLeft();
    void SetProcessState(TOTAProcessState state) override;
    std::vector<Ref<IOTAThread>> GetThreads() override;
    Ref<IOTAThread> GetCurrentThread() override;
    void SetCurrentThread(const Ref<IOTAThread>& thread) override;
    std::vector<Ref<IOTAProcessModule>> GetProcessModules() override;
    void Run(TOTARunMode mode) override;
    void Pause() override;
    void Terminate() override;
    void Detach() override;
    // The memory's work is TProcessMemory's.
    std::string ReadProcessMemory(TOTAAddress address, size_t count) override { return FMemory.Read(address, count); }
    size_t WriteProcessMemory(TOTAAddress address, std::string_view bytes) override {
        return FMemory.Write(address, bytes);
    }
    bool GetSourceIsDebuggable(std::string_view fileName) override;
    std::vector<int> GetSourceLines(std::string_view fileName) override;
    bool PrepareSourceLines(std::string_view fileName, std::function<void()> ready) override;
    TOTASourceLocation SourceLocationFromAddress(TOTAAddress address) override;
    bool BreakpointIsValid(const Ref<IOTASourceBreakpoint>& breakpoint) override;
    bool BreakpointIsPlacing(const Ref<IOTASourceBreakpoint>& breakpoint) override;
    Ref<IOTADebugger> GetOwningDebugger() override;

    // IProcClient
    void NtfyNewEventLogData() override;
    void NtfyProcGone() override;
    void NtfyDebuggerDied(std::string_view reason) override;
    void NtfyThreadGone(uint32_t threadId) override;
    Ref<vorn::IThreadClient> NtfyNewThread(uint32_t threadId) override;
    bool StopOnFirstAddr(const vorn::TProcAddr&, uint32_t) override { return true; }
    Ref<vorn::IEvaluatorClient> NtfyEvaluatorDelta(uint32_t evalType, bool added) override;
    int32_t NtfyModulePreLoad(std::string_view moduleName, std::string& symbolPath) override;

    // The kernel process

    /// Throws "Invalid Process ID: %d" when the kernel has none.
    vorn::IVornProc& VornProcess();
    /// The kernel's process; none when it has none.
    vorn::IVornProc* KernelProcess();
    bool EvaluatorBusy();
    IProcessDebugger* Debugger() const { return FDebugger.Get(); }
    vorn::THowCreated GetHowCreate();
    vorn::TProcessType GetProcType();
    uint32_t GetDebugAs();
    /// Where the program's image was loaded.
    vorn::TProcAddr GetOSProcessBaseAddress();
    /// Memory at any address that the kernel knows, for the CPU view; the kernel's answer is not checked.
    vorn::TResult GetBytes(const vorn::TProcAddr& address, uint32_t count, uint8_t* buffer, uint32_t& done) {
        return FMemory.GetBytes(address, count, buffer, done);
    }
    vorn::TResult SetBytes(const vorn::TProcAddr& address, uint32_t count, const uint8_t* buffer, uint32_t& done) {
        return FMemory.SetBytes(address, count, buffer, done);
    }
    /// The process's memory: the reads that never throw and those that do not wait for the kernel.
    TProcessMemory& Memory() { return FMemory; }
    /// "Attached", "Spawned", or empty for a program the debugger started.
    std::string GetStateString();
    /// The host's name; empty for this machine.
    std::string GetHostname();

    // Threads
    const std::vector<Ref<TThread>>& Threads() const { return FThreads; }
    TThread* CurrentThread() const { return FCurrentThread.Get(); }
    void SetCurrentThread(TThread* thread);
    /// Throws "Invalid Thread ID: %d".
    TThread& GetThreadFromId(uint32_t threadId);
    void NotifyThreadListChanged();
    void NotifyCurrentThreadChanged(TThread& thread);
    void RemoveThread(TThread& thread);

    // Modules and link units
    const std::vector<Ref<TProcessModule>>& Modules() const { return FProcessModules; }
    const std::vector<Ref<TLinkUnit>>& LinkUnits() const { return FLinkUnits; }
    TLinkUnit* FindLinkUnit(uint32_t linkUnitId) const;
    void LinkUnitCreated(const Ref<TLinkUnit>& unit);
    void LinkUnitDeleted(uint32_t linkUnitId);

    // Source lines and symbols
    /// The line whose code holds the address; file 0 when there is none.
    vorn::TCodePos FindSourceLine(const vorn::TProcAddr& addr);
    /// The same, with the line's first code address and the size of its code.
    vorn::TCodePos FindSourceLine(const vorn::TProcAddr& addr, vorn::TProcAddr& lineStart, uint32_t& lineSize);
    /// The link unit and its index of a file, or file 0.
    vorn::TCodePos FindSourceFile(std::string_view fileName, int line);
    /// The kernel's name of a file; empty when none.
    std::string FileNameOf(const vorn::TCodePos& pos);
    /// The source position of the current thread; throws while the program runs.
    vorn::TCodePos GetCodePos();
    /// Whether GetCodePos answers without waiting for the kernel; if not, what it reads is asked for.
    bool CodePosReady();
    void ResetContext(bool resetCodePos);
    /// A stop is taken, whichever thread made it and however late its breakpoint decided on it: it ends a run to the
    /// cursor only at that run's own breakpoint, and the temporary breakpoints go.
    void TakeStop();
    void SetExceptionTracing(bool value) { FExceptionTracing = value; }
    /// Hands the options that the kernel keeps for the process to it.
    void ProcessOptionsChanged();
    /// Whether call-stack texts name methods with their classes.
    void SetFullyQualifiedStack(bool value);
    /// What the evaluators said about a class and a base, when the options keep such answers.
    TClassDerivedCache& IsClassDerivedCache() { return FIsClassDerivedCache; }
    /// Forgets the answers of one evaluator kind; TClassDerivedCache::AllEvaluators forgets all.
    void ClearIsClassDerivedCache(int64_t evalType) { FIsClassDerivedCache.Clear(evalType); }
    /// At an exception, the position of the raising line: the exception's address, or the first frame with source.
    /// It is looked for once a stop, in what the stop read.
    bool FindExceptionAddress();
    /// The position that FindExceptionAddress found.
    const vorn::TCodePos& CachedCodePos() const { return FCodePos; }
    /// The call frame that the user chose in the Call Stack at this stop, counted from 1; 0 for none.
    int FChosenFrame = 0;
    /// The place of the chosen frame, once read at this stop: memory written since moves no frame's place, though the
    /// kernel would read the call stack again.
    std::optional<vorn::TCodePos> FChosenScope;

    TVornDebugOptions& DebugOptions() { return *FDebugOptions; }
    /// What the kernel answers later: how a deferred start or attach went, and the runs it refused.
    TKernelReplies& Replies() { return FReplies; }

    // What the debugger's run control and the threads' stop logic keep here
    uint32_t FProcessId = 0;
    std::string FExeName;
    bool FRunAfterCreate = false, FRunToFirstSource = false, FRunToMain = false;
    bool FInitialStartup = true, FStoppedAtEntryYet = false, FAttachedOrSpawned = false, FTerminating = false;
    bool FExceptionTracing = false, FExceptionRaised = false, FSkipExceptions = false;
    bool FRunRequested = false, FStepping = false, FInstrStepping = false;
    std::vector<std::function<void()>> FWhenStopLeft;
    /// How gdb ended, when it died under the program.
    std::string FDebuggerDied;
    bool FDetachOnReset = false, FBPIgnoreAllExceptions = false;
    int FExitFinallyLevel = 0;
    TWeak<TThread> FExceptionThread;
    /// The thread that the last stop was heard of, whose place and line came with it.
    TWeak<TThread> FStopThread;
    Ref<TBreakpoint> FTempBreakpoint;
    /// The last stop was at the place that a run to it asked for, which ends that run as a step's end ends a step.
    bool FReachedTempBreakpoint = false;
    std::string FDebugSourcePath, FDebugSearchPath, FProjectCurrentDir;
    std::string FSymbolSearchPath;
    bool FLoadAllSymbols = true, FLoadUnspecifiedSymbols = false;
    TStrings FSymTabs;

    TEvent<TLinkUnit*> EvLinkUnitCreated, EvLinkUnitDeleted;
    TEvent<TThread*> EvThreadCreated, EvThreadDestroyed;
    TEvent<TProcess*> EvAtInitialStop;

protected:
    void AfterConstruction() override;

private:
    /// Lets go of every thread, newest first, telling of each as it goes.
    void ReleaseThreads();
    void NotifyCurrentThreadState(TOTAProcessState state);
    /// The address breakpoints that wait for a link unit's module or lines, and those that leave with them.
    void PlaceBreakpointsIn(TLinkUnit& unit);
    void LiftBreakpointsFrom(TLinkUnit& unit);
    void AddProcessModule(const Ref<TProcessModule>& module);
    void DeleteProcessModule(size_t index);
    /// The process's type, asked of the kernel's process once; what the kernel could not tell stays unknown.
    vorn::TProcessType KnownProcType(vorn::IVornProc& process);

    TWeak<IProcessDebugger> FDebugger;
    Ref<vorn::IVornProc> FProcess;
    uint32_t FOSProcId = 0;
    vorn::TProcessType FProcType = vorn::TProcessType::Unknown;
    vorn::THowCreated FHowCreate = vorn::THowCreated::Unknown;
    uint32_t FDebugAs = 0;
    bool FProcessInfoFetched = false;
    vorn::TProcAddr FOSBaseAddress;
    void FetchProcessInfo();
    std::optional<std::string> FHostName;
    vorn::TCodePos FCodePos;
    /// The raising line that FindExceptionAddress found at this stop, once it has looked.
    std::optional<vorn::TCodePos> FExceptionPos;
    TOTAProcessState FProcessState = TOTAProcessState::Nothing;
    std::vector<Ref<TThread>> FThreads;
    TWeak<TThread> FCurrentThread;
    std::vector<Ref<TProcessModule>> FProcessModules;
    std::vector<Ref<TLinkUnit>> FLinkUnits;
    std::vector<Ref<TEvaluatorCallback>> FEvaluators;
    std::unique_ptr<TVornDebugOptions> FDebugOptions;
    bool FReleased = false;
    std::optional<bool> FFullyQualifiedStack;
    /// The options as the kernel last had them; empty until first sent.
    std::optional<bool> FSentLogWindowMessages;
    bool FSentHexPrefix = false;
    TClassDerivedCache FIsClassDerivedCache;
    TProcessMemory FMemory{{.Owner = this,
                            .KernelProcess = [this] { return KernelProcess(); },
                            .VornProcess = [this]() -> vorn::IVornProc& { return VornProcess(); },
                            .ProcType = [this] { return GetProcType(); },
                            .KnownProcType = [this](vorn::IVornProc& process) { return KnownProcType(process); }}};
    TKernelReplies FReplies{{.Owner = this,
                             .Released = [this] { return FReleased; },
                             .Ending = [this] { return FTerminating; },
                             .Release = [this] { ReleaseCallback(); },
                             .ShownRunning =
                                 [this] {
                                     return FProcessState == TOTAProcessState::Running ||
                                            FProcessState == TOTAProcessState::Stopping;
                                 },
                             .RunRequested = FRunRequested,
                             .RunWithdrawn =
                                 [this] {
                                     if (IProcessDebugger* debugger = FDebugger.Get())
                                         debugger->RunWithdrawn(*this);
                                 },
                             .Stepping = FStepping,
                             .InstrStepping = FInstrStepping}};
    TNotifierList<IOTAProcessNotifier> FNotifiers;
};

}  // namespace drossel
