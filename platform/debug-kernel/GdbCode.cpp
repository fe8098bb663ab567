#include "base/Format.h"
#include "debug-kernel/GdbKernel.h"

// The instructions read at a stop and their source lines: a range at a time, or one alone where a range cannot be
// read, at once or without waiting.
namespace vorn::gdb {

// Lines are asked for in gdb's source-centric modes that keep the code's order (4, and 5 with the bytes): the older
// ones (1 and 3) leave out whatever a range holds before the first start of a line, so that an address inside a
// line, as a return address stands, read as having none, and a range from there as unreadable.
std::string TInstructionCache::LineCommand(uint64_t at) {
    return "-data-disassemble -s " + Hex(at) + " -e " + Hex(at + 1) + " -- 4";
}

void TInstructionCache::TakeLine(uint64_t at, const TReply& reply) {
    // The line of the instruction itself: gdb may list lines without code before the one that holds it.
    TLine known;
    for (auto& instruction : ReadDisassembly(reply))
        if (instruction.Address == at) {
            known = std::move(instruction.Line);
            break;
        }
    FLines.insert_or_assign(at, std::move(known));
}

bool TInstructionCache::Read(uint64_t at, bool lines) {
    // A range that runs into memory that cannot be read fails whole: the caller then asks for the one instruction.
    if (!FProc.LinkAlive() || FProc.FWorkAside.Elsewhere())
        return false;
    const auto reply = FProc.Send(RangeCommand(at, lines));
    return reply && Take(at, lines, *reply);
}

std::string TInstructionCache::RangeCommand(uint64_t at, bool lines) {
    return Format("-data-disassemble -s %s -e %s -- %d", Hex(at), Hex(at + Span), lines ? 5 : 2);
}

bool TInstructionCache::Take(uint64_t at, bool lines, const TReply& reply) {
    const auto instructions = ReadDisassembly(reply);
    if (instructions.empty())
        return false;
    for (const auto& instruction : instructions) {
        FInstructions.try_emplace(instruction.Address, TInstruction{*instruction.Description});
        if (lines)
            FLines.try_emplace(instruction.Address, instruction.Line);
    }
    // The last instruction may reach beyond the range: it is asked for again from its own start.
    if (!FInstructions.empty()) {
        auto last = FInstructions.lower_bound(at + Span);
        if (last != FInstructions.begin()) {
            --last;
            const uint64_t start = last->first;
            FInstructions.erase(last);
            FLines.erase(start);
        }
    }
    return FInstructions.contains(at);
}

bool TInstructionCache::Known(uint64_t at) {
    if (!FInstructions.contains(at))
        return false;
    const auto line = FLines.find(at);
    if (line == FLines.end())
        return false;
    return line->second.FullName.empty() ||
           FProc.Units().KnownLineTable(FProc.FSources.SourceName(line->second.FullName));
}

auto TInstructionCache::StillAtStop() const {
    return [owner = TWeak<TProc>(&FProc), serial = FProc.FStopSerial](const std::optional<TReply>& reply) {
        TProc* proc = owner.Get();
        return reply && proc && !proc->FGone && proc->FStopSerial == serial ? proc : nullptr;
    };
}

auto TInstructionCache::TellWaiters() const {
    return [owner = TWeak<TProc>(&FProc)] {
        if (TProc* proc = owner.Get())
            for (auto& waiter : std::exchange(proc->FCode.FWaiters, {}))
                if (waiter)
                    Guarded(waiter);
    };
}

bool TInstructionCache::Prepare(uint64_t at, std::function<void()> ready) {
    // Where nothing can be read now, the reading calls answer at once, as they do for code that is known.
    if (FProc.FRunning || !FProc.LinkAlive() || FProc.FWorkAside.Elsewhere() || Known(at) || FAbsent.contains(at))
        return true;
    FWaiters.push_back(std::move(ready));
    // One range at a time: whoever asks meanwhile, at whatever address, hears when it has come.
    if (FWaiters.size() > 1)
        return false;
    if (FUnreadable.contains(at)) {
        ReadAlone(at);
        return false;
    }
    const auto still = StillAtStop();
    const auto arrived = TellWaiters();
    const auto known = FInstructions.contains(at) && FLines.contains(at);
    const auto readTables = [this, still, arrived, at] {
        // The line tables of the files that the range reaches, in one go: gdb answers them in this order.
        std::set<std::string> files;
        for (auto line = FLines.lower_bound(at); line != FLines.end() && line->first < at + Span; ++line)
            if (!line->second.FullName.empty())
                if (std::string file = FProc.FSources.SourceName(line->second.FullName);
                    !FProc.Units().KnownLineTable(file))
                    files.insert(std::move(file));
        if (files.empty())
            return arrived();
        for (auto file = files.begin(); file != files.end(); ++file)
            FProc.Post(
                FProc.FSources.LineTableCommand(*file),
                [still, arrived, name = *file, last = std::next(file) == files.end()](std::optional<TReply> reply) {
                    if (TProc* proc = still(reply))
                        proc->Units().TakeLineTable(name, reply);
                    if (last)
                        arrived();
                });
    };
    if (known) {
        readTables();
        return false;
    }
    FProc.Post(RangeCommand(at, true), [still, arrived, readTables, at](std::optional<TReply> reply) {
        TProc* proc = still(reply);
        if (!proc)
            return arrived();
        if (!proc->FCode.Take(at, true, *reply) || !proc->FCode.FLines.contains(at)) {
            proc->FCode.FUnreadable.insert(at);
            return arrived();
        }
        readTables();
    });
    return false;
}

void TInstructionCache::ReadAlone(uint64_t at) {
    // Where a range from the address could not be read, the instruction, its line and that line's table are asked
    // for alone, in one go; whoever waits hears once the last has come.
    const auto still = StillAtStop();
    const auto arrived = TellWaiters();
    FProc.Post(Format("-data-disassemble -s %s -e %s -- 2", Hex(at), Hex(at + 1)),
               [still, at](std::optional<TReply> reply) {
                   TProc* proc = still(reply);
                   if (!proc)
                       return;
                   if (const auto instructions = ReadDisassembly(*reply); !instructions.empty())
                       proc->FCode.FInstructions[at] = {*instructions.front().Description};
                   else
                       proc->FCode.FAbsent.insert(at);
               });
    FProc.Post(LineCommand(at), [still, arrived, at](std::optional<TReply> reply) {
        TProc* proc = still(reply);
        if (!proc)
            return arrived();
        proc->FCode.TakeLine(at, *reply);
        const std::string& fullName = proc->FCode.FLines.at(at).FullName;
        const std::string file = fullName.empty() ? std::string() : proc->Sources().SourceName(fullName);
        if (file.empty() || proc->Units().KnownLineTable(file))
            return arrived();
        proc->Post(proc->Sources().LineTableCommand(file), [still, arrived, file](std::optional<TReply> table) {
            if (TProc* again = still(table))
                again->Units().TakeLineTable(file, table);
            arrived();
        });
    });
}

TResult TInstructionCache::FirstInstruction(uint64_t at, uint64_t span, int mode, TKernelError failure,
                                            mi::TValue& first) {
    if (FProc.FWorkAside.Elsewhere())
        return FProc.Fail(TKernelError::InvalidRequest, "The debugger is evaluating an expression");
    if (FAbsent.contains(at))
        return FProc.Fail(failure, Format("There is no code at %s", AddrToString(GetNativeProcAddr(at))));
    if (mode == 0 || mode == 2) {
        if (const auto found = FInstructions.find(at); found != FInstructions.end()) {
            first = found->second.Description;
            return Ok;
        }
        if (++FMisses > 1 && Read(at, false)) {
            first = FInstructions.at(at).Description;
            return Ok;
        }
    }
    TResult result;
    const auto reply =
        FProc.Send(Format("-data-disassemble -s %s -e %s -- %d", Hex(at), Hex(at + span), mode), failure, &result);
    if (!reply)
        return result;
    const auto instructions = ReadDisassembly(*reply);
    if (instructions.empty())
        return FProc.Fail(failure, Format("There is no code at %s", AddrToString(GetNativeProcAddr(at))));
    first = *instructions.front().Description;
    return Ok;
}

TResult TInstructionCache::SourceLine(uint64_t at, TLine& line) {
    if (auto found = FLines.find(at);
        found != FLines.end() || (++FMisses > 1 && Read(at, true) && FLines.contains(at))) {
        line = found != FLines.end() ? found->second : FLines.at(at);
        return Ok;
    }
    TResult result;
    const auto reply = FProc.Send(LineCommand(at), TKernelError::StepFromNoSource, &result);
    if (!reply)
        return result;
    TakeLine(at, *reply);
    line = FLines.at(at);
    return Ok;
}

}  // namespace vorn::gdb
