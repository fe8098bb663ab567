#include <csignal>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Identifiers.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Process.h"
#include "debug-kernel/Decoder.h"
#include "debug-kernel/GdbKernel.h"

namespace vorn::gdb {
namespace {

// Where fpc keeps the class name in a class's table, and the message in an exception object.
constexpr uint64_t VmtClassNameOffset = 24, VmtParentOffset = 16, MessageOffset = 8;

const std::set<std::string, std::less<>> FaultSignals = {"SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT"};

uint32_t ThreadIdOf(const mi::TValue& results) {
    return ParseNumber(results.Get("thread-id")).value_or(0);
}

}  // namespace

TProc::TProc(TSession& session, uint32_t id, Ref<IProcClient> client)
    : FSessionKeep(&session), FSession(session), FId(id), FClient(std::move(client)) {}

TProc::~TProc() {
    FInterfaceReader.reset();
    CancelStart();
    // A program that we started never outlives its debugger; one that we attached to runs on.
    if (FPid && FHow == THowCreated::Created && !FGone)
        kill(static_cast<pid_t>(FPid), SIGKILL);
}

TResult TProc::Fail(TKernelError error, std::string text) {
    return FSession.Fail(error, std::move(text));
}

std::string TProc::LastErrorText() {
    TErrInfo info;
    FSession.GetLastError(info);
    return info.Text;
}

void TProc::Post(std::string_view command, TGdbLink::TContinuation then) {
    if (AsideElsewhere()) {
        FAfterAside.push_back([this, command = std::string(command), then = std::move(then)]() mutable {
            Post(command, std::move(then));
        });
        return;
    }
    if (!LinkAlive()) {
        then(std::nullopt);
        return;
    }
    FLink->Post(command, std::move(then));
}

std::optional<TReply> TProc::Send(std::string_view command, TKernelError failure, TResult* result) {
    if (FStarter) {
        const TResult busy = Fail(TKernelError::InvalidRequest, "The program is still being started");
        if (result)
            *result = busy;
        return std::nullopt;
    }
    if (AsideElsewhere()) {
        // Whoever asks meanwhile hears that the process is busy, rather than waiting for the evaluation.
        const TResult busy = Fail(TKernelError::InvalidRequest, "The debugger is evaluating an expression");
        if (result)
            *result = busy;
        return std::nullopt;
    }
    if (!FLink || !FLink->Alive()) {
        const TResult gone = Fail(TKernelError::KernelGone, Format("The debugger ended unexpectedly (%s)",
                                                                   FLink ? FLink->GoneReason() : "not started"));
        if (result)
            *result = gone;
        return std::nullopt;
    }
    ++FSending;
    auto reply = FLink->Command(command);
    if (--FSending == 0 && FGone) {
        EndLink();
        return std::nullopt;
    }
    if (!reply) {
        const TResult gone =
            Fail(TKernelError::KernelGone, Format("The debugger ended unexpectedly (%s)", FLink->GoneReason()));
        if (result)
            *result = gone;
        return std::nullopt;
    }
    if (!reply->Done()) {
        const TResult failed = Fail(failure, reply->Error());
        if (result)
            *result = failed;
        return std::nullopt;
    }
    if (result)
        *result = Ok;
    return reply;
}

TResult TProc::GetProcessInfo(TProcessType& type, THowCreated& how, uint32_t& debugAs) {
    type = TProcessType::Native;
    how = FHow;
    debugAs = FSession.DebugAs;
    return Ok;
}

TResult TProc::GetOsProcessInfo(uint32_t& osProcessId, TProcAddr& baseAddress) {
    osProcessId = FPid;
    baseAddress = FUnits.empty() ? EmptyProcAddr : GetNativeProcAddr(0);
    return Ok;
}

TResult TProc::GetHostId(THostId& host) {
    host = LocalHost;
    return Ok;
}

TResult TProc::Run() {
    return PostRun("-exec-continue");
}

TResult TProc::PostRun(std::string command) {
    if (FRunning || FRunPosted)
        return Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    if (FStarter || AsideElsewhere() || !LinkAlive()) {
        // Refused at once, without asking gdb.
        TResult result;
        Send(command, TKernelError::InvalidRequest, &result);
        return result;
    }
    // The run is reported when gdb says the program runs; nobody waits for gdb to take the command meanwhile, and a
    // refusal reaches the client as a completion of its own.
    FRunPosted = true;
    Post(command, [owner = TWeak<TProc>(this)](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        if (!proc)
            return;
        proc->FRunPosted = false;
        // A gdb that has gone is told on its own, with the program's end.
        if (proc->FGone || !reply || reply->Done())
            return;
        TErrInfo info;
        info.Kind = TErrInfoKind::RunRefused;
        info.Text = reply->Error();
        info.ErrVal = proc->Fail(TKernelError::InvalidRequest, info.Text);
        info.ErrCode = static_cast<uint32_t>(TKernelError::InvalidRequest);
        if (const auto client = proc->FSession.Client())
            Guarded([&] { client->ApiComplete(info); });
    });
    return Ok;
}

TResult TProc::RunToFirstSource() {
    if (FRunning)
        return Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    // The program's main routine is its first code with a source line; once past it this is a plain run.
    if (auto reply = Send("-break-insert -t main")) {
        if (const auto number = ParseNumber(reply->Result.Results.Find("bkpt")->Get("number")))
            FStepBreakpoints.insert(static_cast<int>(*number));
    }
    return Run();
}

TResult TProc::Stop() {
    if (!FRunning)
        return Fail(TKernelError::AlreadyStopped, "Debug process already stopped");
    if (!LinkAlive()) {
        TResult result;
        Send("-exec-interrupt", TKernelError::InvalidRequest, &result);
        return result;
    }
    FStopRequested = true;
    // The stop is reported when the program has stopped; nobody waits for gdb to take the request meanwhile.
    Post("-exec-interrupt", [owner = TWeak<TProc>(this)](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        if (proc && reply && !reply->Done()) {
            proc->FStopRequested = false;
            proc->Fail(TKernelError::InvalidRequest, reply->Error());
        }
    });
    return Ok;
}

TResult TProc::Terminate(int32_t) {
    if (FGone)
        return Ok;
    if (!FPid || !LinkAlive()) {
        Ended("terminated");
        return Ok;
    }
    // A stopped program is ended by gdb, which then reports it; a running one by the system, which gdb then sees.
    FKilling = true;
    if (!FRunning) {
        EndStopped();
        return Ok;
    }
    if (kill(static_cast<pid_t>(FPid), SIGKILL) != 0 && errno != ESRCH)
        return FSession.Fail(TKernelError::TerminateProcess, SysErrorMessage(errno), errno);
    return Ok;
}

void TProc::EndStopped() {
    // gdb does not look at a stopped program: one killed under it would never be reported as ended. An evaluation
    // under way goes first, and gdb ends the program once it has answered.
    Post("-interpreter-exec console kill", [owner = TWeak<TProc>(this)](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        if (!proc || proc->FGone || (reply && reply->Done()))
            return;
        // gdb could not end it, or has gone: the system does, and nobody hears of the program again.
        if (proc->FPid && proc->FHow == THowCreated::Created)
            kill(static_cast<pid_t>(proc->FPid), SIGKILL);
        proc->Ended(reply ? reply->Error() : std::string("terminated"));
    });
}

TResult TProc::Detach() {
    if (FGone)
        return Ok;
    if (FRunning) {
        // gdb lets a process go only while it is stopped: it goes once gdb reports the stop, which nobody waits for.
        FStopRequested = FDetachWhenStopped = true;
        if (!LinkAlive()) {
            TResult result;
            Send("-exec-interrupt", TKernelError::InvalidRequest, &result);
            return result;
        }
        Post("-exec-interrupt", [owner = TWeak<TProc>(this)](std::optional<TReply> reply) {
            TProc* proc = owner.Get();
            if (proc && reply && !reply->Done()) {
                proc->FStopRequested = proc->FDetachWhenStopped = false;
                proc->Fail(TKernelError::InvalidRequest, reply->Error());
            }
        });
        return Ok;
    }
    return DetachStopped();
}

TResult TProc::DetachStopped() {
    FDetachWhenStopped = false;
    if (!LinkAlive()) {
        TResult result;
        if (!Send("-target-detach", TKernelError::InvalidRequest, &result))
            return result;
        FDetached = true;
        Ended("detached");
        return Ok;
    }
    // gdb lets the program go in its own time, which nobody waits for: the process goes once it has. Meanwhile the
    // program counts as let go, so that the session's end does not end it.
    FDetached = true;
    Post("-target-detach", [owner = TWeak<TProc>(this)](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        if (!proc || proc->FGone || !reply)
            return;
        if (!reply->Done()) {
            proc->FDetached = false;
            proc->Fail(TKernelError::InvalidRequest, reply->Error());
            proc->Log(
                {.Type = TLogEventType::DebugOutput, .Text = "The program could not be let go: " + reply->Error()});
            return;
        }
        proc->Ended("detached");
    });
    return Ok;
}

TThread* TProc::FindThread(uint32_t id) {
    const auto found = FThreads.find(id);
    return found == FThreads.end() ? nullptr : found->second.Get();
}

TResult TProc::GetThread(uint32_t threadId, Ref<IVornThread>& thread) {
    const auto found = FThreads.find(threadId);
    if (found == FThreads.end())
        return Fail(TKernelError::InvalidRequest, Format("Invalid Thread ID: %d", threadId));
    thread = found->second;
    return Ok;
}

TResult TProc::GetThreadIds(std::vector<uint32_t>& ids) {
    ids.clear();
    for (const auto& [id, thread] : FThreads)
        ids.push_back(id);
    return Ok;
}

TResult TProc::ReadMemory(const TProcAddr& addr, uint32_t count, uint8_t* buffer, uint32_t& done) {
    done = 0;
    if (count == 0)
        return Ok;
    TResult result;
    const auto reply = Send(Format("-data-read-memory-bytes %s %d", Hex(GetFlatAddr(addr)), count),
                            TKernelError::MemoryAccess, &result);
    if (!reply)
        return result;
    const mi::TValue* blocks = reply->Result.Results.Find("memory");
    if (!blocks)
        return Fail(TKernelError::MemoryAccess, "Unable to access debug process memory");
    // Only what can be read from the start on counts.
    for (const auto& [name, block] : blocks->Items()) {
        const uint64_t offset = ParseNumber(block.Get("offset")).value_or(UINT64_MAX);
        if (offset != done)
            break;
        const auto bytes = HexToBytes(block.Get("contents"));
        if (!bytes)
            break;
        const size_t take = std::min<size_t>(bytes->size(), count - done);
        std::copy_n(bytes->data(), take, buffer + done);
        done += static_cast<uint32_t>(take);
    }
    return done ? Ok : Fail(TKernelError::MemoryAccess, "Unable to access debug process memory");
}

TResult TProc::WriteMemory(const TProcAddr& addr, uint32_t count, const uint8_t* buffer, uint32_t& done) {
    done = 0;
    TResult result;
    const std::string bytes(reinterpret_cast<const char*>(buffer), count);
    ForgetInstructions();
    if (!Send(Format("-data-write-memory-bytes %s %s", Hex(GetFlatAddr(addr)), BytesToHex(bytes)),
              TKernelError::MemoryAccess, &result))
        return result;
    done = count;
    for (const auto& [id, thread] : FThreads)
        thread->Invalidate();
    return Ok;
}

TResult TProc::GetLinkUnit(uint32_t linkUnitId, Ref<IVornLinkUnit>& unit) {
    if (TLinkUnit* found = FindUnit(linkUnitId)) {
        unit = Ref<IVornLinkUnit>(found);
        return Ok;
    }
    return Fail(TKernelError::InvalidRequest, Format("There is no symbol table %d", linkUnitId));
}

TLinkUnit* TProc::FindUnit(uint32_t id) {
    for (const auto& unit : FUnits)
        if (unit->GetId() == id)
            return unit.Get();
    return nullptr;
}

TResult TProc::ReloadLinkUnit(uint32_t linkUnitId, std::string_view fileName) {
    if (!FindUnit(linkUnitId))
        return Fail(TKernelError::InvalidRequest, Format("There is no symbol table %d", linkUnitId));
    std::string file;
    try {
        file = mi::QuoteWord(fileName);
    } catch (const EVornError& error) {
        return Fail(TKernelError::InvalidRequest, error.Message());
    }
    TResult result;
    Send("-interpreter-exec console " + mi::Quote("add-symbol-file " + file), TKernelError::InvalidRequest, &result);
    FLineTables.clear();
    ForgetInstructions();
    return result;
}

TResult TEvaluator::IsClassDerived(std::string_view baseName, std::string_view className, uint32_t& answer) {
    TProc* proc = FProc.Get();
    if (!proc)
        return ErrorResult(TKernelError::LoadEvaluator);
    const auto isName = [](std::string_view name) {
        return !name.empty() && std::ranges::all_of(name, [](char c) { return IsIdentifierPartChar(static_cast<unsigned char>(c)) || c == '.'; });
    };
    if (!isName(baseName) || !isName(className))
        return proc->Fail(TKernelError::InvalidRequest, "A class name holds only letters, digits, \"_\" and \".\"");
    // gdb prints a class as "class : public TPARENT" and knows the program's names in upper case.
    std::string current = UpperCase(className);
    const std::string base = UpperCase(baseName);
    proc->Send("-gdb-set language pascal");
    const TFinally restore([proc] { proc->Send("-gdb-set language auto"); });
    for (int depth = 0; depth < MaxClassDepth; ++depth) {
        if (current == base)
            return answer = ClassDerived, Ok;
        const auto reply = proc->Send("-interpreter-exec console " + mi::Quote("ptype " + current));
        const size_t parent = reply ? reply->Console.find(": public ") : std::string::npos;
        if (parent == std::string::npos)
            break;
        const std::string_view rest = std::string_view(reply->Console).substr(parent + 9);
        current = std::string(rest.substr(0, rest.find_first_of(" \n\r{")));
    }
    answer = ClassNotDerived;
    return Ok;
}

TResult TProc::GetEvaluator(uint32_t evalType, Ref<IVornEvaluator>& evaluator) {
    if (!FEvaluator)
        FEvaluator = New<TEvaluator>(*this, PascalEvaluator);
    if (evalType != FEvaluator->GetType())
        return Fail(TKernelError::LoadEvaluator, Format("There is no evaluator of kind %d", evalType));
    evaluator = FEvaluator;
    return Ok;
}

bool TProc::GetNextLogEvent(TLogEvent& event) {
    FLogAnnounced = false;
    if (FLog.empty())
        return false;
    event = std::move(FLog.front());
    FLog.pop_front();
    return true;
}

TResult TProc::GetOption(TOption& option) {
    const auto found = FOptions.find(option.Code);
    option.Value = found == FOptions.end() ? 0 : found->second;
    return Ok;
}

TResult TProc::SetOption(const TOption& option) {
    switch (option.Code) {
        case TOptionCode::TracedEvents:
        case TOptionCode::DisasmHexPrefix:
        case TOptionCode::OleRpcAttach:
        case TOptionCode::ForceDefaultEval:
        case TOptionCode::QualifyMethods: FOptions[option.Code] = option.Value; return Ok;
        case TOptionCode::HardwareWatchpoints:
            FOptions[option.Code] = option.Value;
            FHardwareWatch = option.Value != 0;
            return Ok;
        default: return Fail(TKernelError::InvalidOption, "Invalid debug kernel option");
    }
}

void TProc::AddUnit(std::string path, bool hasDebug, uint64_t base) {
    auto unit = New<TLinkUnit>(*this, FNextUnitId++, std::move(path), hasDebug, base);
    FUnits.push_back(unit);
    if (FEvaluatorClient)
        unit->Client = FEvaluatorClient->NtfyLinkUnitDelta(unit->GetId(), true);
}

void TProc::Log(TLogEvent event) {
    event.ProcessId = FPid;
    FLog.push_back(std::move(event));
}

void TProc::Later(std::function<void()> call) {
    FLater.push_back(std::move(call));
    FSession.EventsPending();
}

bool TProc::AsideElsewhere() const {
    return FAside && !FAsideDone && std::this_thread::get_id() != FAsideThread.load();
}

TResult TProc::Aside(TErrInfoKind kind, Ref<IInterface> keep, std::function<void(TErrInfo&)> work) {
    if (FAside)
        return Fail(TKernelError::InvalidRequest, "The debugger is evaluating an expression");
    const uint16_t call = FSession.NextCall();
    FAsideDone = false;
    FAsideKeep = std::move(keep);
    FAside = std::make_unique<TWorkerThread>("gdb evaluation", [this, kind, call, work = std::move(work)](TWorkerThread&) {
        FAsideThread = std::this_thread::get_id();
        TErrInfo info;
        info.ErrNum = call;
        info.Kind = kind;
        try {
            work(info);
        } catch (const Exception& error) {
            info.EvalResult.ReturnCode = 1;
            info.EvalResult.Result = error.Message();
        } catch (const std::exception& error) {
            info.EvalResult.ReturnCode = 1;
            info.EvalResult.Result = error.what();
        }
        FAsideAnswer = std::move(info);
        FAsideDone = true;
        FSession.EventsPending();
    });
    return DeferredResult(call);
}

void TProc::AfterAside(std::function<void()> call) {
    if (FAside)
        FAfterAside.push_back(std::move(call));
    else
        call();
}

void TProc::FinishAside() {
    FAside.reset();
    FAsideThread = std::thread::id();
    FAsideDone = false;
    FAsideKeep = nullptr;
    TErrInfo info = std::move(FAsideAnswer);
    FAsideAnswer = {};
    // What was asked meanwhile goes to gdb first; the answer may well ask for more.
    for (auto& call : std::exchange(FAfterAside, {}))
        Guarded(call);
    if (const auto client = FSession.Client())
        Guarded([&] { client->ApiComplete(info); });
}

void TProc::CancelAside() {
    if (!FAside)
        return;
    if (FLink)
        FLink->Abort();
    FAside.reset();
    FAsideThread = std::thread::id();
    FAsideDone = false;
    FAsideKeep = nullptr;
    FAfterAside.clear();
}

void TProc::Ended(std::string reason) {
    if (FGone)
        return;
    CancelStart();
    CancelAside();
    FGone = true;
    FRunning = false;
    if (FPid && FHow == THowCreated::Created && !FDetached)
        kill(static_cast<pid_t>(FPid), SIGKILL);
    if (reason != "exited" && reason != "detached" && reason != "terminated")
        Log({.Type = TLogEventType::DebugOutput, .Text = reason});
    if (FClient) {
        Guarded([&] { FClient->NtfyNewEventLogData(); });
        Guarded([&] { FClient->NtfyProcGone(); });
    }
    FLater.clear();
    // Threads, breakpoints and symbol tables hold the process; it no longer holds them, nor needs its gdb.
    DropParts();
    // A command may still wait on gdb further up the stack; then gdb goes when that one returns. gdb's own end is
    // waited for elsewhere.
    if (FSending == 0)
        EndLink();
}

void TProc::EndLink() {
    if (!FLink)
        return;
    FLink->Disown();
    LetGo(std::move(FLink), false, false, 0);
}

void TProc::Shutdown() {
    CancelStart();
    CancelAside();
    // A program that is let go, at its stop if it still runs, goes with its gdb to a thread of its own, which lets it
    // go there: the session does not wait for the stop or for gdb. A program that we started and that does not stop
    // in time is ended, as gdb would end it.
    const bool awaitStop = FDetachWhenStopped && !FGone && LinkAlive();
    const bool detach = awaitStop || (!FGone && FHow == THowCreated::Attached && LinkAlive());
    FDetached = FDetached || detach || FHow == THowCreated::Attached;
    if (FPid && FHow == THowCreated::Created && !FGone && !FDetached)
        kill(static_cast<pid_t>(FPid), SIGKILL);
    // Whatever gdb still does, and its own end, goes on there too.
    if (FLink) {
        FLink->Disown();
        LetGo(std::move(FLink), detach, awaitStop, FHow == THowCreated::Created ? FPid : 0);
    }
    FGone = true;
    FRunning = false;
    FLink.reset();
    FClient = nullptr;
    DropParts();
    FLater.clear();
}

namespace {

/// The threads that let programs go after their session has ended; the IDE's own end waits for them.
struct TLettingGo {
    std::mutex Lock;
    std::vector<std::unique_ptr<TWorkerThread>> Threads;
};

TLettingGo& LettingGo() {
    static TLettingGo threads;
    return threads;
}

}  // namespace

void TProc::LetGo(std::unique_ptr<TGdbLink> link, bool detach, bool awaitStop, uint32_t endWithoutStop) {
    TLettingGo& letting = LettingGo();
    std::lock_guard lock(letting.Lock);
    std::erase_if(letting.Threads, [](const auto& thread) { return thread->Finished(); });
    letting.Threads.push_back(std::make_unique<TWorkerThread>(
        "gdb end",
        [link = std::shared_ptr<TGdbLink>(std::move(link)), detach, awaitStop, endWithoutStop](TWorkerThread&) mutable {
            if (awaitStop && !link->AwaitStop(DetachStopTimeout)) {
                if (endWithoutStop)
                    kill(static_cast<pid_t>(endWithoutStop), SIGKILL);
            } else if (detach) {
                link->Command("-target-detach");
            }
            link.reset();
        }));
}

void TProc::DropParts() {
    // The engine's objects hold what they stand for: without this, each pair would keep the other, and the process.
    for (const auto& [id, thread] : FThreads)
        thread->Client = nullptr;
    for (const auto& [number, breakpoint] : FBreakpoints)
        breakpoint->FClient = nullptr;
    for (const auto& unit : FUnits)
        unit->Client = nullptr;
    FThreads.clear();
    FBreakpoints.clear();
    FUnits.clear();
    FEvaluatorClient = nullptr;
}

void TProc::ProcessEvents() {
    if (FGone)
        return;
    if (FStarter) {
        if (!FStartDone)
            return;
        FinishStart();
        if (FGone)
            return;
    }
    // While an evaluation goes on aside, what gdb reports waits for its end.
    if (FAside) {
        if (!FAsideDone)
            return;
        FinishAside();
        if (FGone)
            return;
    }
    if (!FEvaluatorClient && FClient) {
        Guarded([&] { FEvaluatorClient = FClient->NtfyEvaluatorDelta(PascalEvaluator, true); });
        if (FEvaluatorClient)
            for (const auto& unit : FUnits)
                Guarded([&] { unit->Client = FEvaluatorClient->NtfyLinkUnitDelta(unit->GetId(), true); });
    }
    // What goes on from the answers of posted commands, then what gdb reported since.
    if (FLink)
        FLink->RunAnswers();
    if (FLink && !FGone)
        for (auto& record : FLink->TakeEvents()) {
            if (FGone)
                break;
            if (record.Kind == mi::TRecordKind::Other && record.Class == "gdb-gone") {
                const std::string reason = FLink->GoneReason();
                if (FClient)
                    Guarded([&] { FClient->NtfyDebuggerDied(reason); });
                Ended(Format("The debugger ended unexpectedly (%s)", reason));
            } else
                Guarded([&] { OnRecord(record); });
        }
    while (!FLater.empty() && !FGone) {
        auto call = std::move(FLater.front());
        FLater.pop_front();
        Guarded(call);
    }
    if (!FGone && !FLog.empty() && !FLogAnnounced && FClient) {
        FLogAnnounced = true;
        Guarded([&] { FClient->NtfyNewEventLogData(); });
    }
}

void TProc::OnRecord(const mi::TRecord& record) {
    const auto& results = record.Results;
    if (record.Kind == mi::TRecordKind::Exec) {
        if (record.Class == "running") {
            FRunning = true;
            ++FStopSerial;
            ForgetInstructions();
            for (const auto& [id, thread] : FThreads) {
                thread->Invalidate();
                if (thread->FAnnounced && thread->Client)
                    thread->Client->NtfyThread(TThreadReason::Running);
            }
        } else if (record.Class == "stopped") {
            OnStopped(results);
        }
        return;
    }
    if (record.Kind == mi::TRecordKind::Target) {
        Log({.Type = TLogEventType::DebugOutput, .Text = record.Class});
        return;
    }
    if (record.Kind != mi::TRecordKind::Notify)
        return;
    if (record.Class == "thread-group-started") {
        FPid = ParseNumber(results.Get("pid")).value_or(FPid);
        TProcAddr base;
        if (!FUnits.empty())
            FUnits.front()->GetBaseAddress(base);
        Log({.Type = TLogEventType::ProcessStart, .Text = FExeName, .BaseAddress = base});
        // The program is the first module of its process; the libraries follow as gdb reports them.
        if (!FUnits.empty())
            Log({.Type = TLogEventType::ModuleLoad,
                 .Text = FExeName,
                 .HasDbgInfo = FUnits.front()->GetHasDebug(),
                 .BaseAddress = base});
    } else if (record.Class == "thread-created") {
        OnThreadCreated(ParseNumber(results.Get("id")).value_or(0));
    } else if (record.Class == "thread-exited") {
        const uint32_t id = ParseNumber(results.Get("id")).value_or(0);
        if (auto found = FThreads.find(id); found != FThreads.end()) {
            const Ref<TThread> thread = found->second;
            FThreads.erase(found);
            Log({.Type = TLogEventType::ThreadExit, .ThreadId = thread->FOsId});
            if (thread->FAnnounced && FClient)
                FClient->NtfyThreadGone(id);
        }
    } else if (record.Class == "library-loaded") {
        OnLibrary(results, true);
    } else if (record.Class == "library-unloaded") {
        OnLibrary(results, false);
    } else if (record.Class == "breakpoint-modified") {
        if (const mi::TValue* description = results.Find("bkpt"))
            if (TBreakpoint* bkpt = FindBreakpoint(ParseNumber(description->Get("number")).value_or(0))) {
                const bool wasVerified = bkpt->FVerified;
                bkpt->Update(*description);
                if (!wasVerified && bkpt->FVerified)
                    bkpt->FClient->OnVerified(bkpt->FEnabled, false);
            }
    } else if (record.Class == "thread-group-exited" && !FGone) {
        // Without an exit code the program did not exit: gdb killed it, or a signal that gdb does not name here.
        const auto exitCode = ParseExitCode(results.Get("exit-code"));
        Log({.Type = TLogEventType::ProcessExit,
             .Text = FExeName,
             .ExitCode = static_cast<int32_t>(exitCode.value_or(0)),
             .ExitSignal = exitCode   ? 0
                           : FKilling ? SIGKILL
                                      : UnknownSignal});
        Ended("exited");
    }
}

void TProc::OnThreadCreated(uint32_t id) {
    if (!id || FThreads.contains(id))
        return;
    auto thread = New<TThread>(*this, id);
    FThreads[id] = thread;
    // Until gdb tells, the first thread is the process's own.
    if (FThreads.size() == 1)
        thread->FOsId = FPid;
    // The thread list tells the system's thread id: "Thread 0x… (LWP 123)" or "process 123". It is not waited for:
    // gdb may still be reading the program's libraries, and it answers before the stop that shows the thread.
    FLink->Post(Format("-thread-info %d", id), [owner = TWeak<TProc>(this), known = TWeak<TThread>(thread.Get())](
                                                    std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        TThread* created = known.Get();
        if (!proc || !created || proc->FGone)
            return;
        if (reply && reply->Done())
            if (const mi::TValue* threads = reply->Result.Results.Find("threads"); threads && !threads->Items().empty()) {
                const auto& info = threads->Items().front().second;
                const std::string target = info.Get("target-id");
                const size_t lwp = target.find("LWP ");
                const size_t process = target.find("process ");
                const size_t at = lwp != std::string::npos       ? lwp + 4
                                  : process != std::string::npos ? process + 8
                                                                 : target.size();
                created->FOsId = static_cast<uint32_t>(ParseNumber(target.substr(at)).value_or(created->FOsId));
                created->FName = info.Get("name");
            }
        proc->Log({.Type = TLogEventType::ThreadStart, .ThreadId = created->FOsId});
    });
    // Threads are made known at the first stop, when the program can be asked about them.
    if (FInitialStopDone)
        AnnounceThreads();
}

void TProc::AnnounceThreads() {
    if (!FClient)
        return;
    for (const auto& [id, thread] : FThreads) {
        if (thread->FAnnounced)
            continue;
        thread->FAnnounced = true;
        thread->Client = FClient->NtfyNewThread(id);
        if (thread->Client)
            thread->Client->NtfyThread(TThreadReason::Created);
    }
}

void TProc::OnLibrary(const mi::TValue& results, bool loaded) {
    const std::string path = results.Get("target-name", results.Get("id"));
    ForgetInstructions();
    if (loaded) {
        uint64_t base = 0;
        if (const mi::TValue* ranges = results.Find("ranges"); ranges && !ranges->Items().empty())
            base = ParseNumber(ranges->Items().front().second.Get("from")).value_or(0);
        const bool symbols = results.Get("symbols-loaded") == "1";
        Log({.Type = TLogEventType::ModuleLoad,
             .Text = path,
             .HasDbgInfo = symbols,
             .BaseAddress = GetNativeProcAddr(base)});
        AddUnit(path, symbols, base);
        return;
    }
    Log({.Type = TLogEventType::ModuleUnload, .Text = path});
    for (auto unit = FUnits.begin(); unit != FUnits.end(); ++unit)
        if ((*unit)->Path() == path) {
            const Ref<TLinkUnit> gone = *unit;
            FUnits.erase(unit);
            if (FEvaluatorClient)
                FEvaluatorClient->NtfyLinkUnitDelta(gone->GetId(), false);
            break;
        }
}

TBreakpoint* TProc::FindBreakpoint(int number) {
    const auto found = FBreakpoints.find(number);
    return found == FBreakpoints.end() ? nullptr : found->second.Get();
}

void TProc::OnStopped(const mi::TValue& results) {
    FRunning = false;
    const std::string reason = results.Get("reason");
    if (FDetachWhenStopped && !reason.starts_with("exited")) {
        DetachStopped();
        return;
    }
    // The program stopped before the system's kill reached it, and gdb no longer looks at it: gdb ends it.
    if (FKilling && !reason.starts_with("exited")) {
        EndStopped();
        return;
    }
    if (reason.starts_with("exited")) {
        if (FGone)
            return;
        Log({.Type = TLogEventType::ProcessExit,
             .Text = FExeName,
             .ExitCode = static_cast<int32_t>(ParseExitCode(results.Get("exit-code")).value_or(0)),
             .ExitSignal = reason == "exited-signalled" ? SignalNumber(results.Get("signal-name")) : 0});
        if (reason == "exited-signalled")
            Log({.Type = TLogEventType::Signal, .Text = results.Get("signal-name")});
        Ended("exited");
        return;
    }
    for (const auto& [id, thread] : FThreads) {
        thread->Invalidate();
        thread->FStopFlags = stop::Passive;
    }
    ReadForStop(results);
}

void TProc::ReadForStop(const mi::TValue& results) {
    const uint64_t serial = ++FStopSerial;
    const mi::TValue* frame = results.Find("frame");
    const auto at = frame ? ParseNumber(frame->Get("addr")) : std::nullopt;
    uint32_t threadId = ThreadIdOf(results);
    if (!FThreads.contains(threadId) && !FThreads.empty())
        threadId = FThreads.begin()->first;
    TThread* thread = FindThread(threadId);
    if (!at || !thread || !LinkAlive()) {
        ReportStop(results);
        return;
    }
    // The parts are asked for together and the stop is reported once the last has come; without an answer gdb has
    // gone, which ends the process, and nothing is reported.
    struct TBatch {
        int Pending = 1;
        bool Lost = false;
    };
    const auto batch = std::make_shared<TBatch>();
    const auto partDone = [owner = TWeak<TProc>(this), serial, batch, results](bool answered) {
        batch->Lost = batch->Lost || !answered;
        if (--batch->Pending > 0 || batch->Lost)
            return;
        // A stop that the program has moved on from is not reported.
        if (TProc* proc = owner.Get(); proc && !proc->FGone && proc->FStopSerial == serial)
            proc->ReportStop(results);
    };
    const auto part = [batch, partDone] {
        ++batch->Pending;
        return partDone;
    };
    const auto alive = [owner = TWeak<TProc>(this), serial]() -> TProc* {
        TProc* proc = owner.Get();
        return proc && !proc->FGone && proc->FStopSerial == serial ? proc : nullptr;
    };

    // Where it stopped: the source line, and that line's table.
    const auto withLine = [this, alive, done = part()](const std::string& fullName) {
        if (fullName.empty() || FLineTables.contains(fullName))
            return done(true);
        Post("-symbol-list-lines " + mi::Quote(GdbSpelling(fullName)),
             [alive, fullName, done](std::optional<TReply> reply) {
                 if (TProc* proc = reply ? alive() : nullptr)
                     proc->TakeLineTable(fullName, reply);
                 done(reply.has_value());
             });
    };
    // The stop's frame tells its line: gdb is asked only for a table that is not known yet.
    const auto line = ParseNumber(frame->Get("line"));
    TInstructionLine stopLine;
    if (!frame->Get("fullname").empty() && line && *line)
        stopLine = {frame->Get("fullname"), static_cast<uint32_t>(*line)};
    const auto& known = FInstructionLines.try_emplace(*at, std::move(stopLine)).first->second;
    withLine(known.FullName.empty() ? std::string() : SourceName(known.FullName));

    // What the stop's handling reads of the thread at an exception or a fault: the registers, which its details and
    // the CPU view start from, and the call stack, which shows where it happened.
    const std::string reason = results.Get("reason");
    const int number = static_cast<int>(ParseNumber(results.Get("bkptno")).value_or(0));
    const bool exception = reason == "breakpoint-hit" && number && number == FExceptionBreakpoint;
    const bool fault = reason == "signal-received" && FaultSignals.contains(results.Get("signal-name"));
    if (exception || fault)
        thread->ReadContextLater(part());
    if (exception || fault)
        thread->ReadFramesLater(part());
    partDone(true);
}

void TProc::ReportStop(const mi::TValue& results) {
    const std::string reason = results.Get("reason");
    uint32_t threadId = ThreadIdOf(results);
    if (!FThreads.contains(threadId) && !FThreads.empty())
        threadId = FThreads.begin()->first;
    TThread* thread = FindThread(threadId);
    if (!thread)
        return;
    const mi::TValue* frame = results.Find("frame");
    const TProcAddr addr = GetNativeProcAddr(frame ? ParseNumber(frame->Get("addr")).value_or(0) : 0);
    const int number = static_cast<int>(ParseNumber(results.Get("bkptno")).value_or(0));
    if (frame && frame->Find("addr"))
        thread->FStopAddr = addr;
    uint32_t flags = stop::Plain;

    if (!FInitialStopDone) {
        FInitialStopDone = true;
        AnnounceThreads();
        // The engine may rather have the program run on from its first stop.
        if (FClient && !FClient->StopOnFirstAddr(addr, threadId)) {
            Send("-exec-continue");
            return;
        }
        flags = stop::Initial;
    } else if (reason == "breakpoint-hit" && number == FExceptionBreakpoint && number) {
        if (!HandleException(*thread))
            return;
        flags = stop::Exception;
    } else if (reason == "breakpoint-hit" && FStepBreakpoints.erase(number)) {
        flags = stop::Stepped;
    } else if (reason == "breakpoint-hit" || reason.ends_with("watchpoint-trigger")) {
        const mi::TValue* watch = results.Find("wpt");
        if (!watch)
            watch = results.Find("hw-awpt");
        if (!watch)
            watch = results.Find("hw-rwpt");
        const int hit = watch ? static_cast<int>(ParseNumber(watch->Get("number")).value_or(0)) : number;
        TBreakpoint* bkpt = FindBreakpoint(hit);
        if (!bkpt && FDroppedBreakpoints.contains(hit)) {
            // One that was deleted while gdb placed it, and reached before its deletion did.
            Send("-exec-continue");
            return;
        }
        if (bkpt && !HandleBreakpointHit(*thread, *bkpt, addr))
            return;
        flags = bkpt ? stop::Breakpoint : stop::OtherBreak;
    } else if (reason == "end-stepping-range" || reason == "function-finished" || reason == "location-reached") {
        flags = stop::Stepped;
    } else if (reason == "signal-received") {
        const std::string signal = results.Get("signal-name");
        if (signal == "SIGINT" && FStopRequested)
            flags = stop::Plain;
        else {
            Log({.Type = TLogEventType::Signal,
                 .ThreadId = thread->FOsId,
                 .Text = Format("%s, %s", signal, results.Get("signal-meaning"))});
            flags = FaultSignals.contains(signal) ? stop::Fault : stop::Plain;
            if (flags == stop::Fault)
                thread->FException = ReadFault(*thread, signal, results.Get("signal-meaning"), addr);
        }
    }
    FStopRequested = false;
    thread->FStopFlags = flags;
    if (thread->Client)
        thread->Client->NtfyThread(TThreadReason::Stopped);
}

bool TProc::HandleBreakpointHit(TThread& thread, TBreakpoint& bkpt, const TProcAddr& addr) {
    thread.FStopFlags = stop::Breakpoint;
    const Ref<TBreakpoint> keep = &bkpt;
    const TBkptAction action =
        bkpt.FClient ? bkpt.FClient->WhenOccurs(addr, Ref<IVornThread>(&thread)) : TBkptAction::Stop;
    if (action == TBkptAction::Stop || FGone)
        return true;
    Send("-exec-continue");
    return false;
}

TExceptionInfo TProc::ReadFault(TThread& thread, const std::string& signal, const std::string& meaning,
                                const TProcAddr& at) {
    TExceptionInfo info{.ClassName = signal, .Message = meaning, .Address = at};
    if (signal != "SIGSEGV" && signal != "SIGBUS")
        return info;
    // The address that could not be reached, from the signal's own information, which gdb's C reads.
    Send("-gdb-set language c");
    const auto reply = Send(Format("-data-evaluate-expression --thread %d %s", thread.FId,
                                   mi::Quote("(unsigned long long)$_siginfo._sifields._sigfault.si_addr")));
    Send("-gdb-set language auto");
    const auto target = reply ? ParseNumber(reply->Result.Results.Get("value")) : std::nullopt;
    if (!target)
        return info;
    // Whether the instruction wrote or read it: a write has its memory operand first, where the result goes.
    uint8_t bytes[15];
    uint32_t done = 0;
    ReadMemory(at, sizeof bytes, bytes, done);
    const auto instruction = DecodeInstruction({bytes, done}, GetFlatAddr(at), nullptr);
    bool write = false;
    if (instruction) {
        const std::string_view text = instruction->Text;
        const size_t blank = text.find(' ');
        const std::string mnemonic(text.substr(0, blank));
        const std::string_view first =
            blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1, text.find(',') - blank - 1);
        static const std::set<std::string, std::less<>> readers = {"cmp", "test", "push", "call", "jmp", "bt",
                                                                    "comisd", "comiss", "ucomisd", "ucomiss"};
        write = first.find('[') != std::string_view::npos && !readers.contains(mnemonic);
    }
    info.Message = Format("%s at address %s: %s of address %s",
                          signal == "SIGSEGV" ? "Access violation" : "Bus error", AddrToString(at),
                          write ? "write" : "read", AddrToString(GetNativeProcAddr(*target)));
    return info;
}

TExceptionInfo TProc::ReadException(TThread& thread) {
    TExceptionInfo info;
    TContext context;
    if (!IsOk(thread.GetContext(context)))
        return info;
    const auto readPointer = [this](uint64_t at) -> std::optional<uint64_t> {
        uint64_t value = 0;
        uint32_t done = 0;
        if (!IsOk(ReadMemory(GetNativeProcAddr(at), sizeof value, reinterpret_cast<uint8_t*>(&value), done)) ||
            done != sizeof value)
            return std::nullopt;
        return value;
    };
    const auto readShortString = [&](uint64_t at) {
        uint8_t buffer[256];
        uint32_t done = 0;
        if (!IsOk(ReadMemory(GetNativeProcAddr(at), 1, buffer, done)) || done != 1)
            return std::string();
        const uint8_t length = buffer[0];
        if (!length || !IsOk(ReadMemory(GetNativeProcAddr(at + 1), length, buffer, done)))
            return std::string();
        return std::string(reinterpret_cast<char*>(buffer), done);
    };
    const uint64_t object = context[TRegister::RDI];
    info.Address = GetNativeProcAddr(context[TRegister::RSI]);
    const auto vmt = readPointer(object);
    if (!vmt)
        return info;
    info.Object = object;
    if (const auto name = readPointer(*vmt + VmtClassNameOffset))
        info.ClassName = readShortString(*name);
    // A class's table names its parent through one more pointer. The walk is bounded, since the memory is the
    // program's and may be damaged.
    constexpr size_t DeepestHierarchy = 256;
    const auto parentOf = [&](uint64_t type) {
        const auto parent = readPointer(type + VmtParentOffset);
        return parent && *parent ? readPointer(*parent) : std::nullopt;
    };
    for (auto type = parentOf(*vmt); type && *type && info.Ancestors.size() < DeepestHierarchy;
         type = parentOf(*type)) {
        const auto name = readPointer(*type + VmtClassNameOffset);
        info.Ancestors.push_back(name ? readShortString(*name) : std::string());
    }
    // Only a descendant of Exception has a message.
    const auto isException = [](std::string_view name) { return SameText(name, "Exception"); };
    if (!isException(info.ClassName) && std::ranges::none_of(info.Ancestors, isException))
        return info;
    const auto text = readPointer(object + MessageOffset);
    if (!text || !*text)
        return info;
    const auto length = readPointer(*text - 8);
    if (!length || *length > 1 << 20)
        return info;
    std::string message(*length, '\0');
    uint32_t done = 0;
    if (IsOk(ReadMemory(GetNativeProcAddr(*text), static_cast<uint32_t>(*length),
                        reinterpret_cast<uint8_t*>(message.data()), done)))
        info.Message = message.substr(0, done);
    return info;
}

bool TProc::HandleException(TThread& thread) {
    thread.FException = ReadException(thread);
    const bool stopHere = !thread.Client || thread.Client->Ntfy1stChanceException(*thread.FException);
    if (stopHere || FGone)
        return true;
    Send("-exec-continue");
    return false;
}

}  // namespace vorn::gdb
