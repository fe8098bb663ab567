/*
 * Turns gdb's register listings into a TContext and the changes to one back into gdb assignments.
 * A reading needs the numbers that gdb gives its register names, so the names are asked for first
 * and the values afterwards by number. Both the waiting and the posted way end in TakeContext,
 * which fills FContext, the copy that later reads at the same stop are answered from. Writing
 * compares the wanted registers with that copy and sends only the differences. Posted answers are
 * tied to FStops, so one that arrives after another stop changes nothing.
 */
#include "base/Format.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/GdbReplies.h"

// A thread's registers: read once a stop, at once or without waiting, and written, at once or posted.
namespace vorn::gdb {
namespace {

/// Formats that gdb's register list takes, and how it names the registers that we keep.
constexpr std::string_view GdbRegisterNames[] = {"rax", "rbx",    "rcx", "rdx", "rsi", "rdi", "rbp", "rsp",
                                                 "r8",  "r9",     "r10", "r11", "r12", "r13", "r14", "r15",
                                                 "rip", "eflags", "cs",  "ss",  "ds",  "es",  "fs",  "gs"};

}  // namespace

// One table for the whole process, filled once by TakeRegisterNames and shared by all threads.
// std::less<> lets it be searched by string_view without building a string.
std::map<std::string, int, std::less<>>& TThread::RegisterNumbers() {
    static std::map<std::string, int, std::less<>> numbers;
    return numbers;
}

// Names that gdb did not list are left out of the command, and TakeContext skips them in the same
// way. The numbers must therefore be known before this is called.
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
    // Each number brings its own leading space, so nothing stands between the format x and the
    // list: numbers 0 and 1 give "x 0 1".
    return Format("-data-list-register-values %s x%s", Select(), wanted);
}

namespace {

// Two posted requests for the names may both be answered; the second finds the table filled and
// leaves it alone.
void TakeRegisterNames(const TReply& reply, std::map<std::string, int, std::less<>>& numbers) {
    if (!reply.Done() || !numbers.empty())
        return;
    // A register's number is its place in gdb's list, so every entry counts, even one with a blank
    // name. With rax first and rbp seventh, rbp gets 6.
    int index = 0;
    if (const mi::TValue* names = reply.Result.Results.Find("register-names"))
        for (const auto& [name, value] : names->Items())
            numbers[value.Text()] = index++;
}

}  // namespace

// Expects the register names to be known already. It sets FContext whatever it found, which is why
// GetContext may dereference it right afterwards.
void TThread::TakeContext(const TReply& reply) {
    const auto& numbers = RegisterNumbers();
    // Keyed by gdb's number. An item whose number does not parse goes under -1, which no register
    // has.
    std::map<int, std::string> values;
    if (const mi::TValue* registers = reply.Result.Results.Find("register-values"))
        for (const auto& [name, item] : registers->Items())
            values[static_cast<int>(ParseNumber(item.Get("number")).value_or(-1))] = item.Get("value");
    // The place of a name in GdbRegisterNames is also its index in Regs, here and in
    // ContextAssignments, so that table's order must not change on its own.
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
        // A register without this part, or with no value at all, keeps what TContext starts with.
        const size_t at = text.find("uint128 = 0x");
        if (at == std::string::npos)
            continue;
        // Skips the 12 characters of "uint128 = 0x" and takes at most the 32 digits of 128 bits. A
        // shorter number also brings along what follows it, such as a closing brace.
        std::string digits = text.substr(at + 12, 32);
        // gdb drops leading zeros, so the number is padded to 32 digits, counting only the
        // hexadecimal ones: "1f}" has two and gets 30 zeros in front.
        digits.insert(0,
                      32 - std::min<size_t>(32, digits.find_first_not_of("0123456789abcdef") == std::string::npos
                                                    ? digits.size()
                                                    : digits.find_first_not_of("0123456789abcdef")),
                      '0');
        // The lowest byte comes first in Xmm but last in the text: byte 0 is read at digit 30,
        // byte 15 at digit 0. For 0x1f, byte 0 becomes 0x1f and the others 0.
        for (size_t byte = 0; byte < 16; ++byte)
            read.Xmm[i][byte] = static_cast<uint8_t>(std::stoul(digits.substr(30 - 2 * byte, 2), nullptr, 16));
    }
    if (auto found = numbers.find("mxcsr"); found != numbers.end())
        read.Mxcsr = static_cast<uint32_t>(ParseNumber(values[found->second]).value_or(0));
    read.CurrAddr = GetNativeProcAddr(read[TRegister::RIP]);
    FContext = read;
}

// Answers from FContext where it is set, even without asking whether the process runs; otherwise
// it waits for gdb, once for the values and before that for the names if they are unknown.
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

// True means that there is nothing to wait for, and ready is then not called: the caller goes on
// by itself. False means that ready is kept until the reading ends.
bool TThread::PrepareContext(std::function<void()> ready) {
    if (FContext || FProc.Running() || !FProc.LinkAlive())
        return true;
    FContextWaiters.push_back(std::move(ready));
    // Only the first waiter starts a reading; later ones share it.
    if (FContextWaiters.size() > 1)
        return false;
    // The waiters run even if the reading failed, so they must check for themselves. The list is
    // emptied before they run, so that one which asks again starts a new reading.
    ReadContextLater([owner = TWeak<TThread>(this), stop = FStops.load()](bool) {
        if (TThread* thread = owner.Get(); thread && thread->FStops == stop)
            for (auto& waiter : std::exchange(thread->FContextWaiters, {}))
                if (waiter)
                    Guarded(waiter);
    });
    return false;
}

// done gets false only when no reply came at all. True does not promise registers: it is also
// given for an error reply, a past stop or a process that runs.
void TThread::ReadContextLater(std::function<void(bool)> done) {
    if (FContext || FProc.Running() || !FProc.LinkAlive())
        return done(true);
    // An answer counts only for the stop that asked for it.
    const auto still = [owner = TWeak<TThread>(this), stop = FStops.load()]() -> TThread* {
        TThread* thread = owner.Get();
        return thread && thread->FStops == stop ? thread : nullptr;
    };
    const auto values = [still, done] {
        TThread* thread = still();
        if (!thread)
            return done(true);
        thread->FProc.Post(thread->ContextCommand(), [still, done](std::optional<TReply> reply) {
            // A waiting GetContext may have filled FContext in the meantime, and that copy is
            // kept.
            if (TThread* thread = reply ? still() : nullptr; thread && reply->Done() && !thread->FContext)
                thread->TakeContext(*reply);
            done(reply.has_value());
        });
    };
    // ContextCommand is built from the names, so the values can be posted only once these have
    // arrived.
    if (!RegisterNumbers().empty())
        return values();
    FProc.Post("-data-list-register-names", [values, done](std::optional<TReply> reply) {
        if (!reply)
            return done(false);
        TakeRegisterNames(*reply, RegisterNumbers());
        values();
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
        // Written from the highest byte down, the reverse of how TakeContext reads it.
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

// Fails without writing anything when the current registers cannot be had, as while the process
// runs.
TResult TThread::SetContext(const TContext& context) {
    TContext current;
    if (const TResult result = GetContext(current); !IsOk(result))
        return result;
    for (const auto& command : ContextAssignments(context, current)) {
        // An assignment in C terms: the frame's own language may spell it otherwise.
        FProc.Send("-gdb-set language c");
        // Kept apart from the language command that follows, so that the language is restored
        // before a failure returns.
        TResult result;
        FProc.Send(command, TKernelError::ModifyFailed, &result);
        FProc.Send("-gdb-set language auto");
        if (!IsOk(result))
            return result;
    }
    // The next read asks gdb again and so shows what the registers really took.
    Invalidate();
    return Ok;
}

void TThread::PostSetContext(std::function<void(TContext&)> change, std::function<void(TResult)> done) {
    PostSetContext(std::move(change), std::move(done), 0);
}

// reads counts the readings waited for so far. Each retry passes one more, so that registers which
// stay unknown end in an error to done instead of an endless loop.
void TThread::PostSetContext(std::function<void(TContext&)> change, std::function<void(TResult)> done, int reads) {
    if (!FProc.LinkAlive() || FProc.Running())
        return IVornThread::PostSetContext(std::move(change), std::move(done));
    // The registers as they are come first, read without waiting where they are not known. Another change that was
    // waiting for the same reading may have gone first, which then reads them again.
    constexpr int MaxReads = 3;
    // change and done are copied here, not moved, because they are still needed below when there
    // is nothing to wait for.
    if (!PrepareContext([owner = TWeak<TThread>(this), change, done, reads] {
            TThread* thread = owner.Get();
            if (thread && reads < MaxReads)
                thread->PostSetContext(change, done, reads + 1);
            else if (done)
                done(thread ? thread->FProc.Fail(TKernelError::InvalidRequest, "The registers could not be read")
                            : ErrorResult(TKernelError::KernelGone));
        }))
        return;
    // The registers are known by now, so this is answered from FContext without waiting.
    TContext current;
    if (const TResult result = GetContext(current); !IsOk(result)) {
        if (done)
            done(result);
        return;
    }
    // change edits a copy, and current stays as it was to be compared with.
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
    // One changed register thus makes three commands: language c, the assignment, language auto.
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

}  // namespace vorn::gdb
