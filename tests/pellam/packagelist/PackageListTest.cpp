/*
 * Tests TPackageList as an editing session over the installed design packages. A list starts from
 * the known packages in the environment; its items install and uninstall at once, and the end of
 * its life decides what remains. Without ApplyChanges the destructor puts everything back, with it
 * the result goes to the environment options and the ini file, which is why several tests keep the
 * list in a block and check after it. Beside the items the list keeps the names of the run-time
 * packages and remembers which of them it added itself. The fixture supplies fresh global state
 * for each test.
 */
#include <gmock/gmock.h>

#include <QListWidget>
#include <future>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/packagelist/PakComp.h"
#include "pellam/packages/packagelist/PakList.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/packages/PackageList.h"
#include "tests/pellam/palette/PaletteServices.h"
#include "tests/plugins/Trace.h"
#include "tests/support/Gui.h"
#include "ui/Components.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Holds the project options in plain fields, so a test can preset what the list reads and look at
// what it writes back.
struct TOptions : IPackageOptions {
    bool IsAPackage() override { return Package; }
    bool GetUsePackages() override { return Use; }
    void SetUsePackages(bool value) override { Use = value; }
    std::string GetPackages() override { return Packages; }
    void SetPackages(std::string_view value) override { Packages = value; }
    bool GetClearPackageCache() override { return Clear; }
    void SetClearPackageCache(bool value) override { Clear = value; }

    // The interface can query Package but not set it; tests change the field directly.
    bool Package = false, Use = false, Clear = false;
    std::string Packages;
};

struct PackageList : testing::Test {
    // The services are in place before the palette manager starts. Both environment lists are
    // emptied, so a new TPackageList begins with what the test itself adds.
    PackageList() {
        NeedApplication();
        InitAppIniFile();
        Services->EndUpdate();
        QuorvelIDEServices = Services;
        InitCompPalMgr();
        EnvironmentOptions().KnownPackages().Clear();
        EnvironmentOptions().DisabledPackages().Clear();
    }
    // Packages are unloaded while the palette manager and the services still exist; the options
    // and the ini file go last.
    ~PackageList() override {
        tavrin::Packages().Clear();
        DoneCompPalMgr();
        QuorvelIDEServices = nullptr;
        DoneEnvironmentOptions();
        DoneAppIniFile();
    }
    // A package must be both present and installed; an entry that is merely present gives false.
    static bool Loaded(std::string_view name) {
        const auto package = tavrin::Packages().FindPackage(Concat({name, ".qpl"}));
        return package && package->GetInstalled();
    }
    // Folders are dropped, so expectations don't depend on where the test packages were built.
    static TStrings Known() {
        TStrings files;
        for (int index = 0; index < EnvironmentOptions().KnownPackages().GetCount(); ++index)
            files.push_back(ExtractFileName(EnvironmentOptions().KnownPackages().GetFile(index)));
        return files;
    }

    Ref<TPaletteServices> Services = New<TPaletteServices>();
};

TEST_F(PackageList, CancellingPutsBackWhatWasInstalledAndUninstalled) {
    // Loaded and known before the list exists, which is what makes the item "originally installed"
    // below.
    LoadDesignPackage(TestPackage("DesignGauges"));
    EnvironmentOptions().KnownPackages().Add(TestPackage("DesignGauges"), "Gauges");
    {
        TPackageList list;
        // The lookup ignores case: the file itself is DesignGauges.qpl.
        const auto gauges = list.FindPackageName("designgauges.qpl");
        ASSERT_TRUE(gauges);
        EXPECT_TRUE(gauges->IsOriginallyInstalled());
        EXPECT_TRUE(gauges->IsShownInList());
        // Takes effect immediately, as the next check shows; the end of the block then reverses
        // it.
        gauges->ToggleIsInstalled();
        EXPECT_FALSE(Loaded("DesignGauges"));
    }
    EXPECT_TRUE(Loaded("DesignGauges"));

    // Starts the second half with nothing loaded, so that anything installed there is temporary.
    tavrin::Packages().Clear();
    {
        TPackageList list;
        // Meters needs the gauges, which are loaded along.
        const auto meters = list.AddPackage(TestPackage("DesignMeters"));
        EXPECT_TRUE(meters->IsTempInstalled());
        EXPECT_TRUE(Loaded("DesignMeters"));
        // Gauges was not added by name, yet it has an item of its own, marked as installed.
        EXPECT_TRUE(list.FindPackageName("DesignGauges.qpl")->IsInstalled());
    }
    // A package installed during the session is unloaded again when the list goes without
    // ApplyChanges.
    EXPECT_FALSE(Loaded("DesignMeters"));
}

TEST_F(PackageList, ConfirmingKeepsTheShownPackagesInTheEnvironment) {
    // The package starts out as disabled; confirming it has to take it off this list and put it
    // among the known ones.
    EnvironmentOptions().DisabledPackages().Add(TestPackage("DesignGauges"), "Gauges");
    {
        TPackageList list;
        std::vector<TPackageListUpdate> updates;
        list.OnUpdateEditor = [&](TPackageList&, TPackageListUpdate update) { updates.push_back(update); };
        list.AddPackage(TestPackage("DesignGauges"));
        // Other updates may arrive as well, so the test looks for this one and doesn't fix the
        // whole sequence.
        EXPECT_THAT(updates, testing::Contains(TPackageListUpdate::InstalledList));
        // Setting the flag stores nothing by itself; the work is done when the list is destroyed
        // at the end of the block.
        list.ApplyChanges = true;
    }
    EXPECT_TRUE(Loaded("DesignGauges"));
    EXPECT_THAT(Known(), ElementsAre("DesignGauges.qpl"));
    EXPECT_EQ(EnvironmentOptions().KnownPackages().GetDescription(0), "Gauges");
    EXPECT_EQ(EnvironmentOptions().DisabledPackages().GetCount(), 0);
    // What the next start reads.
    TOptionsPackageList stored;
    // Loads a separate list from the ini file, so a change made in memory alone would not pass.
    stored.Load(AppIniFile(), "Known Packages");
    ASSERT_EQ(stored.GetCount(), 1);
    // The expected path is collapsed to root macros and expanded again, so the comparison holds
    // even if that changes its spelling.
    EXPECT_EQ(stored.GetFile(0), NativePath(ExpandRootMacro(CollapseRootMacro(TestPackage("DesignGauges")))));

    // Unchecked and confirmed: it is gone from the list the next start reads.
    {
        TPackageList list;
        list.FindPackageName("DesignGauges.qpl")->SetIsInstalled(false);
        list.FindPackageName("DesignGauges.qpl")->SetIsShownInList(false);
        list.ApplyChanges = true;
    }
    EXPECT_FALSE(Loaded("DesignGauges"));
    EXPECT_THAT(Known(), IsEmpty());
    stored.Load(AppIniFile(), "Known Packages");
    EXPECT_EQ(stored.GetCount(), 0);
}

TEST_F(PackageList, RefusesFilesThatAreNoPackages) {
    TTempDirectory folder;
    const std::string text = JoinPath(folder.Path(), "Notes.qpl");
    WriteFile(text, "no library");
    TPackageList list;
    // A file that is no library and one that doesn't exist get the same message; a library built
    // with another version gets its own.
    const struct {
        std::string File;
        std::string Message;
    } cases[] = {
        {text, Format("Invalid package file '%s'", text)},
        {JoinPath(folder.Path(), "Gone.qpl"), Format("Invalid package file '%s'", JoinPath(folder.Path(), "Gone.qpl"))},
        {TestPackage("DesignForeign"), Format("Package %s can't be installed because it was created with a different "
                                              "version of Sarvik or Halvery",
                                              TestPackage("DesignForeign"))},
    };
    for (const auto& each : cases) {
        try {
            list.AddPackage(each.File);
            // Reached when AddPackage returns normally, so a missing exception fails the test too.
            ADD_FAILURE() << each.File;
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), each.Message);
        }
        // A refused file must leave no item behind.
        EXPECT_FALSE(list.FindPackageName(each.File)) << each.File;
    }
    // A known package whose file is gone is listed as such.
    EnvironmentOptions().KnownPackages().Add(JoinPath(folder.Path(), "Gone.qpl"), "Gone");
    // A new list is needed, because the known packages are read when it is constructed. Here the
    // missing file gives an item that can't be installed, not an exception.
    TPackageList known;
    const auto gone = known.FindPackageName("gone.qpl");
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->CanBeInstalled());
    EXPECT_EQ(gone->GetDescription(), Format("File %s not found", JoinPath(folder.Path(), "Gone.qpl")));
}

TEST_F(PackageList, AnotherPackageOfTheSameNameIsRefusedWhileOneIsLoaded) {
    TTempDirectory folder;
    // Same base name in another folder: the name decides the conflict, not the full path.
    const std::string copy = JoinPath(folder.Path(), "DesignGauges.qpl");
    CopyFile(TestPackage("DesignGauges"), copy);
    TPackageList list;
    list.AddPackage(TestPackage("DesignGauges"));
    try {
        list.AddPackage(copy);
        // The second file must be refused as long as the first is installed, so getting here is a
        // failure.
        ADD_FAILURE();
    } catch (const std::exception& error) {
        EXPECT_EQ(error.what(), Format("Package %s can't be installed because another package with the same base name "
                                       "is already loaded (%s)",
                                       copy, TestPackage("DesignGauges")));
    }
    // Unloaded, the item is pointed at the other file instead of getting a second one.
    list.FindPackageName("DesignGauges.qpl")->SetIsInstalled(false);
    list.AddPackage(copy);
    EXPECT_EQ(list.FindPackageName("DesignGauges.qpl")->FileName(), copy);
    // Counts the shown items, since a second one for the copy would make this 2.
    EXPECT_EQ(std::ranges::count_if(list.Items(), [](const auto& item) { return item->IsShownInList(); }), 1);
}

TEST_F(PackageList, UninstallingARequiredPackageReleasesThoseThatNeedItFirst) {
    // Known but not loaded: it is the requirement of Meters that installs it in the next step.
    EnvironmentOptions().KnownPackages().Add(TestPackage("DesignGauges"), "Gauges");
    TPackageList list;
    list.AddPackage(TestPackage("DesignMeters"));
    const auto gauges = list.FindPackageName("DesignGauges.qpl");
    ASSERT_TRUE(gauges && gauges->IsInstalled());
    EXPECT_TRUE(gauges->GetIsRequiredDesignPackage());
    EXPECT_EQ(gauges->GetRequiredByDesignPackages(), Format("\"Meters\" (%s)", TestPackage("DesignMeters")));

    std::string question;
    AnswerNextMessage("NoButton", &question);
    // The pattern is filled with the dependent packages, then this package's description, then its
    // file. "No" makes the call return false, and the packages stay installed.
    EXPECT_FALSE(gauges->PromptCanUninstallRequired("%s need \"%s\" (%s)."));
    EXPECT_EQ(question, Format("\"Meters\" (%s) need \"Gauges\" (%s).", TestPackage("DesignMeters"),
                               TestPackage("DesignGauges")));

    // This call asks nothing; the question is a separate step for the caller. Meters is
    // uninstalled along with Gauges, as it can't do without it.
    gauges->SetIsInstalled(false);
    EXPECT_FALSE(Loaded("DesignMeters"));
    EXPECT_FALSE(Loaded("DesignGauges"));
    // The dependent item remains in the list and merely loses its installed state.
    EXPECT_FALSE(list.FindPackageName("DesignMeters.qpl")->IsInstalled());
}

TEST_F(PackageList, CaptionsAndDescriptions) {
    TPackageList list;
    list.AddPackage(TestPackage("DesignGauges"));
    const auto gauges = list.FindPackageName("DesignGauges.qpl");
    // The caption is the package's own description, not the name of its file.
    EXPECT_EQ(list.ListCaption(*gauges), "Gauges");
    // A description that says no more than the file's name gives way to the path.
    gauges->SetDescription("designgauges");
    // The comparison ignores case: "designgauges" says the same as DesignGauges.qpl, so the full
    // path is shown instead.
    EXPECT_EQ(list.ListCaption(*gauges), TestPackage("DesignGauges"));
    // Without a description of its own: "(untitled)", asked anew each time.
    const auto beta = list.CreateItem(nullptr, TestPackage("Beta"), true);
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta->GetDescription(), "(untitled)");
    // Asked a second time on purpose: the substitute text must come out the same again.
    EXPECT_EQ(beta->GetDescription(), "(untitled)");
    const auto lines = list.GetDesignItems();
    // Beta was made with CreateItem and not added through AddPackage, yet it has a line of its
    // own.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].first, "(untitled)");
}

TEST_F(PackageList, RunTimePackagesComeAndGoWithTheDesignPackagesThatNeedThem) {
    TPackageList list;
    // Names are trimmed and empty entries dropped: " rtl ; ;ctl;" leaves rtl and ctl.
    list.SetCompilerPackages(" rtl ; ;ctl;");
    EXPECT_THAT(list.RuntimePackages(), ElementsAre("rtl", "ctl"));

    // Meters needs MetersRun at run time, so the name is appended behind those the user typed and
    // noted as added automatically.
    list.AddPackage(TestPackage("DesignMeters"));
    EXPECT_THAT(list.RuntimePackages(), ElementsAre("rtl", "ctl", "MetersRun"));
    EXPECT_THAT(list.AutoDeleteRuntimePackages(), ElementsAre("MetersRun"));
    // Installed again: it stays listed once.
    list.AddAllRequiredRuntimePackages();
    EXPECT_THAT(list.RuntimePackages(), ElementsAre("rtl", "ctl", "MetersRun"));
    // Added along, it goes without a question.
    list.FindPackageName("DesignMeters.qpl")->SetIsInstalled(false);
    EXPECT_THAT(list.RuntimePackages(), ElementsAre("rtl", "ctl"));

    // One the user had named is offered, selected.
    list.SetCompilerPackages("rtl;MetersRun");
    list.FindPackageName("DesignMeters.qpl")->SetIsInstalled(true);
    // Installing Meters finds MetersRun already listed and doesn't mark it as automatic, which is
    // what leads to the question below.
    EXPECT_THAT(list.AutoDeleteRuntimePackages(), IsEmpty());
    TStrings offered;
    bool yesEnabled = false;
    // Uninstalling Meters further down opens this dialog from within the call, so the handler has
    // to be registered first.
    OnNextDialog([&](QWidget& dialog) {
        auto* box = FindComponent<QListWidget>(&dialog, "PackageListBox");
        // Read before the selection is touched, to record what the dialog had selected on its own.
        for (auto* item : box->selectedItems())
            offered.push_back(FromQt(item->text()));
        yesEnabled = FindComponent<QWidget>(&dialog, "OkButton")->isEnabled();
        box->clearSelection();
        // With nothing selected there is nothing to remove and the button is off; selecting the
        // entry again makes the click possible.
        EXPECT_FALSE(FindComponent<QWidget>(&dialog, "OkButton")->isEnabled());
        box->item(0)->setSelected(true);
        ClickButton(dialog, "OkButton");
    });
    list.FindPackageName("DesignMeters.qpl")->SetIsInstalled(false);
    EXPECT_THAT(offered, ElementsAre("MetersRun"));
    EXPECT_TRUE(yesEnabled);
    // The selected MetersRun was removed from "rtl;MetersRun", while the typed rtl stays.
    EXPECT_THAT(list.RuntimePackages(), ElementsAre("rtl"));
}

TEST_F(PackageList, TheComponentsDialogListsWhatTheSelectedInstalledPackagePutOnThePalette) {
    TPackageList list;
    Ref<TPackageListItem> selected = list.AddPackage(TestPackage("DesignGauges"));
    TPakComponentsDlg dialog;
    // The lambda refers to the variable, so the dialog sees each later change of the selection,
    // null included.
    dialog.OnGetPakListItem = [&] { return selected; };
    TStrings shown;
    OnNextDialog([&](QWidget& window) {
        // Copied while the dialog is open, because its list is empty once it has closed.
        shown = dynamic_cast<TPakComponentsDlg&>(window).Names();
        ClickButton(window, "OKButton");
    });
    dialog.ShowModal();
    EXPECT_THAT(shown, ElementsAre("TDial", "TGauge2"));
    // Closed, it lets go of them.
    EXPECT_THAT(dialog.Names(), IsEmpty());

    selected->SetIsInstalled(false);
    // Lists anew without showing the dialog: an item that isn't installed has nothing on the
    // palette.
    dialog.ListDetails();
    EXPECT_THAT(dialog.Names(), IsEmpty());
    selected = nullptr;
    // No selection at all is a valid state and gives an empty list.
    dialog.ListDetails();
    EXPECT_THAT(dialog.Names(), IsEmpty());
}

TEST_F(PackageList, ThePackageSourceIsFoundAlongTheSearchPathByTheSymbolName) {
    TTempDirectory folder;
    // The source goes by the symbol name: the package file is DesignMeters.qpl, its source
    // MetersRun.spk.
    const std::string source = JoinPath(folder.Path(), "MetersRun.spk");
    WriteFile(source, "package MetersRun;\n\nend.\n");
    TPackageList list;
    // Folders are separated by semicolons and tried in turn; one that doesn't exist is passed
    // over.
    list.SearchPath = "/nonexistent;" + folder.Path();
    const auto meters = list.CreateItem(nullptr, TestPackage("DesignMeters"), true);
    ASSERT_TRUE(meters);
    EXPECT_EQ(meters->GetSPKFileName(), source);
    // Looked for once.
    DeleteFile(source);
    // The file is already deleted, so a positive answer shows that the item remembers the path
    // from the first search.
    EXPECT_TRUE(meters->GetIsEditable());

    // A list of many looks on a thread of its own, with what it read of the IDE beforehand.
    const TPackageSourceSearch search = meters->SourceSearch();
    list.SearchPath.clear();
    // get waits for the thread within the same expression, so the references captured here stay
    // valid while it runs.
    const auto found = [&] { return std::async(std::launch::async, [&] { return search.Find(); }).get(); };
    // Unlike the item, the search looks afresh at each call: an empty string while the file is
    // gone, its path once it is written again.
    EXPECT_EQ(found(), "");
    WriteFile(source, "package MetersRun;\n\nend.\n");
    EXPECT_EQ(found(), source);
}

TEST_F(PackageList, ExchangesTheRunTimePackagesWithTheProjectOptions) {
    TPackageList list;
    TOptions options;
    options.Packages = "rtl;ctl";
    options.Use = true;
    // SetPackageData reads from the options into the list, GetPackageData writes from the list
    // into the options.
    list.SetPackageData(options);
    EXPECT_TRUE(list.BuildWithRuntimePackages());
    // Typing a list without the automatic one forgets that it was automatic.
    list.AddAutoRuntimePackage("extra");
    list.SetCompilerPackages("rtl;ctl");
    // The typed text leaves out "extra", so the list has no automatic entry left to take away
    // later.
    EXPECT_THAT(list.AutoDeleteRuntimePackages(), IsEmpty());

    list.SetCompilerPackages("rtl;ctl;db");
    list.GetPackageData(options);
    EXPECT_EQ(options.Packages, "rtl;ctl;db");
    // Clear began as false. It is set because the names changed from "rtl;ctl" to "rtl;ctl;db".
    EXPECT_TRUE(options.Clear);
    options.Package = true;
    list.GetPackageData(options);
    // When the project is itself a package the options get an empty string, though the list still
    // holds its three names.
    EXPECT_EQ(options.Packages, "");

    const auto place = list.FindRuntimePackageText("ctl", "rtl;ctl;db");
    ASSERT_TRUE(place);
    // The pair is offset and length, and the length takes in the separator that follows: "ctl;"
    // starts at 4 and is 4 long, so cutting it out leaves "rtl;db".
    EXPECT_EQ(*place, std::pair(4, 4));
    // The last name has no separator behind it, so its length is just its own 2 characters.
    EXPECT_EQ(*list.FindRuntimePackageText("db", "rtl;ctl;db"), std::pair(8, 2));
    // A name that isn't in the text gives an empty optional, not an offset.
    EXPECT_FALSE(list.FindRuntimePackageText("none", "rtl;ctl;db"));
}

}  // namespace
}  // namespace pellam
