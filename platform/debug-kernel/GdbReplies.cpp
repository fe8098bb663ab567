/*
 * Turns the text and result trees of gdb's replies into plain values: numbers, thread ids, source
 * lines, disassembly, stack depth and memory bytes. The functions keep no state and send nothing
 * to gdb. Most of them go through ParseNumber, so what it accepts decides what they accept. Input
 * that does not fit comes back as an empty optional, string or list, or as zero, and not as an
 * exception thrown here.
 */
#include "debug-kernel/GdbReplies.h"

#include <algorithm>

#include "base/Text.h"

namespace vorn::gdb {

std::optional<uint64_t> ParseNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // Cuts off what gdb adds after a number, so "0x401000 <main+4>" is read as 0x401000. Without
    // such a tail, end is npos and the whole text stays.
    const size_t end = text.find_first_of(" <");
    text = text.substr(0, end);
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    // gdb writes hexadecimal as "0x1f", Pascal as "$1F".
    const bool hex = text.starts_with("0x") || text.starts_with("$");
    const std::string_view digits = hex ? text.substr(text.front() == '$' ? 1 : 2) : text;
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits) {
        // Setting bit 0x20 lowers a letter's case, so 'F' and 'f' both give 15 and "$1F" becomes 1
        // * 16 + 15 = 31. Anything else, a minus sign included, gives -1 and refuses the whole
        // text.
        const int digit = IsDigit(c) ? c - '0' : hex && IsHexDigit(c) ? (c | 0x20) - 'a' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
    }
    return value;
}

// Takes "Thread 0x7f00 (LWP 4242)", "LWP 4242" and "process 4242", each giving 4242.
std::optional<uint32_t> OsThreadIdOf(std::string_view targetId) {
    constexpr std::string_view Thread = "Thread ", Lwp = "LWP ", Process = "process ";
    std::string_view id;
    if (targetId.starts_with(Thread)) {
        // The thread library's handle, then the id in parentheses.
        const size_t open = targetId.find(" (", Thread.size());
        if (open == targetId.npos || !targetId.substr(open + 2).starts_with(Lwp))
            return std::nullopt;
        id = targetId.substr(open + 2 + Lwp.size());
        const size_t close = id.find(')');
        if (close == id.npos)
            return std::nullopt;
        id = id.substr(0, close);
    } else if (targetId.starts_with(Lwp)) {
        id = targetId.substr(Lwp.size());
    } else if (targetId.starts_with(Process)) {
        id = targetId.substr(Process.size());
    } else {
        return std::nullopt;
    }
    id = id.substr(0, id.find(' '));
    // gdb writes the id in decimal.
    const auto number =
        id.empty() || !std::ranges::all_of(id, [](char c) { return IsDigit(c); }) ? std::nullopt : ParseNumber(id);
    if (!number || *number == 0 || *number > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(*number);
}

std::string MissingSymbolOf(std::string_view error) {
    constexpr std::string_view Before = "No symbol \"", After = "\" in current context.";
    // The two patterns could share one quote, as in a message with no name between them. The size
    // test rules that out, along with an empty name, and keeps the subtraction below from
    // wrapping.
    if (!error.starts_with(Before) || !error.ends_with(After) || error.size() <= Before.size() + After.size())
        return {};
    return std::string(error.substr(Before.size(), error.size() - Before.size() - After.size()));
}

TSourceLine SourceLineOf(const mi::TValue& tuple) {
    std::string fullName = tuple.Get("fullname");
    const uint64_t line = ParseNumber(tuple.Get("line")).value_or(0);
    if (fullName.empty() || line == 0)
        return {};
    return {std::move(fullName), static_cast<uint32_t>(line)};
}

std::optional<uint64_t> StopAddressOf(const mi::TValue& results) {
    const mi::TValue* frame = results.Find("frame");
    return frame ? ParseNumber(frame->Get("addr")) : std::nullopt;
}

// Each entry points at its tuple inside the reply instead of copying it, so the reply must outlive
// the result.
std::vector<TDisassembled> ReadDisassembly(const TReply& reply) {
    std::vector<TDisassembled> instructions;
    const mi::TValue* items = reply.Done() ? reply.Result.Results.Find("asm_insns") : nullptr;
    if (!items)
        return instructions;
    const auto take = [&](const mi::TValue& instruction, const TSourceLine& line) {
        if (const auto address = ParseNumber(instruction.Get("address")))
            instructions.push_back({*address, &instruction, line});
    };
    // The source-centric modes give lines, each with the instructions of its code; the others instructions alone.
    for (const auto& [kind, item] : items->Items())
        if (kind == "src_and_asm_line") {
            const TSourceLine line = SourceLineOf(item);
            if (const mi::TValue* code = item.Find("line_asm_insn"))
                for (const auto& [name, instruction] : code->Items())
                    take(instruction, line);
        } else {
            take(item, {});
        }
    return instructions;
}

// Zero also stands for no reply, an error reply or a depth that is not a number.
size_t StackDepthOf(const std::optional<TReply>& reply) {
    return reply && reply->Done() ? ParseNumber(reply->Result.Results.Get("depth")).value_or(0) : 0;
}

std::vector<uint8_t> BytesFromStart(const TReply& reply, uint32_t count) {
    std::vector<uint8_t> read;
    if (const mi::TValue* blocks = reply.Result.Results.Find("memory"))
        for (const auto& [name, block] : blocks->Items()) {
            // Blocks must follow on without a gap: after 16 bytes from offset 0, a block at offset
            // 32 ends the reading. An unreadable offset compares unequal and ends it too.
            if (ParseNumber(block.Get("offset")) != read.size())
                break;
            const auto bytes = HexToBytes(block.Get("contents"));
            if (!bytes)
                break;
            // With count 20 and 16 bytes read, only 4 are taken from the next block. The size
            // never passes count, so the difference cannot wrap.
            const size_t take = std::min<size_t>(bytes->size(), count - read.size());
            read.insert(read.end(), bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(take));
            if (read.size() == count)
                break;
        }
    return read;
}

}  // namespace vorn::gdb
