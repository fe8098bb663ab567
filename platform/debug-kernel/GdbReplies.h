#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "debug-kernel/GdbLink.h"

// gdb's answers that more than one part of the kernel reads, each read in one place: its numbers, the source line
// that a frame, a stop or a disassembled line names, the instructions of a disassembly and the depth of a thread's
// stack.
namespace vorn::gdb {

/// gdb's "0x…" or decimal text as a number, up to a blank or a "<" that names what is there ("0x401090 <main>").
std::optional<uint64_t> ParseNumber(std::string_view text);

/// The system's id of a thread from gdb's "target-id": "Thread 0x7ffff7d8a740 (LWP 123)" of a program linked with
/// the threads library, "LWP 123" or "process 123". None for any other form, whatever text follows the id.
std::optional<uint32_t> OsThreadIdOf(std::string_view targetId);

/// A source line as gdb names it: the file's full name as gdb spells it, and the line. An empty name where there is
/// none.
struct TSourceLine {
    std::string FullName;
    uint32_t Line = 0;

    bool operator==(const TSourceLine&) const = default;
};

/// The line that a tuple of gdb's names with its "fullname" and "line": a frame, a stop's frame, a line of a
/// disassembly. None where it names no file, or line 0, which ends a routine's code.
TSourceLine SourceLineOf(const mi::TValue& tuple);

/// The name that gdb says it finds in no scope of the frame ("No symbol \"Level\" in current context."); empty for
/// any other error.
std::string MissingSymbolOf(std::string_view error);

/// The address of the frame that a stop names; none where it names no frame or no address.
std::optional<uint64_t> StopAddressOf(const mi::TValue& results);

/// One instruction of a disassembly and the source line whose code holds it.
struct TDisassembled {
    uint64_t Address = 0;
    /// gdb's description of it (address, func-name, offset, opcodes, inst), inside the answer read.
    const mi::TValue* Description = nullptr;
    TSourceLine Line;
};

/// The instructions of an answer to -data-disassemble in any of its modes, in the order that gdb gives them, each with
/// the line that holds it: lines that gdb lists without code give none. Nothing for a refusal; an instruction without
/// an address is passed over. The descriptions point into the reply, which outlives them.
std::vector<TDisassembled> ReadDisassembly(const TReply& reply);

/// The bytes of an answer to -data-read-memory-bytes from its start on, up to `count`: only what can be read from the
/// start counts.
std::vector<uint8_t> BytesFromStart(const TReply& reply, uint32_t count);

/// The number of frames in an answer to -stack-info-depth; 0 where gdb could not tell, or has gone.
size_t StackDepthOf(const std::optional<TReply>& reply);

}  // namespace vorn::gdb
