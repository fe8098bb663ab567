#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

#include "base/Format.h"
#include "base/Text.h"
#include "debug-kernel/GdbKernel.h"

// A thread's call stack past where gdb's walk ends: fpc's run-time library keeps frame records that gdb does not
// read, so that a program paused in a read of its console would show no caller of that read. The frames are walked
// on by those records, from registers that gdb read and a stack that it reads. And the frames of the routines around
// a nested routine, where the names that it reads from them are read.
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
/// The command of gdb's that the unwinder below adds: it takes five numbers a frame, the frame's pc and stack pointer
/// and its caller's pc, stack pointer and frame pointer, and keeps them until the program runs on.
constexpr std::string_view WalkedFramesCommand = "vorn-walked-frames";

/// An unwinder in gdb's Python that answers for the frames whose callers the kernel's walk found: gdb then numbers
/// those callers, and reads their locals, arguments and expressions where their registers put them. It is told the
/// frames as numbers, by the command that it adds, and forgets them as the program runs on, but not for a call of one
/// of its routines that an evaluation makes, after which the stack stands as it stood.
/// A frame is known by its canonical frame address alone. A frame that gdb's own walk reaches keeps the address that
/// gdb gave it, so that it is the same frame to a step or a return from it once the program has run on and gdb walks
/// without the unwinder.
constexpr std::string_view WalkUnwinder = R"(import re
import gdb
import gdb.unwinder

if globals().get('_vorn_walked_frames') is None:
    class _VornFrameId:
        def __init__(self, sp):
            self.sp = sp

    class _VornWalkedFrames(gdb.unwinder.Unwinder):
        def __init__(self):
            super().__init__('vorn-walked-frames')
            self.callers = {}
            self.calls = 0

        def __call__(self, pending):
            if not self.callers:
                return None
            pc = pending.read_register('rip')
            sp = pending.read_register('rsp')
            caller = self.callers.get((int(pc), int(sp)))
            if caller is None:
                return None
            frame_address, caller_pc, caller_sp, caller_bp = caller
            info = pending.create_unwind_info(_VornFrameId(gdb.Value(frame_address).cast(sp.type)))
            info.add_saved_register('rip', gdb.Value(caller_pc).cast(pc.type))
            info.add_saved_register('rsp', gdb.Value(caller_sp).cast(sp.type))
            info.add_saved_register('rbp', gdb.Value(caller_bp).cast(pending.read_register('rbp').type))
            return info

    class _VornWalkedFramesCommand(gdb.Command):
        def __init__(self, unwinder):
            super().__init__('vorn-walked-frames', gdb.COMMAND_STACK)
            self.unwinder = unwinder

        def invoke(self, argument, from_tty):
            words = argument.split()
            if len(words) % 5 != 0:
                raise gdb.GdbError('vorn-walked-frames: each frame takes five numbers')
            try:
                numbers = [int(word, 16) for word in words]
            except ValueError:
                raise gdb.GdbError('vorn-walked-frames: the frames are told in hexadecimal numbers')
            frames = [numbers[at:at + 5] for at in range(0, len(numbers), 5)]
            known = self.frame_addresses(set((pc, sp) for pc, sp, _, _, _ in frames))
            for pc, sp, caller_pc, caller_sp, caller_bp in frames:
                self.unwinder.callers[(pc, sp)] = (known.get((pc, sp), caller_sp), caller_pc, caller_sp, caller_bp)
            gdb.invalidate_cached_frames()

        @staticmethod
        def frame_addresses(wanted):
            found = {}
            try:
                selected = gdb.selected_frame()
                frame = gdb.newest_frame()
                for _ in range(256):
                    if frame is None:
                        break
                    key = (int(frame.pc()), int(frame.read_register('rsp')))
                    if key in wanted:
                        frame.select()
                        match = re.search(r'frame at (0x[0-9a-fA-F]+)', gdb.execute('info frame', to_string=True))
                        if match:
                            found[key] = int(match.group(1), 16)
                    frame = frame.older()
                selected.select()
            except gdb.error:
                pass
            return found

    _vorn_walked_frames = _VornWalkedFrames()

    def _vorn_call(event):
        if isinstance(event, gdb.InferiorCallPreEvent):
            _vorn_walked_frames.calls += 1
        elif _vorn_walked_frames.calls > 0:
            _vorn_walked_frames.calls -= 1

    def _vorn_runs_on(event):
        if _vorn_walked_frames.calls == 0:
            _vorn_walked_frames.callers.clear()

    def _vorn_exited(event):
        _vorn_walked_frames.callers.clear()
        _vorn_walked_frames.calls = 0

    gdb.unwinder.register_unwinder(None, _vorn_walked_frames, replace=True)
    _VornWalkedFramesCommand(_vorn_walked_frames)
    for events, handler in ((gdb.events.inferior_call, _vorn_call), (gdb.events.cont, _vorn_runs_on),
                            (gdb.events.exited, _vorn_exited)):
        listen = events.connect
        listen(handler)
)";

}  // namespace

std::string PythonString(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\n')
            quoted += "\\n";
        else if (c == '\\' || c == '"' || c == '\'')
            quoted += {'\\', c};
        else
            quoted += c;
    }
    return quoted + '"';
}

std::string TThread::UnreadableFrame(uint32_t frame) {
    // Frames not read yet are none that the walk went on to: gdb is not asked for them here.
    if (!FFrames || frame < FGdbFrames || frame >= FFrames->size())
        return {};
    return "The values of this frame cannot be read: gdb's walk of the stack does not reach it";
}

TThread::TAsk TThread::PostedAsk() {
    return [proc = &FProc](std::string command, TGdbLink::TContinuation answer) {
        proc->Post(command, std::move(answer));
    };
}

std::function<TThread*()> TThread::StillWalking() {
    return [owner = TWeak<TThread>(this), stop = FStops.load(), size = FFrames->size()]() -> TThread* {
        TThread* thread = owner.Get();
        return thread && !thread->FEnded && thread->FStops == stop && thread->FFrames && thread->FFrames->size() == size
                   ? thread
                   : nullptr;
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
    const auto still = StillWalking();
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
                    std::vector<TFrameRegisters> callers = unit->FrameTable().WalkFrames(innermost, word, MostFrames);
                    // The frames that gdb read past the one walked from stand as they are where the walk meets
                    // them; from the first where it does not, the walk's follow.
                    auto& frames = *thread->FFrames;
                    size_t kept = level + 1, met = 0;
                    while (kept < frames.size() && met < callers.size() &&
                           GetFlatAddr(frames[kept].Addr) == callers[met].Pc)
                        ++kept, ++met;
                    if (met == callers.size())
                        return done();
                    frames.resize(kept);
                    thread->FGdbFrames = std::min(thread->FGdbFrames, kept);
                    // The last frame that both walks tell is the first whose caller gdb does not.
                    frames[kept - 1].Walked = met > 0 ? callers[met - 1] : innermost;
                    callers.erase(callers.begin(), callers.begin() + static_cast<std::ptrdiff_t>(met));
                    thread->AppendFrames(std::move(callers), ask, done);
                });
        });
}

void TThread::AppendFrames(std::vector<TFrameRegisters> callers, const TAsk& ask, std::function<void()> done) {
    struct TPending {
        std::vector<TFrame> Frames;
        size_t Left = 0;
    };
    const auto pending = std::make_shared<TPending>();
    pending->Left = callers.size();
    for (const TFrameRegisters& caller : callers)
        pending->Frames.push_back({.Addr = GetNativeProcAddr(caller.Pc), .Walked = caller});
    const auto still = StillWalking();
    for (size_t index = 0; index < callers.size(); ++index)
        // A caller stands in the call that it made, which ends where it returns to: its line is the call's.
        ask(Format("-data-disassemble -s %s -e %s -- 4", Hex(callers[index].Pc - 1), Hex(callers[index].Pc)),
            [still, pending, index, ask, done](std::optional<TReply> reply) {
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
                TThread* thread = still();
                if (!thread)
                    return done();
                for (auto& frame : pending->Frames) {
                    frame.FullName = thread->FProc.Sources().SourceName(frame.FullName);
                    const bool main = frame.Func == MainRoutine;
                    thread->FFrames->push_back(std::move(frame));
                    // What calls the program's main routine is the system's start, which gdb's walk leaves out too.
                    if (main)
                        break;
                }
                thread->HandWalkToGdb(ask, done);
            });
}

void TThread::HandWalkToGdb(const TAsk& ask, std::function<void()> done) {
    // Each frame that the walk went on from or to, with its caller: the numbers are the walk's own, read from the
    // registers and the stack, and gdb is told them as numbers only.
    std::string callers;
    const auto& frames = *FFrames;
    for (size_t level = 0; level + 1 < frames.size(); ++level)
        if (const auto &frame = frames[level].Walked, &caller = frames[level + 1].Walked; frame && caller)
            callers += Format(" %s %s %s %s %s", Hex(frame->Pc), Hex(frame->Sp), Hex(caller->Pc), Hex(caller->Sp),
                              Hex(caller->Bp));
    if (callers.empty() || (FProc.FWalkUnwinder && !*FProc.FWalkUnwinder) || !FProc.LinkAlive())
        return done();
    const auto still = StillWalking();
    const auto hand = [still, ask, done, command = ConsoleAt(std::string(WalkedFramesCommand) + callers)] {
        ask(command, [still, ask, done](std::optional<TReply> reply) {
            TThread* thread = still();
            if (!thread || !reply || !reply->Done())
                return done();
            // gdb walks the stack anew, now by the unwinder where its own unwinders went wrong: the frames that it
            // lists as the walk has them are those it numbers.
            ask(Format("-stack-list-frames --thread %d", thread->FId), [still, done](std::optional<TReply> reply) {
                TThread* thread = still();
                const mi::TValue* stack =
                    thread && reply && reply->Done() ? reply->Result.Results.Find("stack") : nullptr;
                if (!stack)
                    return done();
                const auto& frames = *thread->FFrames;
                size_t numbered = 0;
                for (const auto& [name, frame] : stack->Items()) {
                    if (numbered >= frames.size() ||
                        ParseNumber(frame.Get("addr")).value_or(0) != GetFlatAddr(frames[numbered].Addr))
                        break;
                    ++numbered;
                }
                thread->FGdbFrames = std::max(thread->FGdbFrames, numbered);
                done();
            });
        });
    };
    if (FProc.FWalkUnwinder)
        return hand();
    // Once for this gdb; one without Python refuses it, and its frames stay unnumbered.
    ask(mi::ConsoleCommand("python exec(" + PythonString(WalkUnwinder) + ")"),
        [still, hand, done](std::optional<TReply> reply) {
            TThread* thread = still();
            if (!thread || !reply)
                return done();
            thread->FProc.FWalkUnwinder = reply->Done();
            if (!reply->Done())
                return done();
            hand();
        });
}

std::optional<uint32_t> TThread::OuterFrame(uint32_t frame, bool& nested) {
    nested = false;
    if (const auto known = FOuterFrames.find(frame); known != FOuterFrames.end()) {
        nested = known->second.has_value();
        return nested && *known->second != frame ? known->second : std::nullopt;
    }
    const auto address = [&](std::string_view expr, uint32_t at) -> std::optional<uint64_t> {
        const auto reply = FProc.Send(EvaluationAt(expr, at));
        if (!reply)
            return std::nullopt;
        const std::string value = reply->Result.Results.Get("value");
        const size_t hex = value.find("0x");
        return hex == std::string::npos ? std::nullopt : ParseNumber(std::string_view(value).substr(hex));
    };
    // The compiler passes a nested routine the frame base of the routine around it, in a parameter hidden from the
    // source; a routine without one is nested in none, at every stop.
    const std::string scope = ScopeOf(frame);
    if (!scope.empty() && FUnnestedScopes.contains(scope))
        return std::nullopt;
    TResult result;
    const auto reply = FProc.Send(EvaluationAt("parentfp", frame), TKernelError::EvaluateFailed, &result);
    const std::string value = reply ? reply->Result.Results.Get("value") : std::string();
    const auto parent = value.find("0x") == std::string::npos
                            ? std::nullopt
                            : ParseNumber(std::string_view(value).substr(value.find("0x")));
    if (!parent) {
        // Only what gdb answered is kept: not that the process was busy or gdb gone.
        if (FProc.LinkAlive() && !FProc.WorkAside().Elsewhere()) {
            FOuterFrames.emplace(frame, std::nullopt);
            if (!scope.empty() && !reply && result == ErrorResult(TKernelError::EvaluateFailed) &&
                FProc.LastErrorText().starts_with("No symbol"))
                FUnnestedScopes.insert(scope);
        }
        return std::nullopt;
    }
    nested = true;
    std::optional<uint32_t> outer;
    const auto& frames = Frames();
    for (uint32_t level = frame + 1; level < frames.size() && !outer; ++level) {
        if (!UnreadableFrame(level).empty())
            break;
        auto base = FFrameBases.find(level);
        if (base == FFrameBases.end())
            if (const auto read = address("$fp", level))
                base = FFrameBases.emplace(level, *read).first;
        if (base != FFrameBases.end() && base->second == *parent)
            outer = level;
    }
    FOuterFrames.emplace(frame, outer.value_or(frame));
    return outer;
}

bool TThread::FrameDeclares(uint32_t frame, std::string_view name) {
    auto known = FFrameNames.find(frame);
    if (known == FFrameNames.end()) {
        std::set<std::string> names;
        const auto reply = FProc.Send(Format("-stack-list-variables %s --no-values", Select(frame)));
        if (!reply)
            return false;
        if (const mi::TValue* variables = reply->Result.Results.Find("variables"))
            for (const auto& [key, variable] : variables->Items())
                names.insert(LowerCase(variable.Get("name")));
        known = FFrameNames.emplace(frame, std::move(names)).first;
    }
    return known->second.contains(LowerCase(name));
}

std::optional<uint32_t> TThread::FrameHidingGlobal(std::string_view expr, uint32_t frame) {
    const auto isStart = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    size_t start = 0;
    while (start < expr.size() &&
           (std::isspace(static_cast<unsigned char>(expr[start])) || expr[start] == '@' || expr[start] == '('))
        ++start;
    if (start >= expr.size() || !isStart(expr[start]))
        return std::nullopt;
    size_t end = start;
    while (end < expr.size() && (isStart(expr[end]) || std::isdigit(static_cast<unsigned char>(expr[end]))))
        ++end;
    const std::string_view name = expr.substr(start, end - start);
    bool nested = false;
    auto outer = OuterFrame(frame, nested);
    // A routine nested in none reads its own names and the globals, as gdb does; what it declares hides the rest.
    if (!outer || FrameDeclares(frame, name))
        return std::nullopt;
    for (; outer; outer = OuterFrame(*outer, nested))
        if (FrameDeclares(*outer, name))
            return outer;
    return std::nullopt;
}

std::optional<uint32_t> TThread::FrameDeclaring(std::string_view name, uint32_t frame, std::string& why) {
    why.clear();
    for (uint32_t inner = frame;;) {
        bool nested = false;
        const auto outer = OuterFrame(inner, nested);
        if (!outer) {
            if (nested) {
                const auto& frames = Frames();
                const std::string routine =
                    inner < frames.size()
                        ? FProc.Sources().SpellingNear(frames[inner].FullName, UpperCase(frames[inner].Func))
                        : std::string();
                why = Format(
                    "No symbol \"%s\" in %s, and the frame of the routine that %s is nested in cannot be "
                    "found on the call stack",
                    name, routine, routine);
            }
            return std::nullopt;
        }
        if (TypeAnswer(Format("whatis %s", name), *outer))
            return outer;
        inner = *outer;
    }
}

std::optional<std::string> TThread::WithOuterNames(std::string_view expr, uint32_t frame) {
    const auto isName = [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; };
    // Each use of a name as a name of its own: not quoted, not a field's, another routine's or a register.
    struct TUse {
        size_t At, Length;
    };
    std::vector<TUse> uses;
    bool quoted = false;
    for (size_t at = 0; at < expr.size();) {
        const char c = expr[at];
        if (c == '\'') {
            quoted = !quoted;
            ++at;
            continue;
        }
        const bool starts = !quoted && (IsAsciiLetter(c) || c == '_') &&
                            (at == 0 || !(isName(expr[at - 1]) || expr[at - 1] == '.' || expr[at - 1] == ':' ||
                                          expr[at - 1] == '$' || expr[at - 1] == '#'));
        size_t end = at + 1;
        while (end < expr.size() && isName(expr[end]))
            ++end;
        if (starts && !expr.substr(end).starts_with("::"))
            uses.push_back({at, end - at});
        at = starts ? end : at + 1;
    }
    // Each name that the frame's own routine does not declare is read where the innermost routine around it that
    // declares it has its frame.
    bool nested = false;
    std::map<std::string, std::string> qualified;
    std::set<std::string> own;
    for (const auto& use : uses) {
        const std::string name = LowerCase(expr.substr(use.At, use.Length));
        if (own.contains(name) || qualified.contains(name))
            continue;
        if (FrameDeclares(frame, name)) {
            own.insert(name);
            continue;
        }
        for (auto outer = OuterFrame(frame, nested); outer; outer = OuterFrame(*outer, nested)) {
            if (!FrameDeclares(*outer, name))
                continue;
            auto spelled = QualifiedName(expr.substr(use.At, use.Length), *outer, frame);
            if (!spelled)
                return std::nullopt;
            qualified.emplace(name, *std::move(spelled));
            break;
        }
    }
    if (qualified.empty())
        return std::nullopt;
    std::string text;
    size_t from = 0;
    for (const auto& use : uses)
        if (const auto found = qualified.find(LowerCase(expr.substr(use.At, use.Length))); found != qualified.end()) {
            text += expr.substr(from, use.At - from);
            text += found->second;
            from = use.At + use.Length;
        }
    text += expr.substr(from);
    return text;
}

std::optional<std::string> TThread::QualifiedName(std::string_view name, uint32_t outer, uint32_t frame) {
    const auto& frames = Frames();
    if (outer >= frames.size())
        return std::nullopt;
    const std::string& routine = frames[outer].Func;
    if (routine.empty() ||
        !std::ranges::all_of(routine, [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; }))
        return std::nullopt;
    const auto address = [&](const std::string& of, uint32_t at) -> std::optional<uint64_t> {
        const auto reply = FProc.Send(EvaluationAt("@(" + of + ")", at));
        if (!reply)
            return std::nullopt;
        const std::string value = reply->Result.Results.Get("value");
        const size_t hex = value.find("0x");
        return hex == std::string::npos ? std::nullopt : ParseNumber(std::string_view(value).substr(hex));
    };
    // gdb reads a routine's name in the innermost frame of that routine from the selected one on: where the routine
    // recurs through a nested one, that may be another than the frame around the nested routine. It reads the name
    // after the routine's as the compiler spelled it, in upper case.
    const auto there = address(std::string(name), outer);
    if (!there)
        return std::nullopt;
    for (const std::string& spelling : {std::string(name), UpperCase(name)})
        if (address(routine + "::" + spelling, frame) == there)
            return routine + "::" + spelling;
    return std::nullopt;
}

std::optional<std::string> TThread::ReadElements(const TArgument& argument, uint32_t level) {
    return OpenArrayElements(argument.Name, CType(argument.Name, level), ParseNumber(argument.Value).value_or(0),
                             level);
}

void TThread::DropElementsReading() {
    FHeaderWaiters.clear();
    FElementsWanted.clear();
    FElementsReadings = 0;
    FElementsNext = 0;
    ++FElementsRound;
}

bool TThread::PrepareCallHeaders(uint32_t frames, std::function<void()> ready) {
    // A stack that is not prepared yet is read as GetCallHeader reads it.
    if (!FFrames || CallHeadersRead(frames))
        return true;
    FHeaderWaiters.emplace_back(frames, std::move(ready));
    for (size_t level = 0; level < std::min<size_t>(frames, FFrames->size()); ++level)
        WantElements(level);
    return false;
}

bool TThread::CallHeadersRead(uint32_t frames) const {
    if (!FFrames)
        return false;
    const size_t count = std::min<size_t>(frames, FFrames->size());
    return std::all_of(FFrames->begin(), FFrames->begin() + static_cast<ptrdiff_t>(count), [](const TFrame& frame) {
        return frame.Symbol && frame.Arguments && std::ranges::none_of(*frame.Arguments, [](const TArgument& argument) {
                   return argument.OpenArray && !argument.ElementsRead;
               });
    });
}

void TThread::CallHeadersArrived() {
    if (!FFrames)
        return;
    std::vector<std::function<void()>> ready;
    std::erase_if(FHeaderWaiters, [&](auto& waiter) {
        if (!CallHeadersRead(waiter.first))
            return false;
        ready.push_back(std::move(waiter.second));
        return true;
    });
    for (const auto& each : ready)
        if (each)
            each();
}

void TThread::WantElements(size_t level) {
    if (std::ranges::find(FElementsWanted, level) == FElementsWanted.end())
        FElementsWanted.push_back(level);
    ReadElementsLater();
}

void TThread::ReadElementsLater() {
    // The open arrays in view are read side by side, their commands one after the other's in gdb, so that they come
    // in the time that one of them takes; the others only a few at a time, so that a step waits for little.
    constexpr size_t MostReadingsWanted = 64, MostReadingsAside = 2;
    if (FEnded || !FFrames || FProc.RunSent() || !FProc.LinkAlive())
        return;
    const auto unread = [&](size_t level) -> std::optional<size_t> {
        if (level >= FFrames->size() || !(*FFrames)[level].Arguments)
            return std::nullopt;
        const auto& arguments = *(*FFrames)[level].Arguments;
        const auto found = std::ranges::find_if(arguments, [](const TArgument& argument) {
            return argument.OpenArray && !argument.ElementsRead && !argument.ElementsAsked;
        });
        return found == arguments.end() ? std::nullopt : std::optional(size_t(found - arguments.begin()));
    };
    const auto start = [&](size_t level, size_t index) {
        (*(*FFrames)[level].Arguments)[index].ElementsAsked = true;
        ++FElementsReadings;
        ReadElementsFromBook(level, index, std::make_shared<TAnswerBook>());
    };
    while (!FElementsWanted.empty() && FElementsReadings < MostReadingsWanted && FFrames)
        if (const auto index = unread(FElementsWanted.front()))
            start(FElementsWanted.front(), *index);
        else
            FElementsWanted.pop_front();
    // Those of the frames out of view are read meanwhile, for the rows that scrolling brings.
    while (FElementsWanted.empty() && FFrames && FElementsNext < FFrames->size() &&
           FElementsReadings < MostReadingsAside)
        if (const auto index = unread(FElementsNext))
            start(FElementsNext, *index);
        else
            ++FElementsNext;
}

void TThread::ReadElementsFromBook(size_t level, size_t index, std::shared_ptr<TAnswerBook> book) {
    // Each answer goes on only while the thread stands at the stop whose frames asked, and the program has not been
    // told to run on; else the reading is dropped, and after a refused run the headers ask anew.
    const auto again = [owner = TWeak<TThread>(this), round = FElementsRound, level, index, book] {
        TThread* thread = owner.Get();
        if (!thread || thread->FElementsRound != round)
            return;
        if (thread->FEnded || !thread->FFrames || thread->FProc.RunSent()) {
            if (thread->FFrames && level < thread->FFrames->size())
                if (auto& arguments = (*thread->FFrames)[level].Arguments; arguments && index < arguments->size())
                    (*arguments)[index].ElementsAsked = false;
            // Looked for again from here should gdb refuse the run (AskForWaiters).
            thread->FElementsNext = std::min(thread->FElementsNext, level);
            --thread->FElementsReadings;
            return;
        }
        thread->ReadElementsFromBook(level, index, book);
    };
    if (FProc.WorkAside().Elsewhere()) {
        // Types and values are read once the evaluation aside is over.
        FProc.WorkAside().After(again);
        return;
    }
    TArgument& argument = (*(*FFrames)[level].Arguments)[index];
    std::optional<std::string> elements;
    if (!FProc.ReadFromBook(book, [&] { elements = ReadElements(argument, static_cast<uint32_t>(level)); }, again))
        return;
    // What could not be read is not asked again: the header shows the argument as gdb printed it.
    argument.Elements = std::move(elements);
    argument.ElementsRead = true;
    --FElementsReadings;
    if (FElementsRead)
        FElementsRead(static_cast<uint32_t>(level + 1));
    CallHeadersArrived();
    // Whoever heard may have run the program on, or dropped the frames.
    ReadElementsLater();
}

}  // namespace vorn::gdb
