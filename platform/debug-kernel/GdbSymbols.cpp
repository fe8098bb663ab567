/*
 * Answers where source lines and machine code meet, from the line tables that gdb sends for each
 * source file and from its disassembly. TLinkUnits keeps one sorted table per file name, filled
 * either by a blocking request in LineTable or by a posted one in WhenLineTableKnown, both through
 * TakeLineTable. TProc's queries turn a position into a file name, or an address into its line,
 * and then search that table. Symbol, routine start and instruction text come from the first
 * instruction disassembled at the address and need no table.
 */
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "debug-kernel/DwarfUnits.h"
#include "debug-kernel/ElfImage.h"
#include "debug-kernel/GdbKernel.h"

// Source lines and symbols: line tables, the source line of an address, and what routine holds one.
namespace vorn::gdb {

uint32_t TLineTable::LineAt(uint64_t at) const {
    const auto after = std::upper_bound(Entries.begin(), Entries.end(), at,
                                        [](uint64_t pc, const TEntry& entry) { return pc < entry.Pc; });
    return after == Entries.begin() ? 0 : std::prev(after)->Line;
}

// True where an entry starts exactly at the address; an address inside a line's code gives false.
bool TLineTable::Begins(uint64_t at) const {
    const auto found = std::lower_bound(Entries.begin(), Entries.end(), at,
                                        [](const TEntry& entry, uint64_t pc) { return entry.Pc < pc; });
    return found != Entries.end() && found->Pc == at;
}

const TLineTable& TLinkUnits::LineTable(const std::string& fullName) {
    // Not read meanwhile, and so not kept as empty; one read before answers once the work's thread has finished.
    static const TLineTable none;
    const bool aside = FProc.FWorkAside.Elsewhere();
    if (aside && !FProc.FWorkAside.Done())
        return none;
    // This lookup has to come before the second test of aside: it lets a known table answer after
    // the work has finished, while an unknown one is still not requested.
    if (const auto found = FLineTables.find(fullName); found != FLineTables.end())
        return found->second;
    if (aside)
        return none;
    TakeLineTable(fullName, FProc.Send(FProc.FSources.LineTableCommand(fullName)));
    return FLineTables[fullName];
}

// A missing or failed reply still leaves an empty table under the name, which counts as known from
// then on and is not requested again by LineTable.
void TLinkUnits::TakeLineTable(const std::string& fullName, const std::optional<TReply>& reply) {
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
    // Stable, because several entries may share an address: gdb's order among them decides which
    // is last, and that one is what LineAt and FindSourceLine pick.
    std::stable_sort(table.Entries.begin(), table.Entries.end(),
                     [](const auto& a, const auto& b) { return a.Pc < b.Pc; });
}

// The first unit that lists the file wins. Index 0 means that a unit does not have it, and a
// default position means that none does.
TCodePos TLinkUnits::PosOf(std::string_view fullName, uint32_t line) const {
    for (const auto& unit : FUnits)
        if (const uint32_t index = unit->IndexOfFullName(fullName))
            return {index, line, unit->GetId()};
    return {};
}

TResult TProc::FindSourceLine(const TProcAddr& addr, TProcAddr& lineStart, uint32_t& lineSize, TCodePos& pos) {
    pos = {};
    const uint64_t at = GetFlatAddr(addr);
    if (FWorkAside.Elsewhere()) {
        // Once the work's thread has finished, a line read at the stop, in a table that is known, answers from
        // there; whatever would need gdb is refused until the work's answer is told.
        const TInstructionCache::TLine* line = FWorkAside.Done() ? FCode.LineOf(at) : nullptr;
        // A line without a file name is let through, since it ends in the no-source answer below
        // before any table is needed.
        if (!line || (!line->FullName.empty() && !FLinkUnits.KnownLineTable(FSources.SourceName(line->FullName))))
            return Fail(TKernelError::InvalidRequest, "The debugger is evaluating an expression");
    }
    TInstructionCache::TLine known;
    if (const TResult result = FCode.SourceLine(at, known); !IsOk(result))
        return result;
    if (known.FullName.empty())
        return Fail(TKernelError::StepFromNoSource, "There is no source line at this address");
    const std::string& gdbName = known.FullName;
    const uint32_t lineNo = known.Line;
    const std::string fullName = FSources.SourceName(gdbName);
    const auto& entries = FLinkUnits.LineTable(fullName).Entries;
    // The line's code is the run of the table up to the address, to the next entry of another line.
    auto next = std::upper_bound(entries.begin(), entries.end(), at,
                                 [](uint64_t value, const auto& entry) { return value < entry.Pc; });
    // The table is empty or starts above the address; std::prev below would step before its
    // beginning.
    if (next == entries.begin())
        return Fail(TKernelError::StepFromNoSource, "There is no source line at this address");
    auto start = std::prev(next);
    while (start != entries.begin() && std::prev(start)->Line == start->Line && std::prev(start)->Pc < start->Pc)
        --start;
    while (next != entries.end() && next->Line == start->Line)
        ++next;
    lineStart = GetNativeProcAddr(start->Pc);
    // The last run of the table has no following entry to tell its end, so it gets the smallest
    // size, 1.
    lineSize = next == entries.end() ? 1 : static_cast<uint32_t>(next->Pc - start->Pc);
    // The instruction's own line takes precedence; the table's line stands in where that is 0.
    pos = FLinkUnits.PosOf(fullName, lineNo ? lineNo : start->Line);
    return Ok;
}

std::string TLinkUnits::FullNameOf(const TCodePos& pos) const {
    TLinkUnit* unit = Find(pos.SymtabNo);
    return unit ? unit->FullName(pos.FileIndex) : std::string();
}

TResult TProc::GetLineCodes(const TCodePos& pos, std::vector<TProcAddr>& starts) {
    starts.clear();
    const std::string fullName = FLinkUnits.FullNameOf(pos);
    if (fullName.empty())
        return Fail(TKernelError::InvalidRequest, "There is no such source file");
    const auto& entries = FLinkUnits.LineTable(fullName).Entries;
    // Runs can begin at the same address when another line's entry lies between them there;
    // comparing with the last start keeps that address from being listed twice.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Line == pos.LineNo && (i == 0 || entries[i - 1].Line != pos.LineNo) &&
            (starts.empty() || GetFlatAddr(starts.back()) != entries[i].Pc))
            starts.push_back(GetNativeProcAddr(entries[i].Pc));
    return Ok;
}

TResult TProc::GetSourceLines(const TCodePos& pos, std::vector<uint32_t>& lines) {
    lines.clear();
    const std::string fullName = FLinkUnits.FullNameOf(pos);
    if (fullName.empty())
        return Fail(TKernelError::InvalidRequest, "There is no such source file");
    // The set both sorts the lines and removes repeats, as a line may have many entries.
    std::set<uint32_t> found;
    for (const auto& entry : FLinkUnits.LineTable(fullName).Entries)
        if (entry.Line >= pos.LineNo)
            found.insert(entry.Line);
    lines.assign(found.begin(), found.end());
    return Ok;
}

// True means that GetSourceLines can be called at once and ready is dropped; false means that
// ready is kept until the table's request is answered.
bool TProc::PrepareSourceLines(const TCodePos& pos, std::function<void()> ready) {
    const std::string fullName = FLinkUnits.FullNameOf(pos);
    // An unknown file or a dead link would bring no table, so there is nothing to wait for.
    if (fullName.empty() || FLinkUnits.KnownLineTable(fullName) || !LinkAlive())
        return true;
    FLinkUnits.WhenLineTableKnown(fullName, std::move(ready));
    return false;
}

void TLinkUnits::WhenLineTableKnown(const std::string& fullName, std::function<void()> then) {
    if (FLineTables.contains(fullName) || !FProc.LinkAlive())
        return then();
    auto& waiters = FLineTableWaiters[fullName];
    waiters.push_back(std::move(then));
    // The first waiter's request serves all who join before its answer comes.
    if (waiters.size() > 1)
        return;
    // A table does not change while the program stands still or runs: what comes is kept whenever it comes.
    FProc.Post(FProc.FSources.LineTableCommand(fullName),
               [owner = TWeak<TProc>(&FProc), fullName](std::optional<TReply> reply) {
                   TProc* proc = owner.Get();
                   if (!proc)
                       return;
                   // Without a reply nothing is recorded, so the table can be requested again
                   // later; the waiters are told all the same.
                   if (reply)
                       proc->Units().TakeLineTable(fullName, reply);
                   const auto found = proc->Units().FLineTableWaiters.find(fullName);
                   if (found == proc->Units().FLineTableWaiters.end())
                       return;
                   // The list is taken out of the map before the calls, because a waiter may ask
                   // for a table again and so change the map.
                   const auto waiting = std::move(found->second);
                   proc->Units().FLineTableWaiters.erase(found);
                   for (const auto& waiter : waiting)
                       if (waiter)
                           Guarded(waiter);
               });
}

// Null means not read yet, unlike a table that was read and is empty. This asks nothing of gdb.
const TLineTable* TLinkUnits::KnownLineTable(const std::string& fullName) const {
    const auto found = FLineTables.find(fullName);
    return found == FLineTables.end() ? nullptr : &found->second;
}

// Offset 18 in routine Foo gives "Foo+18" and WithOffset, offset 0 gives "Foo" and Exact. A failed
// read is also reported as Ok, with an empty name and None.
TResult TProc::GetSymbol(const TProcAddr& addr, std::string& name, TSymbolKind& kind) {
    mi::TValue first;
    kind = TSymbolKind::None;
    name.clear();
    if (!IsOk(FCode.FirstInstruction(GetFlatAddr(addr), 1, 0, TKernelError::InvalidRequest, first)) ||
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
    if (const TResult result = FCode.FirstInstruction(at, 1, 0, TKernelError::InvalidRequest, first); !IsOk(result))
        return result;
    if (first.Get("func-name").empty())
        return Fail(TKernelError::InvalidRequest, "No routine holds this address");
    // The routine's start is the address less its offset in the routine: 0x401012 at offset 18
    // gives 0x401000.
    start = GetNativeProcAddr(at - ParseNumber(first.Get("offset")).value_or(0));
    return Ok;
}

// A flat address is already native and is passed through unchanged; other forms are refused.
TResult TProc::GetNativeAddress(const TProcAddr& addr, TProcAddr& native) {
    if (addr.Form != TAddrForm::Flat)
        return Fail(TKernelError::InvalidRequest, "No native code is available");
    native = addr;
    return Ok;
}

TResult TProc::Disassemble(const TProcAddr& addr, std::string& text, uint32_t& size) {
    mi::TValue first;
    // The longest instruction has 15 bytes.
    if (const TResult result = FCode.FirstInstruction(GetFlatAddr(addr), 15, 2, TKernelError::MemoryAccess, first);
        !IsOk(result))
        return result;
    text = first.Get("inst");
    const std::string opcodes = first.Get("opcodes");
    // The opcode bytes are separated by spaces, so "48 89 e5" has two spaces and a size of 3.
    size = static_cast<uint32_t>(std::count(opcodes.begin(), opcodes.end(), ' ') + (opcodes.empty() ? 0 : 1));
    // Without opcodes the size is still 1, so that a caller who advances by it moves on.
    if (!size)
        size = 1;
    return Ok;
}

}  // namespace vorn::gdb
