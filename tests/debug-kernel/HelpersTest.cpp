#include <gmock/gmock.h>

#include <dlfcn.h>
#include <map>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "debug-interface/Results.h"
#include "debug-kernel/ElfImage.h"
#include "debug-kernel/FrameTable.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/GdbReplies.h"
#include "debug-kernel/MiOutput.h"
#include "debug-kernel/PascalNames.h"
#include "debug-kernel/PascalValues.h"

/// A function of this program that its symbol table names.
extern "C" [[gnu::noinline]] int ElfImageProbe() {
    return 42;
}

namespace vorn {
namespace {

using testing::ElementsAre;

TEST(GdbText, ExitCodesAreOctal) {
    EXPECT_EQ(gdb::ParseExitCode("0"), 0u);
    EXPECT_EQ(gdb::ParseExitCode("01"), 1u);
    EXPECT_EQ(gdb::ParseExitCode("0331"), 217u);
    EXPECT_EQ(gdb::ParseExitCode("0377"), 255u);
    EXPECT_EQ(gdb::ParseExitCode(""), std::nullopt);
    EXPECT_EQ(gdb::ParseExitCode("09"), std::nullopt);
}

// gdb names a thread by the threads library's handle and the system's id, by the id alone, or as the process when
// the program has no threads library: the id is read from each form, and from no other.
TEST(GdbText, ThreadsAreKnownByTheSystemsIdInEachOfGdbsForms) {
    const struct {
        std::string_view TargetId;
        std::optional<uint32_t> OsId;
    } cases[] = {
        {"Thread 0x7ffff7d8a740 (LWP 12345)", 12345},
        {"Thread 0x7ffff7d8a740 (LWP 12345) \"worker (2)\"", 12345},
        {"Thread 0x7ffff7d8a740 (LWP 12345) (exiting)", 12345},
        {"LWP 4242", 4242},
        {"LWP 4242 \"pool (LWP 7)\"", 4242},
        {"process 777", 777},
        {"process 777 (process 8)", 777},
        {"Thread 0x7ffff7d8a740 (running)", std::nullopt},
        {"Thread 0x7ffff7d8a740 (LWP )", std::nullopt},
        {"Thread 0x7ffff7d8a740 (LWP 12", std::nullopt},
        {"Thread 1234.1235", std::nullopt},
        {"LWP 0", std::nullopt},
        {"LWP 99999999999", std::nullopt},
        {"process 0x1f", std::nullopt},
        {"worker (LWP 12)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [targetId, osId] : cases)
        EXPECT_EQ(gdb::OsThreadIdOf(targetId), osId) << targetId;
}

TEST(ElfImage, GivesTheLoadAddressFromTheHeadersAndTheFunctionsFromTheSymbolTable) {
    const std::string program = "/proc/self/exe";
    const auto image = ReadElfImage(program);
    ASSERT_TRUE(image);
    EXPECT_EQ(ReadElfFirstLoad(program), image->FirstLoad);
    const auto probe = std::ranges::find(image->Functions, "ElfImageProbe", &TElfImage::TFunction::Name);
    ASSERT_NE(probe, image->Functions.end());
    Dl_info loaded{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&ElfImageProbe), &loaded), 0);
    const uint64_t shift = image->Relocatable ? reinterpret_cast<uint64_t>(loaded.dli_fbase) - image->FirstLoad : 0;
    EXPECT_EQ(probe->Address + shift, reinterpret_cast<uint64_t>(&ElfImageProbe));

    // Cut short, a file keeps its headers and loses its symbols; one that is no ELF file gives nothing.
    TTempDirectory folder;
    const std::string cut = JoinPath(folder.Path(), "cut"), text = JoinPath(folder.Path(), "text");
    WriteFile(cut, ReadFile(program).substr(0, 4096));
    WriteFile(text, "#!/bin/sh\n");
    const auto shortened = ReadElfImage(cut);
    ASSERT_TRUE(shortened);
    EXPECT_EQ(shortened->FirstLoad, image->FirstLoad);
    EXPECT_TRUE(shortened->Functions.empty());
    EXPECT_FALSE(ReadElfImage(text));
    EXPECT_FALSE(ReadElfFirstLoad(text));
}

/// A frame section as fpc lays it out: one common record, and each routine's record with its address either where
/// the format has it or four bytes on.
class TFrameSection {
public:
    TFrameSection() {
        // Version 1, no augmentation, code alignment 1, data alignment -4, return address in column 16; the
        // frame starts at rsp + 8 with the return address below it.
        Entry(CommonId, std::string("\x01\x00\x01\x7c\x10\x0c\x07\x08\x05\x10\x02", 11));
    }
    void Routine(uint64_t begin, uint64_t size, std::string_view instructions, bool gap) {
        std::string fields(gap ? 4 : 0, '\0');
        fields.append(reinterpret_cast<const char*>(&begin), 8).append(reinterpret_cast<const char*>(&size), 8);
        Entry(0, fields + std::string(instructions));
    }
    std::string Bytes;

private:
    static constexpr uint32_t CommonId = 0xffffffff;
    void Entry(uint32_t id, std::string_view body) {
        const auto length = static_cast<uint32_t>(4 + body.size());
        Bytes.append(reinterpret_cast<const char*>(&length), 4).append(reinterpret_cast<const char*>(&id), 4);
        Bytes.append(body);
    }
};

// Three routines, the outer with a frame pointer, the middle one pushing registers that its record leaves out, the
// innermost paused in a system call; the stack's other words point into code where no call ends.
TEST(FrameTable, WalksByFpcsFrameRecordsOnlyToReturnAddresses) {
    using namespace std::string_literals;
    std::string code(0x40, '\x90');
    code.replace(0x00, 11, "\x55\x48\x89\xe5\xe8\x07\x00\x00\x00\xc9\xc3"s);          // outer: calls 0x1010
    code.replace(0x10, 7, "\x53\x41\x54\x48\x83\xec\x10"s);                           // push rbx, r12; sub 16
    code.replace(0x19, 13, "\xe8\x12\x00\x00\x00\x48\x83\xc4\x10\x41\x5c\x5b\xc3"s);  // calls 0x1030
    code.replace(0x30, 13, "\x48\x8d\x64\x24\xf8\x0f\x05\x48\x8d\x64\x24\x08\xc3"s);  // lea; syscall
    TFrameSection section;
    section.Routine(0x1000, 0x10,
                    "\x04\x01\x00\x00\x00\x0e\x10\x04\x00\x00\x00\x00\x05\x06\x04\x04\x03\x00\x00\x00\x0d\x06"s, true);
    section.Routine(0x1010, 0x20, "\x04\x09\x00\x00\x00\x0e\x18"s, false);
    section.Routine(0x1030, 0x10, "\x45\x0e\x10"s, true);
    const TFrameTable table(section.Bytes, {{0x1000, 0x1040, code}});

    const auto outer = table.RuleAt(0x1005);
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->CfaRegister, TFrameRule::FramePointer);
    EXPECT_EQ(outer->CfaOffset, 16);
    EXPECT_EQ(outer->ReturnAt, -8);
    EXPECT_EQ(outer->FramePointerAt, -16);
    // Before its first instruction has run, a routine's frame is the call's return address alone.
    EXPECT_EQ(table.RuleAt(0x1000)->CfaOffset, 8);
    // The pushes count, though the record says only what the routine reserved.
    EXPECT_EQ(table.RuleAt(0x101d)->CfaOffset, 40);
    EXPECT_EQ(table.RuleAt(0x1037)->CfaOffset, 16);
    EXPECT_FALSE(table.RuleAt(0x1040));

    const uint64_t sp = 0x7000;
    std::map<uint64_t, uint64_t> stack;
    for (uint64_t at = sp; at < sp + 0x60; at += 8)
        stack[at] = 0x1012;
    stack[sp + 8] = 0x101e;   // into the middle routine, after its call
    stack[sp + 48] = 0x1009;  // into the outer one
    stack[sp + 64] = 0;       // the outer one's caller: none
    const auto word = [&](uint64_t at) -> std::optional<uint64_t> {
        const auto found = stack.find(at);
        return found == stack.end() ? std::nullopt : std::optional(found->second);
    };
    EXPECT_THAT(table.Walk({.Pc = 0x1037, .Sp = sp, .Bp = sp + 56}, word, 16), ElementsAre(0x101e, 0x1009));
    EXPECT_THAT(table.Walk({.Pc = 0x1037, .Sp = sp, .Bp = sp + 56}, word, 1), ElementsAre(0x101e));
    // A caller's frame is its call's: one whose call ends its routine stands past the routine's end.
    EXPECT_THAT(table.Walk({.Pc = 0x1040, .Sp = sp, .Bp = sp + 56, .Calling = true}, word, 16),
                ElementsAre(0x101e, 0x1009));
    // Where the record leads to a word that no call returns to, the walk ends.
    stack[sp + 8] = 0x1012;
    EXPECT_TRUE(table.Walk({.Pc = 0x1037, .Sp = sp, .Bp = sp + 56}, word, 16).empty());
    // Code that no record covers has no callers to tell.
    EXPECT_TRUE(TFrameTable("", {{0x1000, 0x1040, code}}).Walk({.Pc = 0x1037, .Sp = sp}, word, 16).empty());
}

TEST(MiOutput, ReadsRecordsOfEveryKind) {
    const auto result = mi::ParseRecord(
        R"(12^done,bkpt={number="1",addr="0x401",locations=[{number="1.1"},{number="1.2"}]},list=["a","b"])");
    EXPECT_EQ(result.Kind, mi::TRecordKind::Result);
    EXPECT_EQ(result.Token, 12u);
    EXPECT_EQ(result.Class, "done");
    const mi::TValue* bkpt = result.Results.Find("bkpt");
    ASSERT_TRUE(bkpt);
    EXPECT_EQ(bkpt->Get("addr"), "0x401");
    ASSERT_EQ(bkpt->Find("locations")->Items().size(), 2u);
    EXPECT_EQ(bkpt->Find("locations")->Items()[1].second.Get("number"), "1.2");
    EXPECT_EQ(result.Results.Find("list")->Items()[1].second.Text(), "b");

    const struct {
        std::string_view line;
        mi::TRecordKind kind;
        std::string_view klass;
    } cases[] = {
        {R"(*stopped,reason="exited",exit-code="01")", mi::TRecordKind::Exec, "stopped"},
        {R"(=thread-created,id="1",group-id="i1")", mi::TRecordKind::Notify, "thread-created"},
        {R"(~"line one\n\"quoted\"\t\101")", mi::TRecordKind::Console, "line one\n\"quoted\"\tA"},
        {R"(&"warning")", mi::TRecordKind::Log, "warning"},
        {"(gdb) ", mi::TRecordKind::Prompt, ""},
        {"hello from the program", mi::TRecordKind::Other, "hello from the program"},
        {R"(^done,value="unterminated)", mi::TRecordKind::Other, R"(^done,value="unterminated)"},
        {R"(^done,value={a="1")", mi::TRecordKind::Other, R"(^done,value={a="1")"},
        // A record's results have names; a list's items need none.
        {R"(^done,"loose")", mi::TRecordKind::Other, R"(^done,"loose")"},
        {R"(^done,list=["a",{b="1"}],x="2")", mi::TRecordKind::Result, "done"},
    };
    for (const auto& c : cases) {
        const auto record = mi::ParseRecord(c.line);
        EXPECT_EQ(record.Kind, c.kind) << c.line;
        EXPECT_EQ(record.Class, c.klass) << c.line;
    }
}

TEST(GdbReplies, EachDisassembledInstructionHasTheLineThatHoldsIt) {
    // Each row: an answer, and the instructions read from it with their lines ("" for none).
    const struct {
        std::string_view answer;
        std::vector<std::pair<uint64_t, std::string>> read;
    } cases[] = {
        // The lines without code that gdb lists before a line are no instruction's; the line of one instruction read
        // alone was once taken from the first line listed.
        {R"mi(^done,asm_insns=[src_and_asm_line={line="6",file="a.pas",fullname="/p/a.pas",line_asm_insn=[]},)mi"
         R"mi(src_and_asm_line={line="8",file="a.pas",fullname="/p/a.pas",line_asm_insn=[{address="0x4010ac",)mi"
         R"mi(func-name="main",offset="28",inst="movswl 0x42e840,%eax"}]}])mi",
         {{0x4010ac, "/p/a.pas:8"}}},
        // Lines given in the source's order, not the code's.
        {R"mi(^done,asm_insns=[src_and_asm_line={line="6",fullname="/p/a.pas",line_asm_insn=[{address="0x4010ee"}]},)mi"
         R"mi(src_and_asm_line={line="7",fullname="/p/a.pas",line_asm_insn=[{address="0x4010d0"},{address="0x4010d8"}]}])mi",
         {{0x4010ee, "/p/a.pas:6"}, {0x4010d0, "/p/a.pas:7"}, {0x4010d8, "/p/a.pas:7"}}},
        // Code past a routine's end has no line; nor code read without lines, nor a line 0.
        {R"mi(^done,asm_insns=[src_and_asm_line={line_asm_insn=[{address="0x40113a",inst="add %al,(%rax)"}]},)mi"
         R"mi(src_and_asm_line={line="0",fullname="/p/a.pas",line_asm_insn=[{address="0x40113c"}]}])mi",
         {{0x40113a, ""}, {0x40113c, ""}}},
        {R"mi(^done,asm_insns=[{address="0x417230",func-name="fpc_initializeunits",offset="0",opcodes="53"},)mi"
         R"mi({inst="no address"},{address="0x417231"}])mi",
         {{0x417230, ""}, {0x417231, ""}}},
        {R"mi(^error,msg="Cannot access memory at address 0x10")mi", {}},
        {R"mi(^done,asm_insns=[])mi", {}},
    };
    for (const auto& c : cases) {
        const TReply reply{mi::ParseRecord(c.answer), {}, {}};
        std::vector<std::pair<uint64_t, std::string>> read;
        for (const auto& instruction : gdb::ReadDisassembly(reply)) {
            EXPECT_EQ(gdb::ParseNumber(instruction.Description->Get("address")), instruction.Address);
            read.emplace_back(instruction.Address,
                              instruction.Line.FullName.empty()
                                  ? std::string()
                                  : Format("%s:%d", instruction.Line.FullName, instruction.Line.Line));
        }
        EXPECT_EQ(read, c.read) << c.answer;
    }
}

TEST(MiOutput, QuotedTextCannotEndTheArgumentOrTheCommand) {
    for (const std::string_view text : std::initializer_list<std::string_view>{
             "plain", "two words", "a\"quote", "back\\slash", "line\nbreak\r\n-gdb-exit",
             std::string_view("nul\0byte\x7f", 9), "Größe"}) {
        const std::string quoted = mi::Quote(text);
        EXPECT_EQ(quoted.find('\n'), std::string::npos) << quoted;
        EXPECT_EQ(mi::ParseRecord("~" + quoted).Class, text) << quoted;
    }
    EXPECT_EQ(mi::QuoteWord("it's a \"test\""), "it\\'s\\ a\\ \\\"test\\\"");
    EXPECT_EQ(mi::QuoteWord(""), "''");
    EXPECT_THROW(mi::QuoteWord("two\nlines"), EVornError);
    EXPECT_EQ(mi::QuoteParameter("it's $HOME `x`"), "'it'\\''s $HOME `x`'");
    EXPECT_THROW(mi::QuoteParameter("two\nlines"), EVornError);
}

TEST(MiOutput, EvaluationsAndConsoleCommandsNameTheirScopeAndQuoteWhatTheyAsk) {
    const struct {
        std::optional<mi::TScope> at;
        std::string_view evaluation, console;
    } cases[] = {
        {std::nullopt, R"(-data-evaluate-expression "A[\"x\"]")", R"(-interpreter-exec console "A[\"x\"]")"},
        {mi::TScope{3, 2}, R"(-data-evaluate-expression --thread 3 --frame 2 "A[\"x\"]")",
         R"(-interpreter-exec --thread 3 --frame 2 console "A[\"x\"]")"},
        {mi::TScope{1, std::nullopt}, R"(-data-evaluate-expression --thread 1 "A[\"x\"]")",
         R"(-interpreter-exec --thread 1 console "A[\"x\"]")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mi::EvaluateCommand(R"(A["x"])", c.at), c.evaluation);
        EXPECT_EQ(mi::ConsoleCommand(R"(A["x"])", c.at), c.console);
    }
    // A line break in what is asked cannot end the command.
    EXPECT_EQ(mi::EvaluateCommand("1\n-gdb-exit").find('\n'), std::string::npos);
}

TEST(PascalValues, WritesGdbsValuesAsPascal) {
    const struct {
        std::string_view gdb, pascal;
    } cases[] = {
        {"0x45a018 'hello world'", "'hello world'"},
        {"0x45a018 'it''s'#10'next'", "'it''s'#10'next'"},
        {"true", "True"},
        {"false", "False"},
        {"GREEN", "GREEN"},
        {"[RED, BLUE]", "[RED, BLUE]"},
        {"[]", "[]"},
        {"{A = 5, B = 0x45a040 'rec'}", "(A: 5; B: 'rec')"},
        {"{<TOBJECT> = {_vptr$TOBJECT = 0x463c80}, X = 42, NAME = 0x45a060 'foo'}", "(X: 42; NAME: 'foo')"},
        {"{<TBASE> = {<TOBJECT> = {_vptr$TOBJECT = 0x1}, A = 1}, B = true}", "(A: 1; B: True)"},
        {"{7, 8, 9}", "(7, 8, 9)"},
        {"{{1, 2}, {3, 4}}", "((1, 2), (3, 4))"},
        // Addresses in Pascal's notation.
        {"{P = {X = 1, Y = 2}, S = 0x0}", "(P: (X: 1; Y: 2); S: nil)"},
        {"0x401000 <main>", "$00401000 <main>"},
        {"0x7ffff2e7a0c0", "$00007FFFF2E7A0C0"},
        {"0xffffffff", "$FFFFFFFF"},
        {"0x100000000", "$0000000100000000"},
        {"0xffffffffffffffff", "$FFFFFFFFFFFFFFFF"},
        {"{SENDER = 0x7ffff2e7a0c0, N = 0x10 (cannot be read)}",
         "(SENDER: $00007FFFF2E7A0C0; N: $00000010 (cannot be read))"},
        {"0x1fz", "0x1fz"},
        {"-3", "-3"},
        {"{}", "()"},
        // Floating-point numbers: the shortest text that reads back the same Double or Single.
        {"312.44999999999999", "312.45"},
        {"{AMOUNT = 0.10000000000000001, RATE = 0.100000001}", "(AMOUNT: 0.1; RATE: 0.1)"},
        {"-2.5e-308", "-2.5e-308"},
        {"1e+20", "1e+20"},
        {"1.5", "1.5"},
        {"0.33333334", "0.33333334"},
        {"0.33333333333333331", "0.3333333333333333"},
        {"1.2.3", "1.2.3"},
        // A Variant shows the value that its kind names.
        {"{VTYPE = 16, RES1 = 0, VSMALLINT = 42, VDOUBLE = 2.0750757125332355e-322, VSHORTINT = 42}", "42"},
        {"{VTYPE = 5, RES1 = 0, VSMALLINT = 0, VDOUBLE = 2.5, VSHORTINT = 0}", "2.5"},
        {"{VTYPE = 0, RES1 = 0, VSMALLINT = 0}", "Unassigned"},
        {"{VTYPE = 6, RES1 = 0, VCURRENCY = 123456}", "12.3456"},
        // So does an element of an array of const, whose kinds are its own.
        {"{VTYPE = 0, VINTEGER = 1, VBOOLEAN = 1, VCHAR = 1 '\\001', VPCHAR = 0x1, VOBJECT = 0x1}", "1"},
        {"{VTYPE = 1, VINTEGER = 1, VBOOLEAN = 1, VCHAR = 1 '\\001', VPCHAR = 0x1}", "True"},
        {"{VTYPE = 1, VPCHAR = 0x0, VBOOLEAN = false}", "False"},
        {"{VTYPE = 11, VPCHAR = 0x0, VANSISTRING = 0x0}", "''"},
        {"{VTYPE = 7, VINTEGER = 0, VBOOLEAN = 0, VCHAR = 0 '\\000', VPCHAR = 0x0, VOBJECT = 0x0}", "nil"},
        {"{VTYPE = 18, VINTEGER = 4096, VPCHAR = 0x1000, VUNICODESTRING = 0x1000}", "$00001000"},
        // Characters past ASCII come as numbers: of UTF-16 units or of UTF-8 bytes. Only control characters keep them.
        {"0x476018 #252'nter'#9'x'", "'\u00fcnter'#9'x'"},
        {"0x4760b0 #55357#56832'ok'", "'\U0001F600ok'"},
        {"0x476090 #195#188'nter'", "'\u00fcnter'"},
        {"#233't'", "'\u00e9t'"},
        {"0x45a018 #39'x'#127", "'''x'#127"},
        {"{A = 0x45a018 #252, B = 1}", "(A: '\u00fc'; B: 1)"},
        {"0x476018 #55357'x'", "#55357'x'"},
        // A character comes as its code and itself; Pascal writes the character alone.
        {"113 'q'", "'q'"},
        {"10 #10", "#10"},
        {"241 #241", "'\u00f1'"},
        {"241 '\u00f1'", "'\u00f1'"},
        {"39 ''''", "''''"},
        {"0 #0", "#0"},
        {"{C = 99 'c', N = 5}", "(C: 'c'; N: 5)"},
        {"5 'x'", "5 'x'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PascalValue(c.gdb), c.pascal) << c.gdb;
}

TEST(PascalValues, ArraysThatGdbsCNamesAreWrittenAsPascalDeclaresThem) {
    const struct {
        std::string_view c, pascal;
    } cases[] = {
        {"LongInt []", "array of LongInt"},           // an open array
        {"AnsiString (*)[]", "array of AnsiString"},  // a dynamic one
        {"Byte (*(*)[])[]", "array of array of Byte"},
        {"Byte (*[])[]", "array of array of Byte"},  // an open array of dynamic ones
        {"TInts", "TInts"},
        {"LongInt [3]", "LongInt [3]"},  // its lowest bound is not known here
        {"LongInt *", "LongInt *"},
        {"LongInt (*)(LongInt)", "LongInt (*)(LongInt)"},
        {"[]", "[]"},
    };
    for (const auto& [c, pascal] : cases)
        EXPECT_EQ(PascalArrayType(c), pascal) << c;
    // An array of fixed bounds with the lowest bound of each dimension.
    const struct {
        std::string_view c;
        std::vector<int64_t> lows;
        std::string_view pascal;
        size_t dimensions;
    } fixed[] = {
        {"LongInt [3]", {1}, "array[1..3] of LongInt", 1},
        {"Byte [2][2]", {0, 5}, "array[0..1] of array[5..6] of Byte", 2},
        {"TItem [4]", {-2}, "array[-2..1] of TItem", 1},
        {"Byte [2][2]", {0}, "Byte [2][2]", 2},  // a bound missing
        {"LongInt []", {1}, "array of LongInt", 0},
        {"Char *[3]", {0}, "Char *[3]", 0},
    };
    for (const auto& [c, lows, pascal, dimensions] : fixed) {
        EXPECT_EQ(PascalArrayType(c, lows), pascal) << c;
        EXPECT_EQ(FixedArrayDimensions(c), dimensions) << c;
    }
    // Or with the bounds as the program declares them, one for each dimension.
    const struct {
        std::string_view c;
        std::vector<std::string> bounds;
        std::string_view pascal;
    } named[] = {
        {"Byte [3]", {"TColor"}, "array[TColor] of Byte"},
        {"Byte [2][2]", {"'a'..'b'", "Boolean"}, "array['a'..'b'] of array[Boolean] of Byte"},
        {"Byte [2]", {"Green..Blue", "False..True"}, "Byte [2]"},  // a bound too many
        {"LongInt []", {"TColor"}, "LongInt []"},
    };
    for (const auto& [c, bounds, pascal] : named)
        EXPECT_EQ(PascalArrayType(c, bounds), pascal) << c;
}

TEST(PascalValues, CurrencyKeepsFourDecimalsAtMostEvenAtItsExtremes) {
    const struct {
        int64_t scaled;
        std::string_view text;
    } cases[] = {
        {123456, "12.3456"},
        {-75000, "-7.5"},
        {50000, "5"},
        {-1, "-0.0001"},
        {0, "0"},
        {INT64_MIN, "-922337203685477.5808"},
        {INT64_MAX, "922337203685477.5807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurrencyText(c.scaled), c.text) << c.scaled;
}

TEST(PascalValues, PartsOfAnObjectComeWithTheirAncestorsRootFirst) {
    const auto parts = ValueParts("{<TBASE> = {<TOBJECT> = {_vptr$TOBJECT = 0x1}, A = 1}, B = {X = 2}, C = 0x4 'c'}");
    EXPECT_TRUE(parts.Structured);
    EXPECT_FALSE(parts.Array);
    EXPECT_THAT(parts.Ancestors, ElementsAre("TOBJECT", "TBASE"));
    ASSERT_EQ(parts.Parts.size(), 3u);
    EXPECT_EQ(parts.Parts[0].Name, "A");
    EXPECT_EQ(parts.Parts[0].Ancestor, 1);
    EXPECT_EQ(parts.Parts[1].Value, "(X: 2)");
    EXPECT_TRUE(parts.Parts[1].Structured);
    EXPECT_EQ(parts.Parts[2].Value, "'c'");
    EXPECT_EQ(parts.Parts[2].Ancestor, -1);

    const auto array = ValueParts("{7, 8}");
    EXPECT_TRUE(array.Array);
    ASSERT_EQ(array.Parts.size(), 2u);
    EXPECT_EQ(array.Parts[1].Name, "[1]");
    EXPECT_FALSE(ValueParts("42").Structured);
}

// Values as gdb printed them for small programs, in Pascal and, for a dynamic array's elements, in C: quoted text
// holds whatever it holds, and a routine's type in braces stays with its address.
TEST(PascalValues, EachItemOfABracedValueIsReadWholeWhateverItsTextHolds) {
    const struct {
        std::string_view gdb;
        TStrings items;
        std::string_view pascal;
    } cases[] = {
        {R"({A = 1, S = 0x425018 'a;b) c}, d''e\f"g'})",
         {"A=1", R"(S=0x425018 'a;b) c}, d''e\f"g')"},
         R"((A: 1; S: 'a;b) c}, d''e\f"g'))"},
        {R"({S = 0x425018 'end\', T = 0x425038 'next', C = [RED, BLUE]})",
         {R"(S=0x425018 'end\')", "T=0x425038 'next'", "C=[RED, BLUE]"},
         R"((S: 'end\'; T: 'next'; C: [RED, BLUE]))"},
        {"{TAG = 0x425048 'x, y = z', INNER = {A = 2, S = 0x425070 '(q}'}, N = 3}",
         {"TAG=0x425048 'x, y = z'", "INNER={A = 2, S = 0x425070 '(q}'}", "N=3"},
         "(TAG: 'x, y = z'; INNER: (A: 2; S: '(q}'); N: 3)"},
        {"{P = 0x8 <error: Cannot access memory at address 0x8>, S = 0x10 <error: Cannot access memory at address "
         "0x10>}",
         {"P=0x8 <error: Cannot access memory at address 0x8>", "S=0x10 <error: Cannot access memory at address 0x10>"},
         "(P: $00000008 <error: Cannot access memory at address 0x8>; S: $00000010 <error: Cannot access memory at "
         "address 0x10>)"},
        {"{<TOBJECT> = {_vptr$TOBJECT = 0x4265c0}, PROC = {procedure (LONGINT)} 0x7ffff7fef048, ONIT = {Proc = "
         "{procedure (POINTER, TOBJECT)} 0x7ffff7fef050, Self = 0x7ffff7fef040}, COUNT = 7}",
         {"<TOBJECT>={_vptr$TOBJECT = 0x4265c0}", "PROC={procedure (LONGINT)} 0x7ffff7fef048",
          "ONIT={Proc = {procedure (POINTER, TOBJECT)} 0x7ffff7fef050, Self = 0x7ffff7fef040}", "COUNT=7"},
         "(PROC: {procedure (LONGINT)} 0x7ffff7fef048; ONIT: (Proc: {procedure (POINTER, TOBJECT)} 0x7ffff7fef050; "
         "Self: $00007FFFF7FEF040); COUNT: 7)"},
        {R"({0x425090 <.Ld5$strlab+24> "p, \"q\"}", 0x0})",
         {R"(=0x425090 <.Ld5$strlab+24> "p, \"q\"}")", "=0x0"},
         R"(('p, "q"}', nil))"},
        {"{0 <repeats 12 times>}", {"=0 <repeats 12 times>"}, "(0 <repeats 12 times>)"},
        {"{C = 'ab', 'z' <repeats 18 times>, A = {1, 0 <repeats 11 times>}, N = 5}",
         {"C='ab', 'z' <repeats 18 times>", "A={1, 0 <repeats 11 times>}", "N=5"},
         "(C: 'ab', 'z' <repeats 18 times>; A: (1, 0 <repeats 11 times>); N: 5)"},
        {"{C = #0 <repeats 16 times>, 'xy'#10, A = {1, 0 <repeats 11 times>}, N = 5}",
         {"C=#0 <repeats 16 times>, 'xy'#10", "A={1, 0 <repeats 11 times>}", "N=5"},
         "(C: #0 <repeats 16 times>, 'xy'#10; A: (1, 0 <repeats 11 times>); N: 5)"},
        {"{{'ab', 'cd'}, {'ef', 'gh'}}", {"={'ab', 'cd'}", "={'ef', 'gh'}"}, "(('ab', 'cd'), ('ef', 'gh'))"},
        {"{{S = 0x425058 'q', T = 0x0, C = []}, {S = 0x0, T = 0x0, C = []}}",
         {"={S = 0x425058 'q', T = 0x0, C = []}", "={S = 0x0, T = 0x0, C = []}"},
         "((S: 'q'; T: nil; C: []), (S: nil; T: nil; C: []))"},
        {"{}", {}, "()"},
        {"'z' <repeats 20 times>", {}, "'z' <repeats 20 times>"},
    };
    for (const auto& c : cases) {
        TStrings items;
        for (const auto& item : OutermostItems(c.gdb))
            items.push_back(item.Name + "=" + std::string(c.gdb.substr(item.From, item.To - item.From)));
        EXPECT_EQ(items, c.items) << c.gdb;
        EXPECT_EQ(PascalValue(c.gdb), c.pascal) << c.gdb;
        // The inspector's rows are the same items.
        const auto parts = ValueParts(c.gdb);
        if (parts.Structured && !parts.Array)
            EXPECT_EQ(parts.Parts.size(),
                      std::ranges::count_if(c.items, [](const std::string& item) { return !item.starts_with('<'); }))
                << c.gdb;
    }
}

TEST(PascalValues, NullPointersOfStringFieldsReadAsEmptyStringsAndNothingInsideTheirTexts) {
    const struct {
        std::string_view gdb;
        std::vector<std::string> fields;
        std::string_view expected;
    } cases[] = {
        {"{0x0, 0x425058 \"q\", 0x0}", {""}, "{'', 0x425058 \"q\", ''}"},
        {"{{S = 0x0, T = 0x0, N = 0x0}, {S = 0x425058 \"A, S = 0x0}\", T = 0x0, N = 0x0}}",
         {"S", "T"},
         "{{S = '', T = '', N = 0x0}, {S = 0x425058 \"A, S = 0x0}\", T = '', N = 0x0}}"},
        {"{{P = {S = 0x0}, Q = 0x0}}", {"S"}, "{{P = {S = ''}, Q = 0x0}}"},
        {"{S = 0x0a, T = 0x00}", {"S", "T"}, "{S = 0x0a, T = 0x00}"},
        {"{}", {""}, "{}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NullStringsAsEmpty(c.gdb, c.fields), c.expected) << c.gdb;
}

TEST(PascalNames, LinkerNamesGiveUnitClassRoutineAndParameterTypes) {
    const auto text = [](std::string_view symbol) -> std::string {
        const auto name = ParseLinkerName(symbol);
        return name ? Format("%s|%s|%s|%s", name->Unit, name->Class, name->Routine, Join(name->Params, ",")) : "-";
    };
    EXPECT_EQ(text("SYSTEM_$$_FPREAD$LONGINT$PCHAR$QWORD$$INT64"), "SYSTEM||FPREAD|LONGINT,PCHAR,QWORD");
    EXPECT_EQ(text("P$BOOKS$_$TLEDGER_$__$$_ADD$DOUBLE$ANSISTRING"), "BOOKS|TLEDGER|ADD|DOUBLE,ANSISTRING");
    EXPECT_EQ(text("P$BOOKS_$$_ANNOUNCE$LONGINT"), "BOOKS||ANNOUNCE|LONGINT");
    EXPECT_EQ(text("CLASSES$_$TLIST_$_TENUM_$__$$_MOVENEXT$$BOOLEAN"), "CLASSES|TLIST.TENUM|MOVENEXT|");
    EXPECT_EQ(text("P$HIDDEN$_$OUTER$LONGINT_$$_INNER$LONGINT"), "HIDDEN|OUTER|INNER|LONGINT");  // nested
    EXPECT_EQ(text("fpc_ansistr_setlength"), "-");
    EXPECT_EQ(text("_$$_X"), "-");
    EXPECT_TRUE(IsDataSymbol("U_$SYSTEM_$$_INPUT"));
    EXPECT_TRUE(IsDataSymbol("VMT_$P$BOOKS_$$_TLEDGER"));
    EXPECT_FALSE(IsDataSymbol("SYSTEM_$$_FPREAD$LONGINT$PCHAR$QWORD$$INT64"));
    EXPECT_EQ(StandardCase("LONGINT"), "LongInt");
    EXPECT_EQ(StandardCase("TLEDGER"), "TLEDGER");
}

TEST(PascalNames, ValuesTakeTheSpellingOfTheSourceOutsideCommentsAndStrings) {
    const TSourceWords words = IndexSourceWords(
        "program Books; { TOTAL in a comment }\n"
        "type TColor = (Red, Green); // GREEN here\n"
        "var S: string = 'Total'; Total: Integer; $FF; 1e5;");
    EXPECT_EQ(words.Program, "Books");
    EXPECT_EQ(words.Spellings.at("TOTAL"), "Total");
    EXPECT_EQ(words.Spellings.at("GREEN"), "Green");
    EXPECT_FALSE(words.Spellings.contains("FF"));
    const auto spell = [&](std::string_view word) {
        const auto found = words.Spellings.find(std::string(word));
        return found == words.Spellings.end() ? std::string(word) : found->second;
    };
    EXPECT_EQ(RespellNames("(TOTAL: 1.5e-3; S: 'GREEN'; C: [RED, GREEN]; P: 0x7fe0 <error: TOTAL>; B: True)", spell),
              "(Total: 1.5e-3; S: 'GREEN'; C: [Red, Green]; P: 0x7fe0 <error: TOTAL>; B: True)");
}

// Where a name is declared, as a field, variable or parameter of a list or as an enumeration's value, is told apart
// from where it is only used, even when a use comes first.
TEST(PascalNames, TheSourceTellsWhereItDeclaresANameFromWhereItUsesIt) {
    const TSourceWords words = IndexSourceWords(
        "unit Forms;\ninterface\nuses FORMBASE;\ntype\n  TMood = (mdCalm, mdBusy = 3);\n"
        "  TStyles = set of (stBold);\n  TForm1 = class\n    Button1, Button2: TObject;\n  end;\n"
        "procedure Show(aMood: TMood);\nimplementation\nprocedure Show(amood: TMood);\n"
        "begin\n  if x = (y) then Total := (Alpha + Beta);\n  Writeln(button3);\nend;\nend.\n");
    const auto declared = [&](const std::string& upper) {
        const auto found = words.Declared.find(upper);
        return found == words.Declared.end() ? std::string("-") : found->second;
    };
    const struct {
        const char *Upper, *Declared;
    } cases[] = {{"BUTTON1", "Button1"}, {"BUTTON2", "Button2"}, {"MDCALM", "mdCalm"}, {"MDBUSY", "mdBusy"},
                 {"STBOLD", "stBold"},   {"AMOOD", "aMood"},     {"TOTAL", "-"},       {"ALPHA", "-"},
                 {"BUTTON3", "-"},       {"FORMBASE", "-"},      {"TMOOD", "-"}};
    for (const auto& [upper, spelt] : cases)
        EXPECT_EQ(declared(upper), spelt) << upper;
    EXPECT_EQ(words.Spellings.at("FORMBASE"), "FORMBASE");
}

TEST(PascalValues, StringLiteralsGiveTheirCharacters) {
    const struct {
        std::string_view literal;
        std::optional<std::string> chars;
    } cases[] = {
        {"'XY'", "XY"},
        {"''", ""},
        {"'it''s'#10'next'", "it's\nnext"},
        {"#65#66", "AB"},
        {" 'a' ", "a"},
        {"'open", std::nullopt},
        {"XY", std::nullopt},
        {"'a' + 'b'", std::nullopt},
        {"#256", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePascalString(c.literal), c.chars) << c.literal;
}

TEST(PascalValues, FormatLettersChangeWholeNumbersOnly) {
    const struct {
        std::string_view value, formats, expected;
    } cases[] = {
        {"255", "H", "$FF"},
        {"(A: 10; B: 'x10')", "H", "(A: $A; B: 'x10')"},
        {"$FF", "D", "255"},
        {"65", "C", "'A'"},
        {"10", "C", "#10"},
        {"1.5", "H", "1.5"},
        {"GREEN", "H", "GREEN"},
        {"42", "", "42"},
        // A character shows its code; a longer string keeps its text.
        {"'c'", "D", "99"},
        {"(A: 'c'; B: #10)", "H", "(A: $63; B: $A)"},
        {"'\u00f1'", "D", "241"},
        {"'cd'", "D", "'cd'"},
        {"'c'", "", "'c'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyFormats(c.value, c.formats), c.expected) << c.value << " " << c.formats;
    const struct {
        std::string_view pascal, gdb;
    } expressions[] = {
        {"A +\nB\r\n", "A + B  "},
        {"$FF + $10", "0xFF + 0x10"},
        {"$rax + $1", "$rax + 0x1"},  // a register stays gdb's
        {"$fs", "$fs"},
        {"S = '$FF\n'", "S = '$FF\n'"},
        {"PByte($401000)^", "PByte(0x401000)^"},
        {"0100 + 007 - 00", "100 + 7 - 0"},  // decimal, as Pascal reads it, where gdb would read octal
        {"A[010] + 0.05 + X10 + #010", "A[10] + 0.05 + X10 + #010"},
        {"&17 + %101 - &0 + %0", "15 + 5 - 0 + 0"},  // octal and binary, which gdb does not read
        {"[&01, %10] + A[&7]", "[1, 2] + A[7]"},
        {"&18 + %102 + &X + %A + '&17' + 0x10", "&18 + %102 + &X + %A + '&17' + 0x10"},
        {"00.5 + 1e05 + -007 + R.F01[007]", "0.5 + 1e05 + -7 + R.F01[7]"},
        {"&1777777777777777777777", "18446744073709551615"},
        {"&2000000000000000000000", "&2000000000000000000000"},
    };
    for (const auto& c : expressions)
        EXPECT_EQ(GdbExpression(c.pascal), c.gdb) << c.pascal;
}

}  // namespace
}  // namespace vorn
