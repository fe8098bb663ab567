/*
 * Checks how TAnalyzePackage compares the units of a package with those of other packages and
 * suggests units to remove or packages to require. Before a build it works from the declared units
 * and requirements; after a build it reads the library that was written. The search itself is
 * tested on fake candidates, the rest on real test libraries and on two Pascal packages compiled
 * for the purpose. Required packages are found through LD_LIBRARY_PATH, so a TRequiredPackagesHere
 * has to exist before the analysis is constructed. The suggestions are followed to their two
 * outlets, the message list and the dialog.
 */
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QPlainTextEdit>

#include "base/Environment.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/PascalPackages.h"
#include "pellam/packages/packagelist/PakAnaly.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/messages/MessageServices.h"
#include "tavrin/workbench/messages/MessageText.h"
#include "tests/compiler/Workshop.h"
#include "tests/plugins/Trace.h"
#include "tests/support/Gui.h"
#include "ui/Components.h"

namespace pellam {
namespace {

using testing::ElementsAre;

/// Packages as the search meets them.
class TFakePackages : public TIteratePackages {
public:
    // The symbol name also makes the file name: "First" becomes /opt/First.qpl. Candidates keep
    // the order in which they are added, and the search depends on that order.
    void Add(std::string_view symbols, TStrings contains, bool loaded = true, uint32_t flags = 0) {
        TPackageCandidate candidate{Concat({"/opt/", symbols, ".qpl"}), loaded, {}};
        candidate.Info.SymbolFileName = symbols;
        candidate.Info.Contains = std::move(contains);
        candidate.Info.Flags.Bits = flags;
        FPackages.push_back(std::move(candidate));
    }
    int GetCount() const override { return static_cast<int>(FPackages.size()); }
    // Hands out a copy, so a search can't alter the candidates; the index must lie below GetCount.
    TPackageCandidate GetItem(int index) const override { return FPackages[index]; }

private:
    std::vector<TPackageCandidate> FPackages;
};

/// Required packages are looked for where the system looks for libraries: here, where the test packages are.
class TRequiredPackagesHere {
public:
    // The initializer list reads the old value before the body overwrites it.
    TRequiredPackagesHere() : FSaved(GetEnvironmentVariable("LD_LIBRARY_PATH")) {
        InitPlatforms();
        SetEnvironmentVariable("LD_LIBRARY_PATH", ExtractFileDir(TestPackage("Alpha")));
    }
    // Restores the variable, which the whole process shares, so that later tests find their
    // libraries where they did before.
    ~TRequiredPackagesHere() {
        SetEnvironmentVariable("LD_LIBRARY_PATH", FSaved);
        DonePlatforms();
    }

private:
    std::string FSaved;
};

// Fills in the names alone; the search sets Package afterwards.
TUnitHolders Units(std::initializer_list<const char*> names) {
    TUnitHolders units;
    for (const char* name : names)
        units.push_back({name});
    return units;
}

// The numbers are indexes into the list of found packages, with -1 for a unit that no candidate
// holds.
std::vector<int> Holders(const TUnitHolders& units) {
    std::vector<int> holders;
    for (const auto& unit : units)
        holders.push_back(unit.Package);
    return holders;
}

TEST(PackageAnalysis, AttributesEachUnitToTheFirstPackageThatHoldsIt) {
    TFakePackages packages;
    packages.Add("Mine", {"Gauges", "Charts"});  // the package itself, by another path
    // This candidate and the next hold Gauges and come before First, yet are passed over: one
    // isn't loaded, the other is set apart by its flags.
    packages.Add("NotLoaded", {"Gauges"}, false);
    packages.Add("Duplicates", {"Gauges"}, true, 8);
    packages.Add("Empty", {"Other"});
    // Unit names match whatever their case: "GAUGES" holds Gauges and "charts" holds Charts.
    packages.Add("First", {"charts", "GAUGES"});
    packages.Add("Second", {"Gauges", "Dials"});
    auto units = Units({"Gauges", "Charts", "Dials", "Missing"});
    // The list already has an entry at index 0, so packages found now are appended from index 1
    // on.
    TFoundPackages found{{"Earlier", ""}};
    TAnalyzePackage::FindPackagesOfUnits("/home/me/Mine.qpl", units, found, packages);
    // Gauges and Charts go to First (1). Second also holds Gauges but comes later, so it gets just
    // Dials (2). Missing stays at -1.
    EXPECT_THAT(Holders(units), ElementsAre(1, 1, 2, -1));
    // One earlier entry and two packages that hold a unit; candidates that gave nothing are not
    // added.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[1].Name, "First");
    EXPECT_EQ(found[1].FileName, "/opt/First.qpl");
    EXPECT_EQ(found[2].Name, "Second");
}

TEST(PackageAnalysis, BeforeTheBuildRemovesWhatARequiredPackageHolds) {
    const TRequiredPackagesHere here;
    // Alpha holds linked and Weak but not Gauges. NoSuchPackage can't be found and is passed over
    // without an error.
    TPackageToAnalyze package{.Contains = {"Gauges", "linked", "Weak"},
                              .Requires = {"NoSuchPackage", "Alpha"},
                              .OutputFile = "/home/me/Mine.qpl"};
    TAnalyzePackage analysis(package, TAnalyzeOption::BeforeBuild);

    ASSERT_TRUE(analysis.GetCanApply());
    EXPECT_THAT(analysis.RemoveUnits(), ElementsAre("linked", "Weak"));
    EXPECT_TRUE(analysis.AddPackages().empty());
    EXPECT_TRUE(analysis.ConfirmDelete().empty());
    EXPECT_THAT(analysis.SuggestionLines(), ElementsAre("Remove linked, Weak."));
    // The details lengthen the same entry after a line break and don't add a second one. They call
    // the package AlphaSyms, although Requires says Alpha.
    analysis.SetEnableDetails(true);
    EXPECT_THAT(analysis.SuggestionLines(),
                ElementsAre("Remove linked, Weak.\r\nUnit(s) linked, Weak were found in required package AlphaSyms."));

    // Nothing to change: nothing to say.
    package.Contains = {"Gauges"};
    // Gauges is in no required package, so with it alone there is nothing to remove.
    TAnalyzePackage clean(package, TAnalyzeOption::BeforeBuild);
    EXPECT_FALSE(clean.GetCanApply());
    EXPECT_TRUE(clean.SuggestionLines().empty());
}

TEST(PackageAnalysis, ABackgroundBuildGetsTheChangesAsOneFatalMessageWithEachSuggestionLineUnderIt) {
    const TRequiredPackagesHere here;
    // PostAsFatalMessage writes to the message list, so the services behind it are started first
    // and taken down at the end of the test.
    tavrin::InitAppIniFile();
    tavrin::InitPersonalityServices();
    tavrin::InitMessageServices();
    TAnalyzePackage analysis({.Contains = {"Gauges", "linked"}, .Requires = {"Alpha"}, .OutputFile = "/home/me/Mine.qpl"},
                             TAnalyzeOption::BeforeBuild);
    // Has to be on before posting, or the line that names the required package would be missing.
    analysis.SetEnableDetails(true);
    analysis.PostAsFatalMessage();
    // The single suggestion holds a line break and so arrives as two indented lines under the
    // heading.
    EXPECT_THAT(tavrin::GetSaveStrings(tavrin::LineBufferList().BuildGroup()),
                ElementsAre("[Fatal Error] " + analysis.LabelChange(), "  Remove linked.",
                            "  Unit(s) linked were found in required package AlphaSyms."));
    tavrin::DoneMessageServices();
    tavrin::DoneMsgLines();
    tavrin::DonePersonalityServices();
}

TEST(PackageAnalysis, AfterTheBuildNeedsTheLibrary) {
    const TPackageToAnalyze package{.OutputFile = "/nonexistent/Mine.qpl"};
    // The constructor reads the library itself, so a missing file throws there and not at a later
    // call.
    EXPECT_THROW(TAnalyzePackage(package, TAnalyzeOption::AfterBuild), EPackageError);
    // Alpha links in a unit that no other package holds.
    const TAnalyzePackage built({.OutputFile = TestPackage("Alpha")}, TAnalyzeOption::AfterBuild);
    EXPECT_FALSE(built.GetCanApply());
    // A question before cancelling is there even though no change can be applied; before a build
    // it is empty.
    EXPECT_FALSE(built.ConfirmDelete().empty());
}

/// An installed package written in Pascal, and another whose unit uses one of its units without requiring it.
class PascalPackageAnalysis : public ormic::Workshop {
protected:
    void SetUp() override {
        NeedApplication();
        // Gauges names GaugeText in its contains clause, which makes it the package that the unit
        // belongs to.
        Write("Gauges.spk", "package Gauges;\nrequires\n  rtl;\ncontains\n  GaugeText in 'src/GaugeText.pas';\nend.\n");
        Write("src/GaugeText.pas",
              "unit GaugeText;\ninterface\nfunction Text: string;\nprocedure Register;\nimplementation\n"
              "function Text: string;\nbegin\n  Result := 'g';\nend;\nprocedure Register;\nbegin\nend;\nend.\n");
        Write("Meters.spk", "package Meters;\nrequires\n  rtl;\ncontains\n  Meter in 'Meter.pas';\nend.\n");
        // Meter uses GaugeText, while Meters.spk neither contains that unit nor requires Gauges:
        // this makes the unit implicit.
        Write("Meter.pas", "unit Meter;\ninterface\nuses GaugeText;\nfunction Show: string;\nimplementation\n"
                           "function Show: string;\nbegin\n  Result := Text;\nend;\nend.\n");
        ASSERT_TRUE(Compile("Gauges.spk", "--package-dir=out")) << Join(Messages, "\n");
        // The -Fusrc option lets the compiler find the source of GaugeText, which is then linked
        // into Meters as well. A failed compile in SetUp keeps the test body from running.
        ASSERT_TRUE(Compile("Meters.spk", "--package-dir=out -Fusrc")) << Join(Messages, "\n");
    }
    // Runs before the base class is destroyed, so the packages are let go while the workshop still
    // exists.
    ~PascalPackageAnalysis() override { tavrin::Packages().Clear(); }
};

TEST_F(PascalPackageAnalysis, AfterTheBuildAsksToRequireTheInstalledPackageThatHoldsAnImplicitUnit) {
    const std::string built = Path("out/Meters.qpl");
    // Not installed: nothing holds the unit.
    EXPECT_FALSE(TAnalyzePackage({.OutputFile = built}, TAnalyzeOption::AfterBuild).GetCanApply());

    const auto gauges = LoadDesignPackage(Path("out/Gauges.qpl"));
    // The package isn't loaded as a library, and the analysis takes it into account all the same.
    ASSERT_FALSE(gauges->IsLoaded());
    // The unit is in the other package's library too, but registers only from the package that names it.
    const auto units = PascalPackageUnits(built);
    // An ASSERT, because the next lines index into the vector.
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1].Name, "GaugeText");
    EXPECT_FALSE(units[1].Registers);
    EXPECT_TRUE(PascalPackageUnits(Path("out/Gauges.qpl"))[0].Registers);
    // Contains names Meter alone, so the GaugeText found in the library counts as implicit.
    TAnalyzePackage analysis({.Contains = {"Meter"}, .OutputFile = built}, TAnalyzeOption::AfterBuild);
    ASSERT_TRUE(analysis.GetCanApply());
    ASSERT_EQ(analysis.AddPackages().size(), 1u);
    EXPECT_EQ(analysis.AddPackages()[0].Name, "Gauges");
    EXPECT_TRUE(analysis.RemoveUnits().empty());
    analysis.SetEnableDetails(true);
    // The dots and parentheses are escaped, so the pattern takes them literally.
    EXPECT_THAT(analysis.SuggestionLines(), ElementsAre(testing::MatchesRegex(
                                                "Add Gauges\\.\r\nGauges contains implicit unit\\(s\\) GaugeText\\.")));
}

TEST(PackageAnalysisDialog, ShowsTheSuggestionsAndAsksBeforeCancellingAfterABuild) {
    NeedApplication();
    const TRequiredPackagesHere here;
    // "Linked" matches the unit linked in Alpha despite its capital, and the suggestion keeps the
    // spelling of the package under analysis.
    TAnalyzePackage analysis({.Contains = {"Linked"}, .Requires = {"Alpha"}, .OutputFile = TestPackage("Alpha")},
                             TAnalyzeOption::AfterBuild);
    ASSERT_TRUE(analysis.GetCanApply());

    TAnalyzePackageDlg dialog;
    // The dialog gets a pointer, so the analysis is declared before it and outlives it.
    dialog.SetAnalyze(&analysis);
    auto* memo = FindComponent<QPlainTextEdit>(&dialog, "MemoSuggestions");
    auto* details = FindComponent<QCheckBox>(&dialog, "DetailsCheckBox");
    ASSERT_TRUE(memo && details);
    EXPECT_EQ(FromQt(memo->toPlainText()), "Remove Linked.");
    // The click writes the setting back to the analysis and refills the memo. The break shows as
    // "\n" here, where the suggestion itself has "\r\n".
    details->click();
    EXPECT_TRUE(analysis.EnableDetails());
    EXPECT_EQ(FromQt(memo->toPlainText()), "Remove Linked.\nUnit(s) Linked were found in required package AlphaSyms.");

    std::string question;
    // ShowModal blocks, so the clicks are prepared beforehand. The "No" is queued inside the
    // handler, just ahead of the Cancel click that brings up the question.
    OnNextDialog([&](QWidget& shown) {
        AnswerNextMessage("NoButton", &question);
        ClickButton(shown, "CancelButton");
        // Still open: the changes are accepted after all.
        ClickButton(shown, "AcceptButton");
    });
    // "No" to the question voids the Cancel, so the result comes from the Accept click.
    EXPECT_EQ(dialog.ShowModal(), Ok);
    EXPECT_EQ(question,
              "If these changes are not applied, errors may occur when the package is loaded.  Cancel changes?");
}

}  // namespace
}  // namespace pellam
