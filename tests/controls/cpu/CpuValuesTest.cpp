/*
 * Checks the value handling beneath the CPU panes with plain inputs and expected results, without
 * a window or a process. Input text is split into tokens, an evaluator answers for each, and the
 * answers become little-endian bytes; the tests supply the evaluator. Memory search likewise works
 * through a reader function, here backed by a byte vector. The rest covers the text forms of
 * addresses, dump elements, registers and flags, where width and the marking of changes matter.
 */
#include <gmock/gmock.h>

#include <map>

#include "base/Errors.h"
#include "controls/cpu/CpuRegisters.h"
#include "controls/cpu/CpuValues.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using TBytes = std::vector<uint8_t>;

/// Numbers evaluate to themselves; "sym" is an address; anything else fails as an unknown symbol would.
TTokenValue Evaluate(std::string_view token) {
    if (token == "sym")
        return {TCpuAddress{0x1122334455}, "sym"};
    // An answer may itself be text that still has to be converted: ":1F" is read as hexadecimal
    // and gives the byte 0x1F.
    if (token == "colon")
        return {{}, ":1F"};
    // Only the first character is looked at, so "12x" passes here and fails later, when it is
    // converted. The cast is needed because isdigit is undefined for a negative char, which the
    // first byte of "ä" can be.
    if (!token.empty() && (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '$' || token[0] == '-'))
        return {{}, std::string(token)};
    throw Exception("Undeclared identifier");
}

TEST(CpuParse, TurnsTokensIntoBytes) {
    using enum TViewType;
    const TParseFlags aligned = TParseFlag::AlignmentSize;
    // With AlignmentSize a number fills a whole element of the view. Without it a number takes the
    // bytes it needs, low byte first: 4660 is 0x1234 and gives 0x34, 0x12, while 0 still gives one
    // byte. 1.5 as a single is 0x3FC00000. With NoSpaceSeparator "1 2" is one token, which is no
    // number, and so becomes its three characters.
    const struct {
        const char* Text;
        TViewType Type;
        TParseFlags Flags;
        TBytes Expected;
    } cases[] = {
        {"1 2", DWords, aligned, {1, 0, 0, 0, 2, 0, 0, 0}},
        {"4660", Bytes, {}, {0x34, 0x12}},
        {"0", Bytes, {}, {0}},
        {"zz", Bytes, {}, {0x7A, 0x7A}},
        {"colon", Bytes, {}, {0x1F}},
        {"abc", Unicode, {}, {0x61, 0, 0x62, 0, 0x63, 0}},
        {"abc", Bytes, {}, {0x61, 0x62, 0x63}},
        {"1  2", Bytes, {}, {1, 2}},  // the empty token between the blanks adds nothing
        {"-1", Words, aligned, {0xFF, 0xFF}},
        {"$FFFFFFFFFFFFFFFF", QWords, aligned, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"sym", QWords, aligned, {0x55, 0x44, 0x33, 0x22, 0x11, 0, 0, 0}},
        {"sym", DWords, {}, {0x55, 0x44, 0x33, 0x22, 0x11}},
        {"sym", Words, {}, {0x55, 0x44, 0x33, 0x22}},  // an address is cut to 32 bits below double words
        {"1.5", Singles, aligned, {0, 0, 0xC0, 0x3F}},
        {"1 2", Bytes, TParseFlag::NoSpaceSeparator, {0x31, 0x20, 0x32}},
    };
    for (const auto& [text, type, flags, expected] : cases) {
        const TParsedBytes parsed = ParseCpuInput(text, Evaluate, type, flags);
        EXPECT_THAT(parsed.Bytes, ElementsAreArray(expected)) << text;
        EXPECT_TRUE(parsed.Errors.empty()) << text;
    }
}

TEST(CpuParse, TextTypedIntoTheUtf8ViewIsWrittenAsUtf8) {
    // The characters take one, two and three bytes. The Unicode view below writes ä, which is
    // U+00E4, as one 16-bit unit with the low byte first.
    EXPECT_THAT(ParseCpuInput("zä€", Evaluate, TViewType::Utf8, {}).Bytes,
                ElementsAre(0x7A, 0xC3, 0xA4, 0xE2, 0x82, 0xAC));
    EXPECT_THAT(ParseCpuInput("ä", Evaluate, TViewType::Unicode, {}).Bytes, ElementsAre(0xE4, 0x00));
}

TEST(CpuParse, WithoutLiteralTextEachBadTokenIsAnErrorAndAddsNothing) {
    const TParsedBytes parsed = ParseCpuInput("zz 7 qq", Evaluate, TViewType::Bytes, TParseFlag::NoStrings);
    EXPECT_THAT(parsed.Bytes, ElementsAre(7));
    EXPECT_THAT(parsed.Errors, ElementsAre("Undeclared identifier", "Undeclared identifier"));
    // The evaluator lets this one through, so the error comes from the conversion and names the
    // text it could not read.
    const TParsedBytes bad = ParseCpuInput("12x", Evaluate, TViewType::Bytes, TParseFlag::NoStrings);
    ASSERT_EQ(bad.Errors.size(), 1u);
    EXPECT_THAT(bad.Errors[0], testing::HasSubstr("12x"));
}

TEST(CpuParse, NeverGivesMoreThanTheBuffer) {
    // Each q takes two bytes in the Unicode view, so the text asks for more than twice the limit
    // and is cut to exactly the limit.
    const std::string text(MaxParsedBytes + 10, 'q');
    EXPECT_EQ(ParseCpuInput(text, Evaluate, TViewType::Unicode, {}).Bytes.size(), MaxParsedBytes);
}

/// Memory that can be read from `Start` for `Bytes.size()` bytes.
struct TFakeMemory {
    TCpuAddress Start = 0x1000;
    TBytes Bytes;
    size_t Reads = 0;

    TMemoryReader Reader() {
        return [this](TCpuAddress address, size_t size) {
            ++Reads;
            // An empty answer means that the address cannot be read. Fewer bytes than asked for
            // mean that readable memory ends there.
            if (address < Start || address >= Start + Bytes.size())
                return TBytes{};
            const size_t offset = address - Start;
            const size_t count = std::min(size, Bytes.size() - offset);
            return TBytes(Bytes.begin() + static_cast<long>(offset), Bytes.begin() + static_cast<long>(offset + count));
        };
    }
};

TEST(MemorySearch, FindsMatchesAcrossBlocksAndNearTheEndOfReadableMemory) {
    TFakeMemory memory;
    memory.Bytes.assign(3000, 0);
    const TBytes pattern = {0xDE, 0xAD, 0xBE, 0xEF};
    std::copy(pattern.begin(), pattern.end(), memory.Bytes.begin() + 1022);  // across the first two blocks
    std::copy(pattern.begin(), pattern.end(), memory.Bytes.end() - 4);       // in the short last block
    EXPECT_EQ(SearchMemory(memory.Reader(), 0x1000, pattern), 0x1000 + 1022);
    // Starts one byte into the first match, which must not be found again. The second begins at
    // 3000 - 4 = 2996.
    EXPECT_EQ(SearchMemory(memory.Reader(), 0x1000 + 1023, pattern), 0x1000 + 2996);
    // Only one byte is left from here, too few for a pattern of four.
    EXPECT_EQ(SearchMemory(memory.Reader(), 0x1000 + 2999, pattern), std::nullopt);

    TFakeMemory small;
    small.Bytes = {1, 2, 3, 4, 5};  // shorter than one block
    EXPECT_EQ(SearchMemory(small.Reader(), 0x1000, TBytes{4, 5}), 0x1003);
    // An empty pattern is found nowhere, rather than at the start address.
    EXPECT_EQ(SearchMemory(small.Reader(), 0x1000, TBytes{}), std::nullopt);
    EXPECT_EQ(SearchMemory(small.Reader(), 0x5000, TBytes{1}), std::nullopt);
}

TEST(CpuAddress, ShowsEightDigitsWhenItFits) {
    // Eight digits hold 32 bits. An address that needs more is padded to sixteen.
    EXPECT_EQ(FormatCpuAddress(0x401000), "00401000");
    EXPECT_EQ(FormatCpuAddress(0x7FFF12345678), "00007FFF12345678");
}

TEST(DumpElements, ShowEachViewType) {
    const TBytes bytes = {0x41, 0x00, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0};
    using enum TViewType;
    const std::map<TViewType, std::string> expected = {
        {Bytes, "41"}, {Words, "0041"}, {DWords, "3FC00041"}, {QWords, "000000003FC00041"},
        {MultiByte, "A"}, {Unicode, "A"},
    };
    // The span is cut to exactly one element of the type and read low byte first, so 41 00 C0 3F
    // is the double word 3FC00041.
    for (const auto& [type, text] : expected)
        EXPECT_EQ(FormatDumpElement(std::span(bytes).subspan(0, BytesPerElement(type)), type), text);
    const TBytes utf8 = {0xC3, 0xA4};
    EXPECT_EQ(FormatDumpElement(utf8, Utf8), "ä");
    // A position inside a character shows a blank, so the character appears once, at its first
    // byte.
    EXPECT_EQ(FormatDumpElement(std::span(utf8).subspan(1), Utf8), " ");
    EXPECT_EQ(DumpCharacters(TBytes{0x41, 0x0A, 0xFF}), "A..");
}

TEST(CpuRegisters, KeepTheirWidthAndMarkWhatChanged) {
    TCPURegs regs;
    regs.BeginUpdate();
    // Needs 33 bits and has to survive whole, while the flags register below is cut from
    // 0x100000246 to its 32 bits, 0x246.
    regs.SetReg(TRegister::Rax, 0x1'0000'0000);
    regs.SetWordReg(TRegister::Cs, 0x33);
    regs.SetReg(TRegister::Efl, 0x1'0000'0246);
    regs.EndUpdate();
    EXPECT_EQ(regs.Value(TRegister::Efl), 0x246u);
    EXPECT_TRUE(regs.Changed(TRegister::Rax));
    // Marks are worked out anew for each update. RAX is not set in this one, so it keeps its value
    // and loses its mark.
    regs.BeginUpdate();
    regs.SetReg(TRegister::R15, 1);
    regs.EndUpdate();
    EXPECT_FALSE(regs.Changed(TRegister::Rax));
    EXPECT_TRUE(regs.Changed(TRegister::R15));
    EXPECT_EQ(RegisterLine(TRegister::Rax, 0x10), "RAX 0000000000000010");
    EXPECT_EQ(RegisterLine(TRegister::Cs, 0x33), "CS  0033");
    EXPECT_EQ(RegisterLine(TRegister::Efl, 0x246), "EFL 00000246");
}

TEST(CpuFlags, ToggleWithinTheirWidth) {
    TCPUFlags flags;
    flags.Update(0x246);
    // These are positions in the list of flags, not bit numbers: toggling field 3 turns 0x246 into
    // 0x206, which clears bit 6.
    constexpr size_t zero = 3, privilege = 9;
    EXPECT_EQ(flags.Field(zero), 1u);
    EXPECT_EQ(flags.Toggled(zero), 0x206u);
    uint32_t value = flags.Value();
    // This field is two bits wide, so toggling counts 1, 2, 3 and back to 0, and after four rounds
    // the whole value is as it was.
    for (unsigned i = 1; i <= 4; ++i) {
        flags.Update(flags.Toggled(privilege));
        EXPECT_EQ(flags.Field(privilege), i % 4);
    }
    EXPECT_EQ(flags.Value(), value);
    // Marks compare with the update just before. The last round of the loop changed the privilege
    // field, yet it is unmarked after this one.
    flags.Update(flags.Toggled(zero));
    EXPECT_TRUE(flags.Changed(zero));
    EXPECT_FALSE(flags.Changed(privilege));
}

}  // namespace
