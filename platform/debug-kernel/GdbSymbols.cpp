#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "debug-kernel/DwarfUnits.h"
#include "debug-kernel/ElfImage.h"
#include "debug-kernel/GdbKernel.h"

// Source lines and symbols: line tables, instructions and their lines.
namespace vorn::gdb {

uint32_t TLineTable::LineAt(uint64_t at) const {
    const auto after = std::upper_bound(Entries.begin(), Entries.end(), at,
                                        [](uint64_t pc, const TEntry& entry) { return pc < entry.Pc; });
    return after == Entries.begin() ? 0 : std::prev(after)->Line;
}

bool TLineTable::Begins(uint64_t at) const {
    const auto found = std::lower_bound(Entries.begin(), Entries.end(), at,
                                        [](const TEntry& entry, uint64_t pc) { return entry.Pc < pc; });
    return found != Entries.end() && found->Pc == at;
}

const TLineTable& TProc::LineTable(const std::string& fullName) {
    if (FWorkAside.Elsewhere()) {
        // Not read meanwhile, and so not kept as empty.
        static const TLineTable none;
        return none;
    }
    if (const auto found = FLineTables.find(fullName); found != FLineTables.end())
        return found->second;
    TakeLineTable(fullName, Send("-symbol-list-lines " + mi::Quote(FSources.GdbSpelling(fullName))));
    return FLineTables[fullName];
}

void TProc::TakeLineTable(const std::string& fullName, const std::optional<TReply>& reply) {
    TLineTable& table = FLineTables[fullName];
    table.Entries.clear();
    if (reply && reply->Done())
        if (const mi::TValue* lines = reply->Result.Results.Find("lines"))
            for (const auto& [name, entry] : lines->Items()) {
                const auto pc = ParseNumber(entry.Get("pc"));
                const auto line = ParseNumber(entry.Get("line"));
                if (pc && line && *line)
                    table.Entries.push_back({*pc, static_cast<uint32_t>(*line)});
            }
    std::stable_sort(table.Entries.begin(), table.Entries.end(),
                     [](const auto& a, const auto& b) { return a.Pc < b.Pc; });
}

void TProc::TakeInstructionLine(uint64_t at, const TReply& reply) {
    const mi::TValue* lines = reply.Result.Results.Find("asm_insns");
    TInstructionLine known;
    if (lines && !lines->Items().empty() && lines->Items().front().first == "src_and_asm_line") {
        const mi::TValue& line = lines->Items().front().second;
        known = {line.Get("fullname"), static_cast<uint32_t>(ParseNumber(line.Get("line")).value_or(0))};
    }
    FInstructionLines.insert_or_assign(at, std::move(known));
}

TCodePos TProc::PosOf(std::string_view fullName, uint32_t line) {
    for (const auto& unit : FUnits)
        if (const uint32_t index = unit->IndexOfFullName(fullName))
            return {index, line, unit->GetId()};
    return {};
}

TResult TProc::FindSourceLine(const TProcAddr& addr, TProcAddr& lineStart, uint32_t& lineSize, TCodePos& pos) {
    pos = {};
    if (FWorkAside.Elsewhere())
        return Fail(TKernelError::InvalidRequest, "The debugger is evaluating an expression");
    const uint64_t at = GetFlatAddr(addr);
    std::string gdbName;
    uint32_t lineNo = 0;
    if (auto found = FInstructionLines.find(at);
        found != FInstructionLines.end() ||
        (++FInstructionMisses > 1 && ReadInstructions(at, true) && FInstructionLines.contains(at))) {
        const TInstructionLine& known = found != FInstructionLines.end() ? found->second : FInstructionLines.at(at);
        if (known.FullName.empty())
            return Fail(TKernelError::StepFromNoSource, "There is no source line at this address");
        gdbName = known.FullName;
        lineNo = known.Line;
    } else {
        TResult result;
        const auto reply = Send(InstructionLineCommand(at), TKernelError::StepFromNoSource, &result);
        if (!reply)
            return result;
        TakeInstructionLine(at, *reply);
        const TInstructionLine& known = FInstructionLines.at(at);
        if (known.FullName.empty())
            return Fail(TKernelError::StepFromNoSource, "There is no source line at this address");
        gdbName = known.FullName;
        lineNo = known.Line;
    }
    const std::string fullName = FSources.SourceName(gdbName);
    const auto& entries = LineTable(fullName).Entries;
    // The line's code is the run of the table up to the address, to the next entry of another line.
    auto next = std::upper_bound(entries.begin(), entries.end(), at,
                                 [](uint64_t value, const auto& entry) { return value < entry.Pc; });
    if (next == entries.begin())
        return Fail(TKernelError::StepFromNoSource, "There is no source line at this address");
    auto start = std::prev(next);
    while (start != entries.begin() && std::prev(start)->Line == start->Line && std::prev(start)->Pc < start->Pc)
        --start;
    while (next != entries.end() && next->Line == start->Line)
        ++next;
    lineStart = GetNativeProcAddr(start->Pc);
    lineSize = next == entries.end() ? 1 : static_cast<uint32_t>(next->Pc - start->Pc);
    pos = PosOf(fullName, lineNo ? lineNo : start->Line);
    return Ok;
}

std::string TProc::FullNameOf(const TCodePos& pos) {
    TLinkUnit* unit = FindUnit(pos.SymtabNo);
    return unit ? unit->FullName(pos.FileIndex) : std::string();
}

TResult TProc::GetLineCodes(const TCodePos& pos, std::vector<TProcAddr>& starts) {
    starts.clear();
    const std::string fullName = FullNameOf(pos);
    if (fullName.empty())
        return Fail(TKernelError::InvalidRequest, "There is no such source file");
    const auto& entries = LineTable(fullName).Entries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Line == pos.LineNo && (i == 0 || entries[i - 1].Line != pos.LineNo) &&
            (starts.empty() || GetFlatAddr(starts.back()) != entries[i].Pc))
            starts.push_back(GetNativeProcAddr(entries[i].Pc));
    return Ok;
}

TResult TProc::GetSourceLines(const TCodePos& pos, std::vector<uint32_t>& lines) {
    lines.clear();
    const std::string fullName = FullNameOf(pos);
    if (fullName.empty())
        return Fail(TKernelError::InvalidRequest, "There is no such source file");
    std::set<uint32_t> found;
    for (const auto& entry : LineTable(fullName).Entries)
        if (entry.Line >= pos.LineNo)
            found.insert(entry.Line);
    lines.assign(found.begin(), found.end());
    return Ok;
}

bool TProc::PrepareSourceLines(const TCodePos& pos, std::function<void()> ready) {
    const std::string fullName = FullNameOf(pos);
    if (fullName.empty() || FLineTables.contains(fullName) || !LinkAlive())
        return true;
    WhenLineTableKnown(fullName, std::move(ready));
    return false;
}

void TProc::WhenLineTableKnown(const std::string& fullName, std::function<void()> then) {
    if (FLineTables.contains(fullName) || !LinkAlive())
        return then();
    auto& waiters = FLineTableWaiters[fullName];
    waiters.push_back(std::move(then));
    if (waiters.size() > 1)
        return;
    // A table does not change while the program stands still or runs: what comes is kept whenever it comes.
    Post("-symbol-list-lines " + mi::Quote(FSources.GdbSpelling(fullName)),
         [owner = TWeak<TProc>(this), fullName](std::optional<TReply> reply) {
             TProc* proc = owner.Get();
             if (!proc)
                 return;
             if (reply)
                 proc->TakeLineTable(fullName, reply);
             const auto found = proc->FLineTableWaiters.find(fullName);
             if (found == proc->FLineTableWaiters.end())
                 return;
             const auto waiting = std::move(found->second);
             proc->FLineTableWaiters.erase(found);
             for (const auto& waiter : waiting)
                 if (waiter)
                     Guarded(waiter);
         });
}

bool TProc::ReadInstructions(uint64_t at, bool lines) {
    // A range that runs into memory that cannot be read fails whole: the caller then asks for the one instruction.
    if (!LinkAlive() || FWorkAside.Elsewhere())
        return false;
    const auto reply = Send(InstructionsCommand(at, lines));
    return reply && TakeInstructions(at, lines, *reply);
}

std::string TProc::InstructionsCommand(uint64_t at, bool lines) {
    return Format("-data-disassemble -s %s -e %s -- %d", Hex(at), Hex(at + InstructionSpan), lines ? 3 : 2);
}

bool TProc::TakeInstructions(uint64_t at, bool lines, const TReply& reply) {
    if (!reply.Done())
        return false;
    const mi::TValue* instructions = reply.Result.Results.Find("asm_insns");
    if (!instructions || instructions->Items().empty())
        return false;
    const auto take = [&](const mi::TValue& instruction, const TInstructionLine* line) {
        const auto address = ParseNumber(instruction.Get("address"));
        if (!address)
            return;
        FInstructions.try_emplace(*address, TInstruction{instruction});
        if (lines)
            FInstructionLines.try_emplace(*address, line ? *line : TInstructionLine{});
    };
    for (const auto& [kind, item] : instructions->Items())
        if (kind == "src_and_asm_line") {
            const TInstructionLine line{item.Get("fullname"),
                                        static_cast<uint32_t>(ParseNumber(item.Get("line")).value_or(0))};
            if (const mi::TValue* inner = item.Find("line_asm_insn"))
                for (const auto& [name, instruction] : inner->Items())
                    take(instruction, line.FullName.empty() ? nullptr : &line);
        } else
            take(item, nullptr);
    // The last instruction may reach beyond the range: it is asked for again from its own start.
    if (!FInstructions.empty()) {
        auto last = FInstructions.lower_bound(at + InstructionSpan);
        if (last != FInstructions.begin()) {
            --last;
            const uint64_t start = last->first;
            FInstructions.erase(last);
            FInstructionLines.erase(start);
        }
    }
    return FInstructions.contains(at);
}

bool TProc::CodeKnown(uint64_t at) {
    if (!FInstructions.contains(at))
        return false;
    const auto line = FInstructionLines.find(at);
    if (line == FInstructionLines.end())
        return false;
    return line->second.FullName.empty() || FLineTables.contains(FSources.SourceName(line->second.FullName));
}

bool TProc::PrepareCode(const TProcAddr& addr, std::function<void()> ready) {
    // Where nothing can be read now, the reading calls answer at once, as they do for code that is known.
    const uint64_t at = GetFlatAddr(addr);
    if (FRunning || !LinkAlive() || FWorkAside.Elsewhere() || CodeKnown(at) || FCodeAbsent.contains(at))
        return true;
    FCodeWaiters.push_back(std::move(ready));
    // One range at a time: whoever asks meanwhile, at whatever address, hears when it has come.
    if (FCodeWaiters.size() > 1)
        return false;
    if (FCodeUnreadable.contains(at)) {
        ReadInstructionAlone(at);
        return false;
    }
    const auto still = [owner = TWeak<TProc>(this), serial = FStopSerial](const std::optional<TReply>& reply) {
        TProc* proc = owner.Get();
        return reply && proc && !proc->FGone && proc->FStopSerial == serial ? proc : nullptr;
    };
    const auto arrived = [owner = TWeak<TProc>(this)] {
        if (TProc* proc = owner.Get())
            for (auto& waiter : std::exchange(proc->FCodeWaiters, {}))
                if (waiter)
                    Guarded(waiter);
    };
    const auto known = FInstructions.contains(at) && FInstructionLines.contains(at);
    const auto readTables = [this, still, arrived, at] {
        // The line tables of the files that the range reaches, in one go: gdb answers them in this order.
        std::set<std::string> files;
        for (auto line = FInstructionLines.lower_bound(at);
             line != FInstructionLines.end() && line->first < at + InstructionSpan; ++line)
            if (!line->second.FullName.empty())
                if (std::string file = FSources.SourceName(line->second.FullName); !FLineTables.contains(file))
                    files.insert(std::move(file));
        if (files.empty())
            return arrived();
        for (auto file = files.begin(); file != files.end(); ++file)
            Post("-symbol-list-lines " + mi::Quote(FSources.GdbSpelling(*file)),
                 [still, arrived, name = *file, last = std::next(file) == files.end()](std::optional<TReply> reply) {
                     if (TProc* proc = still(reply))
                         proc->TakeLineTable(name, reply);
                     if (last)
                         arrived();
                 });
    };
    if (known) {
        readTables();
        return false;
    }
    Post(InstructionsCommand(at, true), [still, arrived, readTables, at](std::optional<TReply> reply) {
        TProc* proc = still(reply);
        if (!proc)
            return arrived();
        if (!proc->TakeInstructions(at, true, *reply) || !proc->FInstructionLines.contains(at)) {
            proc->FCodeUnreadable.insert(at);
            return arrived();
        }
        readTables();
    });
    return false;
}

void TProc::ReadInstructionAlone(uint64_t at) {
    // Where a range from the address could not be read, the instruction, its line and that line's table are asked
    // for alone, in one go; whoever waits hears once the last has come.
    const auto still = [owner = TWeak<TProc>(this), serial = FStopSerial](const std::optional<TReply>& reply) {
        TProc* proc = owner.Get();
        return reply && proc && !proc->FGone && proc->FStopSerial == serial ? proc : nullptr;
    };
    const auto arrived = [owner = TWeak<TProc>(this)] {
        if (TProc* proc = owner.Get())
            for (auto& waiter : std::exchange(proc->FCodeWaiters, {}))
                if (waiter)
                    Guarded(waiter);
    };
    Post(Format("-data-disassemble -s %s -e %s -- 2", Hex(at), Hex(at + 1)), [still, at](std::optional<TReply> reply) {
        TProc* proc = still(reply);
        if (!proc)
            return;
        const mi::TValue* instructions = reply->Done() ? reply->Result.Results.Find("asm_insns") : nullptr;
        if (instructions && !instructions->Items().empty())
            proc->FInstructions[at] = {instructions->Items().front().second};
        else
            proc->FCodeAbsent.insert(at);
    });
    Post(InstructionLineCommand(at), [still, arrived, at](std::optional<TReply> reply) {
        TProc* proc = still(reply);
        if (!proc)
            return arrived();
        proc->TakeInstructionLine(at, *reply);
        const std::string& fullName = proc->FInstructionLines.at(at).FullName;
        const std::string file = fullName.empty() ? std::string() : proc->Sources().SourceName(fullName);
        if (file.empty() || proc->FLineTables.contains(file))
            return arrived();
        proc->Post("-symbol-list-lines " + mi::Quote(proc->Sources().GdbSpelling(file)),
                   [still, arrived, file](std::optional<TReply> table) {
                       if (TProc* again = still(table))
                           again->TakeLineTable(file, table);
                       arrived();
                   });
    });
}

TResult TProc::FirstInstruction(uint64_t at, uint64_t span, int mode, TKernelError failure, mi::TValue& first) {
    if (FWorkAside.Elsewhere())
        return Fail(TKernelError::InvalidRequest, "The debugger is evaluating an expression");
    if (FCodeAbsent.contains(at))
        return Fail(failure, Format("There is no code at %s", AddrToString(GetNativeProcAddr(at))));
    if (mode == 0 || mode == 2) {
        if (const auto found = FInstructions.find(at); found != FInstructions.end()) {
            first = found->second.Description;
            return Ok;
        }
        if (++FInstructionMisses > 1 && ReadInstructions(at, false)) {
            first = FInstructions.at(at).Description;
            return Ok;
        }
    }
    TResult result;
    const auto reply =
        Send(Format("-data-disassemble -s %s -e %s -- %d", Hex(at), Hex(at + span), mode), failure, &result);
    if (!reply)
        return result;
    const mi::TValue* instructions = reply->Result.Results.Find("asm_insns");
    if (!instructions || instructions->Items().empty())
        return Fail(failure, Format("There is no code at %s", AddrToString(GetNativeProcAddr(at))));
    first = instructions->Items().front().second;
    return Ok;
}

TResult TProc::GetSymbol(const TProcAddr& addr, std::string& name, TSymbolKind& kind) {
    mi::TValue first;
    kind = TSymbolKind::None;
    name.clear();
    if (!IsOk(FirstInstruction(GetFlatAddr(addr), 1, 0, TKernelError::InvalidRequest, first)) ||
        first.Get("func-name").empty())
        return Ok;  // An address outside every routine has no name.
    const uint64_t offset = ParseNumber(first.Get("offset")).value_or(0);
    name = offset ? Format("%s+%d", first.Get("func-name"), offset) : first.Get("func-name");
    kind = offset ? TSymbolKind::WithOffset : TSymbolKind::Exact;
    return Ok;
}

TResult TProc::GetProcAddress(const TProcAddr& addr, TProcAddr& start) {
    const uint64_t at = GetFlatAddr(addr);
    mi::TValue first;
    if (const TResult result = FirstInstruction(at, 1, 0, TKernelError::InvalidRequest, first); !IsOk(result))
        return result;
    if (first.Get("func-name").empty())
        return Fail(TKernelError::InvalidRequest, "No routine holds this address");
    start = GetNativeProcAddr(at - ParseNumber(first.Get("offset")).value_or(0));
    return Ok;
}

TResult TProc::GetNativeAddress(const TProcAddr& addr, TProcAddr& native) {
    if (addr.Form != TAddrForm::Flat)
        return Fail(TKernelError::InvalidRequest, "No native code is available");
    native = addr;
    return Ok;
}

TResult TProc::Disassemble(const TProcAddr& addr, std::string& text, uint32_t& size) {
    mi::TValue first;
    // The longest instruction has 15 bytes.
    if (const TResult result = FirstInstruction(GetFlatAddr(addr), 15, 2, TKernelError::MemoryAccess, first);
        !IsOk(result))
        return result;
    text = first.Get("inst");
    const std::string opcodes = first.Get("opcodes");
    size = static_cast<uint32_t>(std::count(opcodes.begin(), opcodes.end(), ' ') + (opcodes.empty() ? 0 : 1));
    if (!size)
        size = 1;
    return Ok;
}

}  // namespace vorn::gdb
