#include "base/Format.h"
#include "base/Text.h"
#include "debug-kernel/Decoder.h"
#include "debug-kernel/GdbKernel.h"

// What an exception or a fault stop tells, read from the program's memory before the stop is reported.
namespace vorn::gdb {
namespace {

// Where fpc keeps the class name in a class's table, and the message in an exception object.
constexpr uint64_t VmtClassNameOffset = 24, VmtParentOffset = 16, MessageOffset = 8;

}  // namespace

bool TStopDetails::IsFault(std::string_view signal) {
    static const std::set<std::string, std::less<>> FaultSignals = {"SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT"};
    return FaultSignals.contains(signal);
}

TExceptionInfo TStopDetails::Fault(TThread& thread, const std::string& signal, const std::string& meaning,
                                   const TProcAddr& at) {
    return FRead ? *std::exchange(FRead, std::nullopt) : ReadFault(thread, signal, meaning, at);
}

void TStopDetails::ReadThenReport(const mi::TValue& results) {
    const std::string reason = results.Get("reason");
    const int number = static_cast<int>(ParseNumber(results.Get("bkptno")).value_or(0));
    const std::string signal = results.Get("signal-name");
    const bool exception = reason == "breakpoint-hit" && number && number == FProc.FStart.ExceptionBreakpoint();
    const bool fault = reason == "signal-received" && IsFault(signal) && !(signal == "SIGINT" && FProc.FStopRequested);
    TThread* thread = FProc.FindThread(ParseNumber(results.Get("thread-id")).value_or(0));
    if (!thread && !FProc.Threads().All().empty())
        thread = FProc.Threads().All().begin()->second.Get();
    if (!FProc.FInitialStopDone || (!exception && !fault) || !thread || !FProc.LinkAlive()) {
        FProc.ReportStop(results);
        return;
    }
    // The details lie in the program's memory, which is read aside: the stop is told once they have come.
    const TProcAddr at = GetNativeProcAddr(StopAddressOf(results).value_or(0));
    const auto details = std::make_shared<TExceptionInfo>();
    FProc.FWorkAside.Run(
        TErrInfoKind::None, thread,
        [this, thread = Ref<TThread>(thread), exception, signal, meaning = results.Get("signal-meaning"), at,
         details](TErrInfo&) {
            *details = exception ? ReadException(*thread) : ReadFault(*thread, signal, meaning, at);
            if (!exception)
                return;
            // What the stop's handling asks next comes with it: the line that raised, and which class of the object
            // an expression can name.
            if (IsValidAddr(details->Address)) {
                TProcAddr lineStart;
                uint32_t lineSize = 0;
                TCodePos pos;
                FProc.FindSourceLine(details->Address, lineStart, lineSize, pos);
            }
            if (details->Object) {
                details->TypedClass.emplace();
                std::vector<std::string> classes{details->ClassName};
                classes.insert(classes.end(), details->Ancestors.begin(), details->Ancestors.end());
                for (const auto& name : classes) {
                    TEvalResultInfo size;
                    if (!name.empty() &&
                        IsOk(thread->Evaluate(Format("SizeOf(%s)", name), {}, TSideEffects::None, {}, size)) &&
                        size.ReturnCode == 0) {
                        details->TypedClass = name;
                        break;
                    }
                }
            }
        },
        [owner = TWeak<TProc>(&FProc), serial = FProc.FStopSerial, details, results](bool done) {
            TProc* proc = owner.Get();
            if (!done || !proc || proc->FGone || proc->FStopSerial != serial)
                return;
            proc->FStopDetails.FRead = std::move(*details);
            proc->ReportStop(results);
        });
}

TExceptionInfo TStopDetails::ReadFault(TThread& thread, const std::string& signal, const std::string& meaning,
                                       const TProcAddr& at) {
    TExceptionInfo info{.ClassName = signal, .Message = meaning, .Address = at};
    if (signal != "SIGSEGV" && signal != "SIGBUS")
        return info;
    // The address that could not be reached, from the signal's own information, which gdb's C reads.
    FProc.Send("-gdb-set language c");
    const auto reply = FProc.Send(mi::EvaluateCommand("(unsigned long long)$_siginfo._sifields._sigfault.si_addr",
                                                      mi::TScope{thread.FId, std::nullopt}));
    FProc.Send("-gdb-set language auto");
    const auto target = reply ? ParseNumber(reply->Result.Results.Get("value")) : std::nullopt;
    if (!target)
        return info;
    // Whether the instruction wrote or read it: a write has its memory operand first, where the result goes.
    uint8_t bytes[15];
    uint32_t done = 0;
    FProc.ReadMemory(at, sizeof bytes, bytes, done);
    const auto instruction = DecodeInstruction({bytes, done}, GetFlatAddr(at), nullptr);
    bool write = false;
    if (instruction) {
        const std::string_view text = instruction->Text;
        const size_t blank = text.find(' ');
        const std::string mnemonic(text.substr(0, blank));
        const std::string_view first =
            blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1, text.find(',') - blank - 1);
        static const std::set<std::string, std::less<>> readers = {"cmp", "test",   "push",   "call",    "jmp",
                                                                   "bt",  "comisd", "comiss", "ucomisd", "ucomiss"};
        write = first.find('[') != std::string_view::npos && !readers.contains(mnemonic);
    }
    info.Message = Format("%s at address %s: %s of address %s", signal == "SIGSEGV" ? "Access violation" : "Bus error",
                          AddrToString(at), write ? "write" : "read", AddrToString(GetNativeProcAddr(*target)));
    return info;
}

TExceptionInfo TStopDetails::ReadException(TThread& thread) {
    TExceptionInfo info;
    TContext context;
    if (!IsOk(thread.GetContext(context)))
        return info;
    const auto readPointer = [this](uint64_t at) -> std::optional<uint64_t> {
        uint64_t value = 0;
        uint32_t done = 0;
        if (!IsOk(FProc.ReadMemory(GetNativeProcAddr(at), sizeof value, reinterpret_cast<uint8_t*>(&value), done)) ||
            done != sizeof value)
            return std::nullopt;
        return value;
    };
    const auto readShortString = [&](uint64_t at) {
        uint8_t buffer[256];
        uint32_t done = 0;
        if (!IsOk(FProc.ReadMemory(GetNativeProcAddr(at), 1, buffer, done)) || done != 1)
            return std::string();
        const uint8_t length = buffer[0];
        if (!length || !IsOk(FProc.ReadMemory(GetNativeProcAddr(at + 1), length, buffer, done)))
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
    if (IsOk(FProc.ReadMemory(GetNativeProcAddr(*text), static_cast<uint32_t>(*length),
                              reinterpret_cast<uint8_t*>(message.data()), done)))
        info.Message = message.substr(0, done);
    return info;
}

bool TStopDetails::HandleException(TThread& thread) {
    thread.FException = FRead ? *std::exchange(FRead, std::nullopt) : ReadException(thread);
    const bool stopHere = !thread.Client || thread.Client->Ntfy1stChanceException(*thread.FException);
    if (stopHere || FProc.FGone)
        return true;
    FProc.FStepping.ExceptionLetPass();
    // A plain run where no step was under way, or where the step cannot tell its own frame.
    bool stepEnds = false;
    FProc.GoOnFromHit(stepEnds);
    if (stepEnds)
        FProc.RunOn();
    return false;
}

}  // namespace vorn::gdb
