#include <cstring>

#include "base/Format.h"
#include "debug-kernel/GdbKernel.h"

// A thread's call stack past where gdb's walk ends: fpc's run-time library keeps frame records that gdb does not
// read, so that a program paused in a read of its console would show no caller of that read. The frames are walked
// on by those records, from registers that gdb read and a stack that it reads.
namespace vorn::gdb {
namespace {

/// How far above the frame that the walk starts from the stack is read: the library's frames between a read and the
/// program's line take a few hundred bytes.
constexpr uint32_t StackSpan = 16384;
/// No walk goes on for ever, whatever the stack holds.
constexpr size_t MostFrames = 256;
/// gdb's numbers of the registers that the walk starts from.
constexpr int GdbFramePointer = 6, GdbStackPointer = 7, GdbPc = 16;
/// The routine that a program's own code begins with, as gdb names it.
constexpr std::string_view MainRoutine = "main";

}  // namespace

std::string TThread::UnreadableFrame(uint32_t frame) {
    // Frames not read yet are none that the walk went on to: gdb is not asked for them here.
    if (!FFrames || frame < FGdbFrames || frame >= FFrames->size())
        return {};
    // TODO(debug-kernel): hand gdb the walk's frames through an unwinder in its Python, which tells for each frame's
    // address its caller's return address, stack and frame pointers: gdb then numbers the frames and reads their
    // locals, arguments and expressions in them. Its "frame view" makes a frame with the innermost one's registers,
    // whose locals it reads at the wrong place.
    return "The values of this frame cannot be read: gdb's walk of the stack does not reach it";
}

TThread::TAsk TThread::PostedAsk() {
    return [proc = &FProc](std::string command, TGdbLink::TContinuation answer) {
        proc->Post(command, std::move(answer));
    };
}

void TThread::WalkOn(const TAsk& ask, std::function<void()> done) {
    if (!FFrames || !std::exchange(FWalkBroke, false) || !FProc.LinkAlive())
        return done();
    // The innermost frame that a file's records cover: gdb read its registers by the frames within it, and the
    // records tell its callers from there.
    for (size_t level = 0; level < FFrames->size(); ++level) {
        const uint64_t pc = GetFlatAddr((*FFrames)[level].Addr);
        for (const auto& unit : FProc.Units().All())
            if (const TFrameTable& table = unit->FrameTable(); !table.Empty() && table.InCode(level ? pc - 1 : pc))
                return WalkOnFrom(level, unit, ask, std::move(done));
    }
    done();
}

void TThread::WalkOnFrom(size_t level, Ref<TLinkUnit> unit, const TAsk& ask, std::function<void()> done) {
    const auto still = [owner = TWeak<TThread>(this), stop = FStops, size = FFrames->size()]() -> TThread* {
        TThread* thread = owner.Get();
        return thread && !thread->FEnded && thread->FStops == stop && thread->FFrames && thread->FFrames->size() == size
                   ? thread
                   : nullptr;
    };
    ask(Format("-data-list-register-values --thread %d --frame %d x %d %d %d", FId, level, GdbFramePointer,
               GdbStackPointer, GdbPc),
        [still, level, unit, ask, done](std::optional<TReply> reply) {
            TThread* thread = still();
            const mi::TValue* values = reply && reply->Done() ? reply->Result.Results.Find("register-values") : nullptr;
            if (!thread || !values)
                return done();
            std::map<int, uint64_t> registers;
            for (const auto& [key, value] : values->Items())
                if (const auto number = ParseNumber(value.Get("number")), read = ParseNumber(value.Get("value"));
                    number && read)
                    registers[static_cast<int>(*number)] = *read;
            if (!registers.contains(GdbFramePointer) || !registers.contains(GdbStackPointer) ||
                !registers.contains(GdbPc))
                return done();
            const TFrameRegisters innermost{.Pc = registers[GdbPc],
                                            .Sp = registers[GdbStackPointer],
                                            .Bp = registers[GdbFramePointer],
                                            .Calling = level > 0};
            ask(Format("-data-read-memory-bytes %s %d", Hex(innermost.Sp), StackSpan),
                [still, level, unit, ask, done, innermost](std::optional<TReply> reply) {
                    TThread* thread = still();
                    if (!thread || !reply || !reply->Done())
                        return done();
                    const std::vector<uint8_t> stack = BytesFromStart(*reply, StackSpan);
                    const auto word = [&](uint64_t at) -> std::optional<uint64_t> {
                        if (at < innermost.Sp || at - innermost.Sp + sizeof(uint64_t) > stack.size())
                            return std::nullopt;
                        uint64_t value = 0;
                        std::memcpy(&value, stack.data() + (at - innermost.Sp), sizeof value);
                        return value;
                    };
                    std::vector<uint64_t> returns = unit->FrameTable().Walk(innermost, word, MostFrames);
                    // The frames that gdb read past the one walked from stand as they are where the walk meets
                    // them; from the first where it does not, the walk's follow.
                    auto& frames = *thread->FFrames;
                    size_t kept = level + 1, met = 0;
                    while (kept < frames.size() && met < returns.size() &&
                           GetFlatAddr(frames[kept].Addr) == returns[met])
                        ++kept, ++met;
                    if (met == returns.size())
                        return done();
                    frames.resize(kept);
                    thread->FGdbFrames = std::min(thread->FGdbFrames, kept);
                    returns.erase(returns.begin(), returns.begin() + static_cast<std::ptrdiff_t>(met));
                    thread->AppendFrames(std::move(returns), ask, done);
                });
        });
}

void TThread::AppendFrames(std::vector<uint64_t> returns, const TAsk& ask, std::function<void()> done) {
    struct TPending {
        std::vector<TFrame> Frames;
        size_t Left = 0;
    };
    const auto pending = std::make_shared<TPending>();
    pending->Left = returns.size();
    for (const uint64_t at : returns)
        pending->Frames.push_back({GetNativeProcAddr(at), "", "", 0});
    const auto still = [owner = TWeak<TThread>(this), stop = FStops, size = FFrames->size()]() -> TThread* {
        TThread* thread = owner.Get();
        return thread && !thread->FEnded && thread->FStops == stop && thread->FFrames && thread->FFrames->size() == size
                   ? thread
                   : nullptr;
    };
    for (size_t index = 0; index < returns.size(); ++index)
        // A caller stands in the call that it made, which ends where it returns to: its line is the call's.
        ask(Format("-data-disassemble -s %s -e %s -- 4", Hex(returns[index] - 1), Hex(returns[index])),
            [still, pending, index, done](std::optional<TReply> reply) {
                if (reply && reply->Done())
                    if (const auto instructions = ReadDisassembly(*reply); !instructions.empty()) {
                        TFrame& frame = pending->Frames[index];
                        if (instructions.front().Description)
                            frame.Func = instructions.front().Description->Get("func-name");
                        frame.FullName = instructions.front().Line.FullName;
                        frame.Line = instructions.front().Line.Line;
                    }
                if (--pending->Left > 0)
                    return;
                if (TThread* thread = still())
                    for (auto& frame : pending->Frames) {
                        frame.FullName = thread->FProc.Sources().SourceName(frame.FullName);
                        const bool main = frame.Func == MainRoutine;
                        thread->FFrames->push_back(std::move(frame));
                        // What calls the program's main routine is the system's start, which gdb's walk leaves out
                        // too.
                        if (main)
                            break;
                    }
                done();
            });
}

}  // namespace vorn::gdb
