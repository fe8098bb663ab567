/*
 * Tests how a design package written in Pascal is installed from its built library and sources
 * while its own code stays unloaded, and how its registrations outlive a restart in the package
 * cache. The first fixture compiles a small package for each test; the second adds the palette and
 * a cache held in an in-test settings store. Data flows from a JSON record of what the units
 * registered, through RecordPascalPackages into the cache, and back out when LoadDesignPackage
 * runs again. A restart is Stop followed by Start, which rebuilds the managers but leaves the
 * cache alone. The package list, services, cache pointer and designers are process-wide, so each
 * fixture or test that sets them also puts them back.
 */
#include <gmock/gmock.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Packages.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "pellam/packages/designpackages/CachedWizards.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/LibraryEditors.h"
#include "pellam/packages/designpackages/PascalPackages.h"
#include "pellam/packages/designpackages/ProjectPackages.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Services.h"
#include "plugin-api/Wizards.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/services/packages/ExpertReg.h"
#include "tests/compiler/Workshop.h"
#include "tests/pellam/palette/PaletteServices.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

using namespace testing;

/// A design package written in Pascal, built by the IDE's compiler: a unit that registers and one that does not.
class PascalPackages : public ormic::Workshop {
protected:
    // Builds the package from scratch for each test, so a test may delete or overwrite its sources
    // and output. The application has to exist before the compile.
    void SetUp() override {
        NeedApplication();
        Write("Gauges.spk",
              "package Gauges;\n{$DESCRIPTION 'Gauges'}\nrequires\n  rtl;\ncontains\n"
              "  GaugeReg in 'src/GaugeReg.pas',\n  GaugeText in 'src/GaugeText.pas';\nend.\n");
        // The interface declaration is written in odd case and spacing, after a comment that holds
        // the same words, so finding it takes reading Pascal tokens rather than matching text. The
        // next unit declares Register in its implementation only.
        Write("src/GaugeReg.pas",
              "unit GaugeReg;\ninterface\n{ procedure Register; is what the IDE calls }\nprocedure  REGISTER ;\n"
              "implementation\nprocedure Register;\nbegin\nend;\nend.\n");
        Write("src/GaugeText.pas",
              "unit GaugeText;\ninterface\nfunction Text: string;\nimplementation\nprocedure Register;\nbegin\nend;\n"
              "function Text: string;\nbegin\n  Result := 'g';\nend;\nend.\n");
        // The package directory decides where the library and its symbol file land, which is why
        // the paths used by the tests start with out/. On failure the compiler's messages become
        // the failure text.
        ASSERT_TRUE(Compile("Gauges.spk", "--package-dir=out")) << Join(Messages, "\n");
    }
    // The package list is global and outlives the fixture, so a package left in it would be seen
    // by the next test.
    ~PascalPackages() override { tavrin::Packages().Clear(); }

    std::string Library() const { return Path("out/Gauges.qpl"); }
};

TEST_F(PascalPackages, AreToldFromPackagesInCppAndListTheirUnitsWithWhereTheyAre) {
    EXPECT_TRUE(IsPascalPackage(Library()));
    EXPECT_FALSE(IsPascalPackage(JoinPath(InstallDirectory(), "tests/DesignGauges.qpl")));
    const auto units = PascalPackageUnits(Library());
    ASSERT_EQ(units.size(), 2u);
    // A Register of the implementation alone is not the package's.
    EXPECT_THAT(units[0].Name, StrCaseEq("GaugeReg"));
    // The package names the unit by a relative path; the directory reported is the one below the
    // test's own folder.
    EXPECT_EQ(units[0].Directory, Path("src"));
    EXPECT_TRUE(units[0].Registers);
    EXPECT_THAT(units[1].Name, StrCaseEq("GaugeText"));
    EXPECT_FALSE(units[1].Registers);

    // A package that another takes the place of is told anew.
    CopyFile(JoinPath(InstallDirectory(), "tests/DesignGauges.qpl"), Library(), TOverwrite::Yes);
    // The same path now gives the opposite answer, so a result remembered by path alone would fail
    // here. A missing library raises instead of counting as not Pascal.
    EXPECT_FALSE(IsPascalPackage(Library()));
    DeleteFile(Library());
    EXPECT_THROW(IsPascalPackage(Library()), Exception);
}

TEST_F(PascalPackages, InstallWithoutLoadingTheirCodeIntoTheIDE) {
    auto package = LoadDesignPackage(Library());
    EXPECT_TRUE(package->GetInstalled());
    EXPECT_FALSE(package->IsLoaded());
    EXPECT_FALSE(package->Info().Flags.RuntimeOnly());
    package->Load();
    // Even an explicit Load leaves the code out of the process; installed and loaded are separate
    // states for these packages.
    EXPECT_FALSE(package->IsLoaded());

    // Built again: it is taken out of the design library for the build, and comes back after it.
    EXPECT_EQ(UnloadForCompile("Gauges.qpl", true), -1);
    // The package object survives the build: the same reference turns uninstalled, then installed
    // again after the reload.
    EXPECT_FALSE(package->GetInstalled());
    tavrin::Packages().ReloadPackages(false, false);
    EXPECT_TRUE(package->GetInstalled());
    EXPECT_FALSE(package->IsLoaded());
    package->Release();
    EXPECT_FALSE(tavrin::Packages().FindPackage("Gauges.qpl"));
}

TEST_F(PascalPackages, WhoseSourcesAreGoneAreRefusedWithTheReason) {
    const struct {
        const char* Removed;
        const char* Message;
    } cases[] = {
        {"src/GaugeText.pas", "the source of its unit GaugeText was not found"},
        {"out/Gauges.scp", "its symbol file Gauges.scp was not found"},
    };
    // Deletions add up, since nothing is rebuilt between cases. In the second case both the unit's
    // source and the symbol file are gone, and the message expected is the symbol file's, so that
    // check has to come first.
    for (const auto& each : cases) {
        DeleteFile(Path(each.Removed));
        try {
            LoadDesignPackage(Library());
            // Reached only when loading did not throw.
            ADD_FAILURE() << each.Removed;
        } catch (const EPackageError& error) {
            EXPECT_THAT(error.what(), HasSubstr(each.Message));
        }
        // A refused package must not stay behind in the list, half installed.
        EXPECT_FALSE(tavrin::Packages().FindPackage("Gauges.qpl")) << each.Removed;
    }
}

/// The same package with the palette and the package cache, as a start of the IDE has them.
class CachedPascalPackages : public PascalPackages {
protected:
    void SetUp() override {
        PascalPackages::SetUp();
        Services->EndUpdate();
        QuorvelIDEServices = Services;
        tavrin::ComponentPackageCache = &Cache;
        Start();
    }
    // Runs before the base destructor and before the members are destroyed. The managers stop
    // while both globals are still set, and the globals are cleared before the cache they point to
    // goes away.
    ~CachedPascalPackages() override {
        Stop();
        QuorvelIDEServices = nullptr;
        tavrin::ComponentPackageCache = nullptr;
    }
    void Start() {
        InitCompPalMgr();
        InitPascalPackages();
    }
    // Undoes Start in reverse order, after emptying the package list. Cache and Store are not
    // touched, so whatever shows up after the next Start came from them.
    void Stop() {
        tavrin::Packages().Clear();
        DonePascalPackages();
        DoneCompPalMgr();
    }
    /// The design library loaded and described the package's component; the package's export table holds
    /// what its registering unit did there (`raised`: the exception that ended it).
    static void LibraryLoaded(std::string_view raised = "") {
        TClassDescription gauge;
        gauge.Name = "TGauge";
        gauge.UnitName = "GaugeReg";
        gauge.Page = "Samples";
        // Nearest ancestor first, ending at the root class.
        gauge.Ancestors = {"TComponent", "TPersistent", "TObject"};
        TClassDescription part = gauge;
        part.Name = "TGaugePart";
        // Without a page the class matches the RegisterNoIcon call in the record, while the gauge
        // matches RegisterComponents on its page.
        part.Page.clear();
        fake::TClasses classes({gauge, part});
        ComponentPaletteManager()->RegisterClasses(classes.Classes);
        RecordPascalPackages(Registrations(raised), &classes);
    }
    // The raised text is spliced between two JSON members, so it must be empty or hold whole
    // members with a trailing comma, such as "errorClass":"EConvertError", before "calls".
    static std::string Registrations(std::string_view raised) {
        return Format(R"({"packages":[{"package":"Gauges.qpl","units":[{"key":"@Gaugereg@Register$qqrv",)"
                      R"("unit":"GaugeReg",%s"calls":[{"call":"RegisterComponents","page":"Samples",)"
                      R"("classes":["TGauge"]},{"call":"RegisterNoIcon","classes":["TGaugePart"]}]}]}]})",
                      raised);
    }
    // Returns every match rather than the first, so a size of 1 also proves that the cache and the
    // library did not each add an item.
    std::vector<::Ref<IOTAComponentPaletteItem>> Gauges() const {
        std::vector<::Ref<IOTAComponentPaletteItem>> found;
        for (const auto& item : ComponentPaletteManager()->GetRegisteredPaletteItems())
            if (item->GetName() == "TGauge")
                found.push_back(item);
        return found;
    }

    ::Ref<TPaletteServices> Services = New<TPaletteServices>();
    // Must stay declared before Cache, which is constructed from it; members are built in order of
    // declaration and destroyed in reverse.
    TSettingsStore Store;
    TRegistryIniFile Cache{"Software\\Lintera", Store};
};

TEST_F(CachedPascalPackages, ShowTheirComponentsAfterARestartBeforeTheDesignLibraryLoads) {
    LoadDesignPackage(Library());
    LibraryLoaded();
    ASSERT_EQ(Gauges().size(), 1u);
    EXPECT_EQ(Gauges()[0]->GetPackageName(), "gauges.qpl");
    // What it registers without an icon is kept too.
    EXPECT_THAT(Cache.ReadSection("Package Cache\\Gauges.qpl\\NoIconComponents\\Names"),
                testing::ElementsAre(testing::EndsWith("|TGaugePart")));

    Stop();
    Start();
    auto package = LoadDesignPackage(Library());
    EXPECT_TRUE(package->GetInstalled());
    EXPECT_FALSE(package->IsLoaded());
    // From the cache: on its page, without its class until the library is there.
    ASSERT_EQ(Gauges().size(), 1u);
    auto cached = Supports<IInternalComponentItem>(Gauges()[0]);
    ASSERT_TRUE(cached);
    EXPECT_FALSE(cached->GetComponentClass());
    EXPECT_EQ(Services->GetBaseGroup()->FindItemGroup(Gauges()[0]->GetIDString())->GetName(), "Samples");

    // The library's component is the very item the cache put there.
    LibraryLoaded();
    ASSERT_EQ(Gauges().size(), 1u);
    // Compares pointers, not names: an item handed out before the library loaded stays valid and
    // gains its class in place.
    EXPECT_EQ(Supports<IInternalComponentItem>(Gauges()[0]).Get(), cached.Get());
    EXPECT_TRUE(cached->GetComponentClass());

    // Uninstalled, it leaves the palette with the library built without it.
    package->Release();
    ComponentPaletteManager()->RegisterClasses({});
    EXPECT_TRUE(Gauges().empty());
}

TEST_F(CachedPascalPackages, ThatFailToRegisterOrRegisterNothingAreLoadedWithTheLibraryNextTime) {
    const struct {
        // Chooses between a library that described the classes and one that gave neither a record
        // nor a class list.
        bool Described;
        const char* Raised;
        const char* Reason;
    } cases[] = {
        {true, R"("errorClass":"EConvertError","errorMessage":"Gauge broken",)",
         "Gauges.qpl raised exception class EConvertError: Gauge broken"},
        {false, "", "Registered no component"},
    };
    // The report beside the library says why.
    Cache.WriteBool("Package Cache", "Report", true);
    for (const auto& each : cases) {
        LoadDesignPackage(Library());
        if (each.Described)
            LibraryLoaded(each.Raised);
        else
            RecordPascalPackages("", nullptr);
        EXPECT_THAT(ReadFile(Path("out/Gauges.rpt")), HasSubstr(each.Reason));
        // The default passed is true, so only a stored false satisfies this; a missing value would
        // fail.
        EXPECT_FALSE(Cache.ReadBool("Package Cache\\Gauges.qpl", "Demand Load Package", true)) << each.Reason;

        Stop();
        Start();
        LoadDesignPackage(Library());
        // The first case did describe a gauge, yet after the restart the palette stays empty,
        // because a package that may not wait is not shown from the cache.
        EXPECT_TRUE(Gauges().empty()) << each.Reason;
        Stop();
        Start();
    }
}

TEST_F(CachedPascalPackages, ThatRegisterOnlyAWizardOfferItAfterARestartBeforeTheDesignLibraryLoads) {
    tavrin::InitExpertManager(nullptr);
    // Declared before the package and wizard references, so it is destroyed after them and the
    // expert manager outlives both.
    TFinally experts([] { tavrin::DoneExpertManager(); });
    const std::string registrations =
        R"({"packages":[{"package":"Gauges.qpl","units":[{"key":"@Gaugereg@Register$qqrv","unit":"GaugeReg",)"
        R"("calls":[{"call":"RegisterPackageWizard","classes":["TGaugeWizard"],"id":"Samples.GaugeUnit",)"
        R"("name":"Gauge Unit","page":"Gauges","author":"","comment":"A gauge","glyph":""}]}]}]})";
    auto package = LoadDesignPackage(Library());
    // The library loaded: its wizard joins the registry, and the cache keeps it.
    TLibraryRegistrations registered;
    ReadLibraryRegistrations(ParseJson(registrations)["packages"].At(0)["units"].At(0), registered);
    // The reference cast throws if the package is of another type, which ends the test at once.
    dynamic_cast<TIDEDesignPackage&>(*package).RegisterLibraryEditors(registered);
    fake::TClasses classes(std::vector<TClassDescription>{});
    RecordPascalPackages(registrations, &classes);
    ASSERT_TRUE(tavrin::FindWizard("Samples.GaugeUnit"));
    EXPECT_FALSE(IsCachedWizard(tavrin::FindWizard("Samples.GaugeUnit")));
    // The class list was empty, so a wizard alone is enough for a package to wait for the library.
    EXPECT_TRUE(Cache.ReadBool("Package Cache\\Gauges.qpl", "Demand Load Package"));
    EXPECT_THAT(Cache.ReadSection("Package Cache\\Gauges.qpl\\Wizards\\Names"), ElementsAre("Samples.GaugeUnit"));

    Stop();
    // The expert manager is not part of Stop and keeps running, so the wizard is gone because its
    // package was cleared. What is found after Start can then only come from the cache.
    EXPECT_FALSE(tavrin::FindWizard("Samples.GaugeUnit"));
    Start();
    LoadDesignPackage(Library());
    // A stand-in, with the wizard's name and page, until the library is there.
    const auto cached = Supports<IOTARepositoryWizard>(tavrin::FindWizard("Samples.GaugeUnit"));
    ASSERT_TRUE(cached);
    EXPECT_TRUE(IsCachedWizard(cached));
    EXPECT_EQ(cached->GetName(), "Gauge Unit");
    EXPECT_EQ(cached->GetPage(), "Gauges");
    EXPECT_EQ(cached->GetComment(), "A gauge");
}

TEST_F(CachedPascalPackages, ThatRegisterOnlyEditorsOrAModuleOfTheirOwnClassesWaitForTheDesignLibrary) {
    // The design library describes the package's component and one of another unit.
    TClassDescription gauge{.Name = "TGauge", .UnitName = "GaugeReg", .Ancestors = {"TComponent"}};
    TClassDescription button{.Name = "TButton", .UnitName = "StdCtrls", .Ancestors = {"TComponent"}};
    auto designers = New<fake::TDesigners>();
    designers->Classes = New<fake::TClasses>(std::vector{gauge, button});
    InstallDesigners(designers);
    TFinally uninstall([] { InstallDesigners(nullptr); });
    Cache.WriteBool("Package Cache", "Report", true);
    Cache.WriteBool("Package Cache", "DetailedReport", true);
    const struct {
        const char* Call;
        // Whether the package may wait for the design library: expected both as the cached flag
        // and from the profile after a restart.
        bool Waits;
        const char* Report;
    } cases[] = {
        {R"("call":"RegisterPropertyEditor","type":"TGaugeKind","classes":["TGauge"],"property":"Kind",)"
         R"("editor":"TGaugeKindProperty")",
         true, "Registered property editor: PropEdClass: TGaugeKindProperty; PropType: TGaugeKind; PropName: Kind"},
        {R"("call":"RegisterSelectionEditor","classes":["TGauge"],"editor":"TGaugeSelection")", true,
         "Registered selection editor: SelEdClass: TGaugeSelection; ComponentClass: TGauge"},
        {R"("call":"RegisterCustomModule","classes":["TGauge"],"editor":"TGaugeModule","unit":"GaugeReg",)"
         R"("visual":false)",
         true, "Registered custom module: CustomModuleClass: TGaugeModule; ComponentClass: TGauge"},
        // An editor that reaches classes of other units needs the package's code at every start.
        {R"("call":"RegisterPropertyEditor","type":"TCaption","classes":["TButton"],"property":"Caption",)"
         R"("editor":"TCaptionProperty")",
         false, "Registering property editor TCaptionProperty, which may apply to components outside the package group"},
        {R"("call":"RegisterSelectionEditor","classes":["TButton"],"editor":"TButtonSelection")", false,
         "Registering selection editor TButtonSelection, which may apply to components outside the package group"},
    };
    const std::string key = "Package Cache\\Gauges.qpl";
    for (const auto& each : cases) {
        auto package = LoadDesignPackage(Library());
        // Each case supplies the members of one call; the braces around them are in the format.
        RecordPascalPackages(Format(R"({"packages":[{"package":"Gauges.qpl","units":[{"key":"@Gaugereg@Register$qqrv",)"
                                    R"("unit":"GaugeReg","calls":[{%s}]}]}]})",
                                    each.Call),
                             designers->Classes.Get());
        EXPECT_EQ(Cache.ReadBool(key, "Demand Load Package"), each.Waits) << each.Call;
        EXPECT_THAT(ReadFile(Path("out/Gauges.rpt")), HasSubstr(each.Report));
        // None of the cases registers a component, but an editor or module still counts as a
        // registration.
        EXPECT_THAT(ReadFile(Path("out/Gauges.rpt")), Not(HasSubstr("Registered no component")));
        // Only the third case is a module, so it expects one name and the others none. The cache
        // is not cleared between cases, so the zero expected in the fourth also shows that a new
        // record replaces the names of the one before.
        EXPECT_EQ(Cache.ReadSection(key + "\\Custom Modules\\Names").size(),
                  each.Waits && std::string_view(each.Call).find("Module") != std::string_view::npos ? 1u : 0u)
            << each.Call;

        // The next start registers it from the cache, without its code, only where it waits.
        Stop();
        Start();
        package = LoadDesignPackage(Library());
        auto* profile = dynamic_cast<TIDEDesignPackage&>(*package).Profile();
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->GetCanDemandLoad(), each.Waits) << each.Call;
        // A second restart gives the next case an empty package list and new managers.
        Stop();
        Start();
    }
}

}  // namespace
}  // namespace pellam
