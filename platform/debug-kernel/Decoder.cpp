/*
 * Turns the bytes of one machine instruction into text, a length and the address it refers to,
 * with Zydis doing the decoding and formatting. DecodeInstruction decodes first, then goes through
 * the operands for a jump target or a memory address, and last settles whether a conditional
 * branch will be taken. RegisterContext and Taken translate the caller's registers for those last
 * two steps and are called just when registers are passed. Nothing is kept between calls.
 */
#include "debug-kernel/Decoder.h"

#include <Zydis/Zydis.h>

namespace vorn {
namespace {

// Masks for the x86 flags register: the zero flag is bit 6, so 0x40.
constexpr uint64_t CarryFlag = 1u << 0, ParityFlag = 1u << 2, ZeroFlag = 1u << 6, SignFlag = 1u << 7,
                   OverflowFlag = 1u << 11;

/// Whether the branch is taken with these flags and this counter; nothing for an unconditional one.
std::optional<bool> Taken(ZydisMnemonic mnemonic, uint64_t flags, uint64_t counter) {
    const bool cf = flags & CarryFlag, pf = flags & ParityFlag, zf = flags & ZeroFlag, sf = flags & SignFlag,
               of = flags & OverflowFlag;
    switch (mnemonic) {
        case ZYDIS_MNEMONIC_JB: return cf;
        case ZYDIS_MNEMONIC_JNB: return !cf;
        case ZYDIS_MNEMONIC_JZ: return zf;
        case ZYDIS_MNEMONIC_JNZ: return !zf;
        case ZYDIS_MNEMONIC_JBE: return cf || zf;
        case ZYDIS_MNEMONIC_JNBE: return !cf && !zf;
        case ZYDIS_MNEMONIC_JS: return sf;
        case ZYDIS_MNEMONIC_JNS: return !sf;
        case ZYDIS_MNEMONIC_JP: return pf;
        case ZYDIS_MNEMONIC_JNP: return !pf;
        case ZYDIS_MNEMONIC_JO: return of;
        case ZYDIS_MNEMONIC_JNO: return !of;
        // Signed comparisons need sign and overflow together: the lowest 32-bit integer less 1
        // leaves 0x7fffffff, sign clear but overflow set, so sf != of still says less. The
        // unsigned ones (JB, JBE) look at carry instead.
        case ZYDIS_MNEMONIC_JL: return sf != of;
        case ZYDIS_MNEMONIC_JNL: return sf == of;
        case ZYDIS_MNEMONIC_JLE: return zf || sf != of;
        case ZYDIS_MNEMONIC_JNLE: return !zf && sf == of;
        case ZYDIS_MNEMONIC_JRCXZ: return counter == 0;
        // Only the low half counts: with 0x100000000 in RCX this one jumps and JRCXZ does not.
        case ZYDIS_MNEMONIC_JECXZ: return static_cast<uint32_t>(counter) == 0;
        // The instruction lowers the counter before testing it, while counter here is the value
        // before: 1 becomes 0 and falls through, 0 wraps round and jumps.
        case ZYDIS_MNEMONIC_LOOP: return counter != 1;
        case ZYDIS_MNEMONIC_LOOPE: return counter != 1 && zf;
        case ZYDIS_MNEMONIC_LOOPNE: return counter != 1 && !zf;
        default: return std::nullopt;
    }
}

ZydisRegisterContext RegisterContext(const TContext& context, uint64_t next) {
    // Zeroed first, so a register that the map leaves out reads as 0.
    ZydisRegisterContext registers{};
    const std::pair<ZydisRegister, TRegister> map[] = {
        {ZYDIS_REGISTER_RAX, TRegister::RAX}, {ZYDIS_REGISTER_RBX, TRegister::RBX},
        {ZYDIS_REGISTER_RCX, TRegister::RCX}, {ZYDIS_REGISTER_RDX, TRegister::RDX},
        {ZYDIS_REGISTER_RSI, TRegister::RSI}, {ZYDIS_REGISTER_RDI, TRegister::RDI},
        {ZYDIS_REGISTER_RBP, TRegister::RBP}, {ZYDIS_REGISTER_RSP, TRegister::RSP},
        {ZYDIS_REGISTER_R8, TRegister::R8},   {ZYDIS_REGISTER_R9, TRegister::R9},
        {ZYDIS_REGISTER_R10, TRegister::R10}, {ZYDIS_REGISTER_R11, TRegister::R11},
        {ZYDIS_REGISTER_R12, TRegister::R12}, {ZYDIS_REGISTER_R13, TRegister::R13},
        {ZYDIS_REGISTER_R14, TRegister::R14}, {ZYDIS_REGISTER_R15, TRegister::R15},
    };
    for (const auto& [zydis, ours] : map)
        registers.values[zydis] = context[ours];
    // Addresses relative to the instruction pointer count from the next instruction.
    registers.values[ZYDIS_REGISTER_RIP] = next;
    return registers;
}

}  // namespace

std::optional<TInstruction> DecodeInstruction(std::span<const uint8_t> bytes, uint64_t address,
                                              const TContext* registers) {
    ZydisDecoder decoder;
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
    ZydisDecodedInstruction decoded;
    ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
    if (!ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, bytes.data(), bytes.size(), &decoded, operands)))
        return std::nullopt;
    ZydisFormatter formatter;
    ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_INTEL);
    char text[256];
    ZydisFormatterFormatInstruction(&formatter, &decoded, operands, decoded.operand_count_visible, text, sizeof text,
                                    address, nullptr);
    TInstruction instruction;
    instruction.Address = GetNativeProcAddr(address);
    instruction.Size = decoded.length;
    instruction.Text = text;
    const bool branch = decoded.meta.category == ZYDIS_CATEGORY_COND_BR ||
                        decoded.meta.category == ZYDIS_CATEGORY_UNCOND_BR ||
                        decoded.meta.category == ZYDIS_CATEGORY_CALL;
    const ZydisRegisterContext context =
        registers ? RegisterContext(*registers, address + decoded.length) : ZydisRegisterContext{};
    // Hidden operands, such as the stack slot that a push writes, lie past the visible count and
    // are passed over.
    for (unsigned i = 0; i < decoded.operand_count_visible; ++i) {
        const ZydisDecodedOperand& operand = operands[i];
        ZyanU64 target = 0;
        // A two-byte jump at 0x1000 with displacement 5 gives 0x1000 + 2 + 5 = 0x1007.
        if (operand.type == ZYDIS_OPERAND_TYPE_IMMEDIATE && operand.imm.is_relative) {
            if (ZYAN_SUCCESS(ZydisCalcAbsoluteAddress(&decoded, &operand, address, &target))) {
                instruction.Operand = GetNativeProcAddr(target);
                if (branch)
                    instruction.BranchTarget = instruction.Operand;
            }
        } else if (operand.type == ZYDIS_OPERAND_TYPE_MEMORY && operand.mem.type == ZYDIS_MEMOP_TYPE_MEM) {
            // An address counted from the next instruction needs no registers: a seven-byte load
            // at 0x1000 with displacement 0x10 reads 0x1000 + 7 + 0x10 = 0x1017. With a general
            // register as base, the operand is left out unless registers are given.
            const bool relative = operand.mem.base == ZYDIS_REGISTER_RIP || operand.mem.base == ZYDIS_REGISTER_NONE;
            if ((registers || relative) &&
                ZYAN_SUCCESS(ZydisCalcAbsoluteAddressEx(&decoded, &operand, address, &context, &target))) {
                instruction.Operand = GetNativeProcAddr(target);
                instruction.Memory = true;
            }
        }
    }
    if (decoded.meta.category == ZYDIS_CATEGORY_COND_BR) {
        instruction.Conditional = true;
        // Without registers the branch is still marked conditional, but WillBranch keeps its
        // default. A mnemonic that Taken does not list counts as not taken.
        if (registers)
            instruction.WillBranch =
                Taken(decoded.mnemonic, (*registers)[TRegister::EFLAGS], (*registers)[TRegister::RCX]).value_or(false);
    }
    return instruction;
}

}  // namespace vorn
