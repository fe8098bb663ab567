#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>

#include "debug-interface/Kernel.h"

/// A debug kernel that plays what a test tells it: programs with one link unit, threads that stop where they are
/// told, breakpoints resolved from a line table, conditions and evaluations answered by the test, at once or later.
namespace drossel::test {

using namespace vorn;

class TScriptedProc;

struct TScriptedLine {
    std::string File;
    uint32_t Line = 0;
    uint64_t Address = 0;
    uint32_t Size = 1;
};

class TScriptedLinkUnit : public IVornLinkUnit {
public:
    uint32_t Id = 1;
    std::string ModName = "/home/user/app", Path = "/home/user/app";
    uint64_t Base = 0x400000, Entry = 0x401000;
    TStrings Files;
    std::vector<TFuncEntry> Functions;
    std::vector<vorn::TCompUnit> CompUnits;

    uint32_t GetId() override { return Id; }
    TResult GetModName(std::string& name) override { return name = ModName, Ok; }
    TResult GetPathName(std::string& path, int64_t& age) override { return path = Path, age = 0, Ok; }
    bool GetHasDebug() override { return true; }
    TResult GetEntryPoint(TProcAddr& addr) override { return addr = GetNativeProcAddr(Entry), Ok; }
    TResult GetBaseAddress(TProcAddr& addr) override { return addr = GetNativeProcAddr(Base), Ok; }
    TResult GetSymbolFileName(std::string& name) override { return name = Path, Ok; }
    uint32_t GetFileCount() override { return static_cast<uint32_t>(Files.size()); }
    TResult GetFileName(uint32_t index, std::string& name) override;
    TResult SetFileName(uint32_t, std::string_view) override { return Ok; }
    uint32_t GetFileIndex(std::string_view name) override;
    TResult GetCompUnits(std::vector<vorn::TCompUnit>& units) override { return units = CompUnits, Ok; }
    TResult GetFuncEntries(std::vector<TFuncEntry>& entries) override { return entries = Functions, Ok; }
};

/// Knows the classes' parents that the test names, and counts how often it is asked.
class TScriptedEvaluator : public IVornEvaluator {
public:
    std::map<std::string, std::string, std::less<>> Parents;
    int Asked = 0;

    uint32_t GetType() override { return PascalEvaluator; }
    TResult IsClassDerived(std::string_view baseName, std::string_view className, uint32_t& answer) override;
};

class TScriptedThread : public IVornThread {
public:
    TScriptedThread(TScriptedProc& proc, uint32_t id) : Proc(proc), Id(id) {}

    TScriptedProc& Proc;
    uint32_t Id;
    Ref<IThreadClient> Client;
    TThreadState State = TThreadState::Running;
    uint32_t Flags = 0;
    uint64_t Pc = 0;
    /// The registers other than the instruction pointer, as last written.
    TContext Registers;
    std::string Name;
    std::vector<std::string> Frames;
    /// The return address of each frame, from 1.
    std::vector<uint64_t> FramePcs;

    uint32_t GetId() override { return Id; }
    TThreadState GetState() override { return State; }
    uint32_t GetStopFlags() override { return Flags; }
    /// What the steps' stops tell: a step may end at a breakpoint's hit. With TellsRunning, a step tells first that
    /// the thread runs, as gdb does.
    uint32_t StepStopFlags = stop::Stepped;
    bool TellsRunning = false;
    /// What a step answers at once: anything but Ok refuses it, and the thread stays where it stood.
    TResult StepAnswer = Ok;
    /// Whether a stop at a hit lies where the step ended; while Weighing, those who ask wait in Weighers.
    bool HitEndsStep = false;
    bool Weighing = false;
    std::vector<std::function<void()>> Weighers;
    std::optional<bool> StopEndedStep(std::function<void()> weighed) override {
        if (!(Flags & stop::Breakpoint))
            return IVornThread::StopEndedStep(std::move(weighed));
        if (!Weighing)
            return HitEndsStep;
        Weighers.push_back(std::move(weighed));
        return std::nullopt;
    }
    /// The hit has been weighed.
    void Weigh() {
        Weighing = false;
        for (const auto& weighed : std::exchange(Weighers, {}))
            weighed();
    }
    TResult GetOsInfo(TThreadOsInfo& info) override { return info = {1000 + Id, Name}, Ok; }
    TResult GetEvaluator(Ref<IVornEvaluator>& evaluator) override;
    /// The vector registers as the thread holds them.
    std::array<TXmmRegister, 16> Xmm{};
    uint32_t Mxcsr = 0;
    TResult GetContext(TContext& context) override;
    TResult GetCurrentAddress(TProcAddr& addr) override {
        addr = GetNativeProcAddr(Pc);
        return Ok;
    }
    /// While set, where the thread stands is still being asked for: those who would know wait in PlaceWaiters.
    bool PlaceAsked = false;
    std::vector<std::function<void()>> PlaceWaiters;
    bool PrepareCurrentAddress(std::function<void()> ready) override {
        if (!PlaceAsked)
            return true;
        PlaceWaiters.push_back(std::move(ready));
        return false;
    }
    /// The place has come.
    void TellPlace() {
        PlaceAsked = false;
        for (const auto& ready : std::exchange(PlaceWaiters, {}))
            if (ready)
                ready();
    }
    TResult SetContext(const TContext& context) override;
    /// How often the call stack was asked for: its depth or a frame's place.
    int StackReads = 0;
    uint32_t GetCallCount() override { return ++StackReads, static_cast<uint32_t>(Frames.size()); }
    TResult GetCallHeader(uint32_t frame, std::string& text) override;
    TResult GetCallPos(uint32_t frame, TProcAddr& addr, TCodePos& pos) override;
    /// The frame that the engine last told it was chosen, from 1; 0 for none.
    uint32_t ChosenFrame = 0;
    void ChooseFrame(uint32_t frame) override { ChosenFrame = frame; }
    TResult StepInto(int32_t) override;
    TResult StepOver(int32_t) override;
    TResult InstructionStepInto() override { return StepInto(0); }
    TResult InstructionStepOver() override { return StepOver(0); }
    TResult RunUntilReturn() override;
    TResult RunToAddress(const TProcAddr&) override { return Ok; }
    TResult Freeze() override { return Ok; }
    TResult Thaw() override { return Ok; }
    TResult Evaluate(std::string_view expr, std::string_view formats, TSideEffects sideEffects, const TCodePos& pos,
                     TEvalResultInfo& result) override;
    /// Told to the process's calls as "modify EXPR := VALUE".
    TResult Modify(std::string_view expr, std::string_view value, const TCodePos&, std::string& result,
                   int32_t& returnCode) override;
    TResult EvaluateCondition(std::string_view expr, std::string& error, int32_t& returnCode) override;
    /// What Inspect answers; without it, an error.
    std::function<TResult(std::string_view expr, Ref<IVornInspect>& inspect)> OnInspect;
    TResult Inspect(std::string_view expr, const TCodePos&, Ref<IVornInspect>& inspect) override {
        return OnInspect ? OnInspect(expr, inspect) : ErrorResult(9);
    }
    TResult InspectLocals(const TCodePos&, uint32_t, Ref<IVornInspect>&) override { return ErrorResult(9); }
    /// Over the process's code; an error while it has none.
    TResult GetDisassembler(Ref<IVornDisassembler>& disassembler) override;
    TResult GetException(TExceptionInfo& info) override;
};

class TScriptedBkPt : public IVornSrcBkPt, public IVornAddrBkPt {
public:
    Ref<IBkPtClient> Client;
    std::vector<TProcAddr> Addresses;
    TAccessType Access = TAccessType::Execute;
    uint32_t Length = 1;
    bool Enabled = false;
    /// Posted while the session holds its placings, and not answered yet.
    bool Placing = false;
    /// Answered, and kept for a file that the program does not have.
    bool Pending = false;
    bool Deleted = false;

    TResult Enable(bool enabled) override { return Enabled = enabled, Ok; }
    uint32_t GetError() override { return Placing || Pending || !Addresses.empty() ? 0 : 1; }
    bool GetVerified() override { return !Placing && !Addresses.empty(); }
    bool GetPlacing() override { return Placing; }
    TResult GetAddresses(std::vector<TProcAddr>& addrs) override { return addrs = Addresses, Ok; }
    TProcAddr GetAddress() override { return Addresses.empty() ? TProcAddr{} : Addresses.front(); }
};

class TScriptedSession;

class TScriptedProc : public IVornProc {
public:
    TScriptedProc(TScriptedSession& session, uint32_t id) : Session(session), Id(id) {}

    TScriptedSession& Session;
    uint32_t Id;
    Ref<IProcClient> Client;
    TProcessStart Start;
    std::map<uint32_t, Ref<TScriptedThread>> Threads;
    /// In the order they were placed; most often deleted in that order too.
    std::deque<Ref<TScriptedBkPt>> Breakpoints;
    std::vector<TScriptedLine> Lines;
    Ref<TScriptedLinkUnit> Unit = New<TScriptedLinkUnit>();
    Ref<ILinkUnitClient> UnitClient;
    Ref<IEvaluatorClient> EvaluatorClient;
    std::deque<TLogEvent> Log;
    std::map<uint64_t, uint8_t> Memory;
    /// The instructions by address. While there are none, every address decodes as a one-byte "nop"; once there
    /// are, any other address does not decode.
    std::map<uint64_t, TInstruction> Code;
    std::map<uint64_t, std::pair<std::string, TSymbolKind>> Symbols;
    /// What it was asked to do, in order: "run", "step into", "terminate" …
    TStrings Calls;
    bool Gone = false;
    /// Terminate leaves the ending to the test, as a program that takes its time to die.
    bool EndsWhenTold = false;

    uint32_t GetId() override { return Id; }
    TResult GetProcessInfo(TProcessType& type, THowCreated& how, uint32_t& debugAs) override;
    TResult GetOsProcessInfo(uint32_t& pid, TProcAddr& base) override;
    TResult GetHostId(THostId& host) override { return host = LocalHost, Ok; }
    TResult Run() override;
    TResult RunToFirstSource() override { return Calls.push_back("run to first source"), Ok; }
    TResult Stop() override { return Calls.push_back("stop"), Ok; }
    TResult Terminate(int32_t) override;
    TResult Detach() override;
    TResult GetThread(uint32_t threadId, Ref<IVornThread>& thread) override;
    TResult GetThreadIds(std::vector<uint32_t>& ids) override;
    TResult ReadMemory(const TProcAddr& addr, uint32_t count, uint8_t* buffer, uint32_t& done) override;
    TResult WriteMemory(const TProcAddr& addr, uint32_t count, const uint8_t* buffer, uint32_t& done) override;
    TResult NewSourceBreakpoint(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt) override;
    /// While the session holds placings, the breakpoint comes placing and AnswerPlacings answers for it.
    TResult PostSourceBreakpoint(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt) override;
    /// Places the breakpoints posted meanwhile, or refuses them, and tells their clients from ProcessEvents. One in a
    /// file that the program does not have is kept pending, neither placed nor refused.
    void AnswerPlacings();
    TResult NewAddressBreakpoint(Ref<IBkPtClient> client, const TProcAddr& addr, uint32_t length, TAccessType access,
                                 Ref<IVornAddrBkPt>& bkpt) override;
    TResult DeleteBreakpoint(const Ref<IVornBkPt>& bkpt) override;
    /// How often the engine asked for the line of an address.
    int LineLookups = 0;
    TResult FindSourceLine(const TProcAddr& addr, TProcAddr& start, uint32_t& size, TCodePos& pos) override {
        ++LineLookups;
        return LineAt(addr, start, size, pos);
    }
    /// The line of the table whose code holds an address.
    TResult LineAt(const TProcAddr& addr, TProcAddr& start, uint32_t& size, TCodePos& pos);
    TResult GetLineCodes(const TCodePos& pos, std::vector<TProcAddr>& starts) override;
    /// While set, the files' lines are not read yet: PrepareSourceLines asks for them, and asking for a line's codes
    /// reads them at once, as the caller waits.
    bool LinesUnread = false;
    std::vector<std::function<void()>> LinesAwaited;
    bool PrepareSourceLines(const TCodePos&, std::function<void()> ready) override {
        if (!LinesUnread)
            return true;
        LinesAwaited.push_back(std::move(ready));
        return false;
    }
    TResult GetSourceLines(const TCodePos& pos, std::vector<uint32_t>& lines) override;
    TResult GetProcAddress(const TProcAddr& addr, TProcAddr& start) override { return start = addr, Ok; }
    TResult GetNativeAddress(const TProcAddr& addr, TProcAddr& native) override { return native = addr, Ok; }
    TResult GetSymbol(const TProcAddr& addr, std::string& name, TSymbolKind& kind) override;
    TResult Disassemble(const TProcAddr& addr, std::string& text, uint32_t& size) override;
    /// Adds an instruction at an address, with its bytes in memory.
    TInstruction& AddCode(uint64_t address, std::string text, std::vector<uint8_t> bytes);
    /// With CodeLater, code reads only once the test has called those who wait for it.
    bool PrepareCode(const TProcAddr&, std::function<void()> ready) override {
        if (CodeLater)
            CodeWaiters.push_back(std::move(ready));
        return !CodeLater;
    }
    bool CodeLater = false;
    /// With MemoryLater, memory reads only once the test has called those who wait for it, as gdb answers one block.
    bool PrepareMemory(const TProcAddr&, uint32_t, std::function<void()> ready) override {
        if (MemoryLater)
            MemoryWaiters.push_back(std::move(ready));
        return !MemoryLater;
    }
    bool MemoryLater = false;
    std::vector<std::function<void()>> MemoryWaiters;
    /// How many times memory was read.
    int MemoryReads = 0;
    std::vector<std::function<void()>> CodeWaiters;
    TResult GetLinkUnit(uint32_t id, Ref<IVornLinkUnit>& unit) override;
    TResult ReloadLinkUnit(uint32_t, std::string_view) override { return Ok; }
    TResult GetEvaluator(uint32_t, Ref<IVornEvaluator>&) override { return ErrorResult(TKernelError::LoadEvaluator); }
    /// Busy while an evaluation that answered deferred has not completed.
    bool EvaluatorBusy() override;
    bool GetNextLogEvent(TLogEvent& event) override;
    /// The options as they were last set, and every setting in order.
    std::map<TOptionCode, TOption> Options;
    std::vector<TOption> OptionsSet;
    Ref<TScriptedEvaluator> Evaluator = New<TScriptedEvaluator>();
    TResult GetOption(TOption& option) override;
    TResult SetOption(const TOption& option) override;

    // What the test plays

    /// The main thread appears, the link unit is loaded, and the program stops at its first instruction.
    void Begin(uint64_t entry = 0x401000);
    TScriptedThread& AddThread(uint32_t id, std::string name = {});
    /// A thread reaches an address: the breakpoints there are asked, and the thread stops when one says so.
    void Reach(uint64_t address, uint32_t threadId = 1);
    /// A thread stops with the given flags.
    void StopThread(uint32_t threadId, uint32_t flags, uint64_t pc);
    void Exit(int32_t code);
    uint64_t AddressOf(std::string_view file, uint32_t line) const;
};

class TScriptedSession : public IVornSession {
public:
    Ref<ISessionClient> Client;
    std::map<uint32_t, Ref<TScriptedProc>> Procs;
    std::deque<std::function<void()>> Queue;
    /// The answers to conditions and evaluations, by expression; each may be deferred.
    struct TAnswer {
        int32_t ReturnCode = -1;
        std::string Value, Error;
        bool Deferred = false;
    };
    std::map<std::string, TAnswer, std::less<>> Answers;
    /// The classes that the class of the "exception" answer derives from, its parent first.
    std::vector<std::string> ExceptionAncestors;
    /// The calls that were deferred, and what they complete with.
    std::map<uint16_t, TErrInfo> Pending;
    uint16_t NextCall = 1;
    TResult CreateResult = Ok;
    /// Source lines whose breakpoints the kernel refuses to place.
    std::set<uint32_t> RefusedLines;
    /// Posted source breakpoints wait for their process's AnswerPlacings, as gdb's answer may take its time.
    bool HoldPlacings = false;
    /// When set, a start answers deferred and completes with this once Complete is called.
    std::optional<TErrInfo> DeferCreate;
    uint16_t CreateCall = 0;
    uint32_t NextProcessId = 1;
    bool Ended = false;

    TResult RegisterClient(Ref<ISessionClient> client, uint32_t) override { return Client = client, Ok; }
    TResult CreateProcess(uint32_t& processId, Ref<IProcClient> client, THostId, const TProcessStart& start) override;
    TResult AttachProcess(uint32_t& processId, Ref<IProcClient> client, THostId, uint32_t osProcessId,
                          uint32_t) override;
    TResult GetProcess(uint32_t processId, Ref<IVornProc>& proc) override;
    TResult GetLastError(TErrInfo& info) override { return info = {}, Ok; }
    TResult EndSession() override;
    TResult Evaluate(std::string_view expr, std::string& result, bool& canModify, TSideEffects, std::string_view,
                     TProcAddr&, uint32_t&, int32_t& returnCode) override;
    TResult GetOption(TOption&) override { return Ok; }
    TResult SetOption(const TOption&) override { return Ok; }
    TResult ConnectToHost(std::string_view, std::string_view, THostId&) override { return ErrorResult(25); }
    TResult GetHostName(THostId, std::string& name) override { return name.clear(), Ok; }
    TResult GetRunningProcesses(THostId, std::vector<TOsProcInfo>& list) override;
    TResult ProcessEvents() override;

    /// Finishes a deferred call as the kernel would, from inside ProcessEvents.
    void Complete(uint16_t callNum);
    TResult Defer(TErrInfo info);
};

/// Registers itself as the default kernel class while it lives.
struct TScriptedKernel {
    TScriptedKernel();
    ~TScriptedKernel();
    Ref<TScriptedSession> Session = New<TScriptedSession>();
    TScriptedProc& Proc(uint32_t id = 1) { return *Session->Procs.at(id); }
};

}  // namespace drossel::test
