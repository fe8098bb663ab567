/*
 * Builds display lines by walking from one instruction to the next, using the following address
 * stored with each decoded entry. Instruction text comes through the cache, while source lines,
 * labels and intermediate code are asked of the source again on each build.
 */
#include "controls/cpu/DisassemblyLines.h"

#include "base/Format.h"
#include "base/Paths.h"

inline namespace kiriv {

// The reference lasts until the entry is erased or the cache cleared; with caching off, the next
// call overwrites it.
const TDisassemblyCache::TEntry& TDisassemblyCache::Decode(IDisassemblySource& source, TCpuAddress address) {
    if (FEnabled)
        if (const auto found = FEntries.find(address); found != FEntries.end())
            return found->second;
    TCpuAddress next = address;
    std::string text = source.Disassemble(next);
    if (next == address)  // a source that did not move on would show the same line for ever
        ++next;
    if (!FEnabled) {
        FUncached = {std::move(text), next};
        return FUncached;
    }
    return FEntries[address] = {std::move(text), next};
}

std::vector<TDisassemblyLine> BuildDisassemblyLines(IDisassemblySource& source, TDisassemblyCache& cache,
                                                    TCpuAddress top, size_t count, TDisassemblyOptions options) {
    using TKind = TDisassemblyLine::TKind;
    std::vector<TDisassemblyLine> lines;
    TCpuAddress address = top, previous = 0;
    // The count is checked only between instructions, so the result can run over: a count of 1
    // with a source line and a label gives 3 lines.
    while (lines.size() < count) {
        // A top address in the middle of a source line's code gets no source line above it.
        if (options.MixedSource)
            if (const auto line = source.FindSourceLine(address);
                line && line->LineAddress == address && line->Pos.Line > 0) {
                const std::string text = source.SourceText(line->Pos).value_or("");
                lines.push_back({TKind::Source, address,
                                 Format("%s.%u: %s", ExtractFileName(source.FileName(line->Pos)), line->Pos.Line, text)});
            }
        if (const auto label = source.Label(address))
            lines.push_back({TKind::Label, address, *label + ":"});
        if (options.ShowAdditional)
            for (std::string& text : source.AdditionalLines(address, previous))
                lines.push_back({TKind::Additional, address, std::move(text)});
        const TDisassemblyCache::TEntry& entry = cache.Decode(source, address);
        lines.push_back({TKind::Instruction, address, entry.Text});
        previous = address;
        if (entry.Next < address)  // the end of the address space
            break;
        address = entry.Next;
    }
    return lines;
}

}  // namespace kiriv
