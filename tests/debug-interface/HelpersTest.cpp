/*
 * Checks the pieces with which the debugger engine reaches its kernel and the program: loading the
 * kernel library, the terminal, the command that starts a program, result codes and code
 * addresses. Many cases are tables of input and expected output. A few touch state of the whole
 * process, namely the loaded library, the error handler and the aborted flag. The last two are put
 * back, since later tests in the same process would meet them.
 */
#include <gmock/gmock.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <future>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "debug-interface/KernelLibrary.h"
#include "debug-interface/Launcher.h"
#include "debug-interface/ProcAddr.h"
#include "debug-interface/Results.h"
#include "debug-interface/Terminal.h"

namespace vorn {
namespace {

bool KernelMapped() {
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking does not
    // load it. The handle counts as a use of the library and has to be closed, or the check itself
    // would keep it loaded.
    void* kernel = dlopen(std::string(KernelLibraryFile).c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (kernel)
        dlclose(kernel);
    return kernel != nullptr;
}

TEST(KernelLibrary, TheDefaultClassIsTheKernelOverGdbWhoseLibraryLoadsWithItsFirstSession) {
    // Holds only while nothing earlier in this process has loaded the kernel, so it has to be
    // checked before the session is made.
    EXPECT_FALSE(KernelMapped());
    const Ref<IVornSession> session = CreateKernelSession(*TGuid::Parse(DefaultClassId));
    ASSERT_TRUE(session);
    EXPECT_TRUE(KernelMapped());
    session->EndSession();
}

TEST(PseudoTerminal, InterruptEndsAReadUnderWayAndEveryLaterOneAtOnce) {
    TPseudoTerminal terminal;
    // The interrupt may come before the read has begun or while it waits. Both must end in an
    // empty text, because an interrupt lasts and is not used up by one read.
    auto reading = std::async(std::launch::async, [&] { return terminal.Read(Forever); });
    terminal.Interrupt();
    // Waits with a time limit first, since get would wait for as long as the read does.
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(reading.get(), std::string());
    EXPECT_EQ(terminal.Read(Forever), std::string());
}

TEST(Launcher, TheDebuggeeGoesWhereTheCommandLineNamesIt) {
    // The program and its parameters go in together at each place where %debuggee% is a word, and
    // at the end if there is no such place. Quotes hold words together and are dropped, so 'b c'
    // stays one parameter.
    const struct {
        const char *launcher, *params;
        TStrings command;
    } cases[] = {
        {"", "a 'b c'", {"/p/prog", "a", "b c"}},
        {"xterm -e", "a", {"xterm", "-e", "/p/prog", "a"}},
        {"\"/my dir/run\" %debuggee% --then", "", {"/my dir/run", "/p/prog", "--then"}},
        {"twice %debuggee% and %debuggee%", "x", {"twice", "/p/prog", "x", "and", "/p/prog", "x"}},
        // Only a word of its own stands for the program.
        {"run --at=%debuggee%", "", {"run", "--at=%debuggee%", "/p/prog"}},
    };
    for (const auto& [launcher, params, command] : cases)
        EXPECT_EQ(LaunchCommand(launcher, "/p/prog", params), command) << launcher;
}

TEST(Launcher, TheSystemRunsAScriptThroughTheInterpreterOfItsFirstLine) {
    TTempDirectory folder;
    const auto script = [&](const std::string& name, std::string_view text) {
        const std::string path = folder / name;
        WriteFile(path, text);
        chmod(path.c_str(), 0755);
        return path;
    };
    const std::string plain = script("plain", "#!/bin/sh\necho\n");
    // All that follows the interpreter is one argument, so the command gets "sh -x" and not two
    // words. The blanks around it and the carriage return are dropped.
    const std::string withArgument = script("with argument", "#! /usr/bin/env  sh -x \r\necho\n");
    const std::string lost = script("lost", "#!/no/such/shell\n");
    // An octal escape ends after three digits, so the E after it is a letter of its own. These
    // four bytes open an ELF program, which is started directly.
    const std::string program = script("program", "\177ELF");
    // The interpreter comes first, then the path of the script, then the arguments that were
    // given.
    EXPECT_EQ(SystemCommand({plain, "a"}, ""), (TStrings{"/bin/sh", plain, "a"}));
    EXPECT_EQ(SystemCommand({withArgument}, ""), (TStrings{"/usr/bin/env", "sh -x", withArgument}));
    // A name without a folder is looked up in PATH, not in the working folder.
    EXPECT_EQ(SystemCommand({"program", "a"}, folder.Path()), TStrings{});
    // A name with a folder in it is taken from the working folder and comes back with that
    // folder's path.
    EXPECT_EQ(SystemCommand({"./program", "a"}, folder.Path()), (TStrings{program, "a"}));
    EXPECT_EQ(SystemCommand({"sh"}, ""), TStrings{FindProgram("sh")});
    // An empty command stands for one that cannot be started. Here the script exists but its
    // interpreter does not.
    EXPECT_EQ(SystemCommand({lost}, ""), TStrings{});
    EXPECT_EQ(SystemCommand({folder / "missing"}, ""), TStrings{});
    EXPECT_TRUE(IsScript(plain));
    EXPECT_FALSE(IsScript(program));
}

TEST(KernelResults, ReadTheTopBitsAndTheCallNumber) {
    // The top two bits choose the kind: 00 is success, 11 is an error, and 01 is a deferred call
    // if bit 29 is set as well. The low bits hold the number, so 0x60000012 is deferred call 18. A
    // number is given only for its own kind: 0x80000007 ends in 7 but has error code 0.
    const struct {
        TResult result;
        bool ok, deferred, err;
        uint16_t errCode, apiNum;
    } cases[] = {
        {0, true, false, false, 0, 0},           {0x40000000, false, false, false, 0, 0},  // 01 without bit 29: nothing
        {0x60000012, false, true, false, 0, 18}, {0xC0000007, false, false, true, 7, 0},
        {0x80000007, false, false, false, 0, 0},  // 10: nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOk(c.result), c.ok) << c.result;
        EXPECT_EQ(IsDeferred(c.result), c.deferred) << c.result;
        EXPECT_EQ(IsErr(c.result), c.err) << c.result;
        EXPECT_EQ(ErrCode(c.result), c.errCode) << c.result;
        EXPECT_EQ(DeferredApiNum(c.result), c.apiNum) << c.result;
    }
}

TEST(KernelResults, CheckRetValReportsFailuresUnlessTheSessionWasAborted) {
    EXPECT_NO_THROW(CheckRetVal(DeferredResult(3)));
    // The inner catch checks the message and throws on, so that EXPECT_THROW still sees the type.
    EXPECT_THROW(
        try { CheckRetVal(ErrorResult(7)); } catch (const EVornError& error) {
            EXPECT_EQ(error.Message(), "VORN Error(7)");
            throw;
        },
        EVornError);
    TResult reported = 0;
    // With a handler set, a failure is handed to it and CheckRetVal returns instead of throwing.
    SetErrorProc([&](TResult result) { reported = result; });
    CheckRetVal(ErrorResult(12));
    EXPECT_EQ(reported, ErrorResult(12));
    SetSessionAborted(true);
    // Cleared, so that a handler called in spite of the abort would show.
    reported = 0;
    CheckRetVal(ErrorResult(12));
    EXPECT_EQ(reported, 0u);
    // Flag and handler would both outlive the test, and the handler refers to its local variable.
    SetSessionAborted(false);
    SetErrorProc(nullptr);
}

TEST(ProcAddr, ComparesOnlyFlatAndManagedAddresses) {
    // A wide address cannot be compared, so it does not even equal itself.
    const TProcAddr wide{.Form = TAddrForm::Wide, .Off = 5};
    EXPECT_FALSE(SameAddr(wide, wide));
    EXPECT_TRUE(SameAddr(GetNativeProcAddr(5), GetNativeProcAddr(5)));
    EXPECT_EQ(CompareOffsets(GetNativeProcAddr(0x10), GetNativeProcAddr(0x20)), -16);
    // Managed offsets are subtracted only where the other two numbers agree: 9 - 4 gives 5. A
    // different last number, or a mixture of the two forms, is an error.
    EXPECT_EQ(CompareOffsets(GetDotNetProcAddr(9, 1, 2), GetDotNetProcAddr(4, 1, 2)), 5);
    EXPECT_THROW(CompareOffsets(GetNativeProcAddr(1), GetDotNetProcAddr(1, 1, 2)), EProcAddrCompareError);
    EXPECT_THROW(CompareOffsets(GetDotNetProcAddr(1, 1, 2), GetDotNetProcAddr(1, 1, 3)), EProcAddrCompareError);
    // A form that cannot be compared at all gives another error than two addresses that do not
    // match.
    EXPECT_THROW(CompareOffsets(wide, TProcAddr{.Form = TAddrForm::Wide, .Off = 6}), EInvalidProcAddr);
    EXPECT_THROW(IncOffset(wide, 1), EInvalidProcAddr);
    EXPECT_EQ(IncOffset(GetNativeProcAddr(0xFFFFFFFF), 1).Off, 0x100000000u);  // all 64 bits
    EXPECT_EQ(IncOffset(GetDotNetProcAddr(0xFFFFFFFF, 1, 2), 1).Off, 0u);      // a managed offset wraps at 32
    EXPECT_EQ(DecOffset(GetNativeProcAddr(0), 1).Off, UINT64_MAX);
}

TEST(ProcAddr, ActualAddressesAreAbove40AndNotAllOnes) {
    EXPECT_FALSE(IsActualAddr(GetNativeProcAddr(40)));
    EXPECT_TRUE(IsActualAddr(GetNativeProcAddr(41)));
    // All ones is refused in 32 bits as well as in 64, although 0xFFFFFFFF is far above 40.
    EXPECT_FALSE(IsActualAddr(GetNativeProcAddr(0xFFFFFFFF)));
    EXPECT_FALSE(IsActualAddr(GetNativeProcAddr(UINT64_MAX)));
    EXPECT_TRUE(IsActualAddr(GetNativeProcAddr(0x7FFFF7FE70D0)));
    // Being valid is a separate question: a managed address may have offset 0, while the empty
    // address is not valid.
    EXPECT_TRUE(IsValidAddr(GetDotNetProcAddr(0, 0, 1)));
    EXPECT_FALSE(IsValidAddr(EmptyProcAddr));
}

// Every address of 64 bits is read in each form that may be typed where an address goes; a larger number is refused
// as such, and a text that is no number as before.
TEST(ProcAddr, ReadsEveryAddressOf64BitsAndRefusesLargerNumbers) {
    // A dollar sign, 0x or a colon begins a hexadecimal number; without them it is decimal. A
    // negative number gives its two's complement in 64 bits, so -1 is all ones. Blanks around the
    // text are ignored.
    const struct {
        std::string_view Text;
        uint64_t Address;
    } read[] = {
        {"$00007FFFF7FF6000", 0x7FFFF7FF6000},
        {"$FFFFFFFFFFFFFFFF", UINT64_MAX},
        {"$8000000000000000", 0x8000000000000000},
        {"0xffffffffff600000", 0xFFFFFFFFFF600000},
        {"0X10", 16},
        {":7FFFF7FF6000", 0x7FFFF7FF6000},
        {"18446744073709551615", UINT64_MAX},
        {"9223372036854775808", 0x8000000000000000},
        {"140737354096640", 0x7FFFF7FF6000},
        {"-1", UINT64_MAX},
        {"-9223372036854775808", 0x8000000000000000},
        {" $401000 ", 0x401000},
    };
    for (const auto& [text, address] : read)
        EXPECT_EQ(StringToAddr(text), GetNativeProcAddr(address)) << text;
    // Three of these lie just one beyond the limits: 2 to the 64th in both notations, and one
    // below the lowest signed 64-bit number.
    for (const std::string_view text :
         {"$10000000000000000", "0x1FFFFFFFFFFFFFFFF", "18446744073709551616", "-9223372036854775809"}) {
        try {
            StringToAddr(text);
            ADD_FAILURE() << text;
        } catch (const EAddressTooLarge& error) {
            EXPECT_EQ(error.Message(), Format("'%s' is too large for a 64-bit address", text));
        }
        // The default stands in for text that is no number, not for a number that does not fit.
        EXPECT_THROW(StringToAddrDef(text, 7), EAddressTooLarge) << text;
    }
    for (const std::string_view text : {"$", "$12G", "0x", "12 34", "--1"}) {
        EXPECT_THROW(StringToAddr(text), EConvertError) << text;
        EXPECT_EQ(StringToAddrDef(text, 7), GetNativeProcAddr(7)) << text;
    }
}

TEST(ProcAddr, ParsesAndPrintsAddresses) {
    // The offset comes last in the text but first among the function's arguments.
    EXPECT_EQ(StringToAddr("@(1,2,3)"), GetDotNetProcAddr(3, 1, 2));
    EXPECT_THROW(StringToAddr("@(1,2)"), EConvertError);
    // A managed address that breaks off is an error even where a default is offered, unlike "main"
    // below.
    EXPECT_THROW(StringToAddrDef("@(1,2)", 0), EConvertError);
    EXPECT_EQ(StringToAddr(":FF"), GetNativeProcAddr(255));
    EXPECT_EQ(StringToAddr("$7FFFF7FE70D0"), GetNativeProcAddr(0x7FFFF7FE70D0));
    EXPECT_EQ(StringToAddr("4294967296"), GetNativeProcAddr(0x100000000));
    EXPECT_EQ(StringToAddr("-1"), GetNativeProcAddr(UINT64_MAX));
    EXPECT_EQ(StringToAddr(""), EmptyProcAddr);
    EXPECT_THROW(StringToAddr("main"), EConvertError);
    EXPECT_EQ(StringToAddrDef("main", 7), GetNativeProcAddr(7));
    // 99999999999 is more than 32 bits can hold, and is refused rather than cut.
    EXPECT_THROW(StringToAddr("@(1,99999999999,3)"), EConvertError);

    // Printed in hexadecimal with eight digits, or with sixteen once the address needs more than
    // 32 bits.
    EXPECT_EQ(AddrToString(GetNativeProcAddr(0x1234)), "$00001234");
    EXPECT_EQ(AddrToString(GetNativeProcAddr(0x7FFFF7FE70D0)), "$00007FFFF7FE70D0");
    EXPECT_EQ(AddrToString(GetDotNetProcAddr(3, 1, 2)), "@($1,$2,$3)");
    EXPECT_EQ(AddrToString(TProcAddr{.Form = TAddrForm::Wide, .Off = 1}), "");
    EXPECT_EQ(DebugAsToPlatform(1), "Win32");
    EXPECT_EQ(DebugAsToPlatform(DebugAsLinux64), "Linux64");
    EXPECT_EQ(DebugAsToPlatform(6), "");
}

}  // namespace
}  // namespace vorn
