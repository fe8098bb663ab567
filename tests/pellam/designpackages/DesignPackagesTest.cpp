#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include <QCheckBox>
#include <QLabel>
#include "base/Environment.h"
#include "base/Files.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "base/StringList.h"

#include "base/Scope.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/ProjectPackages.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Experts.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "plugin-api/Wizards.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/packages/ExpertReg.h"
#include "tavrin/services/packages/PackageList.h"
#include "tests/pellam/palette/PaletteServices.h"
#include "tests/plugins/Trace.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

/// Waits for the mapping worker alone, serving no turn of the event loop meanwhile, as a load in a turn would map the
/// library itself. Answers whether the condition came to hold.
bool HoldsWithoutATurn(const std::function<bool()>& condition) {
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !condition() && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

struct DesignPackages : ::testing::Test {
    DesignPackages() {
        NeedApplication();
        Services->EndUpdate();  // the services are made inside an update
        QuorvelIDEServices = Services;
        InitCompPalMgr();
    }
    ~DesignPackages() override {
        tavrin::Packages().Clear();
        DoneCompPalMgr();
        QuorvelIDEServices = nullptr;
        tavrin::ComponentPackageCache = nullptr;
    }
    void UseCache() { tavrin::ComponentPackageCache = &Cache; }
    /// A start of the IDE after this one: the packages are forgotten, the settings kept.
    void Restart() {
        tavrin::Packages().Clear();
        DoneCompPalMgr();
        InitCompPalMgr();
    }

    Ref<IOTAComponentPaletteItem> Item(std::string_view className) {
        return Supports<IOTAComponentPaletteItem>(
            Services->GetBaseGroup()->FindItemByName(std::string(className), true));
    }
    std::string PageOf(std::string_view className) {
        auto item = Item(className);
        auto group = item ? Services->GetBaseGroup()->FindItemGroup(item->GetIDString()) : nullptr;
        return group ? group->GetName() : "";
    }

    Ref<TPaletteServices> Services = New<TPaletteServices>();
    TSettingsStore Store;
    TRegistryIniFile Cache{"Software\\Lintera", Store};
};

TEST(RegistrationSymbols, FollowTheUnitsName) {
    const struct {
        const char* Unit;
        const char* Symbol;
    } cases[] = {
        {"Vendor.Grids", "@Vendor_grids@Register$qqrv"},
        {"ABC", "@Abc@Register$qqrv"},
        {"gauges", "@Gauges@Register$qqrv"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(RegistrationSymbol(each.Unit), each.Symbol) << each.Unit;
}

TEST(ComponentCacheNames, TakeTheLastFourFieldsFromTheRight) {
    const struct {
        const char* Name;
        TComponentCacheItem Item;
    } cases[] = {
        {"Samples|Vendor.Grids|Classes.TPersistent|TGauge2|1",
         {"Vendor.Grids", "Classes.TPersistent", "TGauge2", "Samples", tavrin::pcSarvik}},
        // A page name with "|" in it stays whole, and the class stays the class.
        {"Samples|Dials|GaugeDials|Classes.TPersistent|TDial|0",
         {"GaugeDials", "Classes.TPersistent", "TDial", "Samples|Dials", tavrin::pcCompat}},
        {"Samples|Unit|Group|TX|x", {"Unit", "Group", "TX", "Samples", tavrin::pcCompat}},
        {"Samples|Unit", {"Unit", "", "", "Samples", tavrin::pcCompat}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(ParseComponentCacheName(each.Name), each.Item) << each.Name;
        if (each.Item.ClassName == "TGauge2" || each.Item.ClassName == "TDial")
            EXPECT_EQ(ComponentCacheName(each.Item), each.Name);
    }
}

TEST_F(DesignPackages, LoadingRegistersTheUnitsComponentsLastUnitFirst) {
    auto package = LoadDesignPackage(TestPackage("DesignGauges"));
    ASSERT_TRUE(package->IsLoaded());
    EXPECT_TRUE(package->GetInstalled());
    EXPECT_EQ(PageOf("TGauge2"), "Samples");
    EXPECT_EQ(PageOf("TDial"), "Samples|Dials");
    ASSERT_EQ(package->Modules().size(), 2u);
    EXPECT_EQ(package->Modules()[0]->Name(), "GaugeDials");
    EXPECT_EQ(Item("TGauge2")->GetPackageName(), "designgauges.qpl");

    // Already loaded: nothing happens again.
    const int loads = PackageLoadCount();
    package->Load();
    EXPECT_EQ(PackageLoadCount(), loads);

    package->Unload();
    EXPECT_FALSE(Item("TGauge2"));
}

// A package loaded while another registers leaves the registering, and the recording into the cache, to the other
// once it has loaded.
TEST_F(DesignPackages, APackageLoadedInsideAnothersRegistrationGivesTheRegistrationBack) {
    UseCache();
    auto package = LoadDesignPackage(TestPackage("DesignNested"));
    ASSERT_TRUE(package->IsLoaded());
    EXPECT_EQ(Item("TGauge2")->GetPackageName(), "designgauges.qpl");
    ASSERT_TRUE(Item("TNestedGauge"));
    EXPECT_EQ(Item("TNestedGauge")->GetPackageName(), "designnested.qpl");
    RegisterComponents("Samples", {MakeComponentClass(TClassDescription{.Name = "TLoose"})});
    EXPECT_FALSE(Item("TLoose"));

    EXPECT_THAT(Cache.ReadSection("Package Cache\\DesignNested.qpl\\Components"),
                ElementsAre(AllOf(StartsWith("Samples|NestedGauges|"), EndsWith("|TNestedGauge|0"))));
    EXPECT_TRUE(Cache.ReadBool("Package Cache\\DesignNested.qpl", "Demand Load Package"));
    EXPECT_THAT(Cache.ReadSection("Package Cache\\DesignGauges.qpl\\Components"), Contains(EndsWith("|TGauge2|0")));
}

TEST_F(DesignPackages, RegisteringOutsideALoadChangesNothing) {
    TClassDescription loose;
    loose.Name = "TLoose";
    RegisterComponents("Samples", {MakeComponentClass(loose)});
    EXPECT_FALSE(Item("TLoose"));
}

TEST_F(DesignPackages, APackageInCppRegistersThroughThePlugInInterfaceAndTakesItAllAlongWhenItGoes) {
    InitDesignPackages();
    TFinally done([] { DoneDesignPackages(); });
    // The design library describes the component, of a unit of the package.
    auto gauge = fake::Described("TMeterGauge", "Samples", {"TControl"});
    gauge.UnitName = "MeterReg";
    auto designers = New<fake::TDesigners>();
    designers->Classes = New<fake::TClasses>(std::vector{gauge});
    InstallDesigners(designers);
    TFinally uninstall([] { InstallDesigners(nullptr); });
    UseCache();
    Cache.WriteBool("Package Cache", "Report", true);
    const std::string report = ChangeFileExt(TestPackage("DesignEditors"), ".rpt");
    TFinally removeReport([&] { DeleteFile(report); });

    auto package = LoadDesignPackage(TestPackage("DesignEditors"));
    ASSERT_TRUE(package->IsLoaded());
    EXPECT_EQ(PageOf("TMeterGauge"), "Samples");
    EXPECT_EQ(Item("TMeterGauge")->GetUnitName(), "MeterReg");
    EXPECT_EQ(DesignRegistrations("DesignEditors.qpl").size(), 6u);
    // The property editor may apply to any class: the package is loaded at every start, and the report says why.
    EXPECT_FALSE(Cache.ReadBool("Package Cache\\DesignEditors.qpl", "Demand Load Package"));
    EXPECT_THAT(ReadFile(report), HasSubstr("Registering property editor TMeterRangeProperty, which may apply to "
                                            "components outside the package group"));
    EXPECT_THAT(ReadFile(report), HasSubstr("Registering custom module TMeterModule for base class TForeignBase, which "
                                            "may reside outside the package group"));
    EXPECT_THAT(ReadFile(report), testing::Not(HasSubstr("component editor")));

    package->Unload();
    EXPECT_FALSE(Item("TMeterGauge"));
    EXPECT_TRUE(DesignRegistrations("DesignEditors.qpl").empty());
}

TEST_F(DesignPackages, AFailingOrForeignPackageIsRefusedWithItsMessageAndTheOthersLoad) {
    UseCache();
    const struct {
        const char* Package;
        const char* Message;
    } refused[] = {
        {"DesignBroken",
         "Registration procedure, Brokenreg.Register in package %s raised exception class EConvertError: Gauge broken"},
        {"DesignForeign",
         "Package %s can't be installed because it was created with a different version of Sarvik or Halvery"},
        {"DesignRuntime", "Package %s can't be installed because it is not a design time package"},
    };
    for (const auto& each : refused) {
        const std::string file = TestPackage(each.Package);
        try {
            LoadDesignPackage(file);
            ADD_FAILURE() << each.Package << " loaded";
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), ReplaceStr(each.Message, "%s", file));
        }
    }
    EXPECT_FALSE(tavrin::Packages().FindPackage("DesignForeign.qpl"));
    EXPECT_FALSE(tavrin::Packages().FindPackage("DesignRuntime.qpl"));
    LoadDesignPackage(TestPackage("DesignGauges"));
    EXPECT_TRUE(Item("TGauge2"));
}

TEST_F(DesignPackages, WithoutTheCacheNothingIsReadAndUnloadingIsSafe) {
    Cache.WriteBool("Package Cache\\DesignGauges.qpl", "Demand Load Package", true);
    auto package = LoadDesignPackage(TestPackage("DesignGauges"));
    EXPECT_FALSE(dynamic_cast<TIDEDesignPackage&>(*package).Profile());
    EXPECT_TRUE(package->IsLoaded());
    package->Unload();
    tavrin::Packages().Clear();
    EXPECT_FALSE(Item("TGauge2"));
}

TEST_F(DesignPackages, ASecondPackageCannotRegisterAClassOfAnotherPackage) {
    auto package = LoadDesignPackage(TestPackage("DesignGauges"));
    // The same file under another name: another package with the same classes.
    const TTempDirectoryForWrites folder;
    const std::string copy = folder / "OtherGauges.qpl";
    CopyFile(TestPackage("DesignGauges"), copy);
    try {
        LoadDesignPackage(copy);
        ADD_FAILURE() << "loaded";
    } catch (const tavrin::EPackageRegistrationException& error) {
        EXPECT_THAT(error.what(), HasSubstr("Component TDial can't be registered by package othergauges.qpl because it "
                                            "has already been registered by package designgauges.qpl"));
    }
}

TEST_F(DesignPackages, AfterARestartTheCachedComponentsShowWithoutTheLibraryAndUsingOneLoadsIt) {
    UseCache();
    LoadDesignPackage(TestPackage("DesignGauges"));
    EXPECT_TRUE(Cache.ReadBool("Package Cache\\DesignGauges.qpl", "Demand Load Package"));

    Restart();
    auto package = LoadDesignPackage(TestPackage("DesignGauges"));
    EXPECT_FALSE(package->IsLoaded());
    EXPECT_TRUE(package->Pending);
    EXPECT_TRUE(package->GetInstalled());
    EXPECT_EQ(PageOf("TGauge2"), "Samples");
    EXPECT_EQ(PageOf("TDial"), "Samples|Dials");

    auto internal = Supports<IInternalComponentItem>(Item("TGauge2"));
    ASSERT_TRUE(internal);
    EXPECT_FALSE(internal->GetComponentClass());
    internal->EnsurePackageLoaded();
    EXPECT_TRUE(package->IsLoaded());
    ASSERT_TRUE(internal->GetComponentClass());
    EXPECT_EQ(internal->GetComponentClass()->Name, "TGauge2");

    // Nothing of the cached entries is left once it is unloaded.
    package->Unload();
    EXPECT_FALSE(Item("TGauge2"));
    EXPECT_FALSE(Item("TDial"));
}

// A pending package whose group shares a member with one that loads is brought along: it loads in a turn of its own
// after that load has returned, its library mapped aside first, unless a caller asks for a component class meanwhile,
// which has it loaded at once.
TEST_F(DesignPackages, APackageThatALoadBringsAlongLoadsInATurnOfItsOwnOrAtOnceWhenAClassIsAskedFor) {
    UseCache();
    InitDesignPackages();
    TFinally done([] { DoneDesignPackages(); });
    const std::string gauges = TestPackage("DesignGauges"), meters = TestPackage("DesignMeters");
    LoadDesignPackage(gauges);
    LoadDesignPackage(meters);
    Cache.WriteString("Package Cache\\DesignMeters.qpl", "Package Group", ToDelimitedText(TStrings{meters, gauges}));
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "a class asked for" : "left to its turn");
        Restart();
        auto gaugesPackage = LoadDesignPackage(gauges), metersPackage = LoadDesignPackage(meters);
        ASSERT_TRUE(gaugesPackage->Pending && metersPackage->Pending);
        gaugesPackage->Load();
        ASSERT_TRUE(gaugesPackage->IsLoaded());
        EXPECT_FALSE(metersPackage->IsLoaded());
        if (asked) {
            tavrin::Packages().GetComponentClass("TMeter");
            EXPECT_TRUE(metersPackage->IsLoaded());
            auto meter = Supports<IInternalComponentItem>(Item("TMeter"));
            ASSERT_TRUE(meter);
            EXPECT_TRUE(meter->GetComponentClass());
        } else {
            EXPECT_TRUE(WaitUntil([&] { return metersPackage->IsLoaded(); }));
            EXPECT_FALSE(MappedAhead(meters)) << "its load took the library that was mapped aside";
        }
    }
}

// What the turns are to load is mapped aside, in their order, from their start: a caller that asks for a class before
// their turns have come finds their libraries mapped already, and their loads ask the system's loader nothing.
TEST_F(DesignPackages, PackagesLeftToTheirTurnsAreMappedAsideBeforeTheirTurnsCome) {
    UseCache();
    InitDesignPackages();
    TFinally done([] { DoneDesignPackages(); });
    const std::string gauges = TestPackage("DesignGauges"), meters = TestPackage("DesignMeters"),
                      nested = TestPackage("DesignNested");
    for (const std::string& file : {gauges, meters, nested})
        LoadDesignPackage(file);
    for (const auto& [section, member] :
         {std::pair{"Package Cache\\DesignMeters.qpl", meters}, std::pair{"Package Cache\\DesignNested.qpl", nested}})
        Cache.WriteString(section, "Package Group", ToDelimitedText(TStrings{member, gauges}));
    Restart();
    auto gaugesPackage = LoadDesignPackage(gauges);
    const std::vector brought = {LoadDesignPackage(meters), LoadDesignPackage(nested)};
    gaugesPackage->Load();
    for (const auto& package : brought)
        ASSERT_FALSE(package->IsLoaded());
    EXPECT_TRUE(HoldsWithoutATurn([&] {
        return std::ranges::all_of(brought, [](const auto& package) { return MappedAhead(package->FileName()); });
    }));
    tavrin::Packages().GetComponentClass("TNestedGauge");
    for (const auto& package : brought) {
        EXPECT_TRUE(package->IsLoaded()) << package->FileName();
        EXPECT_FALSE(MappedAhead(package->FileName())) << "its load took the library that was mapped aside";
    }
}

// A component that the cache stands for has its package's library mapped aside as soon as it is picked, so that its
// first use, a moment later, loads the package without asking the system's loader.
TEST_F(DesignPackages, PickingACachedComponentMapsItsPackagesLibraryAsideForItsFirstUse) {
    UseCache();
    InitDesignPackages();
    TFinally done([] { DoneDesignPackages(); });
    LoadDesignPackage(TestPackage("DesignGauges"));
    Restart();
    auto package = LoadDesignPackage(TestPackage("DesignGauges"));
    ASSERT_TRUE(package->Pending);
    ASSERT_FALSE(MappedAhead(package->FileName()));
    Services->SetSelectedTool(Item("TGauge2"));
    EXPECT_FALSE(package->IsLoaded());
    EXPECT_TRUE(HoldsWithoutATurn([&] { return MappedAhead(package->FileName()); }));
    auto gauge = Supports<IInternalComponentItem>(Item("TGauge2"));
    ASSERT_TRUE(gauge);
    gauge->EnsurePackageLoaded();
    EXPECT_TRUE(package->IsLoaded());
    EXPECT_TRUE(gauge->GetComponentClass());
    EXPECT_FALSE(MappedAhead(package->FileName())) << "its load took the library that was mapped aside";
}

// The tool that the user picked goes only with its own item: another package that loads or goes leaves it picked.
TEST_F(DesignPackages, ThePickedToolStaysPickedUnlessItsOwnPackageGoes) {
    auto gauges = LoadDesignPackage(TestPackage("DesignGauges"));
    const auto gauge = Item("TGauge2");
    Services->SetSelectedTool(gauge);
    auto meters = LoadDesignPackage(TestPackage("DesignMeters"));
    ASSERT_TRUE(meters->IsLoaded());
    EXPECT_EQ(Services->GetSelectedTool(), gauge);
    meters->Unload();
    EXPECT_EQ(Services->GetSelectedTool(), gauge);
    gauges->Unload();
    EXPECT_FALSE(Services->GetSelectedTool());
}

// A component that the cache put on the palette and the user picked stays picked through its package's load, and
// what the designer asks of it then is the loaded class.
TEST_F(DesignPackages, APickedToolThatTheCacheStoodForIsPickedAgainWithItsClassOnceItsPackageLoads) {
    UseCache();
    LoadDesignPackage(TestPackage("DesignGauges"));
    Restart();
    auto package = LoadDesignPackage(TestPackage("DesignGauges"));
    ASSERT_TRUE(package->Pending);
    Services->SetSelectedTool(Item("TDial"));
    package->Load();
    ASSERT_TRUE(package->IsLoaded());
    EXPECT_EQ(Supports<IOTAComponentPaletteItem>(Services->GetSelectedTool()), Item("TDial"));
    const auto picked = Supports<IInternalComponentItem>(Services->GetSelectedTool());
    ASSERT_TRUE(picked);
    ASSERT_TRUE(picked->GetComponentClass());
    EXPECT_EQ(picked->GetComponentClass()->Name, "TDial");
}

// The cache answers for a library that is broken since, as its size and age are those it had: using a component
// tries the library once, and tells why; the next use neither tries nor tells again, and the package stays installed.
TEST_F(DesignPackages, ACachedPackageWhoseLibraryFailsIsTriedOnceUntilItsFileChanges) {
    UseCache();
    LoadDesignPackage(TestPackage("DesignGauges"));
    Restart();
    const TTempDirectoryForWrites folder;
    const std::string broken = folder / "DesignGauges.qpl";
    // Its package information is still there, but it has nothing to map: the loader refuses it.
    std::string bytes = ReadFile(TestPackage("DesignGauges"));
    const auto word = [&](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
    const size_t segmentTable = word(32), segmentSize = word(54), segments = word(56);
    std::fill_n(bytes.begin() + std::ptrdiff_t(segmentTable), segmentSize * segments, '\0');
    WriteFile(broken, bytes);
    FileSetAge(broken, FileAge(TestPackage("DesignGauges")));
    Ref<tavrin::TDesignPackage> package;
    ASSERT_NO_THROW(package = LoadDesignPackage(broken));
    ASSERT_TRUE(package->Pending);

    auto internal = Supports<IInternalComponentItem>(Item("TGauge2"));
    ASSERT_TRUE(internal);
    try {
        internal->EnsurePackageLoaded();
        ADD_FAILURE() << "the broken library loaded";
    } catch (const Exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("object file has no loadable segments"));
    }
    EXPECT_NO_THROW(internal->EnsurePackageLoaded());
    EXPECT_NO_THROW(tavrin::Packages().LoadDelayLoadPackage("DesignGauges.qpl"));
    EXPECT_FALSE(package->IsLoaded());
    EXPECT_TRUE(package->GetInstalled());

    // A library that is mended is loaded again.
    WriteFile(broken, ReadFile(TestPackage("DesignGauges")));
    FileSetAge(broken, FileAge(TestPackage("DesignGauges")) + NanosecondsPerSecond);
    internal->EnsurePackageLoaded();
    EXPECT_TRUE(package->IsLoaded());
}

TEST_F(DesignPackages, AChangedLibraryIsLoadedInsteadOfTrustingTheCache) {
    UseCache();
    LoadDesignPackage(TestPackage("DesignGauges"));
    Cache.WriteString("Package Cache\\DesignGauges.qpl", "Package Time", "1");
    Restart();
    auto package = LoadDesignPackage(TestPackage("DesignGauges"));
    EXPECT_TRUE(package->IsLoaded());
}

TEST_F(DesignPackages, SavingDropsWhatTheLastBuildNoLongerRegisters) {
    UseCache();
    const std::string key = "Package Cache\\DesignGauges.qpl";
    Cache.WriteBool(key + "\\Wizards\\Names", "Old.Wizard", true);
    Cache.WriteBool(key + "\\NoIconComponents\\Names", "Classes.TPersistent|TOld", true);
    Cache.WriteBool(key + "\\Custom Modules\\Names", "TOldModule", true);
    Cache.WriteBool(key + "\\Components", "Old|Unit|Group|TOld|0", true);
    LoadDesignPackage(TestPackage("DesignGauges"));
    EXPECT_TRUE(Cache.ReadSection(key + "\\Wizards\\Names").empty());
    EXPECT_TRUE(Cache.ReadSection(key + "\\NoIconComponents\\Names").empty());
    EXPECT_TRUE(Cache.ReadSection(key + "\\Custom Modules\\Names").empty());
    EXPECT_THAT(Cache.ReadSection(key + "\\Components"),
                UnorderedElementsAre("Samples|Vendor.Grids|Classes.TPersistent|TGauge2|0",
                                     "Samples|Dials|GaugeDials|Classes.TPersistent|TDial|0"));
}

TEST_F(DesignPackages, CachedCategoriesKeepTheirParents) {
    UseCache();
    LoadDesignPackage(TestPackage("DesignGauges"));
    const std::string categories = "Package Cache\\DesignGauges.qpl\\Wizards\\Categories";
    Cache.WriteString(categories + "\\Vendor", "DisplayName", "Vendor");
    Cache.WriteString(categories + "\\Vendor\\Gauges", "DisplayName", "Gauges");

    Restart();
    auto package = LoadDesignPackage(TestPackage("DesignGauges"));
    auto* profile = dynamic_cast<TIDEDesignPackage&>(*package).Profile();
    ASSERT_TRUE(profile);
    const auto* gauges = profile->GetGalleryCategoryCacheItem("GAUGES");
    ASSERT_TRUE(gauges);
    EXPECT_EQ(gauges->DisplayName, "Gauges");
    ASSERT_TRUE(gauges->Parent);
    EXPECT_EQ(gauges->Parent->Ident, "Vendor");
    EXPECT_FALSE(profile->GetGalleryCategoryCacheItem("Vendor")->Parent);
}

TEST_F(DesignPackages, ACachedWizardStandsInUntilItsPackageLoadsAndThenRunsTheRealOne) {
    UseCache();
    // The wizard registry as the IDE connects it at start-up.
    tavrin::InitExpertManager(nullptr);
    const TFinally done([] { tavrin::DoneExpertManager(); });
    SetEnvironmentVariable("DESIGNWIZARDS_RUNS", "");
    LoadDesignPackage(TestPackage("DesignWizards"));
    const std::string key = "Package Cache\\DesignWizards.qpl";
    EXPECT_TRUE(Cache.ReadBool(key, "Demand Load Package"));
    EXPECT_EQ(Cache.ReadString(key + "\\Wizards\\Lintera.GaugeForm", "Category"), "Lintera.Gauges");
    EXPECT_EQ(Cache.ReadString(key + "\\Wizards\\Categories\\Lintera.Vendor\\Lintera.Gauges", "DisplayName"), "Gauges");

    Restart();
    EXPECT_FALSE(tavrin::FindWizard("Lintera.GaugeForm"));  // it went with its package
    auto package = LoadDesignPackage(TestPackage("DesignWizards"));
    EXPECT_FALSE(package->IsLoaded());
    auto cached = Supports<IOTARepositoryWizard80>(tavrin::FindWizard("Lintera.GaugeForm"));
    ASSERT_TRUE(cached);
    EXPECT_TRUE(Supports<IOTAFormWizard>(cached));
    EXPECT_EQ(cached->GetName(), "Gauge Form");
    EXPECT_EQ(cached->GetAuthor(), "Gauge Works");
    EXPECT_EQ(cached->GetPage(), "Gauges");
    EXPECT_EQ(cached->GetDesigner(), "sfm");
    EXPECT_EQ(cached->GetPersonality(), sSarvikPersonality);

    cached->Execute();
    EXPECT_TRUE(package->IsLoaded());
    EXPECT_EQ(GetEnvironmentVariable("DESIGNWIZARDS_RUNS"), "1");
    // The real wizard took the stand-in's place.
    auto real = tavrin::FindWizard("Lintera.GaugeForm");
    ASSERT_TRUE(real);
    EXPECT_NE(real.Get(), static_cast<IOTAWizard*>(cached.Get()));
    real->Execute();
    EXPECT_EQ(GetEnvironmentVariable("DESIGNWIZARDS_RUNS"), "2");
    EXPECT_TRUE(Cache.ReadBool(key, "Demand Load Package"));
}

TEST_F(DesignPackages, ACachedWizardAnswersOnlyTheInterfacesThatItsRecordFills) {
    TWizardCacheItem item{.IDString = "Plain", .Name = "Plain"};
    auto package = tavrin::Packages().Create<TIDEDesignPackage>(TestPackage("DesignWizards"));
    auto plain = item.ConstructWizard(*package);
    EXPECT_FALSE(Supports<IOTARepositoryWizard60>(plain));
    EXPECT_TRUE(Supports<IOTAFormWizard>(plain));
    item.Designer = "sfm";
    item.WizardType = TWizardType::wtProject;
    auto designed = item.ConstructWizard(*package);
    EXPECT_TRUE(Supports<IOTARepositoryWizard60>(designed));
    EXPECT_FALSE(Supports<IOTARepositoryWizard80>(designed));
    EXPECT_TRUE(Supports<IOTAProjectWizard>(designed));
}

}  // namespace
}  // namespace pellam

namespace pellam {
namespace {

/// A project's packages, with those it disables and the errors it was told of.
struct TProjectPackages : tavrin::TOptionsPackageList {
    bool IsDisabled(int index) const override { return std::ranges::count(Disabled, GetFile(index)) > 0; }
    void HandleError(const std::exception& error, int index) override {
        Errors.push_back(GetFile(index) + ": " + error.what());
    }
    TStrings Disabled;
    TStrings Errors;
};

TEST_F(DesignPackages, AProjectsPackagesLoadButForTheDisabledAndAFailingOneIsReported) {
    // A failed package is reported once in the process: a copy of its own keeps this test's report from another's,
    // and from this test's own when it runs again.
    const TTempDirectoryForWrites folder;
    const std::string broken = folder / "DesignBroken.qpl";
    CopyFile(TestPackage("DesignBroken"), broken);
    TProjectPackages list;
    list.Add(broken, "DesignBroken");
    for (const char* name : {"DesignGauges", "DesignForeign"})
        list.Add(TestPackage(name), name);
    list.Disabled = {TestPackage("DesignForeign")};
    LoadProjectPackages(list);
    ASSERT_EQ(list.Errors.size(), 1u);
    EXPECT_THAT(list.Errors[0], HasSubstr("DesignBroken.qpl: Registration procedure, Brokenreg.Register"));
    EXPECT_TRUE(Item("TGauge2"));
    EXPECT_FALSE(tavrin::Packages().FindPackage("DesignForeign.qpl"));
    EXPECT_TRUE(tavrin::Packages().FindPackage("DesignGauges.qpl")->OfProject);

    // Another project without it: the package goes.
    TProjectPackages other;
    LoadProjectPackages(other);
    EXPECT_FALSE(tavrin::Packages().FindPackage("DesignGauges.qpl"));
    EXPECT_FALSE(Item("TGauge2"));
}

// So that a start with many packages keeps the window live between them: each call loads the next one that the whole
// list's load would read from its file, and a failing one is left to that load, which tells the user of it.
TEST_F(DesignPackages, OneAtATimeAProjectsPackagesLoadInTheirOrderAndAFailingOneIsLeftToTheWholeLoad) {
    const auto loaded = [](const char* name) { return bool(tavrin::Packages().FindPackage(name)); };
    // A failed package is reported once in the process: a copy of its own keeps this test's report from another's.
    const TTempDirectoryForWrites folder;
    const std::string broken = folder / "DesignBroken.qpl";
    CopyFile(TestPackage("DesignBroken"), broken);
    TProjectPackages list;
    for (const char* name : {"DesignForeign", "DesignGauges", "DesignMeters"})
        list.Add(TestPackage(name), name);
    list.Add(broken, "DesignBroken");
    list.Disabled = {TestPackage("DesignForeign")};
    ASSERT_TRUE(LoadNextProjectPackage(list));
    EXPECT_TRUE(loaded("DesignGauges.qpl"));
    EXPECT_FALSE(loaded("DesignMeters.qpl"));
    ASSERT_TRUE(LoadNextProjectPackage(list));
    EXPECT_TRUE(loaded("DesignMeters.qpl"));
    EXPECT_FALSE(LoadNextProjectPackage(list));
    EXPECT_FALSE(loaded("DesignBroken.qpl") || loaded("DesignForeign.qpl"));
    EXPECT_THAT(list.Errors, testing::IsEmpty());

    LoadProjectPackages(list);
    ASSERT_EQ(list.Errors.size(), 1u);
    EXPECT_THAT(list.Errors[0], HasSubstr("DesignBroken.qpl: Registration procedure, Brokenreg.Register"));
    EXPECT_TRUE(tavrin::Packages().FindPackage("DesignGauges.qpl")->OfProject);
    EXPECT_TRUE(Item("TGauge2"));
    EXPECT_FALSE(LoadNextProjectPackage(list));
}

// In a turn of its own, a package whose library the main thread would map, waiting there for the loader as long as the
// mapping of another library aside holds it, is left to the turn after: that one maps it aside first, and the load
// takes what was mapped.
TEST_F(DesignPackages, OneAtATimeAPackageWhoseLibraryIsNotMappedYetIsLeftToTheTurnAfterItsMappingAside) {
    InitDesignPackages();
    TFinally done([] { DoneDesignPackages(); });
    const std::string gauges = TestPackage("DesignGauges");
    TProjectPackages list;
    list.Add(gauges, "DesignGauges");
    ASSERT_TRUE(LoadMapsOnTheMainThread(gauges));
    ASSERT_TRUE(LoadNextProjectPackage(list, true));
    EXPECT_FALSE(tavrin::Packages().FindPackage("DesignGauges.qpl"));
    ASSERT_EQ(NextProjectPackage(list), gauges);
    // Another list's turn, as that of a project opened after the one that left it closed, leaves it too: its mapping
    // aside was not asked for, or is still under way.
    TProjectPackages other;
    other.Add(gauges, "DesignGauges");
    ASSERT_TRUE(LoadNextProjectPackage(other, true));
    EXPECT_FALSE(tavrin::Packages().FindPackage("DesignGauges.qpl"));

    bool mapped = false;
    MapDesignPackageAside(gauges, [&] { mapped = true; });
    ASSERT_TRUE(WaitUntil([&] { return mapped; }));
    EXPECT_TRUE(MappedAhead(gauges));
    ASSERT_TRUE(LoadNextProjectPackage(list, true));
    ASSERT_TRUE(tavrin::Packages().FindPackage("DesignGauges.qpl"));
    EXPECT_TRUE(tavrin::Packages().FindPackage("DesignGauges.qpl")->IsLoaded());
    EXPECT_FALSE(MappedAhead(gauges)) << "its load took the library that was mapped aside";
    EXPECT_TRUE(Item("TGauge2"));
    EXPECT_FALSE(LoadNextProjectPackage(list, true));
}

// A package that needs a library which is nowhere to be found cannot be mapped aside either: the turn after its
// mapping aside loads it, which fails, and the whole list's load tells the user of it once, as it does where the turns
// map nothing aside, while the other packages load all the same.
TEST_F(DesignPackages, OneAtATimeAPackageWhoseMappingAsideFailsIsToldOnceAsWithoutTheMappingAndTheOthersLoad) {
    InitDesignPackages();
    TFinally done([] { DoneDesignPackages(); });
    const TTempDirectoryForWrites folder;
    // A copy of the package whose library needs one of another name, which no folder holds.
    std::string bytes = ReadFile(TestPackage("DesignGauges"));
    const std::string needed("libgcc_s.so.1\0", 14);
    ASSERT_NE(bytes.find(needed), std::string::npos);
    bytes.replace(bytes.find(needed), needed.size(), std::string("libgcc_q.so.1\0", 14));
    std::vector<std::string> errors;
    for (const bool mapsAside : {false, true}) {
        SCOPED_TRACE(mapsAside ? "mapped aside" : "mapped in its turn");
        // A failed package is reported once in the process: each run has a copy of its own.
        const std::string unmet = folder / (mapsAside ? "DesignUnmetAside.qpl" : "DesignUnmet.qpl");
        WriteFile(unmet, bytes);
        TProjectPackages list;
        list.Add(unmet, ExtractFileName(unmet));
        list.Add(TestPackage("DesignMeters"), "DesignMeters");
        if (mapsAside) {
            ASSERT_TRUE(LoadMapsOnTheMainThread(unmet));
            ASSERT_TRUE(LoadNextProjectPackage(list, true)) << "left to the turn after its mapping aside";
            ASSERT_EQ(NextProjectPackage(list), unmet);
            bool mapped = false;
            MapDesignPackageAside(unmet, [&] { mapped = true; });
            ASSERT_TRUE(WaitUntil([&] { return mapped; }));
            EXPECT_FALSE(MappedAhead(unmet));
        }
        EXPECT_FALSE(LoadNextProjectPackage(list, mapsAside));
        EXPECT_THAT(list.Errors, testing::IsEmpty());
        LoadProjectPackages(list);
        ASSERT_EQ(list.Errors.size(), 1u);
        EXPECT_THAT(list.Errors[0], AllOf(HasSubstr(ExtractFileName(unmet)), HasSubstr("libgcc_q.so.1")));
        errors.push_back(ReplaceStr(list.Errors[0], ExtractFileName(unmet), "DesignUnmet.qpl"));
        ASSERT_TRUE(tavrin::Packages().FindPackage("DesignMeters.qpl"));
        EXPECT_TRUE(Item("TMeter"));
        EXPECT_FALSE(LoadNextProjectPackage(list, mapsAside));
        // The next run starts as this one did.
        TProjectPackages none;
        LoadProjectPackages(none);
        ASSERT_FALSE(tavrin::Packages().FindPackage("DesignMeters.qpl"));
    }
    EXPECT_EQ(errors[0], errors[1]);
}

/// Counts the palette's changes as its views hear of them: each ended update is one rebuild of theirs.
struct TPaletteChanges : IOTAPaletteNotifier {
    void ItemAdded(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>&) override {}
    void ItemRemoved(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>&) override {}
    void SelectedToolChanged(const Ref<IOTABasePaletteItem>&) override {}
    void BeginUpdate() override {}
    void EndUpdate() override { ++Ended; }
    int Ended = 0;
};

// What the package cache answers for loads nothing: those in a row join one turn and one change of the palette, up to
// the first that loads from its file, which is left to a turn of its own.
TEST_F(DesignPackages, OneAtATimeThePackagesThatTheCacheAnswersForComeInOneTurnAndOneChangeOfThePalette) {
    const struct {
        bool MetersCached;
        int Turns;
    } cases[] = {{true, 1}, {false, 2}};
    for (const auto& each : cases) {
        UseCache();
        LoadDesignPackage(TestPackage("DesignGauges"));
        LoadDesignPackage(TestPackage("DesignMeters"));
        Restart();
        if (!each.MetersCached)
            Cache.EraseSection("Package Cache\\DesignMeters.qpl");
        TProjectPackages list;
        for (const char* name : {"DesignGauges", "DesignMeters"})
            list.Add(TestPackage(name), name);
        auto changes = New<TPaletteChanges>();
        const int notifier = Services->AddNotifier(changes);
        TFinally removeNotifier([&] { Services->RemoveNotifier(notifier); });

        int turns = 0;
        while (LoadNextProjectPackage(list))
            if (++turns == 1) {
                ASSERT_TRUE(tavrin::Packages().FindPackage("DesignGauges.qpl"));
                EXPECT_FALSE(tavrin::Packages().FindPackage("DesignGauges.qpl")->IsLoaded());
                EXPECT_EQ(bool(tavrin::Packages().FindPackage("DesignMeters.qpl")), each.MetersCached);
                EXPECT_EQ(changes->Ended, 1) << each.MetersCached;
            }
        EXPECT_EQ(turns, each.Turns) << each.MetersCached;
        EXPECT_EQ(tavrin::Packages().FindPackage("DesignMeters.qpl")->IsLoaded(), !each.MetersCached);
        EXPECT_TRUE(Item("TGauge2"));
        Restart();
    }
}

// A package that fails in a turn is not tried again by the whole list's load, which tells of it with the reason it
// had: the file is swapped for a package that would load, its age kept, and still the first reason is the one told.
TEST_F(DesignPackages, APackageThatFailsInATurnIsTriedOnceAndReportedOnceWithItsReason) {
    const TTempDirectoryForWrites folder;
    const std::string broken = folder / "NoLibrary.qpl";
    WriteFile(broken, "this is no shared library\n");
    TProjectPackages list;
    list.Add(broken, "NoLibrary");
    EXPECT_FALSE(LoadNextProjectPackage(list));
    ASSERT_FALSE(tavrin::Packages().FindPackage("NoLibrary.qpl"));
    const TTimeStamp age = FileAge(broken);
    WriteFile(broken, ReadFile(TestPackage("DesignGauges")));
    FileSetAge(broken, age);

    LoadProjectPackages(list);
    ASSERT_EQ(list.Errors.size(), 1u);
    EXPECT_THAT(list.Errors[0], HasSubstr("is not a library for this machine"));
    EXPECT_FALSE(tavrin::Packages().FindPackage("NoLibrary.qpl"));
    // The next refresh of the list neither tries nor tells again.
    EXPECT_FALSE(LoadNextProjectPackage(list));
    LoadProjectPackages(list);
    EXPECT_EQ(list.Errors.size(), 1u);
    EXPECT_FALSE(Item("TGauge2"));
}

// The default options and each project that opens name the same packages: a broken one is reported once, until its
// file changes.
TEST_F(DesignPackages, AFailedPackageIsReportedOnceUntilItsFileChanges) {
    const TTempDirectoryForWrites folder;
    const std::string broken = folder / "Broken.qpl", foreign = folder / "Foreign.qpl";
    CopyFile(TestPackage("DesignBroken"), broken);
    CopyFile(TestPackage("DesignForeign"), foreign);
    const auto errorsLoading = [&] {
        TProjectPackages list;
        list.Add(broken, "Broken");
        list.Add(foreign, "Foreign");
        list.Add(TestPackage("DesignGauges"), "Gauges");
        LoadProjectPackages(list);
        EXPECT_TRUE(Item("TGauge2"));
        return list.Errors;
    };
    EXPECT_EQ(errorsLoading().size(), 2u);
    EXPECT_THAT(errorsLoading(), testing::IsEmpty());
    FileSetAge(foreign, FileAge(foreign) + NanosecondsPerSecond);
    const TStrings again = errorsLoading();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_THAT(again[0], HasSubstr("different version"));
}

TEST_F(DesignPackages, BuildingALoadedPackageAsksFirstAndARefusalKeepsItLoaded) {
    EXPECT_EQ(UnloadForCompile("DesignGauges.qpl", false), -1);  // not loaded: nothing to ask

    auto package = LoadDesignPackage(TestPackage("DesignGauges"));
    auto& options = tavrin::EnvironmentOptions();
    options.WarnOnPackageRebuild.Set(true);
    std::string asked;
    OnNextDialog([&](QWidget& dialog) {
        asked = FromQt(dialog.findChild<QLabel*>("MessageText")->text());
        dialog.findChild<QCheckBox*>("DontShowAgain")->setChecked(true);
        ClickButton(dialog, "NoButton");
    });
    EXPECT_EQ(UnloadForCompile("DesignGauges.qpl", false), 0);
    EXPECT_EQ(asked, "Package 'designgauges.qpl' is about to be compiled. Continue?");
    EXPECT_TRUE(package->IsLoaded());
    EXPECT_FALSE(options.WarnOnPackageRebuild.Value());

    // Not asked again: the package is unloaded for the build.
    EXPECT_EQ(UnloadForCompile("DesignGauges.qpl", false), -1);
    EXPECT_FALSE(package->IsLoaded());
    EXPECT_FALSE(Item("TGauge2"));
}

TEST_F(DesignPackages, InstallingListsAndLoadsAPackageButNotOneThatFails) {
    tavrin::InitAppIniFile();
    TFinally done([] { tavrin::DoneAppIniFile(); });
    auto& known = tavrin::EnvironmentOptions().KnownPackages();
    EXPECT_THROW(InstallDesignPackage(TestPackage("DesignBroken")), tavrin::EPackageRegistrationException);
    EXPECT_LT(known.Find(TestPackage("DesignBroken")), 0);

    EXPECT_TRUE(InstallDesignPackage(TestPackage("DesignGauges")));
    EXPECT_GE(known.Find(TestPackage("DesignGauges")), 0);
    EXPECT_TRUE(Item("TGauge2"));

    EXPECT_TRUE(UninstallDesignPackage(TestPackage("DesignGauges")));
    EXPECT_LT(known.Find(TestPackage("DesignGauges")), 0);
    EXPECT_FALSE(Item("TGauge2"));
    EXPECT_FALSE(UninstallDesignPackage(TestPackage("DesignGauges")));
}

}  // namespace
}  // namespace pellam
