#include <algorithm>
#include "base/Format.h"
#include "base/Identifiers.h"
#include "base/Text.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/GdbReplies.h"
#include "debug-kernel/PascalNames.h"
#include "debug-kernel/PascalValues.h"

// A thread's call stack as gdb walks it: its frames, their symbols and arguments, read at once or without waiting,
// and the headers and places that the Call Stack shows.
namespace vorn::gdb {

uint32_t TThread::FrameAt(const TCodePos& place) {
    if (place.FileIndex == 0)
        return 0;
    std::optional<uint32_t> inFile;
    const auto& frames = Frames();
    const auto standsAt = [&](uint32_t index) {
        const TCodePos pos = FProc.Units().PosOf(frames[index].FullName, frames[index].Line);
        return pos.FileIndex == place.FileIndex && (!place.SymtabNo || pos.SymtabNo == place.SymtabNo) &&
               pos.LineNo == place.LineNo;
    };
    if (FChosenFrame > 0 && FChosenFrame <= frames.size() && !frames[FChosenFrame - 1].FullName.empty() &&
        standsAt(FChosenFrame - 1))
        return FChosenFrame - 1;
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

void TThread::ReadFramesLater(std::function<void(bool)> done) {
    if (FFrames || FProc.Running() || !FProc.LinkAlive())
        return done(true);
    // One read for all who ask at a stop, the stop's own handling and the call stack: gdb walks the stack once.
    if (FFramesRead)
        return FFramesRead->push_back(std::move(done));
    FFramesRead = std::make_shared<std::vector<std::function<void(bool)>>>();
    FFramesRead->push_back(std::move(done));
    FProc.Post(Format("-stack-list-frames --thread %d", FId),
               [owner = TWeak<TThread>(this), stop = FStops.load(), read = FFramesRead](std::optional<TReply> reply) {
                   const auto tell = [read](bool answered) {
                       for (const auto& done : std::exchange(*read, {}))
                           done(answered);
                   };
                   TThread* thread = owner.Get();
                   if (thread && thread->FFramesRead == read)
                       thread->FFramesRead.reset();
                   if (!thread || !reply || !reply->Done() || thread->FStops != stop || thread->FFrames)
                       return tell(reply.has_value());
                   thread->TakeFrames(*reply);
                   thread->WalkOn(thread->PostedAsk(), [tell] { tell(true); });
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
    const auto still = [owner = TWeak<TThread>(this), stop = FStops.load(), fetch = FCallStackFetch]() -> TThread* {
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
    ReadFramesLater([still, askDetails](bool) {
        TThread* thread = still();
        if (!thread)
            return;
        // gdb could not tell the stack: the Call Stack shows it empty.
        if (!thread->FFrames)
            thread->FFrames.emplace();
        if (thread->FFrames->empty())
            thread->CallStackArrived();
        else
            askDetails();
    });
    return false;
}

void TThread::AskSymbols(size_t from, std::function<TThread*()> still, std::function<void(TThread&)> then) {
    // A deep stack's symbols are asked a batch at a time, each batch once the one before has been answered, so that
    // gdb's input never fills and holds up the main thread while gdb works through them.
    constexpr size_t SymbolsAtOnce = 64;
    std::vector<size_t> batch;
    size_t next = from;
    // What gdb answered of an address before, for this stack or another reader, is not asked again.
    const bool kept = !FProc.WorkAside().Elsewhere();
    for (; next < FFrames->size() && batch.size() < SymbolsAtOnce; ++next) {
        TFrame& frame = (*FFrames)[next];
        if (const auto known = kept ? FProc.FSymbolAnswers.find(GetFlatAddr(frame.Addr)) : FProc.FSymbolAnswers.end();
            !frame.Symbol && known != FProc.FSymbolAnswers.end())
            frame.Symbol = known->second.substr(0, known->second.find(' '));
        if (!frame.Symbol)
            batch.push_back(next);
    }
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
                       if (reply && !thread->FProc.WorkAside().Elsewhere())
                           thread->FProc.FSymbolAnswers.emplace(
                               GetFlatAddr((*thread->FFrames)[index].Addr),
                               symbol.empty() ? std::string() : reply->Console.substr(0, reply->Console.find('\n')));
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
    // While work goes on aside, the stack is not read; once its thread has finished, what the stop read still
    // answers, for it needs nothing of gdb and the work touches it no more.
    const bool aside = FProc.WorkAside().Elsewhere();
    if (frame == 1 && !FEnded && !FProc.RunSent() && (!aside || FProc.WorkAside().Done())) {
        if (aside && FFrames && !FFrames->empty()) {
            const TFrame& innermost = FFrames->front();
            addr = innermost.Addr;
            pos = innermost.FullName.empty() ? TCodePos{} : FProc.Units().PosOf(innermost.FullName, innermost.Line);
            return Ok;
        }
        if (const TSourceLine* line = !FFrames && at ? FProc.Code().LineOf(GetFlatAddr(*at)) : nullptr) {
            addr = *at;
            pos = line->FullName.empty() ? TCodePos{}
                                         : FProc.Units().PosOf(FProc.Sources().SourceName(line->FullName), line->Line);
            return Ok;
        }
    }
    const auto& frames = Frames();
    if (frame < 1 || frame > frames.size())
        return FProc.Fail(TKernelError::InvalidRequest, Format("There is no call frame %d", frame));
    const TFrame& call = frames[frame - 1];
    addr = call.Addr;
    pos = call.FullName.empty() ? TCodePos{} : FProc.Units().PosOf(call.FullName, call.Line);
    return Ok;
}

}  // namespace vorn::gdb
