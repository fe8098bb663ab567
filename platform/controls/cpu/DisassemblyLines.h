#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "controls/cpu/CpuValues.h"

inline namespace kiriv {

/// A line of source as the debug information names it.
struct TCPUSourcePos {
    uint32_t FileIndex = 0;
    uint32_t Line = 0;
    uint32_t SymbolTable = 0;
    bool operator==(const TCPUSourcePos&) const = default;
};
constexpr TCPUSourcePos MakeCPUSourcePos(uint32_t fileIndex, uint32_t line, uint32_t symbolTable) {
    return {fileIndex, line, symbolTable};
}

struct TCPUSourceLine {
    /// The first address of the line's code.
    TCpuAddress LineAddress = 0;
    /// Whatever the source passes along with the line.
    int Extra = 0;
    TCPUSourcePos Pos;
};

/// What a disassembly view asks of the debugger. Every answer is for the process as it is now.
class IDisassemblySource {
public:
    virtual ~IDisassemblySource() = default;
    /// The text of the instruction at the address; moves the address past it (by one where nothing decodes).
    virtual std::string Disassemble(TCpuAddress& address) = 0;
    virtual TCpuAddress NextAddress(TCpuAddress address) = 0;
    /// 0 when no earlier instruction can be found.
    virtual TCpuAddress PrevAddress(TCpuAddress address) = 0;
    /// The symbol that starts exactly at the address.
    virtual std::optional<std::string> Label(TCpuAddress) { return {}; }
    virtual std::optional<TCPUSourceLine> FindSourceLine(TCpuAddress) { return {}; }
    virtual std::string FileName(const TCPUSourcePos&) { return {}; }
    /// Nothing when the file's text is not at hand.
    virtual std::optional<std::string> SourceText(const TCPUSourcePos&) { return {}; }
    /// Lines of intermediate code shown above the instruction; `previous` is the instruction above it, or 0.
    virtual std::vector<std::string> AdditionalLines(TCpuAddress, TCpuAddress) { return {}; }
    /// Lines with a breakpoint are coloured.
    virtual bool IsBreakpoint(TCpuAddress) { return false; }
};

struct TDisassemblyLine {
    enum class TKind { Source, Label, Additional, Instruction };
    TKind Kind;
    TCpuAddress Address;
    std::string Text;
};

/// Decoded instructions by address. Off, it keeps nothing.
class TDisassemblyCache {
public:
    struct TEntry {
        std::string Text;
        TCpuAddress Next;
    };

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled) {
        FEnabled = enabled;
        Clear();
    }
    void Clear() { FEntries.clear(); }
    void Invalidate(TCpuAddress address) { FEntries.erase(address); }
    /// Decodes only what is not kept.
    const TEntry& Decode(IDisassemblySource& source, TCpuAddress address);
    size_t Size() const { return FEntries.size(); }

private:
    bool FEnabled = true;
    std::map<TCpuAddress, TEntry> FEntries;
    TEntry FUncached;
};

struct TDisassemblyOptions {
    bool MixedSource = true;
    bool ShowAdditional = false;
};

/// The lines from the instruction at `top` on, until `count` lines are made: source lines before the first
/// instruction of their line, labels, intermediate code, instructions.
std::vector<TDisassemblyLine> BuildDisassemblyLines(IDisassemblySource& source, TDisassemblyCache& cache,
                                                    TCpuAddress top, size_t count, TDisassemblyOptions options);

}  // namespace kiriv
