#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "debug-interface/ProcAddr.h"
#include "debug-interface/Results.h"
#include "debug-interface/ValueComing.h"

/// What the engine calls on the debug kernel, and what the kernel calls back.
///
/// One session serves the whole IDE. The kernel calls ISessionClient::EventsPending and MsgBox on a thread of its own;
/// everything else it calls back on the thread that runs IVornSession::ProcessEvents, from inside that call. A
/// callback may call the kernel again (evaluate a condition inside a breakpoint hit, read the registers), so every
/// operation is re-entrant on that thread. Texts are UTF-8. Every operation answers a TResult (Results.h); values come
/// back through reference parameters, which are left as they were when the operation fails.
///
/// The kernel holds the client objects that it is handed until the kernel object that they belong to is gone: a
/// process until ISessionClient::ProcObjectDeleted, a thread until IProcClient::ThreadGone, a link unit until
/// IEvaluatorClient::LinkUnitDelta, a breakpoint until it is deleted.
namespace vorn {

struct IVornSession;
struct IVornProc;
struct IVornThread;
struct IVornBkPt;
struct IVornSrcBkPt;
struct IVornAddrBkPt;
struct IVornLinkUnit;
struct IVornEvaluator;
struct IVornInspect;
struct IVornDisassembler;
struct ISessionClient;
struct IProcClient;
struct IThreadClient;
struct IBkPtClient;
struct ISrcBkPtClient;
struct ILinkUnitClient;
struct IEvaluatorClient;

using THostId = uint32_t;
inline constexpr THostId LocalHost = 0;

enum class TProcessType : uint32_t { Unknown, Win32Native, Java, OrbTrace, Linux, Win32Managed, MacOSX, Native };
enum class THowCreated : uint32_t { Unknown, Created, Attached, Spawned };

/// The kind of record that TErrInfo::Info holds.
enum class TErrInfoKind : uint32_t {
    None = 0,
    OsError = 1,
    EvalResult = 2,
    EvalConditionResult = 4,
    InspectResult = 5,
    InspectMember = 6,
    ModifyResult = 7,
    /// gdb refused a command that runs or steps the program, after it was posted: Text says why.
    RunRefused = 8,
};

struct TEvalResultInfo {
    int32_t ReturnCode = 0;
    std::string Expr, Result;
    bool CanModify = false;
    TProcAddr Address;
    int32_t ResultSize = 0;
    std::string Type;
};

struct TEvalConditionResultInfo {
    /// 0 the condition is false, below 0 true, above 0 an error whose text is ErrStr.
    int32_t ReturnCode = 0;
    std::string Expr, ErrStr;
};

/// The kernel's last error, and the completion of a deferred call.
struct TErrInfo {
    uint32_t ErrVal = 0, ErrCode = 0;
    TErrInfoKind Kind = TErrInfoKind::None;
    /// In a completion: the number of the deferred call (DeferredApiNum of its answer).
    int32_t ErrNum = 0;
    /// For OsError: the operating system's error number.
    int32_t OsErrNum = 0;
    /// What the kernel itself says about the error, for the user; may be empty.
    std::string Text;
    TEvalResultInfo EvalResult;
    TEvalConditionResultInfo ConditionResult;
};

/// Session and process option codes.
enum class TOptionCode : uint32_t {
    MonitorSpawnedProcs = 1,
    TracedEvents = 8,
    DisasmHexPrefix = 11,
    DefaultEvaluator = 12,
    OleRpcAttach = 13,
    ForceDefaultEval = 15,
    DebugPrivilege = 18,
    NativeDetachAllowed = 20,
    QualifyMethods = 21,
    /// Whether data breakpoints use the processor's debug registers.
    HardwareWatchpoints = 100,
    /// How long, in milliseconds, a routine of the program that an expression calls may run before it is stopped and
    /// the expression answers that it did not return; 0 for the default, DefaultCallTimeout.
    CallTimeout = 101,
};

/// How long a routine that an expression calls runs before it is stopped, unless TOptionCode::CallTimeout says.
inline constexpr std::chrono::milliseconds DefaultCallTimeout{3000};

/// Traced-event bits of TOptionCode::TracedEvents.
inline constexpr uint32_t TraceWindowMessages = 0x400 | 0x800;

/// An option and its setting: a number, a Boolean (-1 true, 0 false) or a text, by code.
struct TOption {
    TOptionCode Code{};
    int64_t Value = 0;
    std::string Text;
};

/// The environment that a program starts with: "NAME=value" entries that replace the whole environment. Nothing
/// stands for the kernel's own, which is the IDE's; an empty list never reaches the kernel as an empty environment.
using VornEnvBlock = std::optional<TStrings>;

/// What starts a program.
struct TProcessStart {
    std::string ExeName;
    /// A program that starts the debuggee, or empty.
    std::string Launcher;
    /// The parameters as the user typed them; split at blanks outside double quotes, never read by a shell.
    std::string Params;
    VornEnvBlock Env;
    /// Empty: the program's own folder.
    std::string Dir;
    uint32_t DebugAs = 0;
    /// The terminal device that becomes the program's controlling terminal and standard streams; without one the
    /// program reads nothing and what it writes is lost.
    std::string Terminal;
    /// Folders of the compiled units (".ppu") that the program was built with, whose interfaces tell the properties of
    /// classes that have no source here.
    TStrings UnitFolders;
    /// Called on the thread that reads those interfaces once it has read them all, unless it was stopped first: what
    /// was answered before, that a class's declarations were still being read, may be answered now. May be empty.
    std::function<void()> UnitInterfacesRead;
    /// Called on the thread that reads them each time the program's sources in a folder have been read aside for how
    /// they spell their names, which a name asked for meanwhile was answered without: what was answered before may be
    /// spelt otherwise now. May be empty.
    std::function<void()> SourceWordsRead;
    /// How the sources of the run-time library and the packages declare a routine or unit that the program holds
    /// without debug information, asked with the compiler's upper-case name, qualified by its unit
    /// ("SYSUTILS.INTTOSTR") or alone ("FPC_RAISEEXCEPTION", "SYSUTILS"); a unit's own name is asked first qualified
    /// by itself ("SYSUTILS.SYSUTILS"), as it is not mistaken for another unit's field of that name. Empty where that
    /// is not known, or not yet. Asked on the thread that asks for call headers; never waits.
    std::function<std::string(std::string_view)> DeclaredSpelling;
    /// The text of a source file as the IDE has it, asked with the file's full name: an open editor's, which may be
    /// unsaved or have never been saved, so that nothing on disk is there. Nothing where the IDE holds no such text:
    /// the file on disk is read then. Asked on any thread; never waits.
    std::function<std::optional<std::string>(const std::string&)> SourceText;
};

/// A running program of a host, as the attach list shows it.
struct TOsProcInfo {
    uint32_t ProcessId = 0;
    TProcessType Type = TProcessType::Native;
    std::string ExePath;
    /// False for a program whose file was deleted and can no longer be read, whose symbols are lost.
    bool Attachable = true;
};

enum class TThreadState : uint8_t { Stopped = 0, Running = 1 };

/// Why IThreadClient::NtfyThread was called.
enum class TThreadReason : uint32_t { Created = 0, Exiting = 1, Stopped = 2, Running = 3 };

/// The bits of IVornThread::StopFlags: why the thread stopped last.
namespace stop {
inline constexpr uint32_t Initial = 0x1;
inline constexpr uint32_t Stepped = 0x2;
inline constexpr uint32_t Breakpoint = 0x4;
inline constexpr uint32_t Fault = 0x8;
inline constexpr uint32_t SecondFault = 0x20;
inline constexpr uint32_t OtherBreak = 0x40;
inline constexpr uint32_t FirstChanceException = 0x100;
inline constexpr uint32_t Exception = 0x200;
inline constexpr uint32_t Plain = 0x400;
inline constexpr uint32_t Passive = 0x1000;
inline constexpr uint32_t FaultOther = 0x10000;
inline constexpr uint32_t PassiveOther = 0x20000;
inline constexpr uint32_t BreakpointOther = 0x80000;
inline constexpr uint32_t RunOn = 0x100000;
inline constexpr uint32_t Frozen = 0x200000;
}  // namespace stop

/// The registers of a thread, 64 bits each.
enum class TRegister {
    RAX,
    RBX,
    RCX,
    RDX,
    RSI,
    RDI,
    RBP,
    RSP,
    R8,
    R9,
    R10,
    R11,
    R12,
    R13,
    R14,
    R15,
    RIP,
    EFLAGS,
    CS,
    SS,
    DS,
    ES,
    FS,
    GS,
    Count
};
/// "RAX" … "R15", "RIP", "EFLAGS", "CS" … "GS".
std::string_view RegisterName(TRegister reg);
std::optional<TRegister> FindRegister(std::string_view name);

using TXmmRegister = std::array<uint8_t, 16>;

struct TContext {
    TProcAddr CurrAddr;
    std::array<uint64_t, static_cast<size_t>(TRegister::Count)> Regs{};
    std::array<TXmmRegister, 16> Xmm{};
    uint32_t Mxcsr = 0;

    uint64_t& operator[](TRegister reg) { return Regs[static_cast<size_t>(reg)]; }
    uint64_t operator[](TRegister reg) const { return Regs[static_cast<size_t>(reg)]; }
};

struct TThreadOsInfo {
    uint32_t ThreadId = 0;
    std::string Name;
};

/// A language exception that the thread is stopped at: its class, message and where it was raised, and the address
/// of the exception object (0 when unknown).
struct TExceptionInfo {
    std::string ClassName, Message;
    TProcAddr Address;
    uint64_t Object = 0;
    /// The classes that the class derives from, its parent first.
    std::vector<std::string> Ancestors;
    /// The nearest of the class and its ancestors that the program's debug information names, which an expression can
    /// cast the object to: empty where none is named, nothing where the kernel did not look.
    std::optional<std::string> TypedClass;
};

/// One line of the event log that the kernel recorded while the program ran.
enum class TLogEventType : uint32_t {
    DebugOutput = 1,
    ProcessStart = 2,
    ProcessExit = 3,
    ThreadStart = 4,
    ThreadExit = 5,
    ModuleLoad = 6,
    ModuleUnload = 7,
    WindowMessage = 8,
    Signal = 9,
};

struct TLogEvent {
    TLogEventType Type{};
    uint32_t ProcessId = 0, ThreadId = 0;
    /// The debug output, the program or the module.
    std::string Text;
    /// For ProcessExit: the exit code.
    int32_t ExitCode = 0;
    bool HasDbgInfo = false;
    TProcAddr BaseAddress;
    /// For WindowMessage: whether it was sent rather than posted, the window, the message and its parameters.
    bool MessageSent = false;
    uint32_t Hwnd = 0, MsgNum = 0, WParam = 0, LParam = 0;
    /// For ProcessExit: the signal that ended the program; 0 when it exited, UnknownSignal when unknown.
    int32_t ExitSignal = 0;
};

/// A compilation unit of a link unit and the range of its file indexes.
struct TCompUnit {
    std::string Name;
    uint32_t Index = 0, FirstSourceFile = 0, LastSourceFile = 0;
};

struct TFuncEntry {
    std::string Name;
    TProcAddr Address;
    uint32_t Size = 0, Flags = 0;
};

enum class TSymbolKind : uint32_t { None = 0, Exact = 1, WithOffset = 2 };

/// Access kinds of an address breakpoint.
enum class TAccessType : uint32_t { Read = 1, Execute = 2, Write = 4, ReadWrite = 5 };

/// What IBkPtClient::WhenOccurs answers.
enum class TBkptAction : uint32_t { Continue = 0, Stop = 1 };

/// What IProcClient::ModulePreLoad answers for a module's symbols.
inline constexpr int32_t SymbolsDefault = -1, SymbolsNone = 0, SymbolsAll = 1;

/// Evaluation switches.
enum class TSideEffects : int32_t { None = 0, Allowed = 1 };

/// The session: the kernel itself.
struct IVornSession : virtual IInterface {
    /// Hands the kernel its callbacks. Version 1 is the only one.
    virtual TResult RegisterClient(Ref<ISessionClient> client, uint32_t version) = 0;
    /// Starts a program under the debugger on the host. The kernel calls the process back through client.
    virtual TResult CreateProcess(uint32_t& processId, Ref<IProcClient> client, THostId host,
                                  const TProcessStart& start) = 0;
    virtual TResult AttachProcess(uint32_t& processId, Ref<IProcClient> client, THostId host, uint32_t osProcessId,
                                  uint32_t debugAs) = 0;
    virtual TResult GetProcess(uint32_t processId, Ref<IVornProc>& proc) = 0;
    virtual TResult GetLastError(TErrInfo& info) = 0;
    /// Ends every process and the session. Nothing is called back afterwards.
    virtual TResult EndSession() = 0;
    /// Evaluates without a process: constants and arithmetic.
    virtual TResult Evaluate(std::string_view expr, std::string& result, bool& canModify, TSideEffects sideEffects,
                             std::string_view formats, TProcAddr& resultAddr, uint32_t& resultSize,
                             int32_t& returnCode) = 0;
    /// Whether Evaluate above answers without first starting what evaluates. If not, that is started on a thread of
    /// its own and `ready` is called from ProcessEvents once it has started, or failed to: for callers that must not
    /// wait. Evaluate itself starts it where it is not there yet, and waits.
    virtual bool PrepareEvaluator(std::function<void()> ready) {
        (void)ready;
        return true;
    }
    /// A program is about to be started here, as the build that makes it begins: the kernel may get ready meanwhile,
    /// so that the start itself takes less time. Nothing is called back, and nothing is owed when no start follows.
    virtual void PrepareStart() {}
    /// What Evaluate above answers without a process, for callers that must not wait.
    struct TSessionValue {
        TResult Result = Ok;
        std::string Text;
        int32_t ReturnCode = 1;
    };
    /// As Evaluate above, without waiting: what evaluates is started where it is not there yet, and `done` hears
    /// the answer from ProcessEvents. A kernel that cannot answers at once, as Evaluate does.
    virtual void EvaluateLater(std::string_view expr, std::string_view formats,
                               std::function<void(const TSessionValue&)> done) {
        TSessionValue value;
        bool canModify = false;
        TProcAddr address;
        uint32_t size = 0;
        value.Result =
            Evaluate(expr, value.Text, canModify, TSideEffects::None, formats, address, size, value.ReturnCode);
        done(value);
    }
    virtual TResult GetOption(TOption& option) = 0;
    virtual TResult SetOption(const TOption& option) = 0;
    virtual TResult ConnectToHost(std::string_view hostName, std::string_view profile, THostId& host) = 0;
    virtual TResult GetHostName(THostId host, std::string& name) = 0;
    virtual TResult GetRunningProcesses(THostId host, std::vector<TOsProcInfo>& list) = 0;
    /// Delivers what the kernel has queued since the last call, on the calling thread.
    virtual TResult ProcessEvents() = 0;
};

/// One debugged process.
struct IVornProc : virtual IInterface {
    virtual uint32_t GetId() = 0;
    virtual TResult GetProcessInfo(TProcessType& type, THowCreated& how, uint32_t& debugAs) = 0;
    virtual TResult GetOsProcessInfo(uint32_t& osProcessId, TProcAddr& baseAddress) = 0;
    virtual TResult GetHostId(THostId& host) = 0;

    /// Runs from a stop. RunToFirstSource runs until code that has a source line.
    virtual TResult Run() = 0;
    /// Goes on from a breakpoint's hit that does not break (its condition does not hold, its pass count is not
    /// reached): a step that the hit cut short goes on as stepped, and where the hit is the step's own end nothing
    /// runs and `stepEnds` is set. Without such a step the program runs.
    virtual TResult GoOnFromHit(bool& stepEnds) {
        stepEnds = false;
        return Run();
    }
    virtual TResult RunToFirstSource() = 0;
    /// Asks a running process to stop; the stop is reported like any other.
    virtual TResult Stop() = 0;
    virtual TResult Terminate(int32_t exitCode) = 0;
    /// Lets the process run on without the debugger. A running one is stopped first and goes when the stop comes,
    /// reported as its end.
    virtual TResult Detach() = 0;

    virtual TResult GetThread(uint32_t threadId, Ref<IVornThread>& thread) = 0;
    virtual TResult GetThreadIds(std::vector<uint32_t>& ids) = 0;

    virtual TResult ReadMemory(const TProcAddr& addr, uint32_t count, uint8_t* buffer, uint32_t& done) = 0;
    /// Whether ReadMemory answers at once for these bytes. If not, they are asked for without waiting and `ready` is
    /// called from ProcessEvents once they have come, or could not be read: for callers that must not wait. What was
    /// read is kept until the program runs or its memory is written; ReadMemory asks for what is not there, and
    /// waits.
    virtual bool PrepareMemory(const TProcAddr& addr, uint32_t count, std::function<void()> ready) {
        (void)addr;
        (void)count;
        (void)ready;
        return true;
    }
    /// As ReadMemory, for callers that must not wait, such as a search through memory: `done` hears from
    /// ProcessEvents the bytes that could be read from the start on, none where memory cannot be read there. Nothing
    /// of them is kept. A kernel that cannot reads at once, and tells `done` before it returns.
    virtual void ReadMemoryLater(const TProcAddr& addr, uint32_t count,
                                 std::function<void(std::vector<uint8_t>)> done) {
        std::vector<uint8_t> bytes(count);
        uint32_t read = 0;
        if (!IsOk(ReadMemory(addr, count, bytes.data(), read)))
            read = 0;
        bytes.resize(std::min(read, count));
        done(std::move(bytes));
    }
    virtual TResult WriteMemory(const TProcAddr& addr, uint32_t count, const uint8_t* buffer, uint32_t& done) = 0;
    /// As WriteMemory, for callers that must not wait: where the kernel can, the bytes are sent without waiting and
    /// `done` hears from ProcessEvents what came of it and how many bytes were written; a failure is then the last
    /// error. A kernel that cannot writes at once and tells `done` before it returns.
    virtual void PostWriteMemory(const TProcAddr& addr, std::vector<uint8_t> bytes,
                                 std::function<void(TResult, uint32_t)> done) {
        uint32_t written = 0;
        const TResult result = WriteMemory(addr, static_cast<uint32_t>(bytes.size()), bytes.data(), written);
        if (done)
            done(result, written);
    }

    /// A breakpoint at a file and line that the kernel asks of client (GetFn, GetLn).
    virtual TResult NewSourceBreakpoint(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt) = 0;
    /// As NewSourceBreakpoint, for callers that must not wait: where the kernel can, the breakpoint comes at once,
    /// not yet verified, and client->OnVerified tells from ProcessEvents how it was placed; a refusal is
    /// OnVerified(false, true), its reason then the last error. One kept for a file that the program does not have yet
    /// is told as OnVerified(enabled, false) and stays unverified, and is told again should the file's code come. A
    /// kernel that cannot answers as NewSourceBreakpoint.
    virtual TResult PostSourceBreakpoint(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt) {
        return NewSourceBreakpoint(std::move(client), bkpt);
    }
    /// A breakpoint on code (Execute) or data (the other access types) of length bytes.
    virtual TResult NewAddressBreakpoint(Ref<IBkPtClient> client, const TProcAddr& addr, uint32_t length,
                                         TAccessType access, Ref<IVornAddrBkPt>& bkpt) = 0;
    /// As NewAddressBreakpoint, for callers that must not wait, as PostSourceBreakpoint is for a source breakpoint.
    virtual TResult PostAddressBreakpoint(Ref<IBkPtClient> client, const TProcAddr& addr, uint32_t length,
                                          TAccessType access, Ref<IVornAddrBkPt>& bkpt) {
        return NewAddressBreakpoint(std::move(client), addr, length, access, bkpt);
    }
    virtual TResult DeleteBreakpoint(const Ref<IVornBkPt>& bkpt) = 0;

    /// The source line whose code holds addr: its first address, the size of its code and its position.
    virtual TResult FindSourceLine(const TProcAddr& addr, TProcAddr& lineStart, uint32_t& lineSize, TCodePos& pos) = 0;
    /// The start of every code range of a source line.
    virtual TResult GetLineCodes(const TCodePos& pos, std::vector<TProcAddr>& starts) = 0;
    /// The lines of a file, from the position's line on, that have code.
    virtual TResult GetSourceLines(const TCodePos& pos, std::vector<uint32_t>& lines) = 0;
    /// Whether GetSourceLines answers the position's file without waiting. If not, the file's lines are read aside
    /// and `ready` is called from ProcessEvents once they have come, or could not be read: for callers that must not
    /// wait. A kernel that always answers at once answers true.
    virtual bool PrepareSourceLines(const TCodePos& pos, std::function<void()> ready) {
        (void)pos;
        (void)ready;
        return true;
    }
    /// The start of the routine that holds addr.
    virtual TResult GetProcAddress(const TProcAddr& addr, TProcAddr& start) = 0;
    virtual TResult GetNativeAddress(const TProcAddr& addr, TProcAddr& native) = 0;
    /// The symbol at addr: Exact when it starts there.
    virtual TResult GetSymbol(const TProcAddr& addr, std::string& name, TSymbolKind& kind) = 0;
    /// One instruction as text, and its size.
    virtual TResult Disassemble(const TProcAddr& addr, std::string& text, uint32_t& size) = 0;
    /// Whether the code from addr on (its instructions, their symbols and source lines) reads at once. If it does
    /// not, a range of it is asked for without waiting and `ready` is called from ProcessEvents once it has come, or
    /// could not be read: for callers that must not wait. The reading calls above ask for whatever is not there yet,
    /// and wait for it.
    virtual bool PrepareCode(const TProcAddr& addr, std::function<void()> ready) {
        (void)addr;
        (void)ready;
        return true;
    }

    virtual TResult GetLinkUnit(uint32_t linkUnitId, Ref<IVornLinkUnit>& unit) = 0;
    virtual TResult ReloadLinkUnit(uint32_t linkUnitId, std::string_view fileName) = 0;
    virtual TResult GetEvaluator(uint32_t evalType, Ref<IVornEvaluator>& evaluator) = 0;
    virtual bool EvaluatorBusy() = 0;
    /// Whether nothing is evaluated or read aside, nor waits to be. If something is, `ready` is called from
    /// ProcessEvents once all of it is over: for callers that read the stopped program only then. It is never called
    /// where the process ends first, which NtfyProcGone tells.
    virtual bool WhenAsideDone(std::function<void()> ready) {
        (void)ready;
        return true;
    }

    /// The next recorded event; false when there is none.
    virtual bool GetNextLogEvent(TLogEvent& event) = 0;
    virtual TResult GetOption(TOption& option) = 0;
    virtual TResult SetOption(const TOption& option) = 0;
};

/// One thread of a debugged process.
struct IVornThread : virtual IInterface {
    virtual uint32_t GetId() = 0;
    virtual TThreadState GetState() = 0;
    virtual uint32_t GetStopFlags() = 0;
    /// Whether the thread's last stop ended a step of its own: one told as a step's end, or a hit of one of the
    /// program's breakpoints where the step would have ended anyway, in the frame that it began in or one that it
    /// returned to, on a line other than the one that it left; never a hit in a routine that the step called. Nothing
    /// where that is not known yet: it is asked without waiting, and `weighed` is called from ProcessEvents once it
    /// is known, or once it cannot be.
    virtual std::optional<bool> StopEndedStep(std::function<void()> weighed) {
        (void)weighed;
        return (GetStopFlags() & stop::Stepped) != 0;
    }
    virtual TResult GetOsInfo(TThreadOsInfo& info) = 0;
    virtual TResult GetEvaluator(Ref<IVornEvaluator>& evaluator) = 0;

    virtual TResult GetContext(TContext& context) = 0;
    /// Whether GetContext answers at once. If not, the registers are asked for without waiting and `ready` is called
    /// from ProcessEvents once they have come, or could not be read: for callers that must not wait. GetContext asks
    /// for them where they are not there yet, and waits.
    virtual bool PrepareContext(std::function<void()> ready) {
        (void)ready;
        return true;
    }
    virtual TResult SetContext(const TContext& context) = 0;
    /// As SetContext, for callers that must not wait: `change` gets the registers as they are and edits them; where
    /// the kernel can, the registers are read and written without waiting and `done` hears from ProcessEvents what
    /// came of it, a failure then being the last error. A kernel that cannot does it at once and tells `done` before
    /// it returns.
    virtual void PostSetContext(std::function<void(TContext&)> change, std::function<void(TResult)> done) {
        TContext context;
        TResult result = GetContext(context);
        if (IsOk(result)) {
            change(context);
            result = SetContext(context);
        }
        if (done)
            done(result);
    }
    /// The address of the next instruction: at a stop, without reading the other registers.
    virtual TResult GetCurrentAddress(TProcAddr& addr) = 0;
    /// Whether GetCurrentAddress answers at once. If not, the thread's place is asked for without waiting and `ready`
    /// is called from ProcessEvents once it has come, or could not be read: for callers that must not wait.
    virtual bool PrepareCurrentAddress(std::function<void()> ready) { return PrepareContext(std::move(ready)); }

    virtual uint32_t GetCallCount() = 0;
    /// Frame 1 is the innermost. The routine as Pascal names it, its arguments, and the line of the frame's source
    /// where it has one: "books.TLedger.Add(312.45, 'rent'), line 45".
    virtual TResult GetCallHeader(uint32_t frame, std::string& text) = 0;
    /// GetCallHeader without waiting for the debugger, once PrepareCallStack has answered that the stack reads at
    /// once: an argument whose value is still to be read shows as CallValueComing, and is read without waiting, the
    /// values of the frames asked for first, then the others. `read` hears from ProcessEvents of each frame whose
    /// header has changed since, until the program runs on; it replaces whoever heard before.
    virtual TResult PeekCallHeader(uint32_t frame, std::string& text, std::function<void(uint32_t frame)> read) {
        (void)read;
        return GetCallHeader(frame, text);
    }
    /// Whether GetCallHeader of the frames from 1 to `frames` answers without waiting for the debugger, once
    /// PrepareCallStack has answered that the stack reads at once. If not, the values of their arguments that are still
    /// to be read are asked for without waiting, and `ready` is called from ProcessEvents once they have come; where
    /// the program runs on first, it is not called.
    virtual bool PrepareCallHeaders(uint32_t frames, std::function<void()> ready) {
        (void)frames;
        (void)ready;
        return true;
    }
    virtual TResult GetCallPos(uint32_t frame, TProcAddr& addr, TCodePos& pos) = 0;
    /// The frame (1 the innermost, 0 none) that the user picked: where several frames stand at the place that an
    /// evaluation gives, as a recursion's do, that one's scope is taken. Forgotten when the thread runs on.
    virtual void ChooseFrame(uint32_t frame) { (void)frame; }
    /// Whether the call stack (its count, headers and places) reads at once. If it does not, it is asked for without
    /// waiting and `ready` is called from ProcessEvents once it reads at once, or once it cannot be read at all: for
    /// callers that must not wait. The reading calls above ask for whatever is not there yet, and wait for it.
    virtual bool PrepareCallStack(std::function<void()> ready) {
        (void)ready;
        return true;
    }

    /// A statement step: into or over calls. untilSource -1 steps on until code with a source line.
    virtual TResult StepInto(int32_t untilSource) = 0;
    virtual TResult StepOver(int32_t untilSource) = 0;
    virtual TResult InstructionStepInto() = 0;
    virtual TResult InstructionStepOver() = 0;
    virtual TResult RunUntilReturn() = 0;
    /// Runs until addr is reached in this thread, or something else stops the process.
    virtual TResult RunToAddress(const TProcAddr& addr) = 0;
    virtual TResult Freeze() = 0;
    virtual TResult Thaw() = 0;

    /// pos, when it has a file, gives the scope; else the selected frame's.
    virtual TResult Evaluate(std::string_view expr, std::string_view formats, TSideEffects sideEffects,
                             const TCodePos& pos, TEvalResultInfo& result) = 0;
    /// Writes where Evaluate at pos reads expr: in the frame of pos, or of the routine around it that declares the
    /// name.
    virtual TResult Modify(std::string_view expr, std::string_view value, const TCodePos& pos, std::string& result,
                           int32_t& returnCode) = 0;
    /// As Evaluate and Modify, for callers that must not wait: where the kernel can, it works on a thread of its own
    /// and answers deferred, and ApiComplete brings the result (EvalResult, ModifyResult) from ProcessEvents.
    /// Meanwhile the process is busy evaluating. A kernel that cannot answers at once, as Evaluate and Modify do.
    virtual TResult EvaluateAside(std::string_view expr, std::string_view formats, TSideEffects sideEffects,
                                  const TCodePos& pos, TEvalResultInfo& result) {
        return Evaluate(expr, formats, sideEffects, pos, result);
    }
    virtual TResult ModifyAside(std::string_view expr, std::string_view value, const TCodePos& pos, std::string& result,
                                int32_t& returnCode) {
        return Modify(expr, value, pos, result, returnCode);
    }
    /// returnCode: 0 false, below 0 true, above 0 an error with its text.
    virtual TResult EvaluateCondition(std::string_view expr, std::string& error, int32_t& returnCode) = 0;
    virtual TResult Inspect(std::string_view expr, const TCodePos& pos, Ref<IVornInspect>& inspect) = 0;
    virtual TResult InspectLocals(const TCodePos& pos, uint32_t frame, Ref<IVornInspect>& inspect) = 0;
    virtual TResult GetDisassembler(Ref<IVornDisassembler>& disassembler) = 0;

    /// The language exception that the thread is stopped at (stop flag Exception).
    virtual TResult GetException(TExceptionInfo& info) = 0;
};

/// What every kernel breakpoint offers.
struct IVornBkPt : virtual IInterface {
    virtual TResult Enable(bool enabled) = 0;
    /// As Enable, for callers that must not wait: where the kernel can, the breakpoint is on or off as asked at once
    /// and gdb's answer follows; one that gdb would not switch goes back, and client->OnVerified(enabled, true) tells
    /// from ProcessEvents, its reason then the last error. A kernel that cannot answers as Enable.
    virtual TResult PostEnable(bool enabled) { return Enable(enabled); }
    /// 0 when the breakpoint could be placed.
    virtual uint32_t GetError() = 0;
    virtual bool GetVerified() = 0;
    /// Posted and not answered yet: meanwhile it is neither verified nor refused. A kernel that answers at once is
    /// never placing.
    virtual bool GetPlacing() { return false; }
};

struct IVornSrcBkPt : virtual IVornBkPt {
    /// The code addresses that the file and line resolved to.
    virtual TResult GetAddresses(std::vector<TProcAddr>& addrs) = 0;
};

struct IVornAddrBkPt : virtual IVornBkPt {
    virtual TProcAddr GetAddress() = 0;
};

/// A symbol table: one loaded image and its debug information.
struct IVornLinkUnit : virtual IInterface {
    virtual uint32_t GetId() = 0;
    virtual TResult GetModName(std::string& name) = 0;
    virtual TResult GetPathName(std::string& path, int64_t& fileAge) = 0;
    virtual bool GetHasDebug() = 0;
    virtual TResult GetEntryPoint(TProcAddr& addr) = 0;
    virtual TResult GetBaseAddress(TProcAddr& addr) = 0;
    virtual TResult GetSymbolFileName(std::string& name) = 0;
    /// Source files are numbered from 1.
    virtual uint32_t GetFileCount() = 0;
    virtual TResult GetFileName(uint32_t fileIndex, std::string& name) = 0;
    virtual TResult SetFileName(uint32_t fileIndex, std::string_view name) = 0;
    /// 0 when the unit has no such file.
    virtual uint32_t GetFileIndex(std::string_view name) = 0;
    virtual TResult GetCompUnits(std::vector<TCompUnit>& units) = 0;
    virtual TResult GetFuncEntries(std::vector<TFuncEntry>& entries) = 0;
    /// Whether GetFuncEntries and GetEntryPoint answer without reading the image's file. If not, it is read on a
    /// thread of its own and `ready` is called from ProcessEvents once it has been: for callers that must not wait.
    /// The calls above read the file where it has not been read yet, and wait.
    virtual bool PrepareFuncEntries(std::function<void()> ready) {
        (void)ready;
        return true;
    }
};

/// A language's evaluator inside a process.
inline constexpr uint32_t PascalEvaluator = 1;
struct IVornEvaluator : virtual IInterface {
    virtual uint32_t GetType() = 0;
    /// Whether the class derives from the base: answer is ClassDerived when it does, ClassNotDerived when it does not.
    virtual TResult IsClassDerived(std::string_view baseName, std::string_view className, uint32_t& answer) = 0;
};
inline constexpr uint32_t ClassNotDerived = 1, ClassDerived = 2;

/// The walk over one value: its data members, methods and properties.
enum class TMemberList : uint32_t { Data = 0, Methods = 1, Properties = 2 };

struct TInspectMember {
    std::string Name, Type, Value;
    TProcAddr Address;
    /// 0x1 can be changed, 0x2 can be inspected further, 0x800 fetched on request.
    uint32_t Flags = 0;
    int32_t Error = 0;
};

struct TInspectAncestor {
    std::string Name;
    int32_t MemberStart = 0, MemberCount = 0, MethodStart = 0, MethodCount = 0, PropertyStart = 0, PropertyCount = 0;
};

struct IVornInspect : virtual IInterface {
    virtual TResult GetLastResult() = 0;
    /// 0 and 2 a value with members, 1 a value without, 3 failed.
    virtual uint32_t GetKind() = 0;
    /// 0x2 the value has a range of elements, 0x4 it is invalid, 0x8 it can be changed, 0x10 only a range of its
    /// elements is listed, 0x20 it is blank.
    virtual uint32_t GetStatus() = 0;
    virtual bool GetError() = 0;
    virtual std::string GetExpression() = 0;
    virtual std::string GetFullExpression() = 0;
    virtual std::string GetTypeName() = 0;
    virtual std::string GetAddress() = 0;
    virtual std::string GetValue() = 0;
    virtual std::string GetErrorText() = 0;
    virtual uint32_t GetMemberCount(TMemberList list) = 0;
    virtual uint32_t GetAncestorCount() = 0;
    virtual TResult GetAncestor(uint32_t index, TInspectAncestor& ancestor) = 0;
    virtual TResult GetMember(TMemberList list, uint32_t index, TInspectMember& member) = 0;
    virtual TResult Refresh() = 0;
    /// Answers the previous bits.
    virtual uint32_t SetDisplayFlags(uint32_t flags) = 0;
    virtual TResult Inspect(TMemberList list, uint32_t index, Ref<IVornInspect>& inspect) = 0;
    /// Lists only `count` elements of an array, the first at index `start`, and reads the value again; fails for a
    /// value that has no range (status bit 0x2).
    virtual TResult SetRange(int32_t start, uint32_t count) = 0;
    /// The index of the first element listed: the array's low bound until a range is set.
    virtual int32_t GetRangeStart() = 0;
    /// From now on reads the object that the value is now, wherever its expression would lead later: an object
    /// reference's object, or the memory of any other value. Reads the value again, as Refresh does; fails, keeping
    /// the walk as it was, for the locals, for a value that has not been read or could not be, and for one that lies
    /// nowhere in memory.
    virtual TResult Bind() = 0;
    virtual void Close() = 0;
};

/// Decodes instructions for the CPU view.
struct TInstruction {
    TProcAddr Address;
    uint32_t Size = 0;
    std::string Text;
    /// The operand's address, when it has one; Memory when that is an effective address of data.
    std::optional<TProcAddr> Operand;
    bool Memory = false;
    std::optional<TProcAddr> BranchTarget;
    bool Conditional = false;
    /// For a conditional branch, with the thread's registers.
    bool WillBranch = false;
};

struct IVornDisassembler : virtual IInterface {
    virtual TResult Decode(const TProcAddr& addr, TInstruction& instruction) = 0;
};

// The callbacks, implemented by the engine.

struct ISessionClient : virtual IInterface {
    /// A deferred call has finished: info.ErrNum is its number, info.Kind what it carries.
    virtual void ApiComplete(TErrInfo& info) = 0;
    /// A debugged process started a child that the kernel now debugs. Answers its callbacks, or none to leave it.
    virtual Ref<IProcClient> ProcSpawn(const Ref<IVornProc>& proc) = 0;
    /// The kernel's process object is gone; the engine releases its own.
    virtual void ProcObjectDeleted(const Ref<IVornProc>& proc) = 0;
    virtual void HostDisconnected(THostId host) = 0;
    /// Something waits for ProcessEvents. Called on the kernel's own thread: only posts.
    virtual void EventsPending() = 0;
    /// A fatal kernel error, on any thread. Flags bit 2 asks for answer 2; else 1.
    virtual uint32_t MsgBox(std::string_view caption, std::string_view text, std::string_view detail,
                            uint32_t flags) = 0;
};

struct IProcClient : virtual IInterface {
    virtual void NtfyNewEventLogData() = 0;
    /// The program has ended, or was let go, or its debugger died: then a DebugOutput event of the log says why
    /// first, and every later call answers TKernelError::KernelGone.
    virtual void NtfyProcGone() = 0;
    /// gdb itself ended while it debugged the program (reason says how); NtfyProcGone follows.
    virtual void NtfyDebuggerDied(std::string_view reason) = 0;
    virtual void NtfyThreadGone(uint32_t threadId) = 0;
    virtual Ref<IThreadClient> NtfyNewThread(uint32_t threadId) = 0;
    /// Whether the process stops at its first instruction.
    virtual bool StopOnFirstAddr(const TProcAddr& addr, uint32_t threadId) = 0;
    /// An evaluator was added (its callbacks are answered) or removed.
    virtual Ref<IEvaluatorClient> NtfyEvaluatorDelta(uint32_t evalType, bool added) = 0;
    /// Which symbols of a module to load (SymbolsDefault …), and where to look for them.
    virtual int32_t NtfyModulePreLoad(std::string_view moduleName, std::string& symbolPath) = 0;
};

struct IThreadClient : virtual IInterface {
    virtual void NtfyThread(TThreadReason reason) = 0;
    /// A first-chance exception: true to stop.
    virtual bool Ntfy1stChanceException(const TExceptionInfo& info) = 0;
};

struct IBkPtClient : virtual IInterface {
    /// The debuggee reached the breakpoint in a thread. The client may evaluate in that thread before it answers.
    virtual TBkptAction WhenOccurs(const TProcAddr& addr, const Ref<IVornThread>& thread) = 0;
    /// The kernel has placed the breakpoint (Failed: could not).
    virtual void OnVerified(bool enabled, bool failed) = 0;
};

struct ISrcBkPtClient : virtual IBkPtClient {
    virtual std::string GetFn() = 0;
    virtual uint32_t GetLn() = 0;
};

struct ILinkUnitClient : virtual IInterface {};

struct IEvaluatorClient : virtual IInterface {
    /// A link unit was created (its callbacks are answered, or none) or deleted.
    virtual Ref<ILinkUnitClient> NtfyLinkUnitDelta(uint32_t linkUnitId, bool created) = 0;
};

/// Kernels by class id: the settings name the class ("Debugging", "Vorn ClassId"); tests register scripted ones.
inline constexpr std::string_view DefaultClassId = "{EEFB3713-D575-4796-A4B9-A464EF972CF4}";
using TSessionFactory = std::function<Ref<IVornSession>()>;
void RegisterKernelClass(const TGuid& classId, TSessionFactory factory);
void UnregisterKernelClass(const TGuid& classId);
/// Throws EVornError when no class has the id, EPackageError when the library of the kernel over gdb cannot be loaded.
Ref<IVornSession> CreateKernelSession(const TGuid& classId);
/// The class id that a setting names: the default when it is empty or no GUID.
TGuid KernelClassId(std::string_view setting);

}  // namespace vorn
