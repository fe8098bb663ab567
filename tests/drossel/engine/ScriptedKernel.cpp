/*
 * Plays a debug kernel in memory: calls from the engine read or change scripted tables, and the
 * test drives threads and processes through those same objects. Work that a real kernel would
 * report later is pushed on the session's Queue and reaches the clients when ProcessEvents runs
 * it, whereas Begin, AddThread, StopThread, Reach and Exit notify their clients directly. Deferred
 * calls wait in the session's Pending under a number until Complete queues their answer. The line
 * table in Lines ties breakpoints, steps and position lookups together. A process needs its Client
 * before Begin, and Begin or AddThread must have made a thread before it can be stopped or moved.
 */
#include "tests/drossel/engine/ScriptedKernel.h"

#include <algorithm>

#include "base/Paths.h"

namespace drossel::test {

// File indexes count from 1, so 0 is tested first: index - 1 would wrap round. With two files, 1
// and 2 are answered and 3 is refused.
TResult TScriptedLinkUnit::GetFileName(uint32_t index, std::string& name) {
    if (index == 0 || index > Files.size())
        return ErrorResult(TKernelError::InvalidRequest);
    name = Files[index - 1];
    return Ok;
}

// The reverse of GetFileName, by full path or bare name. The first match wins, so of two files
// with the same bare name in different directories, the bare name finds the earlier one. 0 means
// none, an index that GetFileName refuses.
uint32_t TScriptedLinkUnit::GetFileIndex(std::string_view name) {
    for (size_t i = 0; i < Files.size(); ++i)
        if (Files[i] == name || ExtractFileName(Files[i]) == name)
            return static_cast<uint32_t>(i + 1);
    return 0;
}

// Threads

TResult TScriptedEvaluator::IsClassDerived(std::string_view baseName, std::string_view className, uint32_t& answer) {
    ++Asked;
    answer = ClassNotDerived;
    // Climbs from className through its parents. With B's parent A and C's parent B, asking
    // whether C derives from A compares B, then A. The class itself is never compared unless it is
    // also a parent on the way, and the walk ends only at a class without an entry, so Parents
    // must hold no cycle.
    for (auto parent = Parents.find(className); parent != Parents.end(); parent = Parents.find(parent->second))
        if (SameText(parent->second, baseName))
            answer = ClassDerived;
    return Ok;
}

TResult TScriptedThread::GetEvaluator(Ref<IVornEvaluator>& evaluator) {
    if (!Proc.Evaluator)
        return ErrorResult(TKernelError::LoadEvaluator);
    evaluator = Proc.Evaluator;
    return Ok;
}

TResult TScriptedThread::GetContext(TContext& context) {
    context = Registers;
    // Stops and steps move only Pc, so the address and RIP are laid over the copied Registers,
    // whose own RIP may be stale. The copy has to come first, as it overwrites the whole context.
    context.CurrAddr = GetNativeProcAddr(Pc);
    context[TRegister::RIP] = Pc;
    context.Xmm = Xmm;
    context.Mxcsr = Mxcsr;
    return Ok;
}

TResult TScriptedThread::SetContext(const TContext& context) {
    Registers = context;
    // The new position is taken from RIP; a change to CurrAddr alone moves nothing, since
    // GetContext builds it anew from Pc.
    Pc = context[TRegister::RIP];
    Xmm = context.Xmm;
    Mxcsr = context.Mxcsr;
    return Ok;
}

TResult TScriptedProc::GetOption(TOption& option) {
    // An option that was never set leaves the caller's value untouched and still answers Ok.
    if (const auto found = Options.find(option.Code); found != Options.end())
        option = found->second;
    return Ok;
}

TResult TScriptedProc::SetOption(const TOption& option) {
    Options[option.Code] = option;
    OptionsSet.push_back(option);
    return Ok;
}

TResult TScriptedThread::GetCallHeader(uint32_t frame, std::string& text) {
    if (frame == 0 || frame > Frames.size())
        return ErrorResult(TKernelError::InvalidRequest);
    text = Frames[frame - 1];
    return Ok;
}

TResult TScriptedThread::GetCallPos(uint32_t frame, TProcAddr& addr, TCodePos& pos) {
    // The range is that of FramePcs, whereas GetCallCount reports the size of Frames: a test that
    // wants both header and place for a frame fills both lists. A refused frame does not count as
    // a stack read.
    if (frame == 0 || frame > FramePcs.size())
        return ErrorResult(TKernelError::InvalidRequest);
    ++StackReads;
    addr = GetNativeProcAddr(FramePcs[frame - 1]);
    TProcAddr start;
    uint32_t size = 0;
    // An address outside the line table is no error: the frame keeps its address and gets an empty
    // position.
    if (!IsOk(Proc.LineAt(addr, start, size, pos)))
        pos = {};
    return Ok;
}

TResult TScriptedThread::StepInto(int32_t) {
    Proc.Calls.push_back("step into");
    // The 1 keeps StepOver from adding its own entry, so one step into leaves a single entry in
    // Calls.
    return StepOver(1);
}

TResult TScriptedThread::StepOver(int32_t untilSource) {
    if (untilSource != 1)
        Proc.Calls.push_back("step over");
    // A refused step has been recorded in Calls by now, but queues nothing.
    if (StepAnswer != Ok)
        return StepAnswer;
    // On to the next line of the table.
    uint64_t next = Pc;
    // Looks for the lowest line address above Pc; next == Pc means none has been found yet, so the
    // table need not be sorted. From Pc 0x10 with lines at 0x30, 0x20 and 0x8, next becomes 0x30,
    // then 0x20, and 0x8 is passed over. Beyond the last line, next stays at Pc and the step ends
    // where it began.
    for (const auto& line : Proc.Lines)
        if (line.Address > Pc && (next == Pc || line.Address < next))
            next = line.Address;
    // Queued ahead of the stop, so that the client hears Running first. Until ProcessEvents runs,
    // the thread still reports its old state.
    if (TellsRunning)
        Proc.Session.Queue.push_back([this] {
            State = TThreadState::Running;
            Client->NtfyThread(TThreadReason::Running);
        });
    // The target address is fixed now, but StepStopFlags is read when the event runs, so a test
    // may still change it after the step was asked for.
    Proc.Session.Queue.push_back([this, next] { Proc.StopThread(Id, StepStopFlags, next); });
    return Ok;
}

TResult TScriptedThread::RunUntilReturn() {
    // Only recorded: no stop follows until the test plays one.
    Proc.Calls.push_back("run until return");
    return Ok;
}

TResult TScriptedThread::Evaluate(std::string_view expr, std::string_view, TSideEffects, const TCodePos&,
                                  TEvalResultInfo& result) {
    const auto found = Proc.Session.Answers.find(expr);
    if (found == Proc.Session.Answers.end())
        return ErrorResult(TKernelError::EvaluateFailed);  // The return code is left as it was.
    const auto& answer = found->second;
    // The call number is returned in place of a result, and result stays untouched. The value
    // travels in the pending info until Complete is called for that number.
    if (answer.Deferred) {
        TErrInfo info;
        info.Kind = TErrInfoKind::EvalResult;
        info.EvalResult = {answer.ReturnCode, std::string(expr), answer.Value};
        return Proc.Session.Defer(info);
    }
    result.Expr = expr;
    // A failed evaluation still fills the result, with the error text in place of the value. As
    // ReturnCode starts at -1, an answer given only a Value counts as failed; a test must set the
    // code to 0 for the value to show.
    result.Result = answer.ReturnCode == 0 ? answer.Value : answer.Error;
    result.ReturnCode = answer.ReturnCode;
    result.Type = "Integer";
    return answer.ReturnCode == 0 ? Ok : ErrorResult(TKernelError::EvaluateFailed);
}

TResult TScriptedThread::Modify(std::string_view expr, std::string_view value, const TCodePos&, std::string& result,
                                int32_t& returnCode) {
    // The new value is echoed back but not stored in Answers, so a later Evaluate of the same
    // expression gives what the test scripted.
    Proc.Calls.push_back("modify " + std::string(expr) + " := " + std::string(value));
    result = value;
    returnCode = 0;
    return Ok;
}

bool TScriptedProc::EvaluatorBusy() {
    // Pending belongs to the session, so an evaluation deferred in one process makes the others
    // busy too. Deferred conditions do not count. Complete only queues the answer, so the
    // evaluator stays busy until ProcessEvents delivers it.
    return std::ranges::any_of(Session.Pending, [](const auto& call) { return call.second.Kind == TErrInfoKind::EvalResult; });
}

TResult TScriptedThread::EvaluateCondition(std::string_view expr, std::string& error, int32_t& returnCode) {
    const auto found = Proc.Session.Answers.find(expr);
    if (found == Proc.Session.Answers.end())
        return ErrorResult(TKernelError::EvaluateConditionFailed);
    const auto& answer = found->second;
    if (answer.Deferred) {
        TErrInfo info;
        info.Kind = TErrInfoKind::EvalConditionResult;
        info.ConditionResult = {answer.ReturnCode, std::string(expr), answer.Error};
        return Proc.Session.Defer(info);
    }
    // Unlike Evaluate, a condition with a nonzero return code still answers Ok; the caller has to
    // look at returnCode and error.
    returnCode = answer.ReturnCode;
    error = answer.Error;
    return Ok;
}

TResult TScriptedThread::GetException(TExceptionInfo& info) {
    // A test scripts the exception as the entry "exception" in Answers, the same map that
    // expressions use. Its ReturnCode and Deferred are not looked at.
    const auto found = Proc.Session.Answers.find("exception");
    if (found == Proc.Session.Answers.end())
        return ErrorResult(TKernelError::InvalidRequest);
    // As at the raise routine's entry, the object is the first argument.
    info = {found->second.Value, found->second.Error, GetNativeProcAddr(Pc), Registers[TRegister::RDI],
            Proc.Session.ExceptionAncestors};
    return Ok;
}

// Processes

TResult TScriptedProc::GetProcessInfo(TProcessType& type, THowCreated& how, uint32_t& debugAs) {
    type = TProcessType::Native;
    how = THowCreated::Created;
    debugAs = Start.DebugAs;
    return Ok;
}

TResult TScriptedProc::GetOsProcessInfo(uint32_t& pid, TProcAddr& base) {
    // Made from the kernel's own id, so process 1 reports 4001, even when it was attached to under
    // another number.
    pid = 4000 + Id;
    base = GetNativeProcAddr(Unit->Base);
    return Ok;
}

TResult TScriptedProc::Run() {
    Calls.push_back("run");
    // The states change at once, while the clients are told from the queue. The event goes through
    // Threads afresh when it runs, so a thread added meanwhile is told as well.
    for (auto& [id, thread] : Threads)
        thread->State = TThreadState::Running;
    Session.Queue.push_back([this] {
        for (auto& [id, thread] : Threads)
            thread->Client->NtfyThread(TThreadReason::Running);
    });
    return Ok;
}

TResult TScriptedProc::Terminate(int32_t) {
    Calls.push_back("terminate");
    // The request is recorded but nothing is queued; the test ends the process by calling Exit.
    if (EndsWhenTold)
        return Ok;
    // Asked twice, it ends once; the second ask must not outlive the process.
    Session.Queue.push_back([self = Ref<TScriptedProc>(this)] { self->Exit(-1); });
    return Ok;
}

TResult TScriptedProc::Detach() {
    Calls.push_back("detach");
    // The event holds a reference because Exit takes the process out of the session's Procs, which
    // may have been its last owner. EndsWhenTold has no say here.
    Session.Queue.push_back([self = Ref<TScriptedProc>(this)] { self->Exit(0); });
    return Ok;
}

TResult TScriptedProc::GetThread(uint32_t threadId, Ref<IVornThread>& thread) {
    const auto found = Threads.find(threadId);
    if (found == Threads.end())
        return ErrorResult(TKernelError::InvalidRequest);
    thread = found->second;
    return Ok;
}

TResult TScriptedProc::GetThreadIds(std::vector<uint32_t>& ids) {
    ids.clear();
    for (const auto& [id, thread] : Threads)
        ids.push_back(id);
    return Ok;
}

TResult TScriptedProc::GetSymbol(const TProcAddr& addr, std::string& name, TSymbolKind& kind) {
    // Only the exact address of a symbol matches; one inside a routine gets an empty name and
    // TSymbolKind::None, still with Ok.
    const auto found = Symbols.find(addr.Off);
    name = found == Symbols.end() ? std::string() : found->second.first;
    kind = found == Symbols.end() ? TSymbolKind::None : found->second.second;
    return Ok;
}

TResult TScriptedProc::Disassemble(const TProcAddr& addr, std::string& text, uint32_t& size) {
    if (Code.empty())
        return text = "nop", size = 1, Ok;
    const auto found = Code.find(addr.Off);
    // Only an instruction's first address is known: with three bytes at 0x1000, 0x1001 is refused.
    if (found == Code.end())
        return ErrorResult(TKernelError::MemoryAccess);
    text = found->second.Text;
    size = found->second.Size;
    return Ok;
}

TInstruction& TScriptedProc::AddCode(uint64_t address, std::string text, std::vector<uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        Memory[address + i] = bytes[i];
    // Map entries do not move when others are added, so the returned reference stays good for
    // filling in further fields of the instruction while its entry exists.
    TInstruction& instruction = Code[address];
    instruction.Address = GetNativeProcAddr(address);
    instruction.Size = static_cast<uint32_t>(bytes.size());
    instruction.Text = std::move(text);
    return instruction;
}

namespace {

// Decodes from the process's Code as it stands at each call, so instructions added later are seen.
// It holds a plain reference and does not keep the process alive.
class TScriptedDisassembler : public IVornDisassembler {
public:
    explicit TScriptedDisassembler(TScriptedProc& proc) : FProc(proc) {}
    TResult Decode(const TProcAddr& addr, TInstruction& instruction) override {
        const auto found = FProc.Code.find(addr.Off);
        if (found == FProc.Code.end())
            return ErrorResult(TKernelError::MemoryAccess);
        instruction = found->second;
        return Ok;
    }

private:
    TScriptedProc& FProc;
};

}  // namespace

TResult TScriptedThread::GetDisassembler(Ref<IVornDisassembler>& disassembler) {
    if (Proc.Code.empty())
        return ErrorResult(9);
    disassembler = New<TScriptedDisassembler>(Proc);
    return Ok;
}

// Reads up to the first byte that is not in Memory, and a short read is still Ok. With bytes at
// 0x10, 0x11 and 0x13, asking for four from 0x10 gives done = 2. No byte at all is an error, which
// includes a count of 0.
TResult TScriptedProc::ReadMemory(const TProcAddr& addr, uint32_t count, uint8_t* buffer, uint32_t& done) {
    done = 0;
    ++MemoryReads;
    for (uint32_t i = 0; i < count; ++i) {
        const auto found = Memory.find(addr.Off + i);
        if (found == Memory.end())
            break;
        buffer[done++] = found->second;
    }
    return done ? Ok : ErrorResult(TKernelError::MemoryAccess);
}

TResult TScriptedProc::WriteMemory(const TProcAddr& addr, uint32_t count, const uint8_t* buffer, uint32_t& done) {
    // Writing creates bytes that were not there, so an address that could not be read before can
    // be read afterwards. Code keeps its instructions as they were.
    for (done = 0; done < count; ++done)
        Memory[addr.Off + done] = buffer[done];
    return Ok;
}

TResult TScriptedProc::NewSourceBreakpoint(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt) {
    const auto breakpoint = New<TScriptedBkPt>();
    breakpoint->Client = client;
    const std::string file = client->GetFn();
    const uint32_t line = client->GetLn();
    // A refused line leaves before the breakpoint joins the list. A line that merely has no code
    // is accepted instead, with no addresses, and GetError then tells of it.
    if (Session.RefusedLines.contains(line))
        return ErrorResult(TKernelError::InvalidRequest);
    // Bare names are enough to match, so a source known under another directory still finds its
    // lines. A line with several table entries gets an address for each.
    for (const auto& entry : Lines)
        if ((entry.File == file || ExtractFileName(entry.File) == ExtractFileName(file)) && entry.Line == line)
            breakpoint->Addresses.push_back(GetNativeProcAddr(entry.Address));
    Breakpoints.push_back(breakpoint);
    bkpt = breakpoint;
    return Ok;
}

TResult TScriptedProc::PostSourceBreakpoint(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt) {
    // Without holding, the breakpoint is resolved before the call returns, and its client gets no
    // OnVerified.
    if (!Session.HoldPlacings)
        return NewSourceBreakpoint(std::move(client), bkpt);
    const auto breakpoint = New<TScriptedBkPt>();
    breakpoint->Client = client;
    breakpoint->Placing = true;
    Breakpoints.push_back(breakpoint);
    bkpt = breakpoint;
    return Ok;
}

void TScriptedProc::AnswerPlacings() {
    // The line table and the program's files as they are now, looked up once: a bench answers thousands at once.
    using TLineKey = std::pair<std::string, uint32_t>;
    // Shared because the queued events run after this function has returned; each keeps the tables
    // alive until it is done.
    auto addresses = std::make_shared<std::map<TLineKey, std::vector<uint64_t>>>();
    for (const auto& entry : Lines)
        (*addresses)[{ExtractFileName(entry.File), entry.Line}].push_back(entry.Address);
    auto files = std::make_shared<std::set<std::string>>();
    for (const auto& own : Unit->Files)
        files->insert(ExtractFileName(own));
    for (const auto& breakpoint : Breakpoints) {
        // Placing is cleared only when the queued answer runs, so call this once between two runs
        // of ProcessEvents.
        if (!breakpoint->Placing)
            continue;
        // Client is kept as the general breakpoint client, but the file and line are asked of the
        // source one. The cast finds it, since only PostSourceBreakpoint sets Placing and it was
        // given such a client.
        const auto source = Ref<ISrcBkPtClient>(dynamic_cast<ISrcBkPtClient*>(breakpoint->Client.Get()));
        Session.Queue.push_back([this, breakpoint, source, addresses, files] {
            // One deleted meanwhile hears nothing.
            if (breakpoint->Deleted)
                return;
            breakpoint->Placing = false;
            const std::string file = ExtractFileName(source->GetFn());
            if (!files->contains(file)) {
                breakpoint->Pending = true;
                return breakpoint->Client->OnVerified(breakpoint->Enabled, false);
            }
            const uint32_t line = source->GetLn();
            if (!Session.RefusedLines.contains(line))
                if (const auto found = addresses->find({file, line}); found != addresses->end())
                    for (const uint64_t address : found->second)
                        breakpoint->Addresses.push_back(GetNativeProcAddr(address));
            // The second argument tells of a refusal: a refused line and a line without code both
            // end with no addresses and give true, while the missing file above gives false.
            breakpoint->Client->OnVerified(breakpoint->Enabled, breakpoint->Addresses.empty());
        });
    }
}

TResult TScriptedProc::NewAddressBreakpoint(Ref<IBkPtClient> client, const TProcAddr& addr, uint32_t length,
                                            TAccessType access, Ref<IVornAddrBkPt>& bkpt) {
    const auto breakpoint = New<TScriptedBkPt>();
    breakpoint->Client = client;
    breakpoint->Addresses.push_back(addr);
    breakpoint->Access = access;
    // Recorded for the test to look at. Reach compares addresses exactly, so a breakpoint of
    // length 8 at 0x1000 is hit at 0x1000 and not at 0x1004.
    breakpoint->Length = length;
    Breakpoints.push_back(breakpoint);
    bkpt = breakpoint;
    return Ok;
}

TResult TScriptedProc::DeleteBreakpoint(const Ref<IVornBkPt>& bkpt) {
    // The engine deletes them mostly in the order it placed them: the first is found first, and goes at once.
    if (const auto found = std::ranges::find_if(Breakpoints, [&](const auto& own) { return own == bkpt; });
        found != Breakpoints.end()) {
        (*found)->Deleted = true;
        // The flag is set before the erase, as a queued placing may still hold the breakpoint and
        // must see it. A breakpoint that is not in the list is ignored, with Ok.
        Breakpoints.erase(found);
    }
    return Ok;
}

TResult TScriptedProc::LineAt(const TProcAddr& addr, TProcAddr& start, uint32_t& size, TCodePos& pos) {
    for (const auto& line : Lines)
        if (line.Address <= addr.Off && addr.Off < line.Address + line.Size) {
            start = GetNativeProcAddr(line.Address);
            size = line.Size;
            pos = {Unit->GetFileIndex(line.File), line.Line, Unit->Id};
            return Ok;
        }
    return ErrorResult(TKernelError::InvalidRequest);
}

TResult TScriptedProc::GetLineCodes(const TCodePos& pos, std::vector<TProcAddr>& starts) {
    // The exchange clears the flag, so the forced reading is recorded once, by the first caller
    // that did not wait.
    if (std::exchange(LinesUnread, false))
        Calls.push_back("lines read at once");
    std::string file;
    Unit->GetFileName(pos.FileIndex, file);
    // Here the full file name must match, unlike for breakpoints. Addresses are appended to
    // starts, which is not cleared first.
    for (const auto& line : Lines)
        if (line.File == file && line.Line == pos.LineNo)
            starts.push_back(GetNativeProcAddr(line.Address));
    return Ok;
}

TResult TScriptedProc::GetSourceLines(const TCodePos& pos, std::vector<uint32_t>& lines) {
    std::string file;
    Unit->GetFileName(pos.FileIndex, file);
    // One entry for each row of the table, in its order: a line with two pieces of code appears
    // twice.
    for (const auto& line : Lines)
        if (line.File == file)
            lines.push_back(line.Line);
    return Ok;
}

TResult TScriptedProc::GetLinkUnit(uint32_t id, Ref<IVornLinkUnit>& unit) {
    if (id != Unit->Id)
        return ErrorResult(TKernelError::InvalidRequest);
    unit = Unit;
    return Ok;
}

bool TScriptedProc::GetNextLogEvent(TLogEvent& event) {
    if (Log.empty())
        return false;
    event = Log.front();
    Log.pop_front();
    return true;
}

TScriptedThread& TScriptedProc::AddThread(uint32_t id, std::string name) {
    const auto thread = New<TScriptedThread>(*this, id);
    thread->Name = std::move(name);
    // Stored before the client hears of it, so that GetThread already finds the thread from inside
    // NtfyNewThread.
    Threads[id] = thread;
    thread->Client = Client->NtfyNewThread(id);
    thread->Client->NtfyThread(TThreadReason::Created);
    return *thread;
}

void TScriptedProc::Begin(uint64_t entry) {
    Log.push_back({TLogEventType::ProcessStart, Id, 1, Start.ExeName, 0, false, GetNativeProcAddr(Unit->Base)});
    AddThread(1);
    // The link unit is announced through the evaluator's client, so without one UnitClient stays
    // empty. All this comes before the initial stop, by which time the engine knows the thread and
    // the unit.
    if ((EvaluatorClient = Client->NtfyEvaluatorDelta(1, true)))
        UnitClient = EvaluatorClient->NtfyLinkUnitDelta(Unit->Id, true);
    Log.push_back({TLogEventType::ModuleLoad, Id, 1, Unit->ModName, 0, true, GetNativeProcAddr(Unit->Base)});
    StopThread(1, stop::Initial, entry);
}

void TScriptedProc::StopThread(uint32_t threadId, uint32_t flags, uint64_t pc) {
    TScriptedThread& thread = *Threads.at(threadId);
    // Every thread stops, but only the one named gets new flags and a new address, and only its
    // client is told. These are set before the notification, since the client may ask for them
    // while it is being told.
    for (auto& [id, each] : Threads)
        each->State = TThreadState::Stopped;
    thread.Flags = flags;
    thread.Pc = pc;
    thread.Client->NtfyThread(TThreadReason::Stopped);
}

void TScriptedProc::Reach(uint64_t address, uint32_t threadId) {
    TScriptedThread& thread = *Threads.at(threadId);
    thread.Pc = address;
    // The kernel asks with the thread stopped at the breakpoint.
    for (auto& [id, each] : Threads)
        each->State = TThreadState::Stopped;
    bool stopped = false;
    // Goes through a copy, because a client may place or delete breakpoints from WhenOccurs. The
    // loop does not end at the first Stop: each enabled breakpoint at the address is asked.
    for (const auto& breakpoint : std::deque(Breakpoints))
        if (breakpoint->Enabled)
            for (const auto& addr : breakpoint->Addresses)
                if (addr.Off == address && breakpoint->Client->WhenOccurs(addr, Ref<IVornThread>(&thread)) ==
                                               TBkptAction::Stop)
                    stopped = true;
    // With no breakpoint there, or none asking to stop, the threads go back to Running without a
    // notification.
    if (stopped)
        StopThread(threadId, stop::Breakpoint, address);
    else
        for (auto& [id, each] : Threads)
            each->State = TThreadState::Running;
}

void TScriptedProc::Exit(int32_t code) {
    if (Gone)
        return;
    Gone = true;
    Log.push_back({TLogEventType::ProcessExit, Id, 1, Start.ExeName, code});
    // Keeps the process alive through the erase below. That erase comes last, so GetProcess still
    // finds the process while both clients are being told.
    const Ref<TScriptedProc> self = this;
    Client->NtfyProcGone();
    Session.Client->ProcObjectDeleted(self);
    Session.Procs.erase(Id);
}

uint64_t TScriptedProc::AddressOf(std::string_view file, uint32_t line) const {
    // Takes the full file name and gives the first entry's address, or 0 when the table has none.
    for (const auto& entry : Lines)
        if (entry.File == file && entry.Line == line)
            return entry.Address;
    return 0;
}

// The session

TResult TScriptedSession::CreateProcess(uint32_t& processId, Ref<IProcClient> client, THostId,
                                        const TProcessStart& start) {
    // A refused start uses up no process id and leaves nothing in Procs.
    if (CreateResult != Ok)
        return CreateResult;
    processId = NextProcessId++;
    const auto proc = New<TScriptedProc>(*this, processId);
    proc->Client = client;
    proc->Start = start;
    Procs[processId] = proc;
    // The process already exists and its id is filled in; only the answer is late. CreateCall
    // keeps the number that the test passes to Complete.
    if (DeferCreate) {
        const TResult deferred = Defer(*DeferCreate);
        CreateCall = DeferredApiNum(deferred);
        return deferred;
    }
    return Ok;
}

TResult TScriptedSession::AttachProcess(uint32_t& processId, Ref<IProcClient> client, THostId, uint32_t osProcessId,
                                        uint32_t debugAs) {
    if (osProcessId == 1)
        return ErrorResult(TKernelError::AttachRefused);
    TProcessStart start;
    // Attaching to 77 gives the name "/proc/77". The rest is an ordinary start, so CreateResult
    // and DeferCreate apply to it too.
    start.ExeName = "/proc/" + std::to_string(osProcessId);
    start.DebugAs = debugAs;
    return CreateProcess(processId, std::move(client), LocalHost, start);
}

TResult TScriptedSession::GetProcess(uint32_t processId, Ref<IVornProc>& proc) {
    const auto found = Procs.find(processId);
    if (found == Procs.end())
        return ErrorResult(TKernelError::InvalidRequest);
    proc = found->second;
    return Ok;
}

TResult TScriptedSession::EndSession() {
    Ended = true;
    Procs.clear();
    // Queued events hold plain pointers to threads and processes, so they must not run once Procs
    // has let go of them.
    Queue.clear();
    return Ok;
}

TResult TScriptedSession::Evaluate(std::string_view expr, std::string& result, bool& canModify, TSideEffects,
                                   std::string_view, TProcAddr&, uint32_t&, int32_t& returnCode) {
    const auto found = Answers.find(expr);
    if (found == Answers.end())
        return ErrorResult(TKernelError::EvaluateFailed);
    // Outside a thread, the answer always comes at once: Deferred is ignored, and a nonzero return
    // code still goes with Ok.
    result = found->second.Value;
    canModify = false;
    returnCode = found->second.ReturnCode;
    return Ok;
}

TResult TScriptedSession::GetRunningProcesses(THostId, std::vector<TOsProcInfo>& list) {
    list = {{77, TProcessType::Native, "/usr/bin/two-threads"}, {78, TProcessType::Java, "/usr/bin/java"}};
    return Ok;
}

TResult TScriptedSession::ProcessEvents() {
    while (!Queue.empty()) {
        // Taken out before it runs, since an event may add to the queue or clear it through
        // EndSession. Events added meanwhile run in this same call.
        auto event = std::move(Queue.front());
        Queue.pop_front();
        event();
    }
    return Ok;
}

TResult TScriptedSession::Defer(TErrInfo info) {
    // One number serves as the key in Pending, as ErrNum and as the returned result, which is how
    // a completion finds its call. The first deferred call gets 1, the next 2.
    const uint16_t number = NextCall++;
    info.ErrNum = number;
    Pending[number] = info;
    return DeferredResult(number);
}

void TScriptedSession::Complete(uint16_t callNum) {
    Queue.push_back([this, callNum] {
        TErrInfo info = Pending.at(callNum);
        // Removed before the client is told, so that EvaluatorBusy no longer counts this call from
        // inside ApiComplete. A number can be completed once: at() throws for an unknown one, and
        // does so when the event runs.
        Pending.erase(callNum);
        Client->ApiComplete(info);
    });
}

TScriptedKernel::TScriptedKernel() {
    // The factory hands out the one scripted session each time, so the test and the engine work on
    // the same object. It holds its own reference to that session.
    RegisterKernelClass(*TGuid::Parse(DefaultClassId), [session = Session] { return Ref<IVornSession>(session); });
}

TScriptedKernel::~TScriptedKernel() {
    UnregisterKernelClass(*TGuid::Parse(DefaultClassId));
}

}  // namespace drossel::test
