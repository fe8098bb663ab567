/*
 * Exercises project options from several sides: the configurations they start with, the search
 * over option pages, access by plug-ins, what survives a restart, the announcement of a changed
 * search path, and excluded packages. Tests on the fixture take Options and Base from it, and
 * Restart shows what was really stored. The form lists and the page names are checked without the
 * fixture.
 */
#include "base/Scope.h"
#include "base/WritesAside.h"
#include "pellam/personality/nodes/PkgEditors.h"
#include "pellam/personality/options/LibraryOptions.h"
#include "pellam/personality/options/ProjOptsManager.h"
#include "pellam/personality/options/pages/FormLists.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/option-dialog/TaskOptionsPage.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/pellam/options/Options.h"

namespace pellam {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using ProjectOptions = TOptionsTest;

TEST_F(ProjectOptions, StartWithBaseDebugAndRelease) {
    EXPECT_EQ(As<IOTAProjectOptionsConfigurations>(Options)->GetCurrentConfigurationName(), "Debug");
    EXPECT_THAT(As<IProjectBuildConfigurations>(Options)->GetNames(), ElementsAre("Base", "Debug", "Release"));
    Options->SetDebugOptions();
    EXPECT_THAT(Configuration("Debug")->GetValues("ORMIC_Define"), ElementsAre("DEBUG"));
    EXPECT_FALSE(Configuration("Release")->GetBoolean("ORMIC_DebugInformation"));
    EXPECT_FALSE(Supports<IDynamicLibraryProjectOptions>(Options));
}

TEST_F(ProjectOptions, TheSearchFindsEachCompilerOptionOnThePageThatShowsItsRow) {
    const auto pages = ScanOptionGroupPages(sSarvikPersonality);
    // Answers null for a path that is not there, which the assertion below catches before either
    // pointer is used. The pointers lead into `pages`, so that list has to outlive them.
    const auto page = [&](std::string_view path) {
        const auto found = std::ranges::find(pages, path, &TScannedPage::Path);
        return found == pages.end() ? nullptr : &*found;
    };
    // Joins name and caption into one string, so that a match proves both belong to the same
    // control.
    const auto controls = [](const TScannedPage* page) {
        TStrings found;
        for (const auto& control : page->Controls)
            found.push_back(control.Name + "=" + control.Caption);
        return found;
    };
    // A group without a caption is shown on a page named after its task; one with a caption hangs under the task.
    const TScannedPage* directories = page("Sarvik Compiler");
    const TScannedPage* compiling = page("Sarvik Compiler.Compiling");
    ASSERT_TRUE(directories && compiling);
    EXPECT_THAT(controls(directories), testing::Contains("Output directory=Output directory"));
    EXPECT_THAT(controls(compiling), testing::Contains("Code generation.Optimization=Optimization"));
}

TEST_F(ProjectOptions, PlugInsSeeTheActiveConfigurationAndTheIDETheBase) {
    // The same option seen from two sides: GetOptionValue reads the active configuration, Debug,
    // and finds 0, while GetOption reads Base and finds 1.
    EXPECT_EQ(Options->GetOptionValue("Optimization"), 0);
    EXPECT_THROW(Options->SetOptionValue("Align", "wide"), EConvertError);
    EXPECT_EQ(Options->GetOption("Optimization"), 1);

    EXPECT_TRUE(Options->GetOption("Mine").IsEmpty());
    // Mine had no value before, yet it is accepted, and the number 7 lands in Base as the text
    // "7".
    Options->SetOptionValue("Mine", 7);
    EXPECT_EQ(Base->GetValue("Mine"), "7");
    // Pins the position as well as the name: an option inserted anywhere before 243 would shift
    // this one.
    EXPECT_EQ(Options->GetOptionNames().at(243).Name, "AutoIncBuildNum");
}

TEST_F(ProjectOptions, ChangedDefaultsOutliveTheIDEAndAreNotFilledInAgain) {
    // One change of each kind: a configuration property, a package list, a string, a list of
    // strings and a number. The apostrophe and the trailing blank in EnvVars must survive storing,
    // and 40000 lies above 32767, the limit of a signed 16-bit number.
    Configuration("Debug")->SetValue("ORMIC_Define", "TRACE");
    Options->SetExcludedPackageList({"/p/One.qpl"});
    Options->SetOption("RunParams", "-v");
    Options->SetOption("EnvVars", TStrings{"NAME=it's "});
    Options->SetOption("Build", 40000);
    Restart();
    // TRACE has to be the only define: the DEBUG that SetDebugOptions gives a fresh Debug
    // configuration must not come back beside it.
    EXPECT_THAT(Configuration("Debug")->GetValues("ORMIC_Define"), ElementsAre("TRACE"));
    EXPECT_EQ(Options->Manager().ExcludedPackages.GetFile(0), "/p/One.qpl");
    EXPECT_EQ(Options->GetOption("Build"), 40000);
    const auto run = As<IDebugParamOptionsPlatforms>(Options)->GetMergedOptionsForPlatform(cWin32Platform);
    EXPECT_EQ(run->GetRunParams(), "-v");
    EXPECT_THAT(run->GetDebugEnvBlock(), ElementsAre("NAME=it's "));
    // Loading stored defaults must not count as a change by the user.
    EXPECT_FALSE(Options->GetModified());
}

TEST_F(ProjectOptions, ASearchPathChangedInTheDialogIsAnnouncedOnceAndReachesBuilds) {
    const auto trait = CreateCompilerEnvOptionsTrait();
    int announced = 0;
    trait->ChangedEvent().Add([&] { ++announced; });
    // While Editing is set, the changes are held back: two SetValue calls leave the counter at 0,
    // and the single SendModified after it is cleared brings it to 1.
    EnvironmentOptions().Editing = true;
    trait->SetValue(TCompilerEnvOption::LibraryPath, {}, "/a");
    trait->SetValue(TCompilerEnvOption::LibraryPath, cLinux64Platform, "/b");
    EXPECT_EQ(announced, 0);
    EnvironmentOptions().Editing = false;
    EnvironmentOptions().SendModified();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(trait->GetValue(TCompilerEnvOption::LibraryPath, cLinux64Platform), "/b");
    // Pending writes have to be finished first, or the check could read the file before the new
    // path is in it.
    FinishWritesAside();
    EXPECT_THAT(ReadFile(EnvOptionsFileName()), HasSubstr("<SarvikLibraryPath>/b<"));
}

/// A design package that is on the list of those in the IDE, without a library behind it.
struct TListedPackage : tavrin::TDesignPackage {
    using TDesignPackage::TDesignPackage;
    Ref<TDesignPackage> CreateCustomPackage(std::string_view, std::string_view) override { return nullptr; }
};

TEST_F(ProjectOptions, APackageOpenedOnlyForItsDescriptionLeavesOutTheInstalledPackagesThatAreNotLoaded) {
    auto& known = EnvironmentOptions().KnownPackages();
    // A copy, put back at the end, because the list belongs to the environment options and the two
    // additions would otherwise outlast this test.
    const auto saved = known;
    known.Add("/lib/Loaded.qpl", "Loaded");
    known.Add("/lib/Resting.qpl", "Resting");
    // Only Loaded gets a package object. Resting is known but has none, and the checks below turn
    // on that difference.
    const auto loaded = tavrin::Packages().Create<TListedPackage>("/lib/Loaded.qpl");
    // Creates a manager under the given mode and lists the files it excludes. The mode is not an
    // argument of the manager but is set beforehand, so the previous one is put back as soon as
    // Initialize is done.
    const auto excluded = [](TPackageCreateMode mode) {
        const TPackageCreateMode before = SetPackageCreateMode(mode);
        const auto manager = NewOwned<TPackageProjOptsManager>(nullptr, "", nullptr, sSarvikPersonality);
        manager->Initialize(false);
        SetPackageCreateMode(before);
        TStrings files;
        for (int index = 0; index < manager->ExcludedPackages.GetCount(); ++index)
            files.push_back(manager->ExcludedPackages.GetFile(index));
        return files;
    };
    EXPECT_THAT(excluded(TPackageCreateMode::GetInfo), testing::Contains("/lib/Resting.qpl"));
    EXPECT_THAT(excluded(TPackageCreateMode::GetInfo), testing::Not(testing::Contains("/lib/Loaded.qpl")));
    EXPECT_THAT(excluded(TPackageCreateMode::Default), testing::Not(testing::Contains("/lib/Resting.qpl")));
    tavrin::Packages().Clear();
    known.Assign(saved);
}

TEST(FormLists, TheFirstPlainFormThatIsCreatedIsTheMainOne) {
    // Data comes first among the created forms but is missing from the third list, the forms that
    // can be the main one, so One is chosen.
    TFormLists lists({"Data", "One"}, {"One", "Two", "Three", "Data"}, {"One", "Two", "Three"});
    EXPECT_EQ(lists.MainForm(), "One");
    // Inserts at position 1: Data, One becomes Data, Two, Three, One.
    lists.Create({"Two", "Three"}, 1);
    EXPECT_THAT(lists.AutoCreate(), ElementsAre("Data", "Two", "Three", "One"));
    // Names already in the list are moved, and the position counts before they are taken out. In
    // Data, Two, Three, One, position 3 is in front of One; without Data and Two that leaves
    // Three, One, and the pair goes between them.
    lists.Create({"Data", "Two"}, 3);
    EXPECT_THAT(lists.AutoCreate(), ElementsAre("Three", "Data", "Two", "One"));
    // With no form created there is no main form, which is told by an empty name, and all four
    // forms are available again.
    lists.DoNotCreate(lists.AutoCreate());
    EXPECT_EQ(lists.MainForm(), "");
    EXPECT_EQ(lists.Available().size(), 4);
}

TEST(PageNames, CustomGroupsHaveNamesOfTheirOwn) {
    const auto web = std::make_shared<TCustomPageGroup>("Web", TProjPageGroup::PackagesPages);
    RegisterCustomPageGroup(web);
    // Registered groups are shared by the whole process, so the guard removes this one even if a
    // later statement throws.
    const TFinally unregistered([&] { UnregisterCustomPageGroup(*web); });
    // Case does not count in group names: WEB collides with Web here, and "web" finds the group
    // below. A name that nobody registered is refused rather than answered with an empty group.
    EXPECT_THROW(RegisterCustomPageGroup(std::make_shared<TCustomPageGroup>("WEB", TProjPageGroup::Custom)), Exception);
    EXPECT_TRUE(TProjPageNames("web").CustomGroup->Contains(TProjPage::Packages));
    EXPECT_THROW(TProjPageNames("Other"), Exception);
}

}  // namespace
}  // namespace pellam
