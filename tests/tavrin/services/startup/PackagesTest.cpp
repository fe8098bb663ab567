#include "base/Scope.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/packages/IDEPackages.h"
#include "tests/plugins/Trace.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "ui/Application.h"

namespace tavrin {
namespace {

using namespace testing;

struct TRecordingList : TOptionsPackageList {
    void HandleError(const std::exception& error, int) override { Errors.push_back(error.what()); }
    TStrings Errors;
};

/// What a test loads goes with it.
struct IDEPackages : Test {
    ~IDEPackages() override {
        Packages().Clear();
        TakeTrace();
    }
};

TEST(PackageInfo, IsReadWithoutRunningThePackage) {
    const auto info = TPackageInfo::Read(TestPackage("Alpha"));
    EXPECT_EQ(info.Description, "The first");
    EXPECT_THAT(info.ImplicitUnits, ElementsAre("Linked"));
    EXPECT_EQ(TakeTrace(), "");

    EXPECT_EQ(TPackageFlags{0x0C000006}.Producer(), ppSarvik4);
    EXPECT_EQ(TPackageFlags{0x0C000006}.Consumer(), pcCompat);
    EXPECT_EQ(TPackageFlags{0x08000000}.Consumer(), pcTosk);
    EXPECT_EQ(TPackageFlags{0x08100000}.Consumer(), pcSarvik);
}

TEST_F(IDEPackages, RegisterTheirUnitsLastFirstAndOnlyOnce) {
    const auto alpha = LoadIDEPackage(TestPackage("Alpha"));
    LoadIDEPackage(TestPackage("Alpha"));
    EXPECT_EQ(TakeTrace(), "+Alpha Second First");
    for (const char* name : {"Alpha.qpl", "ALPHA.QPL", "alphasyms"})
        EXPECT_TRUE(Packages().FindPackage(name) == alpha) << name;
}

TEST_F(IDEPackages, ARequiredOneGoesWithTheLastThatNeedsIt) {
    const auto beta = LoadIDEPackage(TestPackage("Beta")), gamma = LoadIDEPackage(TestPackage("Gamma"));
    EXPECT_EQ(TakeTrace(), "+Alpha +Beta +Gamma");
    EXPECT_FALSE(Packages().FindPackage("Alpha.qpl")->GetInstalled());

    const auto alpha = LoadIDEPackage(TestPackage("Alpha"));
    EXPECT_EQ(TakeTrace(), "Second First");
    alpha->Release();
    beta->Release();
    EXPECT_EQ(TakeTrace(), "-Beta");
    EXPECT_TRUE(alpha->IsLoaded());
    gamma->Release();
    EXPECT_EQ(TakeTrace(), "-Gamma -Alpha");
    EXPECT_THAT(Packages().Items(), IsEmpty());
}

TEST_F(IDEPackages, MakeWayForACompileAndComeBack) {
    const auto alpha = LoadIDEPackage(TestPackage("Alpha"));
    LoadIDEPackage(TestPackage("Beta"));
    TakeTrace();
    Packages().UnloadForCompile(*alpha);
    EXPECT_EQ(TakeTrace(), "-Beta -Alpha");
    Packages().ReloadPackages(false, false);
    EXPECT_EQ(TakeTrace(), "+Alpha Second First +Beta");
    Packages().Clear();
    EXPECT_EQ(TakeTrace(), "-Beta -Alpha");
    EXPECT_THAT(Packages().Items(), IsEmpty());
}

TEST_F(IDEPackages, FailuresAndTheFilterLeaveTheOthersLoading) {
    TRecordingList list;
    list.Add(TestPackage("Missing"), "");
    list.Add(TestPackage("Faulty"), "");
    list.Add(TestPackage("Beta"), "", "Tosk");
    list.Add(TestPackage("Gamma"), "", "Sarvik.Win32");
    const TScopedCommandLine arguments({"file.pas", "-pother,sarvik.win32;x", "-PTosk"});
    LoadIDEPackages(list, GetPackageFilter());
    EXPECT_EQ(TakeTrace(), "+Alpha +Gamma");
    EXPECT_THAT(list.Errors, ElementsAre(StartsWith("Can't load package Missing.qpl."),
                                         "Registration procedure, FaultyReg.IDERegister in package " +
                                             TestPackage("Faulty") + " raised exception class EConvertError: No good"));
}

// A package that only offers services waits, through the window's showing and the IDE's idle moments, for a caller of
// them to need it, and then loads once.
TEST_F(IDEPackages, OnesLoadedWhenNeededWaitForWhoNeedsThem) {
    NeedApplication();
    struct TWaitingList : TRecordingList {
        bool LoadsWhenNeeded(int index) const override { return GetFile(index) == TestPackage("Beta"); }
    } list;
    list.Add(TestPackage("Beta"), "");
    list.Add(TestPackage("Gamma"), "");
    LoadIDEPackages(list, std::nullopt);
    EXPECT_EQ(TakeTrace(), "+Alpha +Gamma");
    MainFormShown().Send();
    Application().Idle.Send();
    EXPECT_EQ(TakeTrace(), "");
    LoadIDEPackagesWhenNeeded();
    EXPECT_EQ(TakeTrace(), "+Beta");
    LoadIDEPackagesWhenNeeded();
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_TRUE(Packages().FindPackage("Beta.qpl")->GetInstalled());
    EXPECT_THAT(list.Errors, IsEmpty());
}

// The question after a package that fails is asked of a user; with nobody to answer it, as in a test or on no screen,
// the failure is reported where the errors go and the next run tries the package again. (The answered question is
// the start-up journey's.)
TEST_F(IDEPackages, AFailureThatNobodyCanBeAskedAboutIsReportedAndTriedAgainTheNextTime) {
    InitAppIniFile();
    TStrings reported;
    auto previous = SetErrorReporter([&](const std::exception& error) { reported.push_back(error.what()); });
    TFinally restored([&] { SetErrorReporter(std::move(previous)); });
    TIDEPackageList list;
    list.Clear();  // of the IDE's own, which the settings may list
    list.Add(TestPackage("Missing"), "");
    LoadIDEPackages(list, std::nullopt);
    EXPECT_THAT(reported, ElementsAre(StartsWith("Can't load package Missing.qpl.")));
    EXPECT_THAT(AppIniFile().ReadSectionValues(DisabledIDEPackagesKey), IsEmpty());
}

TEST(PackageList, KeepsSubKeysAndHiddenEntriesAndForgetsRemovedOnes) {
    SetEnvironmentVariable(RootMacEnv, fnRootDir());
    TRegistryIniFile& ini = InitAppIniFile();
    ini.WriteString("Known", "$(ORVO)\\bin\\A.qpl", "Ay");
    ini.WriteString("Known\\Tosk", "$(ORVO)\\bin\\A.qpl", "Other");
    ini.WriteString("Known", "/b.qpl", "");
    ini.WriteString("Known", "/c.qpl", "__Missing");
    ini.WriteString("Known\\_Old", "/d.qpl", "Dee");

    TKnownPackages list;
    list.Load(ini, "Known");
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetFile(0), fnBinDir() + "A.qpl");
    EXPECT_EQ(list.GetDescription(1), "");
    list.Remove("/b.qpl");
    list.Save(ini, "Known");

    EXPECT_THAT(ini.ReadSectionValues("Known"),
                ElementsAre(Pair("/c.qpl", "__Missing"), Pair("$(ORVO)/bin/A.qpl", "Ay")));
    EXPECT_THAT(ini.ReadSectionValues("Known\\Tosk"), ElementsAre(Pair("$(ORVO)/bin/A.qpl", "Ay")));
    EXPECT_TRUE(ini.ValueExists("Known\\_Old", "/d.qpl"));
}

}  // namespace
}  // namespace tavrin
