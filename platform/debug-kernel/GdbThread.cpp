#include <fstream>
#include <sstream>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Identifiers.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "debug-kernel/Decoder.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/GdbReplies.h"
#include "debug-kernel/PascalNames.h"
#include "debug-kernel/PascalValues.h"

namespace vorn::gdb {
namespace {

/// Formats that gdb's register list takes, and how it names the registers that we keep.
constexpr std::string_view GdbRegisterNames[] = {"rax", "rbx",    "rcx", "rdx", "rsi", "rdi", "rbp", "rsp",
                                                 "r8",  "r9",     "r10", "r11", "r12", "r13", "r14", "r15",
                                                 "rip", "eflags", "cs",  "ss",  "ds",  "es",  "fs",  "gs"};

}  // namespace

bool HasAssignment(std::string_view expr) {
    bool quoted = false;
    for (size_t i = 0; i + 1 < expr.size(); ++i) {
        if (expr[i] == '\'')
            quoted = !quoted;
        else if (!quoted && expr[i] == ':' && expr[i + 1] == '=')
            return true;
    }
    return false;
}

std::string UpperCaseNames(std::string_view expr) {
    std::string result(expr);
    bool quoted = false;
    for (char& c : result) {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted)
            c = AsciiUpper(c);
    }
    return result;
}

size_t OperandStart(std::string_view text, size_t end) {
    size_t start = end;
    int nesting = 0;
    while (start > 0) {
        const char c = text[start - 1];
        if (c == ']' || c == ')')
            ++nesting;
        else if ((c == '[' || c == '(') && nesting > 0)
            --nesting;
        else if (nesting == 0 && c == ':' && start >= 2 && text[start - 2] == ':') {
            --start;  // a name of a routine's own: "OUTER::NAME"
        } else if (nesting == 0 && !(IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '^' || c == '*'))
            break;
        --start;
    }
    return start;
}

std::string DereferencesInC(std::string text) {
    for (size_t at = text.find("^["); at != std::string::npos; at = text.find("^[", at)) {
        const size_t start = OperandStart(text, at);
        text.replace(at, 1, ")");
        text.insert(start, "(*");
    }
    return text;
}

bool IsDynamicArrayType(std::string_view type) {
    return type.ends_with(")[]") && type.find("(*") != std::string_view::npos;
}

bool IsBarePointer(std::string_view value) {
    if (!value.starts_with("0x") || value.size() < 3)
        return false;
    return std::all_of(value.begin() + 2, value.end(), [](char c) { return IsHexDigit(c); });
}

std::string TThread::Select(uint32_t frame) const {
    return Format("--thread %d --frame %d", FId, frame);
}

std::string TThread::EvaluationAt(std::string_view expr, uint32_t frame) const {
    return mi::EvaluateCommand(expr, mi::TScope{FId, frame});
}

std::string TThread::ConsoleAt(std::string_view command, uint32_t frame) const {
    return mi::ConsoleCommand(command, mi::TScope{FId, frame});
}

uint32_t TThread::FrameAt(const TCodePos& place) {
    if (place.FileIndex == 0)
        return 0;
    std::optional<uint32_t> inFile;
    const auto& frames = Frames();
    for (uint32_t index = 0; index < frames.size(); ++index) {
        if (frames[index].FullName.empty())
            continue;
        const TCodePos pos = FProc.Units().PosOf(frames[index].FullName, frames[index].Line);
        if (pos.FileIndex != place.FileIndex || (place.SymtabNo && pos.SymtabNo != place.SymtabNo))
            continue;
        if (pos.LineNo == place.LineNo)
            return index;
        if (!inFile)
            inFile = index;
    }
    return inFile.value_or(0);
}

TThreadState TThread::GetState() {
    return FProc.Running() ? TThreadState::Running : TThreadState::Stopped;
}

void TThread::Invalidate() {
    FFrames.reset();
    DropElementsReading();
    // The answers for the stop before are dropped: who waits for its call stack hears from the stack read anew once
    // the program is stopped, which may be now, after a write, or at its next stop.
    ++FStops;
    FCallStackAsked = false;
    if (!FCallStackWaiters.empty())
        FProc.Later([owner = TWeak<TThread>(this)] {
            if (TThread* thread = owner.Get())
                thread->AskForWaiters();
        });
    FFieldsOfSelf.clear();
    FPropertiesRead.clear();
    FTypeAnswers.clear();
    FFrameBases.clear();
    FOuterFrames.clear();
    FFrameNames.clear();
    FValuesRead.clear();
    // A write, a step or a run changes what every thread read.
    ++FProc.FValuesRead;
    FContext.reset();
    FContextWaiters.clear();
    FAddressWaiters.clear();
    FException.reset();
    FStopAddr.reset();
}

void TThread::Ended() {
    FEnded = true;
    FFrames.emplace();
    DropElementsReading();
    CallStackArrived();
}

void TThread::AskForWaiters() {
    if (!FCallStackWaiters.empty() && !FCallStackAsked)
        PrepareCallStack(nullptr);
    // The open arrays that a refused run cut short are read on, as their headers still show them as coming.
    ReadElementsLater();
}

void TThread::MemoryPosted() {
    // The registers stay what they are, and who waits for them or for the call stack hears as asked; the call stack
    // and what properties answered are read again, after the write.
    if (FCallStackWaiters.empty()) {
        FFrames.reset();
        DropElementsReading();
        FCallStackAsked = false;
    }
    FFieldsOfSelf.clear();
    FPropertiesRead.clear();
    // The frames may stand otherwise once the stack is read again: what their names' types were is asked anew.
    FTypeAnswers.clear();
    FValuesRead.clear();
    ++FProc.FValuesRead;
}

void TThread::ContextPosted(const TContext& context) {
    auto waiters = std::exchange(FContextWaiters, {});
    Invalidate();
    FContext = context;
    FContext->CurrAddr = GetNativeProcAddr((*FContext)[TRegister::RIP]);
    for (auto& waiter : waiters)
        if (waiter)
            FProc.Later(std::move(waiter));
}

TResult TThread::GetCurrentAddress(TProcAddr& addr) {
    if (FStopAddr) {
        addr = *FStopAddr;
        return Ok;
    }
    // Reading every register, the vector ones among them, costs gdb several times a step.
    TContext context;
    if (const TResult result = GetContext(context); !IsOk(result))
        return result;
    addr = context.CurrAddr;
    return Ok;
}

bool TThread::PrepareCurrentAddress(std::function<void()> ready) {
    // A place that gdb could not tell is asked for once a stop: GetCurrentAddress then reads the registers.
    if (FStopAddr || FContext || FPlaceAsked == FStops || FProc.Running() || !FProc.LinkAlive())
        return true;
    FAddressWaiters.push_back(std::move(ready));
    if (FAddressWaiters.size() > 1)
        return false;
    // The place is known once the registers asked for, where gdb listed no frame, have come as well: until then a
    // caller waits with the others.
    const auto tell = [owner = TWeak<TThread>(this), stop = FStops](bool) {
        TThread* thread = owner.Get();
        if (!thread || thread->FStops != stop)
            return;
        thread->FPlaceAsked = stop;
        for (auto& waiter : std::exchange(thread->FAddressWaiters, {}))
            if (waiter)
                Guarded(waiter);
    };
    FProc.Post(Format("-thread-info %d", FId),
               [owner = TWeak<TThread>(this), stop = FStops, tell](std::optional<TReply> reply) {
                   TThread* thread = owner.Get();
                   if (!thread || thread->FStops != stop)
                       return;
                   if (reply)
                       thread->TakeListedFrame(*reply);
                   // Where gdb lists no frame of it, its registers may still tell.
                   if (reply && !thread->FStopAddr)
                       return thread->ReadContextLater(tell);
                   tell(reply.has_value());
               });
    return false;
}

void TThread::TakeListedFrame(const TReply& reply) {
    const mi::TValue* threads = reply.Done() ? reply.Result.Results.Find("threads") : nullptr;
    if (!threads || threads->Items().empty())
        return;
    const auto& info = threads->Items().front().second;
    if (info.Get("state") == "running")
        return;
    if (const auto at = StopAddressOf(info))
        FStopAddr = GetNativeProcAddr(*at);
}

TResult TThread::GetOsInfo(TThreadOsInfo& info) {
    info.ThreadId = FOsId;
    // A program names its threads as it runs: the name is the one that the system has, read again only where it may
    // have changed. Until it is named, a thread has the program's, which is no name of its own.
    if (uint32_t pid = 0; !FSystemName && FOsId) {
        TProcAddr base;
        FProc.GetOsProcessInfo(pid, base);
        if (pid)
            try {
                FSystemName = Trim(ReadFile(Format("/proc/%d/task/%d/comm", pid, FOsId)));
            } catch (const Exception&) {
                // The thread has ended meanwhile.
            }
    }
    const std::string& name = FSystemName ? *FSystemName : FName;
    constexpr size_t SystemNameLimit = 15;
    info.Name = name == ExtractFileName(FProc.ExeName()).substr(0, SystemNameLimit) ? std::string() : name;
    return Ok;
}

TResult TThread::GetEvaluator(Ref<IVornEvaluator>& evaluator) {
    return FProc.GetEvaluator(1, evaluator);
}

std::map<std::string, int, std::less<>>& TThread::RegisterNumbers() {
    static std::map<std::string, int, std::less<>> numbers;
    return numbers;
}

std::string TThread::ContextCommand() const {
    const auto& numbers = RegisterNumbers();
    std::string wanted;
    for (const auto name : GdbRegisterNames)
        if (auto found = numbers.find(name); found != numbers.end())
            wanted += Format(" %d", found->second);
    for (int i = 0; i < 16; ++i)
        if (auto found = numbers.find(Format("xmm%d", i)); found != numbers.end())
            wanted += Format(" %d", found->second);
    if (auto found = numbers.find("mxcsr"); found != numbers.end())
        wanted += Format(" %d", found->second);
    return Format("-data-list-register-values %s x%s", Select(), wanted);
}

namespace {

void TakeRegisterNames(const TReply& reply, std::map<std::string, int, std::less<>>& numbers) {
    if (!reply.Done() || !numbers.empty())
        return;
    int index = 0;
    if (const mi::TValue* names = reply.Result.Results.Find("register-names"))
        for (const auto& [name, value] : names->Items())
            numbers[value.Text()] = index++;
}

}  // namespace

void TThread::TakeContext(const TReply& reply) {
    const auto& numbers = RegisterNumbers();
    std::map<int, std::string> values;
    if (const mi::TValue* registers = reply.Result.Results.Find("register-values"))
        for (const auto& [name, item] : registers->Items())
            values[static_cast<int>(ParseNumber(item.Get("number")).value_or(-1))] = item.Get("value");
    TContext read;
    for (size_t i = 0; i < std::size(GdbRegisterNames); ++i)
        if (auto found = numbers.find(GdbRegisterNames[i]); found != numbers.end())
            read.Regs[i] = ParseNumber(values[found->second]).value_or(0);
    for (int i = 0; i < 16; ++i) {
        const auto found = numbers.find(Format("xmm%d", i));
        if (found == numbers.end())
            continue;
        // A vector register reads as "{v8_bfloat16 = {…}, …, uint128 = 0x…}".
        const std::string& text = values[found->second];
        const size_t at = text.find("uint128 = 0x");
        if (at == std::string::npos)
            continue;
        std::string digits = text.substr(at + 12, 32);
        digits.insert(0,
                      32 - std::min<size_t>(32, digits.find_first_not_of("0123456789abcdef") == std::string::npos
                                                    ? digits.size()
                                                    : digits.find_first_not_of("0123456789abcdef")),
                      '0');
        for (size_t byte = 0; byte < 16; ++byte)
            read.Xmm[i][byte] = static_cast<uint8_t>(std::stoul(digits.substr(30 - 2 * byte, 2), nullptr, 16));
    }
    if (auto found = numbers.find("mxcsr"); found != numbers.end())
        read.Mxcsr = static_cast<uint32_t>(ParseNumber(values[found->second]).value_or(0));
    read.CurrAddr = GetNativeProcAddr(read[TRegister::RIP]);
    FContext = read;
}

TResult TThread::GetContext(TContext& context) {
    if (FContext) {
        context = *FContext;
        return Ok;
    }
    if (FProc.Running())
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    TResult result;
    if (RegisterNumbers().empty()) {
        const auto names = FProc.Send("-data-list-register-names", TKernelError::InvalidRequest, &result);
        if (!names)
            return result;
        TakeRegisterNames(*names, RegisterNumbers());
    }
    const auto reply = FProc.Send(ContextCommand(), TKernelError::InvalidRequest, &result);
    if (!reply)
        return result;
    TakeContext(*reply);
    context = *FContext;
    return Ok;
}

bool TThread::PrepareContext(std::function<void()> ready) {
    if (FContext || FProc.Running() || !FProc.LinkAlive())
        return true;
    FContextWaiters.push_back(std::move(ready));
    if (FContextWaiters.size() > 1)
        return false;
    ReadContextLater([owner = TWeak<TThread>(this), stop = FStops](bool) {
        if (TThread* thread = owner.Get(); thread && thread->FStops == stop)
            for (auto& waiter : std::exchange(thread->FContextWaiters, {}))
                if (waiter)
                    Guarded(waiter);
    });
    return false;
}

void TThread::ReadContextLater(std::function<void(bool)> done) {
    if (FContext || FProc.Running() || !FProc.LinkAlive())
        return done(true);
    // An answer counts only for the stop that asked for it.
    const auto still = [owner = TWeak<TThread>(this), stop = FStops]() -> TThread* {
        TThread* thread = owner.Get();
        return thread && thread->FStops == stop ? thread : nullptr;
    };
    const auto values = [still, done] {
        TThread* thread = still();
        if (!thread)
            return done(true);
        thread->FProc.Post(thread->ContextCommand(), [still, done](std::optional<TReply> reply) {
            if (TThread* thread = reply ? still() : nullptr; thread && reply->Done() && !thread->FContext)
                thread->TakeContext(*reply);
            done(reply.has_value());
        });
    };
    if (!RegisterNumbers().empty())
        return values();
    FProc.Post("-data-list-register-names", [values, done](std::optional<TReply> reply) {
        if (!reply)
            return done(false);
        TakeRegisterNames(*reply, RegisterNumbers());
        values();
    });
}

void TThread::ReadFramesLater(std::function<void(bool)> done) {
    if (FFrames || FProc.Running() || !FProc.LinkAlive())
        return done(true);
    FProc.Post(Format("-stack-list-frames --thread %d", FId),
               [owner = TWeak<TThread>(this), stop = FStops, done](std::optional<TReply> reply) {
                   TThread* thread = owner.Get();
                   if (!thread || !reply || !reply->Done() || thread->FStops != stop || thread->FFrames)
                       return done(reply.has_value());
                   thread->TakeFrames(*reply);
                   thread->WalkOn(thread->PostedAsk(), [done] { done(true); });
               });
}

TStrings TThread::ContextAssignments(const TContext& context, const TContext& current) const {
    TStrings commands;
    for (size_t i = 0; i < std::size(GdbRegisterNames); ++i)
        if (context.Regs[i] != current.Regs[i])
            commands.push_back(EvaluationAt(Format("$%s=%s", GdbRegisterNames[i], Hex(context.Regs[i]))));
    std::vector<std::string> assignments;
    for (size_t i = 0; i < context.Xmm.size(); ++i) {
        if (context.Xmm[i] == current.Xmm[i])
            continue;
        std::string digits;
        for (size_t byte = context.Xmm[i].size(); byte-- > 0;)
            digits += Format("%.2x", context.Xmm[i][byte]);
        assignments.push_back(Format("$xmm%d.uint128=0x%s", i, digits));
    }
    if (context.Mxcsr != current.Mxcsr)
        assignments.push_back(Format("$mxcsr=%u", context.Mxcsr));
    for (const auto& assignment : assignments)
        commands.push_back(EvaluationAt(assignment));
    return commands;
}

TResult TThread::SetContext(const TContext& context) {
    TContext current;
    if (const TResult result = GetContext(current); !IsOk(result))
        return result;
    for (const auto& command : ContextAssignments(context, current)) {
        // An assignment in C terms: the frame's own language may spell it otherwise.
        FProc.Send("-gdb-set language c");
        TResult result;
        FProc.Send(command, TKernelError::ModifyFailed, &result);
        FProc.Send("-gdb-set language auto");
        if (!IsOk(result))
            return result;
    }
    Invalidate();
    return Ok;
}

void TThread::PostSetContext(std::function<void(TContext&)> change, std::function<void(TResult)> done) {
    PostSetContext(std::move(change), std::move(done), 0);
}

void TThread::PostSetContext(std::function<void(TContext&)> change, std::function<void(TResult)> done, int reads) {
    if (!FProc.LinkAlive() || FProc.Running())
        return IVornThread::PostSetContext(std::move(change), std::move(done));
    // The registers as they are come first, read without waiting where they are not known. Another change that was
    // waiting for the same reading may have gone first, which then reads them again.
    constexpr int MaxReads = 3;
    if (!PrepareContext([owner = TWeak<TThread>(this), change, done, reads] {
            TThread* thread = owner.Get();
            if (thread && reads < MaxReads)
                thread->PostSetContext(change, done, reads + 1);
            else if (done)
                done(thread ? thread->FProc.Fail(TKernelError::InvalidRequest, "The registers could not be read")
                            : ErrorResult(TKernelError::KernelGone));
        }))
        return;
    TContext current;
    if (const TResult result = GetContext(current); !IsOk(result)) {
        if (done)
            done(result);
        return;
    }
    TContext context = current;
    change(context);
    TStrings commands = ContextAssignments(context, current);
    if (commands.empty()) {
        if (done)
            done(Ok);
        return;
    }
    // An assignment in C terms: the frame's own language may spell it otherwise, and gets it back whatever came of
    // them. What is read from now on is asked for after them, which gdb answers first.
    commands.insert(commands.begin(), "-gdb-set language c");
    commands.push_back("-gdb-set language auto");
    ContextPosted(context);
    FProc.PostAll(commands, TKernelError::ModifyFailed, [owner = TWeak<TThread>(this), done](TResult result) {
        // What did not go in is read again.
        if (TThread* thread = owner.Get(); thread && !IsOk(result))
            thread->Invalidate();
        if (done)
            done(result);
    });
}

void TThread::TakeFrames(const TReply& reply) {
    FFrames.emplace();
    FWalkBroke = false;
    FGdbFrames = 0;
    const mi::TValue* stack = reply.Result.Results.Find("stack");
    if (!stack)
        return;
    for (const auto& [name, frame] : stack->Items()) {
        const uint64_t addr = ParseNumber(frame.Get("addr")).value_or(0);
        // Where the run-time library keeps no frame information, gdb's walk ends in calls at address 0, or goes on
        // from a word of the stack that is no return address, into no routine and no library: nothing past that
        // frame is a caller that the program made. WalkOn goes on from there where the files' frame records reach.
        if (!FFrames->empty() && (addr == 0 || (frame.Get("func", "??") == "??" && frame.Get("from").empty()))) {
            FWalkBroke = true;
            break;
        }
        FFrames->push_back({GetNativeProcAddr(addr), frame.Get("func"),
                            FProc.Sources().SourceName(frame.Get("fullname")),
                            static_cast<uint32_t>(ParseNumber(frame.Get("line")).value_or(0))});
    }
    FGdbFrames = FFrames->size();
}

std::vector<TThread::TArgument> TThread::TakeArguments(const mi::TValue& args) {
    std::vector<TArgument> arguments;
    std::string before;
    for (const auto& [key, arg] : args.Items()) {
        std::string name = arg.Get("name");
        if (IsOpenArrayHigh(name, before)) {
            if (!arguments.empty() && arguments.back().Name == before)
                arguments.back().OpenArray = true;
        } else if (!IsCompilerAdded(name, before) && !SameText(name, "this") && !SameText(name, "self")) {
            // Nor is the method's own object one of the arguments that the source shows.
            arguments.push_back({name, arg.Get("value")});
        }
        before = std::move(name);
    }
    return arguments;
}

const std::vector<TThread::TFrame>& TThread::Frames() {
    if (FEnded) {
        static const std::vector<TFrame> none;
        return none;
    }
    if (FProc.WorkAside().Elsewhere()) {
        // While an evaluation goes on aside the stack is not read, nor kept as empty.
        static const std::vector<TFrame> none;
        return none;
    }
    if (FFrames)
        return *FFrames;
    if (FProc.RunSent()) {
        // A thread told to run on has no stack to read: gdb would answer only once it has taken the run, and then
        // that the thread runs. Nothing is kept, for a run that gdb refuses leaves the stop as it was.
        static const std::vector<TFrame> none;
        return none;
    }
    FFrames.emplace();
    if (const auto reply = FProc.Send(Format("-stack-list-frames --thread %d", FId)); reply && reply->Done()) {
        TakeFrames(*reply);
        WalkOn([this](std::string command, TGdbLink::TContinuation answer) { answer(FProc.Send(command)); }, [] {});
    }
    return *FFrames;
}

bool TThread::PrepareCallStack(std::function<void()> ready) {
    if (FEnded || FProc.RunSent() || !FProc.LinkAlive())
        return true;
    if (FProc.WorkAside().Elsewhere()) {
        // Asked again once the evaluation aside is over.
        FProc.WorkAside().After([owner = TWeak<TThread>(this), ready = std::move(ready)]() mutable {
            if (TThread* thread = owner.Get(); thread && thread->PrepareCallStack(ready) && ready)
                ready();
        });
        return false;
    }
    const auto complete = [this] {
        return FFrames &&
               std::ranges::all_of(*FFrames, [](const TFrame& frame) { return frame.Symbol && frame.Arguments; });
    };
    if (complete())
        return true;
    FCallStackWaiters.push_back(std::move(ready));
    if (std::exchange(FCallStackAsked, true))
        return false;
    // Each answer goes on only while the thread, the stop and the fetch that asked are still there, and the program
    // has not been told to run on: then the fetch is dropped, and nothing more is asked of the running thread.
    const auto still = [owner = TWeak<TThread>(this), stop = FStops, fetch = FCallStackFetch]() -> TThread* {
        TThread* thread = owner.Get();
        if (!thread || thread->FEnded || thread->FStops != stop || thread->FCallStackFetch != fetch)
            return nullptr;
        if (thread->FProc.RunSent()) {
            thread->DropCallStackFetch();
            return nullptr;
        }
        return thread;
    };
    const auto askDetails = [this, still] {
        // Symbols first, then the arguments of every frame in one list; gdb answers them in this order.
        AskSymbols(0, still, [still](TThread& thread) {
            thread.FProc.Post(Format("-stack-list-arguments --thread %d 1 0 %d", thread.FId,
                                     std::max<size_t>(thread.FGdbFrames, 1) - 1),
                              [still](std::optional<TReply> reply) {
                                  TThread* thread = still();
                                  if (!thread || !thread->FFrames)
                                      return;
                                  auto& frames = *thread->FFrames;
                                  if (reply && reply->Done())
                                      if (const mi::TValue* stack = reply->Result.Results.Find("stack-args"))
                                          for (const auto& [key, frame] : stack->Items()) {
                                              const size_t level =
                                                  ParseNumber(frame.Get("level")).value_or(frames.size());
                                              if (level < frames.size() && level < thread->FGdbFrames)
                                                  if (const mi::TValue* args = frame.Find("args"))
                                                      frames[level].Arguments = TakeArguments(*args);
                                          }
                                  // What gdb could not tell is not asked again; the headers show what is known.
                                  for (auto& each : frames) {
                                      if (!each.Symbol)
                                          each.Symbol.emplace();
                                      if (!each.Arguments)
                                          each.Arguments.emplace();
                                  }
                                  thread->CallStackArrived();
                              });
        });
    };
    if (FFrames) {
        askDetails();
        return false;
    }
    FProc.Post(Format("-stack-list-frames --thread %d", FId), [this, still, askDetails](std::optional<TReply> reply) {
        if (!still())
            return;
        if (!reply || !reply->Done()) {
            FFrames.emplace();
            CallStackArrived();
            return;
        }
        TakeFrames(*reply);
        WalkOn(PostedAsk(), [still, askDetails] {
            TThread* thread = still();
            if (!thread || !thread->FFrames)
                return;
            if (thread->FFrames->empty())
                thread->CallStackArrived();
            else
                askDetails();
        });
    });
    return false;
}

void TThread::AskSymbols(size_t from, std::function<TThread*()> still, std::function<void(TThread&)> then) {
    // A deep stack's symbols are asked a batch at a time, each batch once the one before has been answered, so that
    // gdb's input never fills and holds up the main thread while gdb works through them.
    constexpr size_t SymbolsAtOnce = 64;
    std::vector<size_t> batch;
    size_t next = from;
    for (; next < FFrames->size() && batch.size() < SymbolsAtOnce; ++next)
        if (!(*FFrames)[next].Symbol)
            batch.push_back(next);
    if (batch.empty())
        return then(*this);
    // What follows the last batch goes with it, as gdb answers in order: it costs gdb no round trip of its own.
    const bool lastBatch = std::none_of(FFrames->begin() + static_cast<std::ptrdiff_t>(next), FFrames->end(),
                                        [](const TFrame& frame) { return !frame.Symbol; });
    for (const size_t index : batch)
        FProc.Post(Format("-interpreter-exec console %s",
                          mi::Quote("info symbol " + Hex(GetFlatAddr((*FFrames)[index].Addr)))),
                   [still, index, last = !lastBatch && index == batch.back(), next, then](std::optional<TReply> reply) {
                       TThread* thread = still();
                       if (!thread || !thread->FFrames || index >= thread->FFrames->size())
                           return;
                       std::string symbol;
                       if (reply && !reply->Console.starts_with("No symbol"))
                           symbol = reply->Console.substr(0, reply->Console.find_first_of(" \n"));
                       (*thread->FFrames)[index].Symbol = std::move(symbol);
                       if (last)
                           thread->AskSymbols(next, still, then);
                   });
    if (lastBatch)
        then(*this);
}

void TThread::DropCallStackFetch() {
    ++FCallStackFetch;
    FCallStackAsked = false;
}

void TThread::CallStackArrived() {
    FCallStackAsked = false;
    for (auto& ready : std::exchange(FCallStackWaiters, {}))
        if (ready)
            ready();
}

uint32_t TThread::GetCallCount() {
    return static_cast<uint32_t>(Frames().size());
}

TResult TThread::GetCallHeader(uint32_t frame, std::string& text) {
    return CallHeader(frame, text, true);
}

TResult TThread::PeekCallHeader(uint32_t frame, std::string& text, std::function<void(uint32_t frame)> read) {
    // A stack that is not prepared yet is read as GetCallHeader reads it.
    const bool prepared = FFrames && frame >= 1 && frame <= FFrames->size() && (*FFrames)[frame - 1].Symbol &&
                          (*FFrames)[frame - 1].Arguments;
    if (read)
        FElementsRead = std::move(read);
    return CallHeader(frame, text, !prepared);
}

TResult TThread::CallHeader(uint32_t frame, std::string& text, bool wait) {
    const auto& frames = Frames();
    if (frame < 1 || frame > frames.size())
        return FProc.Fail(TKernelError::InvalidRequest, Format("There is no call frame %d", frame));
    TFrame& call = (*FFrames)[frame - 1];
    bool withTypes = false;
    const std::string name = CallName(call, withTypes);
    if (withTypes) {
        text = name;
        return Ok;
    }
    if (!call.Arguments) {
        call.Arguments.emplace();
        if (const auto reply = frame > FGdbFrames ? std::nullopt
                                                  : FProc.Send(Format("-stack-list-arguments --thread %d 1 %d %d", FId,
                                                                      frame - 1, frame - 1)))
            if (const mi::TValue* stack = reply->Result.Results.Find("stack-args"); stack && !stack->Items().empty())
                if (const mi::TValue* args = stack->Items().front().second.Find("args"))
                    call.Arguments = TakeArguments(*args);
    }
    TStrings arguments;
    bool coming = false;
    for (TArgument& argument : *call.Arguments) {
        if (argument.OpenArray && !argument.ElementsRead) {
            if (!wait) {
                arguments.emplace_back(CallValueComing);
                coming = true;
                continue;
            }
            argument.Elements = ReadElements(argument, frame - 1);
            argument.ElementsRead = true;
        }
        arguments.push_back(Respell(PascalValue(argument.Elements.value_or(argument.Value)), frame - 1));
    }
    if (coming)
        WantElements(frame - 1);
    text = arguments.empty() ? name : Format("%s(%s)", name, Join(arguments, ", "));
    if (!call.FullName.empty() && call.Line > 0)
        text += Format(", line %u", call.Line);
    return Ok;
}

std::string TThread::CallName(TFrame& call, bool& withTypes) {
    withTypes = false;
    if (!call.Symbol) {
        call.Symbol = SymbolAt(GetFlatAddr(call.Addr));
    }
    const std::string& symbol = *call.Symbol;
    const bool unknown = call.Func.empty() || call.Func == "??";
    if (IsDataSymbol(symbol) || (unknown && symbol.empty()))
        return AddrToString(call.Addr);
    // A routine without debug information is one of the run-time library's or a package's, whose sources tell how
    // its names are declared: first as its own unit declares them, then as any unit does.
    const auto declared = [&](std::string_view unit, std::string_view upper) {
        std::string found;
        if (!unit.empty())
            found = FProc.Sources().DeclaredSpelling(Format("%s.%s", unit, upper));
        return found.empty() ? FProc.Sources().DeclaredSpelling(upper) : found;
    };
    const auto spell = [&](std::string_view upper, std::string_view unit = {}) {
        const std::string standard = StandardCase(upper);
        if (standard != upper)
            return standard;
        if (!call.FullName.empty())
            return FProc.Sources().SpellingIn(call.FullName, upper);
        std::string found = declared(unit, upper);
        return found.empty() ? standard : found;
    };
    if (const auto linker = ParseLinkerName(symbol)) {
        std::string name = spell(linker->Routine, linker->Unit);
        if (!linker->Class.empty()) {
            TStrings classes;
            for (const auto& each : Split(linker->Class, "."))
                classes.push_back(spell(each, linker->Unit));
            name = Join(classes, ".") + "." + name;
        }
        if (FProc.QualifiesMethods())
            name = spell(linker->Unit, linker->Unit) + "." + name;
        // Without debug information gdb knows no values of the arguments, only the types that the name holds.
        if (call.FullName.empty()) {
            withTypes = true;
            TStrings types;
            for (const auto& type : linker->Params)
                types.push_back(spell(type, linker->Unit));
            if (!types.empty())
                name += "(" + Join(types, "; ") + ")";
        }
        return name;
    }
    // The main program's block is named after the program.
    if (call.Func == "main" && !call.FullName.empty())
        if (auto program = FProc.Sources().ProgramName(call.FullName))
            return *std::move(program);
    const std::string& name = unknown ? symbol : call.Func;
    if (call.FullName.empty())
        if (std::string found = declared({}, UpperCase(name)); !found.empty())
            return found;
    return name;
}

TResult TThread::GetCallPos(uint32_t frame, TProcAddr& addr, TCodePos& pos) {
    // The innermost frame stands where the thread does, as the stop or the registers tell, on a line that is known
    // there: its place needs no call stack, which a write of memory or of the registers lets go.
    std::optional<TProcAddr> at = FStopAddr;
    if (!at && FContext)
        at = FContext->CurrAddr;
    if (frame == 1 && !FFrames && at && !FEnded && !FProc.RunSent() && !FProc.WorkAside().Elsewhere())
        if (const TSourceLine* line = FProc.Code().LineOf(GetFlatAddr(*at))) {
            addr = *at;
            pos = line->FullName.empty() ? TCodePos{}
                                         : FProc.Units().PosOf(FProc.Sources().SourceName(line->FullName), line->Line);
            return Ok;
        }
    const auto& frames = Frames();
    if (frame < 1 || frame > frames.size())
        return FProc.Fail(TKernelError::InvalidRequest, Format("There is no call frame %d", frame));
    const TFrame& call = frames[frame - 1];
    addr = call.Addr;
    pos = call.FullName.empty() ? TCodePos{} : FProc.Units().PosOf(call.FullName, call.Line);
    return Ok;
}

TResult TThread::Resume(std::string_view command) {
    return FProc.PostRun(Format("%s --thread %d", command, FId));
}

TResult TThread::StepInto(int32_t untilSource) {
    return FProc.Stepping().Step(FId, TStepKind::Into, [&] {
        return untilSource < 0 ? FProc.Stepping().StepStatement(FId, "-exec-step") : Resume("-exec-step");
    });
}
TResult TThread::StepOver(int32_t untilSource) {
    return FProc.Stepping().Step(FId, TStepKind::Over, [&] {
        return untilSource < 0 ? FProc.Stepping().StepStatement(FId, "-exec-next") : Resume("-exec-next");
    });
}
TResult TThread::InstructionStepInto() {
    return Resume("-exec-step-instruction");
}
TResult TThread::InstructionStepOver() {
    return Resume("-exec-next-instruction");
}

TResult TThread::RunUntilReturn() {
    return FProc.Stepping().Step(FId, TStepKind::Return,
                                 [&] { return FProc.PostRun(Format("-exec-finish %s", Select())); });
}

TResult TThread::RunToAddress(const TProcAddr& addr) {
    return FProc.PostRun(Format("-exec-until --thread %d *%s", FId, Hex(GetFlatAddr(addr))));
}

TResult TThread::Freeze() {
    return FProc.Fail(TKernelError::InvalidRequest, "Single threads cannot be held while the others run");
}
TResult TThread::Thaw() {
    return Freeze();
}

TResult TThread::EvaluateRaw(const std::string& text, uint32_t frame, std::string& value, std::string& type,
                             std::string& error) {
    value.clear();
    type.clear();
    error.clear();
    // Whoever may not ask gdb now, as another thread works aside, hears the refusal and leaves what was read alone:
    // the thread that works aside reads and keeps values meanwhile.
    if (FProc.WorkAside().Elsewhere()) {
        FProc.Send(EvaluationAt(text, frame), TKernelError::EvaluateFailed);
        error = FProc.LastErrorText();
        return Ok;
    }
    // Read once a stop, where nothing may have run in the program since: a hint, then the walk that gives it its
    // expand button, then the Watches read the same value. Nothing is kept once the program has been told to run,
    // before gdb has reported the run.
    const bool keeps = !FProc.RunSent() && FProc.FSideEffectsState == "off" && FProc.Language() == "auto";
    if (FValuesReadAt != FProc.FValuesRead || !keeps) {
        FValuesRead.clear();
        FValuesReadAt = FProc.FValuesRead;
    }
    if (const auto read = FValuesRead.find({frame, text}); keeps && read != FValuesRead.end()) {
        value = read->second.Value;
        type = read->second.Type;
        error = read->second.Error;
        return Ok;
    }
    const TResult result = ReadRaw(text, frame, value, type, error);
    if (keeps && IsOk(result) && FValuesReadAt == FProc.FValuesRead)
        FValuesRead[{frame, text}] = {value, type, error};
    return result;
}

TResult TThread::ReadRaw(const std::string& text, uint32_t frame, std::string& value, std::string& type,
                         std::string& error) {
    std::optional<TReply> reply;
    {
        // Also where a reading by posted commands is cut short here, to go on once the answer has come.
        ++FProc.FEvaluating;
        const TFinally evaluated([this] { --FProc.FEvaluating; });
        reply = FProc.Send(EvaluationAt(text, frame), TKernelError::EvaluateFailed);
    }
    if (!reply) {
        if (!FProc.LinkAlive())
            return ErrorResult(TKernelError::KernelGone);
        error = FProc.LastErrorText();
        return Ok;
    }
    value = reply->Result.Results.Get("value");
    if (auto shown = ValueAsProgram(text, frame, value)) {
        value = *std::move(shown);
        return Ok;
    }
    if (!IsBarePointer(value)) {
        value = ExpandHeldFields(ExpandArrayFields(std::move(value), text, frame), text, frame);
        return Ok;
    }
    // A string, a class reference or a dynamic array prints as an address: show what it stands for. gdb reads the
    // type of such values safely only in C terms, which know the program's names in upper case.
    type = CType(text, frame);
    const uint64_t data = ParseNumber(value).value_or(0);
    if (IsDynamicArrayType(type) && data) {
        FProc.Send("-gdb-set language c");
        value = DynamicElements("(" + InC(text, frame) + ")", type, data, frame);
    }
    FProc.Send("-gdb-set language auto");
    if (auto elements = OpenArrayElements(text, type, data, frame)) {
        value = *std::move(elements);
        return Ok;
    }
    if (!data) {
        value = type.ends_with("STRING") ? "''" : IsDynamicArrayType(type) ? "()" : "nil";
        return Ok;
    }
    // A class reference (TClass) points at its class's table, and reads as the class's name.
    if (const std::string symbol = SymbolAt(data);
        symbol.starts_with("VMT_$") && symbol.find("$$_") != std::string::npos) {
        value = symbol.substr(symbol.rfind("$$_") + 3);
        return Ok;
    }
    // An object and a typed pointer name their type without a pointer mark; a plain pointer shows as its address.
    if (!type.empty() && !type.ends_with("*") && !type.ends_with("[]")) {
        if (const auto object = FProc.Send(EvaluationAt("(" + text + ")^", frame), TKernelError::EvaluateFailed)) {
            // An interface has no fields of its own to show: the object behind it does.
            std::string fields = object->Result.Results.Get("value");
            if (fields.starts_with("{") && PascalValue(fields) == "()") {
                if (auto behind = ObjectBehindInterface(data, frame))
                    value = *std::move(behind);
            } else if (fields.starts_with("{")) {
                // What a typed pointer points at, unlike an object, has no class above it: it shows after a "^".
                const bool record = !fields.starts_with("{<") && fields.find("_vptr$") == std::string::npos;
                value = ExpandHeldFields(ExpandArrayFields(std::move(fields), text, frame), text, frame);
                if (record)
                    value.insert(0, "^");
            }
        } else if (FProc.LinkAlive() && FProc.LastErrorText().starts_with("Cannot access memory")) {
            value += " (cannot be read)";
        }
    }
    return Ok;
}

std::optional<std::string> TThread::ObjectBehindInterface(uint64_t reference, uint32_t frame) {
    const auto read = [&](uint64_t addr, uint8_t* bytes, uint32_t count) {
        uint32_t done = 0;
        return IsOk(FProc.ReadMemory(GetNativeProcAddr(addr), count, bytes, done)) && done == count;
    };
    const auto word = [&](uint64_t addr) -> std::optional<uint64_t> {
        uint64_t value = 0;
        if (!read(addr, reinterpret_cast<uint8_t*>(&value), sizeof value))
            return std::nullopt;
        return value;
    };
    // A reference points at the object's slot for the interface's method table, whose methods first step back to the
    // object's start: "sub $offset, %rdi".
    const auto table = word(reference);
    const auto method = table ? word(*table) : std::nullopt;
    uint8_t code[7] = {};
    if (!method || !read(*method, code, sizeof code) || code[0] != 0x48 || code[2] != 0xEF)
        return std::nullopt;
    uint64_t offset = 0;
    if (code[1] == 0x83)
        offset = code[3];
    else if (code[1] == 0x81)
        offset = uint64_t(code[3]) | uint64_t(code[4]) << 8 | uint64_t(code[5]) << 16 | uint64_t(code[6]) << 24;
    else
        return std::nullopt;
    const uint64_t object = reference - offset;
    // The object's class table names its class.
    constexpr uint64_t ClassNameOffset = 24;
    const auto vmt = word(object);
    if (!vmt || !SymbolAt(*vmt).starts_with("VMT_$"))
        return std::nullopt;
    const auto name = word(*vmt + ClassNameOffset);
    uint8_t chars[256] = {};
    if (!name || !read(*name, chars, 1) || chars[0] == 0 || !read(*name + 1, chars + 1, chars[0]))
        return std::nullopt;
    const std::string className(reinterpret_cast<const char*>(chars + 1), chars[0]);
    const std::string cast = Format("%s(%s)^", UpperCase(className), Hex(object));
    const auto reply = FProc.Send(EvaluationAt(cast, frame));
    if (!reply)
        return std::nullopt;
    std::string fields = reply->Result.Results.Get("value");
    if (!fields.starts_with("{"))
        return std::nullopt;
    return className + ExpandHeldFields(std::move(fields), cast, frame);
}

namespace {

/// Decodes what the thread's process holds, with the thread's registers.
class TDisassembler : public IVornDisassembler {
public:
    TDisassembler(TProc& proc, TThread& thread) : FProc(&proc), FThread(&thread) {}

    TResult Decode(const TProcAddr& addr, TInstruction& instruction) override {
        uint8_t bytes[15];
        uint32_t done = 0;
        if (const TResult result = FProc->ReadMemory(addr, sizeof bytes, bytes, done); !IsOk(result))
            return result;
        TContext context;
        const bool haveRegisters = IsOk(FThread->GetContext(context));
        const auto decoded = DecodeInstruction({bytes, done}, GetFlatAddr(addr), haveRegisters ? &context : nullptr);
        if (!decoded)
            return FProc->Fail(TKernelError::InvalidRequest, Format("No instruction at %s", AddrToString(addr)));
        instruction = *decoded;
        return Ok;
    }

private:
    Ref<TProc> FProc;
    Ref<TThread> FThread;
};

}  // namespace

TResult TThread::GetDisassembler(Ref<IVornDisassembler>& disassembler) {
    disassembler = New<TDisassembler>(FProc, *this);
    return Ok;
}

TResult TThread::GetException(TExceptionInfo& info) {
    if (!FException)
        return FProc.Fail(TKernelError::InvalidRequest, "The thread is not stopped at an exception");
    info = *FException;
    return Ok;
}

}  // namespace vorn::gdb
