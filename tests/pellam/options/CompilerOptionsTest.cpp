/*
 * Checks that TCompilerOptions translates between option names with variant values and the text
 * properties of a build configuration, in both directions. The fixture supplies the Base
 * configuration and the options objects write straight into it, so a test sets a value on one side
 * and looks at the other. The last test carries a whole INI options file through modernizing,
 * loading, writing and reading again.
 */
#include "base/IniFile.h"
#include "pellam/personality/options/OptionsFile.h"
#include "tests/pellam/options/Options.h"

namespace pellam {
namespace {

using testing::ElementsAre;
using CompilerOptions = TOptionsTest;

TEST_F(CompilerOptions, StoresEachKindOfValueAsItsText) {
    // The text need not resemble the value: ImplicitBuild is stored inverted, so false becomes
    // "true", ImageBase becomes eight hex digits, and LinkSubsysMinor 2 ends up as the second half
    // of "4.2".
    const struct {
        // Decides which property an option maps to: Target goes to ORMIC_ConsoleTarget with the
        // empty personality, but to QLINK_AppType with the C++ one.
        const char* personality;
        const char* name;
        TVariant value;
        const char* property;
        const char* text;
    } cases[] = {
        {"", "Align", 4, "ORMIC_Alignment", "4"},
        {"", "rangechecks", 1, "ORMIC_RangeChecking", "true"},
        {"", "WarnMessageDirective", 2, "ORMIC_MESSAGE_DIRECTIVE", "error"},
        {"", "ImageBase", 0xABC0000, "ORMIC_ImageBase", "0abc0000"},
        {"", "ImplicitBuild", false, "ORMIC_OutputNeverBuildScps", "true"},
        {"", "ObjDir", "obj", "ORMIC_UnitSearchPath", "obj"},
        {"", "Target", 0, "ORMIC_ConsoleTarget", "true"},
        {"", "LinkSubsysMinor", 2, "QLINK_OSVersion", "4.2"},
        {"", "CodeOpt", 0, "QCC_DisableOptimizations", "true"},
        {"", "PCH", 1, "QCC_PCHUsage", "GenerateAndUse"},
        {"", "OutputObj", 10, "ORMIC_HalveryOutput", "JP"},
        {"", "GenHpp", true, "ORMIC_HalveryOutput", "JPH"},
        {"", "OutputObj", 14, "ORMIC_HalveryOutput", "JPHN"},  // keeps the headers
        {sCppPersonality, "Target", 1, "QLINK_AppType", "Windows"},
        {sCppPersonality, "MapFile", 3, "QLINK_MapFileType", "DetailedSegments"},
    };
    // The rows share one Base and run in order, so a row can build on an earlier one: OutputObj 10
    // stores JP, GenHpp adds the H, and OutputObj 14 then adds N to that.
    for (const auto& [personality, name, value, property, text] : cases) {
        SCOPED_TRACE(name);
        TCompilerOptions options(Base, personality);
        options.SetOptionValue(name, value);
        EXPECT_EQ(Base->GetValue(property), text);
        EXPECT_EQ(options.GetOptionValue(name), value);
    }
}

TEST_F(CompilerOptions, RefusesValuesThatCannotBeStored) {
    TCompilerOptions options(Base);
    // Taken before the refused calls, to show that a SetOptionValue that throws adds no property.
    // Only the names are compared, not their values.
    const TStrings before = Base->GetPropertyNames();
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, TVariant>>{
             {"WarnGarbage", 3}, {"PasPlatform", 3}, {"OutputObj", 2}, {"InstructionSet", 0}, {"StackSize", "many"}})
        EXPECT_THROW(options.SetOptionValue(name, value), Exception) << name;
    EXPECT_EQ(Base->GetPropertyNames(), before);
}

TEST_F(CompilerOptions, SplitsDefinesOutsideQuotes) {
    // Comma and semicolon both separate, the blank before B is dropped and the empty entry between
    // the two semicolons vanishes. The comma inside the quotes does not split, so three defines
    // remain.
    Base->SetValue("ORMIC_Define", "A, B;;C=\"x,y\"");
    EXPECT_THAT(TCompilerOptions(Base).GetDefines(), ElementsAre("A", "B", "C=\"x,y\""));
}

TEST_F(CompilerOptions, ReadsAnOldOptionsFileAndWritesItsForm) {
    TMemIniFile old;
    old.SetText(
        "[Compiler]\nA=1\nR=1\nO=junk\nUnitPlatform=0\nUnsafeCast=0\nUnsafeType=1\nResLinkWarning=0\n"
        "[Linker]\nConsoleApp=0\nStackSize=2048\nMinStackSize=4096\n"
        "ImageBase=65536\n[Directories]\nSearchPath=lib\nConditionals=X;Y\n[Version "
        "Info]\nIncludeVerInfo=1\nMajorVer=3\n");
    ModernizeOptionsFile(old);
    Base->SetValue("ORMIC_UNSAFE_CAST", "true");  // Turned off again by the import, to its default.
    Options->Manager().LoadFrom(old, true);
    EXPECT_EQ(Options->GetOption("MajorVersion"), 3);

    TMemIniFile written;
    TCompilerOptions base(Base);
    WriteOptionsFile(written, base);
    // Runs once after the import and once after the round trip, so both ways must end in the same
    // texts. The decimal 65536 of the old file, for example, has to appear as the hex text
    // 00010000.
    const auto check = [this] {
        for (const auto& [property, text] : TTextMap<std::string>{{"ORMIC_Alignment", "1"},
                                                                  {"ORMIC_RangeChecking", "true"},
                                                                  {"ORMIC_Optimize", "true"},
                                                                  {"ORMIC_UNIT_PLATFORM", "false"},
                                                                  {"ORMIC_UNSAFE_CAST", "false"},
                                                                  {"ORMIC_UNSAFE_TYPE", "true"},
                                                                  {"ORMIC_RESLINK_WARNING", "false"},
                                                                  {"ORMIC_ConsoleTarget", "true"},
                                                                  {"ORMIC_MinStackSize", "4096"},
                                                                  {"ORMIC_ImageBase", "00010000"},
                                                                  {"ORMIC_UnitSearchPath", "lib"},
                                                                  {"ORMIC_Define", "X;Y"}})
            EXPECT_EQ(Base->GetValue(property), text) << property;
    };
    check();
    // Without emptying Base, the second check would also pass on what the import left there,
    // whatever ReadOptionsFile restored.
    Base->Clear();
    ReadOptionsFile(written, base);
    check();

    // The result depends on the version in the file: this call leaves the alignment at 1, and once
    // Version says 5.0 the same call turns it into 8.
    UpgradeAlignment(old, base);
    EXPECT_EQ(base.GetToggle('A'), 1);
    old.WriteString("FileVersion", "Version", "5.0");
    UpgradeAlignment(old, base);
    EXPECT_EQ(base.GetToggle('A'), 8);
}

}  // namespace
}  // namespace pellam
