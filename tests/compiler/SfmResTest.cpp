/*
 * Runs the installed sfmres program as a child process and checks its exit code, its output and
 * the file it writes. A form file must become the same bytes that TResWriter makes from the
 * converted form, and a script must be compiled as a script. Failures must exit with 1, print one
 * line and leave no output file, not even an old one.
 */
#include <gmock/gmock.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/forms/FormStreams.h"
#include "compiler/ResWriter.h"

namespace ormic {
namespace {

using namespace testing;

/// The resource tool, run as fpc runs it: "--include DIR -O res -D FPC -o OUTPUT INPUT".
class SfmRes : public Test {
protected:
    TProcessResult Run(const std::string& input, const std::string& output) const {
        return RunProcess({{JoinPath(InstallDirectory(), "bin/sfmres"), "--include", Folder.Path(), "-O", "res", "-D",
                            "FPC", "-o", output, input}});
    }

    TTempDirectory Folder;
};

TEST_F(SfmRes, MakesAFormAResourceNamedAfterItsClassAndPassesScriptsOn) {
    WriteFile(Folder / "Main.sfm", "inherited MainForm: TMainForm\n  Caption = 'Gr\u00fc\u00dfe'\nend\n");
    ASSERT_EQ(Run(Folder / "Main.sfm", Folder / "Main.res").ExitCode, 0);
    TResWriter expected;
    // Type 10 is RT_RCDATA. The name is the form's class in capitals, not the form's own name.
    expected.Add(uint16_t{10}, "TMAINFORM", ObjectTextToBinary(ReadFile(Folder / "Main.sfm")));
    EXPECT_EQ(ReadFile(Folder / "Main.res"), expected.Bytes());

    // A script takes the form file in as it stands, so its text can still be found in the result.
    WriteFile(Folder / "Data.rc", "NOTE RCDATA \"Main.sfm\"\n");
    const auto script = Run(Folder / "Data.rc", Folder / "Data.res");
    ASSERT_EQ(script.ExitCode, 0) << script.Output;
    EXPECT_THAT(ReadFile(Folder / "Data.res"), HasSubstr("inherited MainForm"));
}

TEST_F(SfmRes, ADamagedFormFailsWithItsPlaceAndLeavesNoOutput) {
    WriteFile(Folder / "Main.sfm", "object Form1: TForm1\n  Visible = True\n  Left = 12px\nend\n");
    // An old output is put there first, so that its absence afterwards shows that the failed run
    // removed it.
    WriteFile(Folder / "Main.res", "old");
    const auto result = Run(Folder / "Main.sfm", Folder / "Main.res");
    EXPECT_EQ(result.ExitCode, 1);
    // In "  Left = 12px" the number starts at column 10.
    EXPECT_EQ(Trim(result.Output), Folder / "Main.sfm(3,10) Error: Invalid number in Form1.Left");
    EXPECT_FALSE(FileExists(Folder / "Main.res"));

    EXPECT_THAT(RunProcess({{JoinPath(InstallDirectory(), "bin/sfmres"), "-O", "coff", "-o", "x", "Main.sfm"}}).Output,
                HasSubstr("Only resource files are written, not 'coff'"));
}

TEST_F(SfmRes, RefusesAFormFileThatHoldsNoForm) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Empty.sfm", ""},
        {"Blank.sfm", "  \r\n\t\n"},
        {"Random.sfm", std::string("\x9f\x03\0\xe2ZQ\x7f\x11\0\0\xc3", 11)},
        {"Prose.cfm", "This form was lost.\n"},
    };
    for (const auto& [name, bytes] : cases) {
        WriteFile(Folder / name, bytes);
        // A refused form removes the output, so each round needs a new one.
        WriteFile(Folder / "Out.res", "old");
        const auto result = Run(Folder / name, Folder / "Out.res");
        EXPECT_EQ(result.ExitCode, 1) << name;
        EXPECT_EQ(Trim(result.Output), Folder / name + " Error: This is no form file at byte 0") << name;
        EXPECT_FALSE(FileExists(Folder / "Out.res")) << name;
    }
}

}  // namespace
}  // namespace ormic
