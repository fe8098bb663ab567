#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline namespace kiriv {

/// The registers that the register view shows, in its order: the x86-64 general registers, the instruction pointer,
/// the flags and the segment registers, then R8 to R15.
enum class TRegister { Rax, Rbx, Rcx, Rdx, Rsi, Rdi, Rbp, Rsp, Rip, Efl, Cs, Ds, Ss, Es, Fs, Gs, R8, R9, R10, R11, R12, R13, R14, R15 };
constexpr size_t RegisterCount = 24;

std::string_view RegisterName(TRegister reg);
/// 64 for the general registers and the instruction pointer, 32 for the flags, 16 for segments.
unsigned RegisterBits(TRegister reg);
/// The register's line: its name and its value in hexadecimal, as wide as the register.
std::string RegisterLine(TRegister reg, uint64_t value);

/// The values of one thread's registers, with those that changed at the last update.
class TCPURegs {
public:
    /// Between these, changes are compared with the values before BeginUpdate.
    void BeginUpdate();
    void EndUpdate() { FUpdating = false; }

    uint64_t Value(TRegister reg) const { return FValues[Index(reg)]; }
    /// Keeps only as many bits as the register has.
    void SetReg(TRegister reg, uint64_t value);
    void SetWordReg(TRegister reg, uint16_t value) { SetReg(reg, value); }
    bool Changed(TRegister reg) const { return FValues[Index(reg)] != FBefore[Index(reg)]; }

private:
    static size_t Index(TRegister reg) { return static_cast<size_t>(reg); }

    std::array<uint64_t, RegisterCount> FValues{}, FBefore{};
    bool FUpdating = false;
};

/// One row of the flags view: a field of the flags register.
struct TFlagDescriptor {
    std::string_view Name;
    uint32_t Mask;
    unsigned Shift;
    std::string_view Hint;
};

/// The rows of the flags view, top to bottom.
extern const std::array<TFlagDescriptor, 17> FlagDescriptors;

/// The flags register, with those fields that changed at the last update.
class TCPUFlags {
public:
    uint32_t Value() const { return FValue; }
    void Update(uint32_t value) {
        FBefore = FValue;
        FValue = value;
    }
    uint32_t Field(size_t row) const;
    bool Changed(size_t row) const;
    /// The flags with the row's field counted up by one within its width: a one-bit flag toggles, the privilege level
    /// counts 0, 1, 2, 3, 0.
    uint32_t Toggled(size_t row) const;

private:
    uint32_t FValue = 0, FBefore = 0;
};

}  // namespace kiriv
