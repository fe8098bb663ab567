#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// Where a routine keeps its frame at one of its addresses, as its frame record says: the frame's canonical address
/// (the stack pointer before the call) is a register plus an offset, and the return address and the caller's frame
/// pointer are kept at offsets from it.
struct TFrameRule {
    /// The register that the canonical frame address is counted from: StackPointer or FramePointer.
    int CfaRegister = 0;
    int64_t CfaOffset = 0;
    /// Where the return address is kept; none in the outermost frame, which returns nowhere.
    std::optional<int64_t> ReturnAt;
    /// Where the caller's frame pointer is kept; none where the routine leaves it as it was.
    std::optional<int64_t> FramePointerAt;

    static constexpr int FramePointer = 6, StackPointer = 7, ReturnColumn = 16;
};

/// The registers that a walk of the stack goes on from.
struct TFrameRegisters {
    uint64_t Pc = 0, Sp = 0, Bp = 0;
    /// The frame stands in a call that it made, Pc where the call returns to, which may be past the routine's end.
    bool Calling = false;
};

/// The frame records of a program file's frame section, ".debug_frame", by the addresses that they cover. fpc lays
/// the run-time library's records out with four bytes before each routine's address, which a reader of the format
/// takes for half of it: each record is read in both forms and taken in the one whose range lies in the file's code.
/// Records that use expressions, or that cover no code, are left out; those that cover one another are all kept,
/// and the first that covers an address tells.
/// fpc's records of routines without a frame pointer count the stack that the routine reserves but not the registers
/// that it pushes first: there the routine's own first instructions tell how far its frame reaches. A walk takes a
/// word for a return address only where a call ends just before it.
class TFrameTable {
public:
    struct TCode {
        uint64_t Begin = 0, End = 0;
        /// Its instructions, as the file holds them.
        std::string Bytes;
    };

    /// The records of a frame section whose file has its code at `code`, loaded `bias` bytes on from there.
    TFrameTable(std::string_view section, std::vector<TCode> code, uint64_t bias = 0);
    TFrameTable() = default;

    bool Empty() const { return FRecords.empty(); }
    /// Whether an address lies in the file's code.
    bool InCode(uint64_t at) const;
    /// Where the routine that holds an address keeps its frame there; none where no record covers it or its
    /// record cannot be followed.
    std::optional<TFrameRule> RuleAt(uint64_t at) const;

    /// The return addresses of the frames that call the innermost one, outwards, as far as the records reach and
    /// the stack can be read, at most `limit`: each read where the callee's record keeps it, and in the file's code.
    std::vector<uint64_t> Walk(TFrameRegisters innermost, const std::function<std::optional<uint64_t>(uint64_t)>& word,
                               size_t limit) const;
    /// The same walk with each caller's registers as it stands in its call: where it returns to, its stack pointer
    /// (its callee's canonical frame address) and its frame pointer.
    std::vector<TFrameRegisters> WalkFrames(TFrameRegisters innermost,
                                            const std::function<std::optional<uint64_t>(uint64_t)>& word,
                                            size_t limit) const;

private:
    struct TCommon {
        uint64_t CodeAlign = 1;
        int64_t DataAlign = 1;
        uint64_t ReturnColumn = TFrameRule::ReturnColumn;
        /// Where its initial instructions stand in the section.
        size_t Initial = 0, InitialEnd = 0;
    };
    struct TRecord {
        uint64_t Begin = 0, End = 0;
        size_t Common = 0;
        size_t Instructions = 0, InstructionsEnd = 0;
    };
    std::optional<TFrameRule> Run(const TRecord& record, uint64_t at) const;
    /// The stack that a routine without a frame pointer has taken by `at`, as its first instructions tell: what it
    /// pushed and reserved; none where it sets up a frame pointer, which its record then tells of.
    std::optional<int64_t> TakenBy(uint64_t begin, uint64_t at) const;
    /// Whether a call instruction ends at an address.
    bool AfterCall(uint64_t at) const;
    /// The file's bytes of code from an address on, at most `count`; fewer where its section ends.
    std::string_view CodeAt(uint64_t at, size_t count) const;

    std::vector<TCode> FCode;
    std::vector<TCommon> FCommons;
    /// By their first address.
    std::vector<TRecord> FRecords;
    /// The section that the records' instructions point into.
    std::string FSection;
};

/// The frame table of an ELF file's ".debug_frame", loaded `bias` bytes on from its own addresses; an empty one
/// where it has none or cannot be read.
TFrameTable ReadFrameTable(const std::string& fileName, uint64_t bias = 0);

}  // namespace vorn
