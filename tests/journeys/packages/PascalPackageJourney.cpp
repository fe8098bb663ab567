#include <QAction>
#include <QImage>
#include <QMenu>

#include "base/Settings.h"
#include "pellam/packages/palette/CompPalItems.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/journeys/packages/PascalPackage.h"
#include "tests/support/DesignLibrary.h"
#include "ui/QtText.h"

namespace {

class PascalPackage : public PascalPackageUser {
protected:
    /// The colour of the middle pixel of the component's palette icon at that size.
    static QRgb IconColour(const char* className, pellam::TPaintIconSize size) {
        auto* item = dynamic_cast<pellam::TPalettePageItem*>(PaletteItem(className).Get());
        if (!item)
            return 0;
        const auto image = item->GetImage(size);
        return image ? image->pixel(image->width() / 2, image->height() / 2) : 0;
    }
    /// The gauge's package installed in a run before; the steps run with a new program open once the palette has the
    /// gauge, and are given the package's library.
    void WithTheGaugeInstalledForAProgram(const std::function<void(const std::string& library)>& steps) {
        Write("Gauges/Gauges2.pas", GaugeUnit());
        Run({"-NS"}, [&] {
            InstallGaugePackage();
            Write("library", Project().GetTargetName());
            Menu("FileSaveAllItem");
        });
        Run({"-NS", WriteProgram("App/App.spr", "")}, [&] {
            const std::string library = Read("library");
            WaitForDesignLibrary();
            WaitFor([] { return PaletteItem("TGauge2") != nullptr; });
            steps(library);
        });
    }
};

TEST_F(PascalPackage, InstalledItsComponentIsOnItsPageAndARebuildBringsItsNewPropertyWithoutARestart) {
    Write("Gauges/Gauges2.pas", GaugeUnit());
    // The component's own pictures lie beside the package: a drawing for the medium size, pixels for the large.
    Write("Gauges/TGauge2.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">)"
                                R"(<rect width="24" height="24" fill="#ff0000"/></svg>)");
    QImage large(32, 32, QImage::Format_ARGB32);
    large.fill(QColor(0, 0, 255));
    ASSERT_TRUE(large.save(ToQt(Path("Gauges/TGauge232.png"))));
    std::string keptLibrary;
    Run({"-NS"}, [&] {
        // The design library is rebuilt with the package in the background.
        InstallGaugePackage();
        EXPECT_EQ(PageOf("TGauge2"), "Samples");
        EXPECT_EQ(IconColour("TGauge2", pellam::pisMedium), qRgb(255, 0, 0));
        EXPECT_EQ(IconColour("TGauge2", pellam::pisLarge), qRgb(0, 0, 255));
        // Without a small picture of its own the medium one is scaled down.
        EXPECT_EQ(IconColour("TGauge2", pellam::pisSmall), qRgb(255, 0, 0));
        Menu("FileSaveAllItem");
        auto* environment = designer::InstalledDesignEnvironment();
        keptLibrary = environment->LibraryFolder(environment->Units());
    });
    // Without the library kept from the last session nothing loads one at start-up: the palette has the component
    // from the package cache alone, with its icon, and placing it brings the library.
    ASSERT_TRUE(DeleteTree(keptLibrary));
    WithSettings([](TRegistryIniFile& settings) {
        const std::string section = pellam::PaletteCacheSection("gaugepack.qpl", "Classes.TPersistent", "TGauge2");
        EXPECT_TRUE(settings.Store().Find(JoinKey(settings.BaseKey(), section), "Icon16")) << section;
    });
    Run({"-NS", Path("Gauges/GaugePack.sproj")}, [&] {
        // The project's packages load one after another; the cached one registers with the last.
        WaitFor([] { return !tavrin::Packages().LoadsPending(); });
        EXPECT_FALSE(DesignLibraryInUse());
        auto cached = Supports<pellam::IInternalComponentItem>(PaletteItem("TGauge2"));
        ASSERT_TRUE(cached);
        EXPECT_EQ(PageOf("TGauge2"), "Samples");
        EXPECT_FALSE(cached->GetComponentClass());
        EXPECT_EQ(IconColour("TGauge2", pellam::pisLarge), qRgb(0, 0, 255));
        // Asking for its class starts the build, and the IDE goes on; the class comes with the library.
        cached->EnsurePackageLoaded();
        EXPECT_TRUE(designer::InstalledDesignEnvironment()->Loading());
        WaitForDesignLibrary();
        WaitFor([&] { return cached->GetComponentClass() != nullptr; });
        EXPECT_EQ(Supports<pellam::IInternalComponentItem>(PaletteItem("TGauge2")).Get(), cached.Get());
        EXPECT_FALSE(HasProperty("TGauge2", "Maximum"));

        // A property added and the package built again: the design library takes the new code.
        Write("Gauges/Gauges2.pas", GaugeUnit("    property Maximum: Integer read FProgress write FProgress;\n"));
        EXPECT_TRUE(Compile()) << BuildMessages();
        WaitForDesignLibrary();
        WaitFor([] { return HasProperty("TGauge2", "Maximum"); });
        EXPECT_EQ(PageOf("TGauge2"), "Samples");
    });
}

TEST_F(PascalPackage, UntickedInInstallPackagesItsComponentLeavesAtOnceReturnsOnCancelAndStaysGoneAfterOK) {
    WithTheGaugeInstalledForAProgram([&](const std::string& library) {
        UntickInInstallPackages(library, "CancelButton");
        WaitFor([] { return PaletteItem("TGauge2") != nullptr; });
        EXPECT_EQ(PageOf("TGauge2"), "Samples");

        UntickInInstallPackages(library, "OKButton");
        Settle();
        EXPECT_EQ(PaletteItem("TGauge2"), nullptr);
        // The project keeps what it leaves out.
        ExpectMessage("Save changes to project App?", "YesButton");
    });
    Run({"-NS", Path("App/App.sproj")}, [&] {
        WaitForDesignLibrary();
        WaitFor([] { return PaletteItem("TButton") != nullptr; });
        EXPECT_EQ(PaletteItem("TGauge2"), nullptr);
    });
}

// Uninstalled from the Project Manager while a form holds its component, once the design library is built without
// it: the form keeps the component, and the save still writes the component's unit into the form unit's uses
// clause, which it learnt when the component was placed. The save wrote the uses without it, and the program's
// next build failed on the field's undeclared type.
TEST_F(PascalPackage, UninstalledWhileAFormHoldsItsComponentTheSaveStillWritesItsUnitIntoTheUses) {
    WithGaugePackageInTheProgramsGroup(false, [&] {
        Menu("File|New|Form");
        Ref<IDesigner> designer;
        WaitFor([&] { return (designer = ActiveDesigner()) != nullptr; });
        ASSERT_TRUE(designer->CreateComponent("TGauge2", nullptr, {}));
        Choose("GaugePack.qpl", "Uninstall");
        WaitForDesignLibrary();
        WaitFor([] { return PaletteItem("TGauge2") == nullptr; });
        WaitFor([] { return !Designers()->GetClasses()->FindClass("TGauge2"); });
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), Not(HasSubstr("Gauges2")));
        ExpectFileDialog({Path("App/Unit1.pas")});
        Menu("FileSaveItem");
        WaitForDialogs();
        EXPECT_THAT(Read("App/Unit1.sfm"), HasSubstr("TGauge2"));
        EXPECT_THAT(Read("App/Unit1.pas"), HasSubstr("Gauges2"));
        ExpectMessage("Save changes to project App", "NoButton");
        ExpectMessage("Save changes to project group", "NoButton");
    });
}

// OK right after the untick, while the design library is still being built without the package: its component is
// off the palette as the command returns, where it stayed there until the build ended.
TEST_F(PascalPackage, UntickedAndOKAtOnceItsComponentIsOffThePaletteAsTheCommandReturns) {
    WithTheGaugeInstalledForAProgram([&](const std::string& library) {
        EXPECT_FALSE(UntickInInstallPackages(library, "OKButton", true));
        EXPECT_EQ(PaletteItem("TGauge2"), nullptr);
        EXPECT_NE(PaletteItem("TButton"), nullptr);
        ExpectMessage("Save changes to project App?", "NoButton");
    });
}

TEST_F(PascalPackage, RebuiltWithTwoFormsOpenItAsksFirstHidesTheFormsAndTheyComeBackOnItsNewCode) {
    WithGaugePackageInTheProgramsGroup(true, [&] {
        Menu("File|New|Form");
        Menu("File|New|Form");
        WaitFor([] { return !AllModulesDormant(); });

        Write("Gauges/Gauges2.pas", GaugeUnit("    property Maximum: Integer read FProgress write FProgress;\n"));
        Activate("Gauges/GaugePack.sproj");
        ExpectDialog("RebuildWarningDlg", [](QWidget&) {
            EXPECT_THAT(Text(&Get("MessageText")), testing::AllOf(HasSubstr("is about to be compiled. Continue?"),
                                                                  HasSubstr("All forms will be hidden.")));
            Click("YesButton");
        });
        EXPECT_TRUE(Compile()) << BuildMessages();
        WaitForDialogs();
        // Hidden for the build, the forms sleep until they are shown again, on the package's new code.
        EXPECT_TRUE(AllModulesDormant());
        WaitForDesignLibrary();
        WaitFor([] { return HasProperty("TGauge2", "Maximum"); });
        for (TDocModule* module : std::vector(ModuleList().begin(), ModuleList().end()))
            if (module->HasForm() && module->IsDormant) {
                module->ShowExternalViewer();
                Settle();
                EXPECT_FALSE(module->IsDormant) << module->GetFileName();
            }

        Activate("App/App.sproj");
        ExpectFileDialog({Path("App/Second.pas")});
        ExpectFileDialog({Path("App/First.pas")});
        ExpectFileDialog({Path("App/AppGroup.groupproj")});
        Menu("FileSaveAllItem");
    });
}

/// The gauge's unit with a component editor whose one command fills the gauge.
constexpr char GaugeWithEditor[] = R"(unit Gauges2;

interface

uses
  Classes, DesignEditors;

type
  TGauge2 = class(TComponent)
  private
    FProgress: Integer;
  published
    property Progress: Integer read FProgress write FProgress default 0;
  end;

  TGaugeEditor = class(TComponentEditor)
  public
    function GetVerbCount: Integer; override;
    function GetVerb(Index: Integer): string; override;
    procedure ExecuteVerb(Index: Integer); override;
  end;

procedure Register;

implementation

function TGaugeEditor.GetVerbCount: Integer;
begin
  Result := 1;
end;

function TGaugeEditor.GetVerb(Index: Integer): string;
begin
  Result := 'Fill Gauge';
end;

procedure TGaugeEditor.ExecuteVerb(Index: Integer);
begin
  TGauge2(Component).Progress := 100;
end;

procedure Register;
begin
  RegisterComponents('Samples', [TGauge2]);
  RegisterComponentEditor(TGauge2, TGaugeEditor);
end;

end.
)";

TEST_F(PascalPackage, ItsComponentEditorsCommandIsOnTheDesignersLocalMenuAndRunsOnThePlacedComponent) {
    Write("Gauges/Gauges2.pas", GaugeWithEditor);
    Run({"-NS"}, [&] {
        InstallGaugePackage();
        Menu("FileSaveAllItem");
        Menu("File|New|Application");
        Ref<IDesigner> designer;
        WaitFor([&] { return (designer = ActiveDesigner()) != nullptr; });
        const auto gauge = designer->CreateComponent("TGauge2", nullptr, {});
        designer->SelectComponent(gauge);
        QMenu menu;
        designer->FillLocalMenu(menu);
        auto* verb = menu.findChild<QAction*>("ComponentVerb0");
        ASSERT_TRUE(verb);
        EXPECT_EQ(FromQt(verb->text()), "Fill Gauge");
        verb->trigger();
        EXPECT_EQ(gauge->GetPropValue("Progress"), "100");
        EXPECT_TRUE(designer->GetRoot()->GetModified());
        ExpectMessage("Save changes to project", "NoButton");
    });
}

}  // namespace
