/*
 * Walks a call stack by the frame records in a program's .debug_frame section. ReadFrameTable
 * loads that section and the executable code and hands both to the constructor, which collects the
 * records and shifts their addresses by bias. For a frame, WalkFrames asks RuleAt how to find the
 * caller: RuleAt looks up the record, Run executes its instructions up to the address, and TakenBy
 * corrects a rule based on the stack pointer from the routine's first instructions. A return
 * address read from the stack counts only when InCode and AfterCall both accept it.
 */
#include "debug-kernel/FrameTable.h"

#include <elf.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

namespace vorn {
namespace {

/// Reads the section's numbers in order; once it runs past its end it stays failed and reads zeros.
class TReader {
public:
    // Cutting the view at its end but not at its start keeps positions counted from the start of
    // the section, so that an At() from one reader can start another.
    TReader(std::string_view bytes, size_t at, size_t end) : FBytes(bytes.substr(0, end)), FAt(at) {}

    size_t At() const { return FAt; }
    bool Failed() const { return FFailed; }
    bool AtEnd() const { return FAt >= FBytes.size(); }

    template <class T>
    T Fixed() {
        T value{};
        if (FAt + sizeof value > FBytes.size()) {
            FFailed = true;
            FAt = FBytes.size();
            return value;
        }
        std::memcpy(&value, FBytes.data() + FAt, sizeof value);
        FAt += sizeof value;
        return value;
    }
    // Seven bits a byte, lowest first, the high bit meaning that more follow: 0x90 0x01 is 0x10 +
    // (1 << 7) = 144. Bits past the 64th are dropped, as a shift that far is undefined.
    uint64_t Unsigned() {
        uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = Fixed<uint8_t>();
            if (shift < 64)
                value |= uint64_t(byte & 0x7f) << shift;
            if (!(byte & 0x80) || FFailed)
                return value;
        }
    }
    // Like Unsigned, but bit 0x40 of the last byte is the sign and is spread over the bits above:
    // 0x78 alone is 120 - 128 = -8.
    int64_t Signed() {
        uint64_t value = 0;
        int shift = 0;
        uint8_t byte = 0;
        do {
            byte = Fixed<uint8_t>();
            if (shift < 64)
                value |= uint64_t(byte & 0x7f) << shift;
            shift += 7;
        } while ((byte & 0x80) && !FFailed);
        if (shift < 64 && (byte & 0x40))
            value |= ~uint64_t(0) << shift;
        return static_cast<int64_t>(value);
    }
    std::string_view Text() {
        const size_t end = FBytes.find('\0', FAt);
        if (end == std::string_view::npos) {
            FFailed = true;
            FAt = FBytes.size();
            return {};
        }
        const std::string_view text = FBytes.substr(FAt, end - FAt);
        FAt = end + 1;
        return text;
    }
    void Skip(size_t count) {
        if (FAt + count > FBytes.size())
            FFailed = true;
        FAt = std::min(FAt + count, FBytes.size());
    }

private:
    std::string_view FBytes;
    size_t FAt;
    bool FFailed = false;
};

/// What a register's value in the caller is, as the instructions have said so far.
struct TSaved {
    // Undefined says that the caller's value is lost, which for the return address ends the walk.
    // Unknown says that it is kept in a way Run does not follow, and Run gives up if the return
    // address or the frame pointer ends so.
    enum class TKind { SameValue, Undefined, AtOffset, Unknown } Kind = TKind::SameValue;
    int64_t Offset = 0;
};

// The rule as it stands at one address. A register absent from the map counts as SameValue, since
// operator[] adds a default TSaved for it.
struct TRowState {
    int CfaRegister = TFrameRule::StackPointer;
    int64_t CfaOffset = 0;
    bool CfaKnown = true;
    std::map<uint64_t, TSaved> Registers;
};

// The call frame instructions that a record is made of, by their numbers.
enum TCallFrame : uint8_t {
    Nop = 0x00,
    SetLoc = 0x01,
    AdvanceLoc1 = 0x02,
    AdvanceLoc2 = 0x03,
    AdvanceLoc4 = 0x04,
    OffsetExtended = 0x05,
    RestoreExtended = 0x06,
    Undefined = 0x07,
    SameValue = 0x08,
    Register = 0x09,
    RememberState = 0x0a,
    RestoreState = 0x0b,
    DefCfa = 0x0c,
    DefCfaRegister = 0x0d,
    DefCfaOffset = 0x0e,
    DefCfaExpression = 0x0f,
    Expression = 0x10,
    OffsetExtendedSf = 0x11,
    DefCfaSf = 0x12,
    DefCfaOffsetSf = 0x13,
    ValOffset = 0x14,
    ValOffsetSf = 0x15,
    ValExpression = 0x16,
    // In the high two bits, with an operand in the low six.
    AdvanceLoc = 0x40,
    Offset = 0x80,
    Restore = 0xc0,
};

constexpr uint32_t CommonId32 = 0xffffffff;
constexpr uint64_t CommonId64 = ~uint64_t(0);

}  // namespace

TFrameTable::TFrameTable(std::string_view section, std::vector<TCode> code, uint64_t bias)
    : FCode(std::move(code)), FSection(section) {
    std::map<uint64_t, size_t> commonAt;
    size_t at = 0;
    while (at + 4 <= FSection.size()) {
        TReader header(FSection, at, FSection.size());
        uint64_t length = header.Fixed<uint32_t>();
        // This value is followed by the true length in 64 bits, and the record's id is then 64
        // bits wide as well.
        const bool wide = length == 0xffffffff;
        if (wide)
            length = header.Fixed<uint64_t>();
        // A length past the section's end leaves no place to go on from, so reading ends with the
        // records found so far.
        if (header.Failed() || length > FSection.size() - header.At())
            break;
        const size_t end = header.At() + length;
        const size_t entry = at;
        at = end;
        if (length == 0)
            continue;
        TReader reader(FSection, header.At(), end);
        const uint64_t id = wide ? reader.Fixed<uint64_t>() : reader.Fixed<uint32_t>();
        if (wide ? id == CommonId64 : id == CommonId32) {
            const auto version = reader.Fixed<uint8_t>();
            // An augmentation says how the records that use it are laid out, which this reader does not know.
            if (!reader.Text().empty() || version == 0 || version > 4)
                continue;
            if (version >= 4)
                reader.Skip(2);  // the sizes of an address and of a segment selector
            TCommon common;
            common.CodeAlign = reader.Unsigned();
            common.DataAlign = reader.Signed();
            common.ReturnColumn = version == 1 ? reader.Fixed<uint8_t>() : reader.Unsigned();
            common.Initial = reader.At();
            common.InitialEnd = end;
            if (!reader.Failed()) {
                commonAt[entry] = FCommons.size();
                FCommons.push_back(common);
            }
            continue;
        }
        // A routine's id is the section offset of its common record. That one must have come
        // earlier and been understood, or the routine's record is dropped.
        const auto common = commonAt.find(id);
        if (common == commonAt.end())
            continue;
        // The routine's address where the format has it, or four bytes on, where fpc aligned it: the form whose range
        // lies in the code is the record's.
        for (const size_t gap : {size_t(0), size_t(4)}) {
            TReader range(FSection, reader.At(), end);
            // The second form is tried only when the four bytes skipped are zero, as padding is.
            if (gap && range.Fixed<uint32_t>() != 0)
                break;
            const auto begin = range.Fixed<uint64_t>();
            const auto size = range.Fixed<uint64_t>();
            // The last byte is tested, not the one after it: a routine may end just where its code
            // section ends.
            if (range.Failed() || size == 0 || !InCode(begin) || !InCode(begin + size - 1))
                continue;
            FRecords.push_back({begin, begin + size, common->second, range.At(), end});
            break;
        }
    }
    std::ranges::stable_sort(FRecords, {}, &TRecord::Begin);
    // The shift comes last because the checks above compare unshifted addresses on both sides.
    // With a bias of 0x555555554000 a routine at 0x1000 is then found at 0x555555555000.
    for (auto& each : FCode)
        each.Begin += bias, each.End += bias;
    for (auto& record : FRecords)
        record.Begin += bias, record.End += bias;
}

bool TFrameTable::InCode(uint64_t at) const {
    return std::ranges::any_of(FCode, [at](const TCode& code) { return at >= code.Begin && at < code.End; });
}

std::optional<TFrameRule> TFrameTable::RuleAt(uint64_t at) const {
    // Finds the first record that begins after at; the loop steps back from there to the nearest
    // one that still covers at. With records 0x1000 to 0x1040 and 0x1040 to 0x1080, address 0x1040
    // gets the second, as End is exclusive.
    auto record = std::ranges::upper_bound(FRecords, at, {}, &TRecord::Begin);
    while (record != FRecords.begin()) {
        --record;
        if (at >= record->End)
            continue;
        auto rule = Run(*record, at);
        if (rule && rule->CfaRegister == TFrameRule::StackPointer) {
            // The record may lag behind what the routine has pushed. Nothing from TakenBy means
            // that a frame pointer has been set up while the rule still counts from the stack
            // pointer, and then no rule is given at all.
            const auto taken = TakenBy(record->Begin, at);
            if (!taken)
                return std::nullopt;
            // The call itself left 8 bytes, the return address, and TakenBy adds what the routine
            // took: after push rbx and sub rsp, 32 that is 40 + 8 = 48, which replaces a record's
            // 8. The greater value wins, since the stack pointer can also move after those first
            // instructions, where TakenBy does not look.
            rule->CfaOffset = std::max<int64_t>(rule->CfaOffset, *taken + 8);
        }
        return rule;
    }
    return std::nullopt;
}

// Gives fewer than count bytes near the end of the code and none outside it, so callers have to
// check the size. Addresses are those after the shift by bias.
std::string_view TFrameTable::CodeAt(uint64_t at, size_t count) const {
    for (const auto& code : FCode)
        if (at >= code.Begin && at < code.End && at - code.Begin < code.Bytes.size())
            return std::string_view(code.Bytes).substr(at - code.Begin, count);
    return {};
}

std::optional<int64_t> TFrameTable::TakenBy(uint64_t begin, uint64_t at) const {
    // The instructions that a routine begins with to take its stack: pushes of registers, and a subtraction from
    // the stack pointer or a load of its address less a displacement. The first other instruction ends them.
    const std::string_view code = CodeAt(begin, 96);
    int64_t taken = 0;
    size_t offset = 0;
    // Past the fetched bytes this gives 0, which matches no byte tested for below.
    const auto byte = [&](size_t index) { return index < code.size() ? static_cast<uint8_t>(code[index]) : 0; };
    const auto number = [&](size_t index, size_t size) {
        int64_t value = 0;
        if (index + size > code.size())
            return value;
        if (size == 1)
            value = static_cast<int8_t>(code[index]);
        else {
            int32_t wide = 0;
            std::memcpy(&wide, code.data() + index, sizeof wide);
            value = wide;
        }
        return value;
    };
    // Only instructions that begin before at have run, so at the routine's first address nothing
    // is taken yet.
    while (begin + offset < at && offset < code.size()) {
        const uint8_t first = byte(offset);
        if (first >= 0x50 && first <= 0x57) {
            // While at is the mov itself, only the push has run and still counts as 8 bytes.
            // Beyond it the frame pointer is set, and the count is given up.
            if (first == 0x55 && byte(offset + 1) == 0x48 && byte(offset + 2) == 0x89 && byte(offset + 3) == 0xe5 &&
                begin + offset + 1 < at)
                return std::nullopt;  // push rbp; mov rbp, rsp: a frame pointer
            taken += 8, offset += 1;
        } else if (first == 0x41 && byte(offset + 1) >= 0x50 && byte(offset + 1) <= 0x57) {
            taken += 8, offset += 2;
        } else if (first == 0x48 && byte(offset + 1) == 0x83 && byte(offset + 2) == 0xec) {
            taken += number(offset + 3, 1), offset += 4;
        } else if (first == 0x48 && byte(offset + 1) == 0x81 && byte(offset + 2) == 0xec) {
            taken += number(offset + 3, 4), offset += 7;
        } else if (first == 0x48 && byte(offset + 1) == 0x8d && byte(offset + 2) == 0x64 && byte(offset + 3) == 0x24) {
            // lea rsp, [rsp-40] holds its displacement as 0xd8, that is -40, so taking it away
            // adds 40.
            taken -= number(offset + 4, 1), offset += 5;
        } else if (first == 0x48 && byte(offset + 1) == 0x8d && byte(offset + 2) == 0xa4 && byte(offset + 3) == 0x24) {
            taken -= number(offset + 4, 4), offset += 8;
        } else {
            break;
        }
    }
    return taken;
}

// Whether the bytes before at look like a call. It keeps WalkFrames from taking a word that merely
// points into the code for a return address.
bool TFrameTable::AfterCall(uint64_t at) const {
    // A direct call, five bytes; or an indirect one through a register or memory, of two to seven bytes, whose
    // operand byte names the call.
    if (at >= 5 && CodeAt(at - 5, 1) == "\xe8")
        return true;
    for (const uint64_t size : {2, 3, 4, 6, 7}) {
        if (at < size)
            continue;
        const std::string_view call = CodeAt(at - size, 2);
        // Bits 3 to 5 of the operand byte choose the operation, 2 being a near call: in ff d0,
        // call rax, 0xd0 >> 3 is 26 and 26 & 7 is 2.
        if (call.size() == 2 && static_cast<uint8_t>(call[0]) == 0xff &&
            ((static_cast<uint8_t>(call[1]) >> 3) & 7) == 2)
            return true;
        // With a prefix for the upper registers.
        const std::string_view prefixed = CodeAt(at - size, 3);
        if (prefixed.size() == 3 && (static_cast<uint8_t>(prefixed[0]) & 0xf0) == 0x40 &&
            static_cast<uint8_t>(prefixed[1]) == 0xff && ((static_cast<uint8_t>(prefixed[2]) >> 3) & 7) == 2)
            return true;
    }
    return false;
}

// Plays the common record's instructions and then the record's own until the location passes at;
// the state left is the row for at. Gives nothing when an instruction is not known or is cut
// short, or when the CFA, the return address or the frame pointer is kept in a way that a rule
// cannot express.
std::optional<TFrameRule> TFrameTable::Run(const TRecord& record, uint64_t at) const {
    const TCommon& common = FCommons[record.Common];
    TRowState state, initial;
    std::vector<TRowState> remembered;
    uint64_t location = record.Begin;
    bool reached = false;
    const auto execute = [&](size_t from, size_t to) {
        TReader reader(FSection, from, to);
        while (!reader.AtEnd() && !reader.Failed() && !reached) {
            const auto op = reader.Fixed<uint8_t>();
            const uint8_t operand = op & 0x3f;
            const auto advance = [&](uint64_t delta) {
                location += delta * common.CodeAlign;
                // A row that starts exactly at at still applies. From 0x1000 with a code alignment
                // of 1, steps of 1 and 3 reach 0x1004, and for at 0x1004 reading goes on until the
                // next step.
                reached = location > at;
            };
            const auto saveAt = [&](uint64_t regist, int64_t factored) {
                // Offsets are stored divided by the data alignment: 2 with an alignment of -8 is
                // the word at CFA - 16.
                state.Registers[regist] = {TSaved::TKind::AtOffset, factored * common.DataAlign};
            };
            // 0x86 splits into 0x80, Offset, and register 6. Codes whose top two bits are zero
            // fall through to the second switch, which takes the whole byte.
            switch (op & 0xc0) {
                case AdvanceLoc: advance(operand); continue;
                case Offset: saveAt(operand, static_cast<int64_t>(reader.Unsigned())); continue;
                case Restore: state.Registers[operand] = initial.Registers[operand]; continue;
                default: break;
            }
            switch (op) {
                case Nop: break;
                case SetLoc:
                    location = reader.Fixed<uint64_t>();
                    reached = location > at;
                    break;
                case AdvanceLoc1: advance(reader.Fixed<uint8_t>()); break;
                case AdvanceLoc2: advance(reader.Fixed<uint16_t>()); break;
                case AdvanceLoc4: advance(reader.Fixed<uint32_t>()); break;
                case OffsetExtended: {
                    const uint64_t regist = reader.Unsigned();
                    saveAt(regist, static_cast<int64_t>(reader.Unsigned()));
                    break;
                }
                case OffsetExtendedSf: {
                    const uint64_t regist = reader.Unsigned();
                    saveAt(regist, reader.Signed());
                    break;
                }
                case RestoreExtended: {
                    const uint64_t regist = reader.Unsigned();
                    state.Registers[regist] = initial.Registers[regist];
                    break;
                }
                case Undefined: state.Registers[reader.Unsigned()] = {TSaved::TKind::Undefined}; break;
                case SameValue: state.Registers[reader.Unsigned()] = {TSaved::TKind::SameValue}; break;
                case Register:
                case ValOffset:
                case ValOffsetSf: {
                    // Kept where this walk does not look for it: known to be unknown.
                    state.Registers[reader.Unsigned()] = {TSaved::TKind::Unknown};
                    if (op == ValOffsetSf)
                        reader.Signed();
                    else
                        reader.Unsigned();
                    break;
                }
                case Expression:
                case ValExpression: {
                    state.Registers[reader.Unsigned()] = {TSaved::TKind::Unknown};
                    reader.Skip(reader.Unsigned());
                    break;
                }
                case RememberState: remembered.push_back(state); break;
                case RestoreState:
                    if (remembered.empty())
                        return false;
                    // Brings back the CFA and the registers together, as they were at the matching
                    // RememberState; the location is not part of it and stays.
                    state = std::move(remembered.back());
                    remembered.pop_back();
                    break;
                case DefCfa:
                    state.CfaRegister = static_cast<int>(reader.Unsigned());
                    state.CfaOffset = static_cast<int64_t>(reader.Unsigned());
                    state.CfaKnown = true;
                    break;
                case DefCfaSf:
                    state.CfaRegister = static_cast<int>(reader.Unsigned());
                    state.CfaOffset = reader.Signed() * common.DataAlign;
                    state.CfaKnown = true;
                    break;
                // The offset stays as it was: after push rbp; mov rbp, rsp the CFA lies the same
                // 16 bytes above either register.
                case DefCfaRegister: state.CfaRegister = static_cast<int>(reader.Unsigned()); break;
                case DefCfaOffset: state.CfaOffset = static_cast<int64_t>(reader.Unsigned()); break;
                case DefCfaOffsetSf: state.CfaOffset = reader.Signed() * common.DataAlign; break;
                case DefCfaExpression:
                    state.CfaKnown = false;
                    reader.Skip(reader.Unsigned());
                    break;
                default:
                    // An instruction of a later format, whose operands cannot be passed over.
                    return false;
            }
        }
        return !reader.Failed();
    };
    if (!execute(common.Initial, common.InitialEnd))
        return std::nullopt;
    // Restore goes back to the state after the common instructions, so it is kept before the
    // record's own run. The location and reached start afresh, as the common part may have moved
    // them.
    initial = state;
    reached = false;
    location = record.Begin;
    if (!execute(record.Instructions, record.InstructionsEnd) || !state.CfaKnown ||
        (state.CfaRegister != TFrameRule::StackPointer && state.CfaRegister != TFrameRule::FramePointer))
        return std::nullopt;
    TFrameRule rule{.CfaRegister = state.CfaRegister, .CfaOffset = state.CfaOffset};
    // An undefined return address leaves ReturnAt empty, and WalkFrames ends there. One that was
    // never saved on the stack gives no rule, as the walk has no register to take it from.
    const TSaved returns = state.Registers[common.ReturnColumn];
    if (returns.Kind == TSaved::TKind::AtOffset)
        rule.ReturnAt = returns.Offset;
    else if (returns.Kind != TSaved::TKind::Undefined)
        return std::nullopt;
    // When the routine has not touched it, FramePointerAt stays empty and WalkFrames hands the
    // same value on to the caller.
    const TSaved frame = state.Registers[TFrameRule::FramePointer];
    if (frame.Kind == TSaved::TKind::AtOffset)
        rule.FramePointerAt = frame.Offset;
    else if (frame.Kind != TSaved::TKind::SameValue)
        return std::nullopt;
    return rule;
}

std::vector<uint64_t> TFrameTable::Walk(TFrameRegisters innermost,
                                        const std::function<std::optional<uint64_t>(uint64_t)>& word,
                                        size_t limit) const {
    std::vector<uint64_t> returns;
    for (const TFrameRegisters& caller : WalkFrames(innermost, word, limit))
        returns.push_back(caller.Pc);
    return returns;
}

std::vector<TFrameRegisters> TFrameTable::WalkFrames(TFrameRegisters innermost,
                                                     const std::function<std::optional<uint64_t>(uint64_t)>& word,
                                                     size_t limit) const {
    std::vector<TFrameRegisters> callers;
    TFrameRegisters frame = innermost;
    // Each turn finds one caller or stops at the first doubt, keeping those found so far. As the
    // CFA has to rise each time, the walk cannot go in circles.
    while (callers.size() < limit) {
        // A caller stands in the call that it made, just before where it returns to.
        const auto rule = RuleAt(frame.Calling ? frame.Pc - 1 : frame.Pc);
        if (!rule || !rule->ReturnAt)
            break;
        // The CFA is the caller's stack pointer once the routine has returned. With Sp 0x7000 and
        // an offset of 48 it is 0x7030, and a ReturnAt of -8 reads the return address at 0x7028.
        const uint64_t cfa = (rule->CfaRegister == TFrameRule::StackPointer ? frame.Sp : frame.Bp) +
                             static_cast<uint64_t>(rule->CfaOffset);
        // The stack grows down: a caller's frame that does not lie above its callee's is none.
        if (cfa <= frame.Sp)
            break;
        const auto returnAddr = word(cfa + static_cast<uint64_t>(*rule->ReturnAt));
        if (!returnAddr || !InCode(*returnAddr) || !AfterCall(*returnAddr))
            break;
        const auto bp =
            rule->FramePointerAt ? word(cfa + static_cast<uint64_t>(*rule->FramePointerAt)) : std::optional(frame.Bp);
        if (!bp)
            break;
        // Calling makes the next lookup step back one byte: a call may be the last instruction of
        // a routine, and the address after it then belongs to the next one.
        frame = {.Pc = *returnAddr, .Sp = cfa, .Bp = *bp, .Calling = true};
        callers.push_back(frame);
    }
    return callers;
}

// Gives an empty table, in which no rule is found, for a file that cannot be read, is no 64-bit
// little-endian ELF file or has no frame records. The bias is what has to be added to the file's
// addresses to get those of the running program.
TFrameTable ReadFrameTable(const std::string& fileName, uint64_t bias) {
    std::ifstream file(fileName, std::ios::binary);
    Elf64_Ehdr header{};
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize < sizeof(Elf64_Shdr))
        return {};
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        file.seekg(static_cast<std::streamoff>(header.e_shoff + uint64_t(i) * header.e_shentsize));
        if (!file.read(reinterpret_cast<char*>(&sections[i]), sizeof(Elf64_Shdr)))
            return {};
    }
    const auto read = [&](const Elf64_Shdr& section) {
        std::string bytes(section.sh_size, '\0');
        file.seekg(static_cast<std::streamoff>(section.sh_offset));
        if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            bytes.clear();
        return bytes;
    };
    // The size is checked before read makes a string of that length; a name table above 1 << 24
    // bytes, 16 MiB, is refused.
    if (header.e_shstrndx >= sections.size() || sections[header.e_shstrndx].sh_size > (uint64_t(1) << 24))
        return {};
    file.seekg(0, std::ios::end);
    const auto size = static_cast<uint64_t>(std::max<std::streamoff>(file.tellg(), 0));
    const std::string names = read(sections[header.e_shstrndx]);
    std::vector<TFrameTable::TCode> code;
    const Elf64_Shdr* frames = nullptr;
    for (const auto& section : sections)
        if (section.sh_name < names.size() && std::string_view(names.c_str() + section.sh_name) == ".debug_frame" &&
            section.sh_type == SHT_PROGBITS)
            frames = &section;
    if (!frames || frames->sh_offset > size || frames->sh_size > size - frames->sh_offset)
        return {};
    // The code is read only for a file that has frame records, as the program has.
    for (const auto& section : sections)
        if ((section.sh_flags & SHF_EXECINSTR) && section.sh_type == SHT_PROGBITS && section.sh_offset <= size &&
            section.sh_size <= size - section.sh_offset)
            code.push_back({section.sh_addr, section.sh_addr + section.sh_size, read(section)});
    return TFrameTable(read(*frames), std::move(code), bias);
}

}  // namespace vorn
