/*
 * Decodes short x86-64 byte sequences with DecodeInstruction and compares every field of the
 * result with a table row. A row may come with registers or without, which shows what the decoder
 * can tell from the bytes alone. Input that yields no instruction is checked last.
 */
#include <gmock/gmock.h>

#include "debug-kernel/Decoder.h"

namespace vorn {
namespace {

// Keeps "no address" distinct from address 0, and lets rows state plain numbers.
std::optional<uint64_t> Flat(const std::optional<TProcAddr>& addr) {
    return addr ? std::optional(GetFlatAddr(*addr)) : std::nullopt;
}

TContext Registers(uint64_t rbx, uint64_t eflags) {
    TContext context;
    context[TRegister::RBX] = rbx;
    context[TRegister::EFLAGS] = eflags;
    return context;
}

TEST(Decoder, FindsBranchTargetsOperandsAndWhetherABranchIsTaken) {
    // Bit 6 of EFLAGS is the zero flag, on which jz branches.
    constexpr uint64_t Zero = 1 << 6;
    const TContext zero = Registers(0x5000, Zero), clear = Registers(0x5000, 0);
    // Relative addresses count from the end of the instruction: 0x2000 + 2 + 5 gives 0x2007, and
    // 0x3000 + 7 + 0x10 gives 0x3017. With RBX at 0x5000, [rbx+0x08] is 0x5008; without registers
    // that operand stays empty and memory is false.
    const struct {
        std::vector<uint8_t> bytes;
        uint64_t address;
        const TContext* registers;
        std::string text;
        uint32_t size;
        std::optional<uint64_t> target, operand;
        bool memory, conditional, taken;
    } cases[] = {
        {{0xE8, 0, 0, 0, 0}, 0x1000, nullptr, "call 0x0000000000001005", 5, 0x1005, 0x1005, false, false, false},
        {{0x74, 0x05}, 0x2000, &zero, "jz 0x0000000000002007", 2, 0x2007, 0x2007, false, true, true},
        {{0x74, 0x05}, 0x2000, &clear, "jz 0x0000000000002007", 2, 0x2007, 0x2007, false, true, false},
        {{0x48, 0x8B, 0x05, 0x10, 0, 0, 0},
         0x3000,
         nullptr,
         "mov rax, [0x0000000000003017]",
         7,
         {},
         0x3017,
         true,
         false,
         false},
        {{0x48, 0x8B, 0x43, 0x08}, 0x4000, &zero, "mov rax, [rbx+0x08]", 4, {}, 0x5008, true, false, false},
        {{0x48, 0x8B, 0x43, 0x08}, 0x4000, nullptr, "mov rax, [rbx+0x08]", 4, {}, {}, false, false, false},
        {{0xC3, 0x90}, 0x5000, nullptr, "ret", 1, {}, {}, false, false, false},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeInstruction(c.bytes, c.address, c.registers);
        // Ends the test here on an empty result, which the lines below would dereference.
        ASSERT_TRUE(decoded) << c.text;
        EXPECT_EQ(decoded->Text, c.text);
        EXPECT_EQ(decoded->Size, c.size) << c.text;
        EXPECT_EQ(Flat(decoded->BranchTarget), c.target) << c.text;
        EXPECT_EQ(Flat(decoded->Operand), c.operand) << c.text;
        EXPECT_EQ(decoded->Memory, c.memory) << c.text;
        EXPECT_EQ(decoded->Conditional, c.conditional) << c.text;
        EXPECT_EQ(decoded->WillBranch, c.taken) << c.text;
    }
    EXPECT_FALSE(DecodeInstruction(std::vector<uint8_t>{0x0F, 0xFF}, 0, nullptr));
    EXPECT_FALSE(DecodeInstruction(std::vector<uint8_t>{0x48}, 0, nullptr));  // cut short
}

}  // namespace
}  // namespace vorn
