#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>

#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/menus/MenuObjects.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tests/journeys/packages/PaletteItems.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/DesignLibrary.h"
#include "tests/tavrin/project-manager/ProjectManagerWindow.h"
#include "tests/tavrin/project-manager/ProjectRows.h"

/// The unit GaugesN of the gauge component TGaugeN, with `extra` among its published properties and `registered`
/// after the registration of its component.
inline std::string GaugeUnitOf(int number, std::string_view extra = "", std::string_view registered = "") {
    return Format(R"(unit Gauges%d;

interface

uses
  Classes;

type
  TGauge%d = class(TComponent)
  private
    FProgress: Integer;
  published
    property Progress: Integer read FProgress write FProgress default 0;
%s  end;

procedure Register;

implementation

procedure Register;
begin
  RegisterComponents('Samples', [TGauge%d]);
%send;

end.
)",
                  number, number, extra, number, registered);
}

/// The gauge component's unit, with `extra` among its published properties.
inline std::string GaugeUnit(std::string_view extra = "") {
    return GaugeUnitOf(2, extra);
}

/// A user who writes a component in Pascal, puts it in a package and installs that.
class PascalPackageUser : public PascalProjects {
protected:
    static TProjectTree& Tree() { return Get<TProjectTree>("ProjectTree2"); }
    static void Choose(std::string_view row, std::string_view item) {
        Tree().setFocus();
        Tree().SelectOnly(FindRow(Tree(), row));
        DesktopProjectManager().LocalMenu()->Update();
        if (!Get<TAction>(item).Execute())
            throw Exception(Format("%s is disabled", item));
        Settle();
    }
    /// Writes the gauge's package, installs it and waits until the design library has its component.
    void InstallGaugePackage() {
        Menu("File|New|Package");
        SaveProjectAs("Gauges/GaugePack.sproj");
        const std::string package = ExtractFileName(Project().GetTargetName());
        ExpectDialog("AddContainsDlg", [&](QWidget&) {
            Fill("EditFileName", Path("Gauges/Gauges2.pas"));
            Click("OKButton");
        });
        Choose(package, "Add");
        Menu("FileSaveAllItem");
        // With no form opened yet the package's component is told all the same, once its registration ran.
        ExpectMessage(
            Format("Package %s has been installed.\nThe following new component(s) have been registered: "
                   "TGauge2.",
                   Project().GetTargetName()));
        Choose(package, "Install");
        WaitForDialogs();
        WaitForDesignLibrary();
        WaitFor([] { return PaletteItem("TGauge2") != nullptr; });
    }
    /// A program, and the gauge's package installed in a run before; the steps run with the program open, the
    /// package added to its group and the program active again. `warnOnRebuild` sets whether the package's rebuild
    /// asks first.
    void WithGaugePackageInTheProgramsGroup(bool warnOnRebuild, const std::function<void()>& steps) {
        Write("Gauges/Gauges2.pas", GaugeUnit());
        SetCompiling("Warn on Package Rebuild", warnOnRebuild);
        Run({"-NS", WriteProgram("App/App.spr", "")});
        Run({"-NS"}, [&] {
            InstallGaugePackage();
            Menu("FileSaveAllItem");
        });
        Run({"-NS", Path("App/App.sproj")}, [&] {
            ExpectFileDialog({Path("Gauges/GaugePack.sproj")});
            Menu("ProjectAddExistingProjectItem");
            Activate("App/App.sproj");
            steps();
        });
    }
    /// In Component > Install Packages..., unticks the line of the package's library, sees its component leave the
    /// palette while the dialog is open, unless `at once`, and closes the dialog with the button. Answers whether the
    /// component is on the palette as the command returns.
    bool UntickInInstallPackages(const std::string& library, const char* button, bool atOnce = false) {
        ExpectDialog("SarvikProjectOptionsDialog", [=, this](QWidget&) {
            auto& list = Get<QListWidget>("DesignPackageList");
            QListWidgetItem* line = nullptr;
            for (int row = 0; row < list.count() && !line; ++row) {
                list.setCurrentRow(row);
                if (FromQt(Get<QLabel>("LabelPackageFile").text()) == library)
                    line = list.item(row);
            }
            ASSERT_TRUE(line) << "no line for " << library;
            ASSERT_EQ(line->checkState(), Qt::Checked);
            // Its components are those of its units, which the design library registered.
            ExpectDialog("PakComponentsDlg", [](QWidget&) {
                auto& components = Get<QListWidget>("ComponentsListBox");
                ASSERT_EQ(components.count(), 1);
                EXPECT_EQ(components.item(0)->text(), "TGauge2");
                Click("OKButton");
            });
            Click("ButtonComponents");
            WaitForDialogs();
            line->setCheckState(Qt::Unchecked);
            if (!atOnce) {
                WaitForDesignLibrary();
                WaitFor([] { return PaletteItem("TGauge2") == nullptr; });
            }
            EXPECT_EQ(line->checkState(), Qt::Unchecked);
            Click(button);
        });
        Menu("Component|Install Packages...");
        const bool onThePalette = PaletteItem("TGauge2") != nullptr;
        WaitForDialogs();
        WaitForDesignLibrary();
        return onThePalette;
    }
    void Activate(std::string_view project) {
        PMMActivate->Execute(MakeMenuContexts({ProjectManager->FindContainer(Path(project))}, "Activate"));
        Settle();
    }
};
