/*
 * Checks what the Pascal personality adds to the IDE and takes back: traits, file filters,
 * updaters, source creators, a unit search, a dialog and keyword help. Registration changes state
 * that outlives a test, so the tests that register something also unregister it before they end.
 * Some creators are tested by compiling their texts with fpc, and the help through a fake service
 * that records what it is asked to show.
 */
#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "pellam/packages/creators/PasCrtrs.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/personality/project/UpgradeProjectForm.h"
#include "pellam/personality/registration/CommonPasReg.h"
#include "pellam/personality/registration/PasUpdaters.h"
#include "pellam/personality/registration/PascalTraits.h"
#include "pellam/personality/registration/TesselHelp.h"
#include "pellam/personality/registration/UnitSearch.h"
#include "plugin-api/HelpServices.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"
#include "ui/FileTypes.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

class Registration : public testing::Test {
protected:
    Registration() {
        InitAppIniFile();
        InitPersonalityServices();
    }

    template <class I>
    static bool Has(std::string_view personality) {
        return bool(PersonalityServices()->FindTrait<I>(personality));
    }
};

TEST_F(Registration, IsCountedAndCanBeDoneAgain) {
    for (int round = 0; round < 2; ++round) {
        // Registrations are counted, and Sarvik is entered twice, so it also has to leave twice.
        // The second round starts from what the first left behind and would fail on a leftover
        // filter.
        for (const char* name : {sSarvikPersonality, sSarvikPersonality, sCppPersonality, "Other.Personality"})
            CommonRegister(name);
        EXPECT_TRUE(Has<ICompilerTrait>(sSarvikPersonality));
        EXPECT_FALSE(Has<ICompilerMessageLineTrait>(sCppPersonality));
        EXPECT_TRUE(Has<ICompilerMessageLineTrait>("Other.Personality"));
        EXPECT_FALSE(Has<IOptionSetTrait>("Other.Personality"));
        EXPECT_EQ(GetOpenFilterList(false).Items().size(), 4u);

        for (const char* name : {sSarvikPersonality, sSarvikPersonality, sCppPersonality})
            CommonUnregister(name);
        // Other.Personality still holds the shared updaters, though the Sarvik and C++
        // personalities are gone. The upper-case extension shows that case does not matter.
        EXPECT_TRUE(FindCreateUpdaters("A.PAS")->CanHandleFile("A.PAS"));
        CommonUnregister("Other.Personality");
        CommonUnregister("Never.Registered");
        // The lookup answers with an object even when nothing is registered, so a caller can ask
        // CanHandleFile without a null check.
        EXPECT_FALSE(FindCreateUpdaters("A.PAS")->CanHandleFile("A.PAS"));
        EXPECT_TRUE(GetOpenFilterList(false).Items().empty());
    }
}

// The file dialogs' Type column calls the Pascal files that the desktop does not know after the filters that open them.
TEST_F(Registration, TheFileDialogsNameThePascalFilesAfterTheirFilters) {
    NeedApplication();
    CommonRegister(sSarvikPersonality);
    const TTempDirectory folder;
    const auto typeOf = [&](const char* name) {
        WriteFile(folder / name, "");
        return FileTypes().type(QFileInfo(ToQt(folder / name))).toStdString();
    };
    // The desktop's own word for an unknown extension differs between systems, so it is read here
    // and serves as the expected value, also for Unit1.pp once the filters are gone.
    const std::string other = typeOf("Unit1.unknown-to-both");
    const std::pair<const char*, std::string> cases[] = {
        {"Unit1.pp", "Sarvik File"},      {"defines.inc", "Sarvik File"},
        {"Demo.lpr", "Sarvik program"},   {"Demo.spr", "Sarvik program"},
        {"Tools.spk", "Sarvik package"},  {"Demo.sproj", "Sarvik projects"},
        {"Unit1.sfm", "Form file"},       {"read.txt", TFileTypes::ReadFileKind("file.txt").Type},
        {"Unit1.unknown-to-both", other},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(typeOf(name), type) << name;
    EXPECT_NE(other, "Sarvik File");
    CommonUnregister(sSarvikPersonality);
    EXPECT_EQ(typeOf("Unit1.pp"), other);
}

TEST_F(Registration, UpdatersGiveWayOnlyToADerivedClass) {
    struct TDerived : TPascalUpdaters {};
    // Three calls, one survivor: TDerived replaces its base, the second TPascalUpdaters does not
    // replace it, and unregistering the base leaves the derived one in place.
    RegisterPascalUpdaters<TPascalUpdaters>();
    RegisterPascalUpdaters<TDerived>();
    RegisterPascalUpdaters<TPascalUpdaters>();
    UnRegisterPascalUpdaters(TInterfaceId::Of<TPascalUpdaters>());
    EXPECT_TRUE(Supports<TDerived>(FindCreateUpdaters("a.pas")));
    // No later test finds it.
    UnRegisterPascalUpdaters(TInterfaceId::Of<TDerived>());
    EXPECT_FALSE(FindCreateUpdaters("a.pas")->CanHandleFile("a.pas"));
}

TEST(Creators, UnitsCompileWhateverTheirTextsHold) {
    const TTempDirectory folder;
    const Ref<ISourceCreator> creators[] = {
        New<TPascalUnitCreator>(folder / "Plain.pas"),
        New<TPascalComponentSourceCreator>(folder / "Gauge.pas", "TGauge", "TComponent", "Bob's 100%"),
        New<TPascalThreadModuleCreator>(folder / "Worker.pas", "TWorker", ""),
        New<TPascalThreadModuleCreator>(folder / "Named.pas", "TNamed", "'); Halt; ('")};
    for (const auto& creator : creators) {
        const auto file = creator->GetSource();
        WriteFile(file->GetName(), FileToString(file));
        // The option -Sd selects fpc's Delphi mode. The texts above hold quotes, a percent sign
        // and Pascal code, so one that is not escaped can break the compilation.
        const auto result = RunProcess({.Arguments = {"fpc", "-Sd", file->GetName()}});
        EXPECT_EQ(result.ExitCode, 0) << result.Output;
    }
    // Compiling alone would not reveal a text that left its literal, since Halt is valid Pascal.
    // Here the outer quote and the doubled inner one make three in a row, and Halt stays inside
    // the string.
    EXPECT_THAT(ReadFile(folder / "Named.pas"), testing::HasSubstr("NameThreadForDebugging('''); Halt; (''');\r\n"));
}

// A new program starts the threads of a new thread object as it stands: its uses clause names the thread manager.
TEST(Creators, ANewConsoleProgramRunsANewThread) {
    const TTempDirectory folder;
    const auto thread = New<TPascalThreadModuleCreator>(folder / "Worker.pas", "TWorker", "")->GetSource();
    WriteFile(thread->GetName(), FileToString(thread));
    std::string program = FileToString(New<TPascalConsoleCreator>(folder / "Demo.spr")->GetSource());
    // These replacements depend on the creator's exact wording. If it changes, Worker or the
    // thread call is not put in and the test fails further down.
    program = ReplaceStr(program, "SysUtils;", "SysUtils, Worker;");
    program = ReplaceStr(program, "{ TODO -oUser -cConsole Main : Insert code here }",
                         "with TWorker.Create(False) do begin WaitFor; Free; end; Write('joined');");
    WriteFile(folder / "Demo.spr", program);
    const auto built = RunProcess({.Arguments = {"fpc", "-Sd", "-v0we", folder / "Demo.spr"}});
    // Stops here on failure, as there would be no program to run.
    ASSERT_EQ(built.ExitCode, 0) << built.Output;
    const auto run = RunProcess({.Arguments = {folder / "Demo"}});
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_EQ(run.Output, "joined");
}

TEST(Creators, RefuseWhatPascalCannotHold) {
    // A blank in the unit name, a reserved word as the class name and a line break in the thread's
    // name are refused by the constructor, before a source is asked for.
    EXPECT_THROW(TPascalUnitCreator("/p/my unit.pas"), EModuleError);
    EXPECT_THROW(TPascalThreadModuleCreator("/p/A.pas", "begin", ""), EModuleError);
    EXPECT_THROW(TPascalThreadModuleCreator("/p/A.pas", "TA", "two\nlines"), EModuleError);
}

TEST_F(Registration, AFormIsNamedAfterItsUnitOrItsAncestor) {
    const TTempDirectory folder;
    const TScopedValue startup(StartupDir, folder / "");
    const struct {
        const char *File, *Ancestor, *Expected;
    } cases[] = {{"", "Form3", "Form1"}, {"Main.pas", "", "MainForm"}, {"unit2.pas", "Frame", "unit2Frame"}};
    // The name joins the unit's and the ancestor's, with Form when no ancestor is given: unit2
    // with Frame gives unit2Frame. Without a file the ancestor's number is not kept, so Form3
    // leads to Form1.
    for (const auto& [file, ancestor, expected] : cases)
        EXPECT_EQ(TPascalFormCreator({.FileName = file, .AncestorName = ancestor, .FormExt = ".sfm"}).GetFormName(),
                  expected);
}

TEST_F(Registration, AUnitNameFindsItsSourceBesideTheFileWhateverItsCaseOrPascalExtension) {
    const TTempDirectory folder;
    for (const char* name : {"Main.pas", "Spelled.pas", "sysutils.pp", "Both.pas", "Both.pp"})
        WriteFile(folder / name, "unit X;");
    const std::string source = folder / "Main.pas";
    const std::pair<const char*, std::string> cases[] = {
        {"Spelled.pas", folder / "Spelled.pas"},     {"SysUtils.pas", folder / "sysutils.pp"},
        {"SysUtils", folder / "sysutils.pp"},        {"Both.pas", folder / "Both.pas"},
        {"SysUtils.Format", folder / "sysutils.pp"}, {"Missing.pas", ""}};
    // The search covers the folder of Main.pas. What follows the dot in the name does not have to
    // match, so SysUtils.Format also leads to sysutils.pp, and .pas is preferred when both files
    // exist.
    for (const auto& [name, found] : cases)
        EXPECT_EQ(FindModuleSource(name, source), found) << name;
}

TEST(ProjectUpdate, AnswersTheChosenType) {
    NeedApplication();
    TProjectUpdate dialog("/p/Old.spr", {"Alpha", "Apex", "Beta"});
    EXPECT_EQ(dialog.Index(), 0);
    FindComponent<TRadioGroup>(&dialog, "GroupBox1")->Item(2)->click();
    EXPECT_EQ(dialog.Index(), 2);
}

}  // namespace
}  // namespace pellam

namespace pellam {
namespace {

/// Knows some keywords, and keeps what it was asked to show.
struct THelpBook : IOTAHelpServices {
    explicit THelpBook(TStrings known) : Known(std::move(known)) {}
    void ShowContextHelp(int) override {}
    bool UnderstandsKeyword(std::string_view keyword) override {
        return std::ranges::find(Known, keyword) != Known.end();
    }
    void ShowKeywordHelp(std::string_view keyword) override { Shown.emplace_back(keyword); }
    Ref<IOTAHelpTrait> GetFileHelpTrait(std::string_view) override { return nullptr; }
    TStrings Known, Shown;
};

// Runs from the class up to its ancestors. TButtonControl has no unit, so it is found by its bare
// name.
const THelpClassChain Button{{"TButton", "Tessel.StdCtrls"}, {"TButtonControl", ""}, {"TControl", "Tessel.Controls"}};

TEST(TesselHelp, WalksUpTheClassesToTheFirstKnownKeyword) {
    const struct {
        TStrings Known;
        bool Class;
        std::string Property;
        TStrings Shown;
    } cases[] = {
        {{"TButton", "Tessel.StdCtrls.TButton"}, true, "", {"Tessel.StdCtrls.TButton"}},
        {{"TButton"}, true, "", {"TButton"}},
        {{"Tessel.Controls.TControl", "TButtonControl"}, true, "", {"TButtonControl"}},
        {{}, true, "", {"TControl"}},  // the last one tried
        {{"TControl.Caption", "Caption"}, false, "Caption", {"TControl.Caption"}},
        {{"Tessel.StdCtrls.TButton.Caption"}, false, "Caption", {"Tessel.StdCtrls.TButton.Caption"}},
        {{"Caption", "TButton"}, false, "Caption", {"Caption"}},
        {{"TButton"}, false, "Caption", {}},
    };
    // For a class, the keyword with its unit is tried before the bare one, then the next ancestor
    // follows; if none is known, the last one is shown anyway and counts as success. A property is
    // tried with the classes in the same way and ends with its bare name, but shows nothing and
    // answers false when none is known.
    for (const auto& [known, isClass, property, shown] : cases) {
        const auto book = New<THelpBook>(known);
        TTesselHelpTraits help(book);
        EXPECT_EQ(isClass ? help.ShowClassHelp(Button) : help.ShowPropertyHelp(Button, TPropHelpType::Event, property),
                  !shown.empty());
        EXPECT_EQ(book->Shown, shown) << Join(known, ",");
    }
    // Neither an empty chain nor a null help service is an error: both answer false.
    EXPECT_FALSE(TTesselHelpTraits(New<THelpBook>(TStrings{"TObject"})).ShowClassHelp({}));
    EXPECT_FALSE(TTesselHelpTraits(nullptr).ShowClassHelp(Button));
}

}  // namespace
}  // namespace pellam
