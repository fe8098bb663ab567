/*
 * Looks up register names, widths and flag fields in fixed tables, and does the masking and
 * shifting behind register and flag values. Registers are indexed by enum value and flags by table
 * row, so the order of both tables matters. The two value classes each keep a current and an
 * earlier copy, and a change is simply a difference between them.
 */
#include "controls/cpu/CpuRegisters.h"

#include "base/Format.h"

inline namespace kiriv {

namespace {

constexpr std::string_view RegisterNames[RegisterCount] = {"RAX", "RBX", "RCX", "RDX", "RSI", "RDI", "RBP", "RSP",
                                                            "RIP", "EFL", "CS",  "DS",  "SS",  "ES",  "FS",  "GS",
                                                            "R8",  "R9",  "R10", "R11", "R12", "R13", "R14", "R15"};

}  // namespace

// IO is the one field two bits wide: mask 0x3000, shift 12.
const std::array<TFlagDescriptor, 17> FlagDescriptors = {{
    {"CF", 1u << 0, 0, "Carry Flag"},
    {"PF", 1u << 2, 2, "Parity Flag"},
    {"AF", 1u << 4, 4, "Auxiliary Carry Flag"},
    {"ZF", 1u << 6, 6, "Zero Flag"},
    {"SF", 1u << 7, 7, "Sign Flag"},
    {"TF", 1u << 8, 8, "Trap Flag"},
    {"IF", 1u << 9, 9, "Interrupt Enable Flag"},
    {"DF", 1u << 10, 10, "Direction Flag"},
    {"OF", 1u << 11, 11, "Overflow Flag"},
    {"IO", 3u << 12, 12, "I/O Privilege Level"},
    {"NF", 1u << 14, 14, "Nested Task"},
    {"RF", 1u << 16, 16, "Resume Flag"},
    {"VM", 1u << 17, 17, "Virtual 8086 Mode"},
    {"AC", 1u << 18, 18, "Alignment Check"},
    {"VF", 1u << 19, 19, "Virtual Interrupt Flag"},
    {"VP", 1u << 20, 20, "Virtual Interrupt Pending"},
    {"ID", 1u << 21, 21, "ID Flag"},
}};

std::string_view RegisterName(TRegister reg) { return RegisterNames[static_cast<size_t>(reg)]; }

unsigned RegisterBits(TRegister reg) {
    if (reg == TRegister::Efl)
        return 32;
    // Relies on the six segment registers standing together in the enum, from Cs to Gs.
    if (reg >= TRegister::Cs && reg <= TRegister::Gs)
        return 16;
    return 64;
}

std::string RegisterLine(TRegister reg, uint64_t value) {
    return Format("%-3s %.*x", RegisterName(reg), static_cast<int>(RegisterBits(reg) / 4), value);
}

void TCPURegs::BeginUpdate() {
    FBefore = FValues;
    FUpdating = true;
}

void TCPURegs::SetReg(TRegister reg, uint64_t value) {
    const unsigned bits = RegisterBits(reg);
    // Shifting a 64-bit value by 64 is undefined, so full-width registers skip the mask.
    if (bits < 64)
        value &= (uint64_t{1} << bits) - 1;
    // Outside an update each write takes its own snapshot, which ends the changed state of
    // registers written earlier.
    if (!FUpdating)
        FBefore = FValues;
    FValues[Index(reg)] = value;
}

uint32_t TCPUFlags::Field(size_t row) const {
    const TFlagDescriptor& flag = FlagDescriptors.at(row);
    return (FValue & flag.Mask) >> flag.Shift;
}

bool TCPUFlags::Changed(size_t row) const {
    return ((FValue ^ FBefore) & FlagDescriptors.at(row).Mask) != 0;
}

uint32_t TCPUFlags::Toggled(size_t row) const {
    const TFlagDescriptor& flag = FlagDescriptors.at(row);
    // The mask drops the carry: IO at 3 gives 4 << 12 = 0x4000, and & 0x3000 leaves 0.
    const uint32_t field = ((Field(row) + 1) << flag.Shift) & flag.Mask;
    return (FValue & ~flag.Mask) | field;
}

}  // namespace kiriv
