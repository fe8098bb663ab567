#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/PascalValues.h"

namespace vorn::gdb {
namespace {

/// The command that evaluates an expression without a program.
std::string EvaluationCommand(std::string_view expr) {
    return mi::EvaluateCommand(GdbExpression(expr));
}

/// What an evaluation without a program answered: the value as Pascal writes it, in the formats asked for, or why
/// gdb could not evaluate it.
IVornSession::TSessionValue SessionValueOf(const TReply& reply, std::string_view formats) {
    if (!reply.Done())
        return {Ok, reply.Error(), 1};
    return {Ok, ApplyFormats(PascalValue(reply.Result.Results.Get("value")), formats), 0};
}

}  // namespace

std::string Hex(uint64_t value) {
    return Format("0x%x", value);
}

std::optional<TRunningProgram> RunningProgram(uint32_t pid) {
    const std::string link = Format("/proc/%d/exe", pid);
    char target[4096];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    struct stat file{};
    if (length <= 0 || target[0] != '/' || stat(link.c_str(), &file) != 0)
        return {};  // Not ours to see, a kernel thread, or a program that this system's root does not reach.
    TRunningProgram program{.Path = std::string(target, length), .ReadPath = link};
    if (file.st_nlink > 0) {
        program.ReadPath = program.Path;
        return program;
    }
    // The system names a file that no folder holds any longer by its last path with a mark after it.
    constexpr std::string_view deletedMark = " (deleted)";
    if (program.Path.ends_with(deletedMark))
        program.Path.resize(program.Path.size() - deletedMark.size());
    // A program run from memory is named as if it lay in the root folder, but lies on no file system of a folder.
    struct stat folder{};
    if (stat(ExtractFilePath(program.Path).c_str(), &folder) == 0 && folder.st_dev != file.st_dev)
        return {};
    program.Deleted = true;
    const int readable = open(link.c_str(), O_RDONLY | O_CLOEXEC);
    program.Readable = readable >= 0;
    if (readable >= 0)
        close(readable);
    return program;
}

std::string SourcePath(std::string_view name) {
    return name.empty() ? std::string() : NormalizePath(name);
}

std::optional<uint64_t> ParseExitCode(std::string_view text) {
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '7'; }))
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : text)
        value = value * 8 + (c - '0');
    return value;
}

TSession::TSession() {
    FOptions[TOptionCode::NativeDetachAllowed] = -1;
    FOptions[TOptionCode::DefaultEvaluator] = 1;
}

TSession::~TSession() {
    EndSession();
}

void TSession::LetGoAside(std::function<void()> letGo) {
    const std::lock_guard lock(FLettingGoLock);
    // Those done are let go of here; a finished piece is not waited for.
    std::erase_if(FLettingGo, [](const std::unique_ptr<TKeptJob>& piece) { return piece->Finished(); });
    FLettingGo.push_back(FWorkers.Run("letting go", [letGo = std::move(letGo)](const TKeptJob&) { letGo(); }));
}

TResult TSession::RegisterClient(Ref<ISessionClient> client, uint32_t version) {
    if (version != 1)
        return Fail(TKernelError::InvalidRequest, Format("Unknown version %d of the kernel's callbacks", version));
    std::lock_guard lock(FClientLock);
    FClient = std::move(client);
    return Ok;
}

TResult TSession::Fail(TKernelError error, std::string text, int osError) {
    FLastError = {};
    FLastError.ErrVal = ErrorResult(error);
    FLastError.ErrCode = static_cast<uint32_t>(error);
    FLastError.Text = std::move(text);
    if (osError) {
        FLastError.Kind = TErrInfoKind::OsError;
        FLastError.OsErrNum = osError;
    }
    return ErrorResult(error);
}

void TSession::EventsPending() {
    if (FEnded)
        return;
    if (auto client = Client())
        client->EventsPending();
}

int64_t TSession::Option(TOptionCode code) const {
    const auto found = FOptions.find(code);
    return found == FOptions.end() ? 0 : found->second;
}

TMilliseconds TSession::CallTimeout() const {
    // A day at most: beyond that the deadline would not fit the clock's count, and the call be stopped at once.
    constexpr int64_t Longest = 24 * 60 * 60 * 1000;
    const int64_t limit = Option(TOptionCode::CallTimeout);
    return limit > 0 ? TMilliseconds(std::min(limit, Longest)) : DefaultCallTimeout;
}

TResult TSession::StartProcess(uint32_t& processId, Ref<IProcClient> client, THostId host,
                               const std::function<TResult(TProc&)>& start) {
    if (FEnded)
        return Fail(TKernelError::NotInitialized, "The debug session has ended");
    if (host != LocalHost)
        return Fail(TKernelError::NotConnected, "Only programs of this computer can be debugged");
    auto proc = New<TProc>(*this, FNextProcId, std::move(client));
    const TResult result = start(*proc);
    if (!IsOk(result) && !IsDeferred(result))
        return result;
    ++FNextProcId;
    FProcs.push_back(proc);
    processId = proc->GetId();
    return result;
}

TResult TSession::CreateProcess(uint32_t& processId, Ref<IProcClient> client, THostId host,
                                const TProcessStart& start) {
    // Call numbers are never 0, which would read as no call.
    FLastCall = FLastCall == UINT16_MAX ? 1 : FLastCall + 1;
    const uint16_t call = FLastCall;
    return StartProcess(processId, std::move(client), host, [&](TProc& proc) { return proc.Create(start, call); });
}

TResult TSession::AttachProcess(uint32_t& processId, Ref<IProcClient> client, THostId host, uint32_t osProcessId,
                                uint32_t debugAs) {
    DebugAs = debugAs;
    FLastCall = FLastCall == UINT16_MAX ? 1 : FLastCall + 1;
    const uint16_t call = FLastCall;
    return StartProcess(processId, std::move(client), host,
                        [&](TProc& proc) { return proc.Attach(osProcessId, call); });
}

void TSession::AdoptChild(uint32_t pid, bool followsChildren) {
    const auto client = Client();
    uint32_t processId = 0;
    const uint16_t call = NextCall();
    const auto attach = [&](TProc& proc) {
        if (followsChildren)
            proc.FollowAllChildren();
        return proc.Attach(pid, call, THowCreated::Spawned);
    };
    const TResult result = client && !FEnded ? StartProcess(processId, nullptr, LocalHost, attach)
                                             : ErrorResult(static_cast<uint16_t>(TKernelError::NotInitialized));
    const auto found = std::ranges::find_if(FProcs, [&](const auto& proc) { return proc->GetId() == processId; });
    if ((!IsOk(result) && !IsDeferred(result)) || found == FProcs.end()) {
        kill(static_cast<pid_t>(pid), SIGCONT);
        return;
    }
    const Ref<TProc> proc = *found;
    Ref<IProcClient> spawned;
    Guarded([&] { spawned = client->ProcSpawn(proc); });
    if (spawned) {
        proc->SetClient(std::move(spawned));
        return;
    }
    // Nobody debugs it.
    proc->LetRunOn();
    std::erase(FProcs, proc);
}

TResult TSession::GetProcess(uint32_t processId, Ref<IVornProc>& proc) {
    for (const auto& candidate : FProcs)
        if (candidate->GetId() == processId) {
            proc = candidate;
            return Ok;
        }
    return Fail(TKernelError::NotInitialized, Format("There is no debugged process %d", processId));
}

TResult TSession::GetLastError(TErrInfo& info) {
    info = FLastError;
    return Ok;
}

TResult TSession::EndSession() {
    if (FEnded.exchange(true))
        return Ok;
    // Programs that we started end with the session; those that we attached to run on.
    for (const auto& proc : FProcs)
        proc->Shutdown();
    FProcs.clear();
    // What evaluates without a program has no program to lose, but its gdb's exit is not waited for here either.
    if (FEvalLink) {
        FEvalLink->Disown();
        TEnding::LetGo(std::move(FEvalLink), false, false, 0);
    }
    // It has no program to lose.
    if (FSpareLink)
        FSpareLink->Abort();
    FSpareLink.reset();
    FEvalWaiters.clear();
    FEvalStarting = false;
    std::lock_guard lock(FClientLock);
    FClient = nullptr;
    return Ok;
}

void TSession::PrepareStart() {
    if (FEnded || (FSpareLink && FSpareLink->Alive()))
        return;
    try {
        // Started by the link's own reader, as every gdb is, without waiting here.
        FSpareProgram = GdbProgram();
        FSpareEnvironment = EnvironmentBlock();
        FSpareLink = std::make_unique<TGdbLink>(nullptr);
    } catch (const EVornError&) {
        // The start tells why gdb cannot run.
        FSpareLink.reset();
    }
}

std::unique_ptr<TGdbLink> TSession::TakeLink(std::function<void()> onEvents) {
    std::unique_ptr<TGdbLink> spare = std::move(FSpareLink);
    if (spare && spare->Alive() && FSpareProgram == GdbProgram() && FSpareEnvironment == EnvironmentBlock()) {
        spare->Adopt(std::move(onEvents));
        return spare;
    }
    if (spare)
        spare->Abort();
    return std::make_unique<TGdbLink>(std::move(onEvents));
}

std::unique_ptr<TGdbLink> TSession::StartEvaluator() {
    auto link = std::make_unique<TGdbLink>([this] { EventsPending(); });
    link->Command("-gdb-set may-call-functions off");
    link->Command("-gdb-set language pascal");
    return link;
}

bool TSession::PrepareEvaluator(std::function<void()> ready) {
    if (FEnded || (FEvalLink && FEvalLink->Alive() && !FEvalStarting))
        return true;
    FEvalWaiters.push_back(std::move(ready));
    if (FEvalStarting && FEvalLink && FEvalLink->Alive())
        return false;
    // Neither gdb's start, which its link's reader makes, nor its answers are waited for.
    try {
        FEvalLink = std::make_unique<TGdbLink>([this] { EventsPending(); });
    } catch (const EVornError& error) {
        FEvalLink.reset();
        FEvalWaiters.clear();
        Fail(TKernelError::KernelGone, error.Message());
        return true;
    }
    FEvalStarting = true;
    FEvalLink->Post("-gdb-set may-call-functions off", [](std::optional<TReply>) {});
    FEvalLink->Post("-gdb-set language pascal", [this](std::optional<TReply>) {
        FEvalStarting = false;
        for (auto& waiter : std::exchange(FEvalWaiters, {}))
            Guarded([&] { waiter(); });
    });
    return false;
}

TResult TSession::Evaluate(std::string_view expr, std::string& result, bool& canModify, TSideEffects,
                           std::string_view formats, TProcAddr& resultAddr, uint32_t& resultSize, int32_t& returnCode) {
    if (!FEvalLink || !FEvalLink->Alive()) {
        try {
            FEvalLink = StartEvaluator();
        } catch (const EVornError& error) {
            FEvalLink.reset();
            return Fail(TKernelError::KernelGone, error.Message());
        }
    }
    const auto reply = FEvalLink->Command(EvaluationCommand(expr));
    if (!reply)
        return Fail(TKernelError::KernelGone, FEvalLink->GoneReason());
    canModify = false;
    resultAddr = EmptyProcAddr;
    resultSize = 0;
    TSessionValue value = SessionValueOf(*reply, formats);
    result = std::move(value.Text);
    returnCode = value.ReturnCode;
    return Ok;
}

void TSession::EvaluateLater(std::string_view expr, std::string_view formats,
                             std::function<void(const TSessionValue&)> done) {
    const auto gone = [this](std::string why) {
        if (why.empty())
            why = "The debugger that evaluates without a program could not be started";
        const TResult result = Fail(TKernelError::KernelGone, why);
        return TSessionValue{result, std::move(why)};
    };
    if (!FEvalLink || !FEvalLink->Alive() || FEvalStarting) {
        // Started first, and asked once it has.
        const bool ready =
            PrepareEvaluator([this, gone, expr = std::string(expr), formats = std::string(formats), done] {
                if (FEvalLink && FEvalLink->Alive() && !FEvalStarting)
                    EvaluateLater(expr, formats, done);
                else
                    done(gone(FEvalLink ? FEvalLink->GoneReason() : std::string()));
            });
        if (!ready)
            return;
        if (!FEvalLink || !FEvalLink->Alive())
            return done(gone(FEvalLink ? FEvalLink->GoneReason() : std::string()));
    }
    FEvalLink->Post(EvaluationCommand(expr),
                    [this, gone, formats = std::string(formats), done = std::move(done)](std::optional<TReply> reply) {
                        if (!reply)
                            return done(gone(FEvalLink ? FEvalLink->GoneReason() : std::string()));
                        done(SessionValueOf(*reply, formats));
                    });
}

TResult TSession::GetOption(TOption& option) {
    if (option.Code == TOptionCode::CallTimeout) {
        option.Value = CallTimeout().count();
        return Ok;
    }
    const auto found = FOptions.find(option.Code);
    if (found == FOptions.end() && option.Code != TOptionCode::MonitorSpawnedProcs &&
        option.Code != TOptionCode::DebugPrivilege)
        return Fail(TKernelError::InvalidOption, Format("Unknown option %d", static_cast<uint32_t>(option.Code)));
    option.Value = found == FOptions.end() ? 0 : found->second;
    return Ok;
}

TResult TSession::SetOption(const TOption& option) {
    switch (option.Code) {
        case TOptionCode::MonitorSpawnedProcs:
            if (Option(option.Code) != option.Value)
                for (const auto& proc : FProcs)
                    proc->FollowChildren(option.Value != 0);
            FOptions[option.Code] = option.Value;
            return Ok;
        case TOptionCode::DefaultEvaluator:
        case TOptionCode::DebugPrivilege:
        case TOptionCode::HardwareWatchpoints:
        case TOptionCode::CallTimeout: FOptions[option.Code] = option.Value; return Ok;
        default:
            return Fail(TKernelError::InvalidOption,
                        Format("Option %d cannot be set for the session", static_cast<uint32_t>(option.Code)));
    }
}

TResult TSession::ConnectToHost(std::string_view hostName, std::string_view, THostId&) {
    return Fail(TKernelError::ConnectRemote, Format("Programs on other computers cannot be debugged: %s", hostName));
}

TResult TSession::GetHostName(THostId host, std::string& name) {
    if (host != LocalHost)
        return Fail(TKernelError::NotConnected, "Not connected to that host");
    name.clear();
    return Ok;
}

TResult TSession::GetRunningProcesses(THostId host, std::vector<TOsProcInfo>& list) {
    if (host != LocalHost)
        return Fail(TKernelError::NotConnected, "Not connected to that host");
    list.clear();
    DIR* proc = opendir("/proc");
    if (!proc)
        return Fail(TKernelError::InvalidRequest, "The list of processes cannot be read", errno);
    // The debugger's own process is listed too, for the caller to show as one that cannot be attached to.
    while (const dirent* entry = readdir(proc)) {
        const auto pid = ParseNumber(entry->d_name);
        if (!pid || *pid == 0)
            continue;
        auto program = RunningProgram(static_cast<uint32_t>(*pid));
        if (program)
            list.push_back(
                {static_cast<uint32_t>(*pid), TProcessType::Native, std::move(program->Path), program->Readable});
    }
    closedir(proc);
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.ProcessId < b.ProcessId; });
    return Ok;
}

TResult TSession::ProcessEvents() {
    ++FProcessingEvents;
    // What goes on from the answers of the gdb that evaluates without a process. What it reports besides concerns
    // no program, and is let go, so that the next answer is announced.
    if (FEvalLink) {
        FEvalLink->TakeEvents();
        FEvalLink->RunAnswers();
    }
    // A callback may end a process, start one or end the session: walk a copy.
    const auto procs = FProcs;
    for (const auto& proc : procs) {
        proc->ProcessEvents();
        if (proc->Gone()) {
            std::erase(FProcs, proc);
            if (auto client = Client())
                Guarded([&] { client->ProcObjectDeleted(proc); });
        }
    }
    --FProcessingEvents;
    return Ok;
}

}  // namespace vorn::gdb
