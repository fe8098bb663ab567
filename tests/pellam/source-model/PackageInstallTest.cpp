/*
 * Exercises how a package updater installs a package and reports on rebuilds, with the module, the
 * builder and the package state replaced by recording doubles. A test first sets flags on
 * TPackageText and TState and queues answers for the dialogs it expects, then calls the updater,
 * and last reads back the builds started, the captions offered to the palette and the message
 * text. The fixture joins the doubles to one updater, so within a test the recorded lists keep
 * growing from one call to the next unless they are cleared. Build ends and component registration
 * can each be held back, which lets a test look at the state in between.
 */
#include <gmock/gmock.h>

#include "pellam/source-model/project/ProjectUpdater.h"
#include "plugin-api/ProjectBuilder.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tests/support/Gui.h"
#include "tests/support/TextModule.h"

using namespace pellam;
using testing::ElementsAre, testing::IsEmpty;

namespace {

/// A package project that records what was asked of its builder. Its builds end at once, or when Ended says so.
struct TPackageText : TTextModule, IOTAProjectBuilder, tavrin::IProjectBuildStarter, IPackageProjectIntf {
    TPackageText() : TTextModule("package P;\nend.", "/packages/P.spk") {}

    bool ShouldBuild() override { return true; }
    // The blocking way to build. A call fails the test, because the updater has to go through
    // StartBuild and carry on from its callback.
    bool BuildProject(TOTACompileMode, bool, bool) override {
        ADD_FAILURE() << "the IDE's own windows do not wait for a build";
        return false;
    }
    // Unless Deferred is set, the callback runs before this returns, so InstallPackage has then
    // also done what follows the build by the time it comes back.
    void StartBuild(const tavrin::TBuildControl& control, std::function<void(bool)> then) override {
        Builds.push_back(static_cast<TOTACompileMode>(control.Mode));
        if (Deferred)
            Running = std::move(then);
        else
            then(BuildSucceeds);
    }
    /// The build that runs comes to its end.
    void Ended() { std::exchange(Running, {})(BuildSucceeds); }
    int AddCompileNotifier(Ref<IOTAProjectCompileNotifier>) override { return 0; }
    void RemoveCompileNotifier(int) override {}

    TCompileVerdict CheckBeforeCompile() override { return Verdict; }
    bool IsDesignPackage() override { return true; }
    // Constant, and not what the tests vary: the outcome of an install is set through
    // TState::Installed.
    bool IsInstalled() override { return false; }

    std::vector<TOTACompileMode> Builds;
    bool BuildSucceeds = true, Deferred = false;
    // Holds the callback of a deferred build. Ended empties it before calling it, so a build must
    // have been started with Deferred set; calling an empty std::function throws.
    std::function<void(bool)> Running;
    // GoOn lets a build run and be reported, Skip lets it run without a report, and Stop makes
    // BeforePackageBuild return false.
    TCompileVerdict Verdict = TCompileVerdict::GoOn;
};

// Answers the updater from plain fields and records what it is told. Nothing in here changes
// Installed, so a test decides beforehand whether an install will appear to have worked.
struct TState : IPackageState {
    bool IsInstalled() override { return Installed; }
    bool GetCanBuild() override { return CanBuild; }
    std::string GetFileName() override { return "/packages/P.spk"; }
    // Relative on purpose: the messages name /packages/out/P.qpl, so the tests also cover
    // resolving it against the package's folder.
    std::string GetDLLOutputFileName() override { return "out/P.qpl"; }
    std::string ContainedUnitFile(std::string_view) override { return ""; }
    TStrings RegisteredComponents() override { return Palette; }
    // Runs the callback at once, or queues it while Registering is set, until Registered is
    // called.
    void AfterRegistration(std::function<void()> then) override {
        if (Registering)
            Waiting.push_back(std::move(then));
        else
            then();
    }
    /// The packages' code has loaded and registered what it holds.
    void Registered() {
        // The flag is cleared and the queue moved out before any callback runs, so a callback that
        // calls AfterRegistration again runs directly and does not grow the list being walked.
        Registering = false;
        for (const auto& then : std::exchange(Waiting, {}))
            then();
    }
    // The result tells the updater whether the user has seen the change: after true it shows no
    // success message of its own, after false it does.
    bool ShowPaletteChange(const TStrings& before, std::string_view caption) override {
        Shown.emplace_back(caption);
        Before = before;
        return ShowsChange;
    }
    void AddContainsItem() override { Log.emplace_back("add contains"); }
    void AddRequiresItem() override { Log.emplace_back("add requires"); }
    void AddComponentItem() override { Log.emplace_back("add component"); }
    // Logs the first file only, so the list must not be empty.
    void AddContainsList(const TStrings& files, TAddContainsMode) override { Log.push_back("contains " + files[0]); }
    void AddRequiresList(const TStrings& files) override { Log.push_back("requires " + files[0]); }
    void SetOnGetUsesFormType(std::function<TUsesFormType(std::string_view)> kindOf) override {
        OnGetUsesFormType = std::move(kindOf);
    }

    bool Installed = false, CanBuild = true, ShowsChange = false, Registering = false;
    TStrings Shown, Log, Palette, Before;
    std::vector<std::function<void()>> Waiting;
    std::function<TUsesFormType(std::string_view)> OnGetUsesFormType;
};

class PackageInstall : public testing::Test {
protected:
    // The body runs after all members are initialized, so State can be used here although it is
    // declared after Updater.
    PackageInstall() {
        NeedApplication();
        Updater->SetPackageState(State);
    }

    // Must stay above Updater, whose initializer already uses it.
    const Ref<TPackageText> Module = New<TPackageText>();
    const Ref<TPascalPackageCodeUpdater> Updater =
        New<TPascalPackageCodeUpdater>(New<TPascalPackageCodeManager>(Module, TModuleTarget::Package));
    const Ref<TState> State = New<TState>();
    std::string Message;
};

// Three installs in a row: installed without a visible palette change gives a dialog, with one
// gives none, and not installed gives the failure dialog. Each of them builds, hence three builds
// at the end.
TEST_F(PackageInstall, BuildsThenTellsWhatBecameOfTheLibrary) {
    State->Installed = true;
    AnswerNextMessage("OkButton", &Message);
    Updater->InstallPackage();
    EXPECT_THAT(Module->Builds, ElementsAre(TOTACompileMode::Make));
    EXPECT_THAT(State->Shown, ElementsAre("Package /packages/out/P.qpl has been installed."));
    EXPECT_EQ(Message, "Package /packages/out/P.qpl has been installed.");

    State->ShowsChange = true;  // The palette said it all.
    Updater->InstallPackage();

    State->Installed = false;
    AnswerNextMessage("OkButton", &Message);
    Updater->InstallPackage();
    // ShowsChange is still true here, yet the dialog comes: a failed install is told by message
    // even so.
    EXPECT_EQ(Message, "Unable to install package /packages/out/P.qpl.");
    EXPECT_EQ(Module->Builds.size(), 3);
}

TEST_F(PackageInstall, GoesOnWhileThePackageIsBuiltAndInstallsItAtTheBuildsEnd) {
    Module->Deferred = true;
    State->Installed = true;
    State->ShowsChange = true;
    // Returns while the build is still running; the rest of the install waits in Module->Running.
    Updater->InstallPackage();
    EXPECT_THAT(Module->Builds, ElementsAre(TOTACompileMode::Make));
    EXPECT_THAT(State->Shown, IsEmpty()) << "nothing is installed before the build has ended";
    Module->Ended();
    EXPECT_THAT(State->Shown, ElementsAre("Package /packages/out/P.qpl has been installed."));

}

TEST_F(PackageInstall, AFailedBuildInstallsNothingAndOneThatCannotBeBuiltUsesItsLibrary) {
    Module->BuildSucceeds = false;
    Updater->InstallPackage();  // The build has spoken: no dialog may show.
    EXPECT_THAT(State->Shown, IsEmpty());

    // BuildSucceeds is still false, but that no longer matters: a package that cannot be built
    // starts no build, so the count stays at the one from before, and the existing library is
    // installed.
    State->CanBuild = false;
    State->Installed = true;
    State->ShowsChange = true;
    Updater->InstallPackage();
    EXPECT_EQ(Module->Builds.size(), 1);
    EXPECT_THAT(State->Shown, ElementsAre("Package /packages/out/P.qpl has been installed."));
}

// The question and what follows Yes depend on whether the package is installed already: if not, it
// is built and then installed; if so, it is only rebuilt. No stops before any build.
TEST_F(PackageInstall, AsksBeforeBuildingAPackageForANewComponent) {
    AnswerNextMessage("NoButton", &Message);
    Updater->PromptCompleteComponentInstall();
    EXPECT_EQ(Message, "Package P.spk will be built then installed. Continue?");
    EXPECT_THAT(Module->Builds, IsEmpty());

    State->Installed = true;
    AnswerNextMessage("YesButton", &Message);
    Updater->PromptCompleteComponentInstall();
    EXPECT_EQ(Message, "Package P.spk will be rebuilt.  Continue?");
    EXPECT_THAT(Module->Builds, ElementsAre(TOTACompileMode::Make));
    EXPECT_THAT(State->Shown, IsEmpty());  // Rebuilt, not installed again.

    State->Installed = false;
    // Two dialogs follow, answered in the order queued: the question, then the failure message.
    // Only the second stores its text, so Message ends up with that one.
    AnswerNextMessage("YesButton");
    AnswerNextMessage("OkButton", &Message);
    Updater->PromptCompleteComponentInstall();
    EXPECT_EQ(Module->Builds.size(), 2);
    EXPECT_EQ(Message, "Unable to install package /packages/out/P.qpl.");
}

TEST_F(PackageInstall, ABuildOfAnInstalledPackageReportsThePalettesChange) {
    const struct {
        bool InstalledAfter;
        TCompileMode Mode;
        const char* Shown;
    } cases[] = {
        {true, TCompileMode::Build,
         "The component palette has been updated as a result of rebuilding installed "
         "package P.spk."},
        {false, TCompileMode::Make, "Package P.spk could not be installed after rebuilding."},
        {false, TCompileMode::Clean,
         "The component palette has been updated as a result of cleaning installed "
         "package P.spk."},
    };
    // BeforePackageBuild has to see the package installed, and AfterPackageBuild picks its text
    // from the state it finds then and from the mode. Being gone after a Make is a failure; being
    // gone after a Clean is reported as an ordinary palette change.
    for (const auto& [installedAfter, mode, shown] : cases) {
        State->Installed = true;
        State->Shown.clear();
        EXPECT_TRUE(Updater->BeforePackageBuild());
        State->Installed = installedAfter;
        Updater->AfterPackageBuild({.Mode = mode}, true);
        EXPECT_THAT(State->Shown, ElementsAre(shown));
    }
}

TEST_F(PackageInstall, ThePalettesChangeIsShownOnceTheComponentsHaveRegistered) {
    State->Installed = State->ShowsChange = State->Registering = true;
    State->Palette = {"TOld"};
    Updater->InstallPackage();
    EXPECT_THAT(State->Shown, IsEmpty()) << "the package's components are not registered yet";
    State->Palette = {"TOld", "TNew"};
    State->Registered();
    EXPECT_THAT(State->Shown, ElementsAre("Package /packages/out/P.qpl has been installed."));
    // Palette already held TNew when the change was shown, so the updater must have taken its copy
    // before the install.
    EXPECT_THAT(State->Before, ElementsAre("TOld")) << "the palette as it was before installing";

    // A rebuild likewise; and a package state that is gone by then shows nothing.
    State->Shown.clear();
    ASSERT_TRUE(Updater->BeforePackageBuild());
    State->Registering = true;
    Updater->AfterPackageBuild({.Mode = TCompileMode::Build}, true);
    EXPECT_THAT(State->Shown, IsEmpty());
    State->Registered();
    EXPECT_THAT(State->Shown, ElementsAre(testing::HasSubstr("rebuilding installed package P.spk")));
    EXPECT_THAT(State->Before, ElementsAre("TOld", "TNew"));

    Ref<TState> other = New<TState>();
    other->Installed = other->Registering = true;
    Updater->SetPackageState(other);
    Updater->InstallPackage();
    // The callbacks are taken out of the state first, as they would otherwise be destroyed along
    // with it and could not be called below.
    const auto waiting = std::exchange(other->Waiting, {});
    Updater->SetPackageState(nullptr);
    const TWeak<TState> gone(other);
    other = nullptr;
    // Holds only if neither the updater nor the waiting callbacks keep a strong reference to the
    // state.
    ASSERT_FALSE(gone);
    for (const auto& then : waiting)
        then();  // no message, no crash
}

TEST_F(PackageInstall, ABuildReportsOnlyWhatItWasAskedToAndMayBeStopped) {
    const struct {
        TCompileVerdict Verdict;
        bool InstalledBefore, Succeeds, GoesOn, Reports;
    } cases[] = {
        {TCompileVerdict::GoOn, true, true, true, true},
        {TCompileVerdict::GoOn, true, false, true, false},  // A failed build changed nothing.
        {TCompileVerdict::GoOn, false, true, true, false},  // Nothing was on the palette.
        {TCompileVerdict::Skip, true, true, true, false},   // Not noted before the build.
        {TCompileVerdict::Stop, true, true, false, false},
    };
    for (const auto& [verdict, installedBefore, succeeds, goesOn, reports] : cases) {
        // A new updater for each row, so that a palette noted for one row cannot cause a report in
        // the next.
        const auto updater =
            New<TPascalPackageCodeUpdater>(New<TPascalPackageCodeManager>(Module, TModuleTarget::Package));
        updater->SetPackageState(State);
        Module->Verdict = verdict;
        State->Installed = installedBefore;
        State->Shown.clear();
        EXPECT_EQ(updater->BeforePackageBuild(), goesOn);
        // Called in the Stop row as well, where nothing may be reported although the build is said
        // to have succeeded.
        updater->AfterPackageBuild({}, succeeds);
        EXPECT_EQ(State->Shown.size(), reports ? 1 : 0);
    }
}

TEST_F(PackageInstall, AddsThroughItsStateAndRefusesWithoutOne) {
    // As the package project and plug-ins find them.
    const Ref<IProjectUpdater> asUpdater = Updater;
    EXPECT_TRUE(Supports<IPascalPackageProject>(asUpdater) && Supports<IPackageProjectAdd>(asUpdater) &&
                Supports<IProjectInstaller>(asUpdater));
    EXPECT_EQ(Supports<IPackageProject>(asUpdater)->GetPackageState(), State);
    Updater->AddContains();
    Updater->AddRequires();
    Updater->AddComponent();
    Updater->AddContainsList({"A.pas"});
    Updater->AddRequiresList({"rtl.scp"});
    EXPECT_EQ(State->Log,
              (TStrings{"add contains", "add requires", "add component", "contains A.pas", "requires rtl.scp"}));
    // The updater has given the state a function that classifies a file; it must answer as the
    // free GetUsesFormType does.
    ASSERT_TRUE(State->OnGetUsesFormType);
    EXPECT_EQ(State->OnGetUsesFormType("/x/A.rc"), GetUsesFormType("/x/A.rc"));

    Updater->SetPackageState(nullptr);
    // With the state gone, an install is refused with an exception that still names the package.
    EXPECT_THAT([&] { Updater->InstallPackage(); },
                testing::ThrowsMessage<Exception>(testing::HasSubstr("The package P.spk has no package editor state")));
}

}  // namespace
