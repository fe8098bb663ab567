#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Sanitized.h"
#include "tests/tavrin/project-manager/ProjectRows.h"

namespace {

/// A user who writes a component in Pascal, puts it in a package and installs that.
class PascalPackage : public PascalProjects {
protected:
    void SetUp() override { SKIP_PROGRAMS_WITH_THE_BRIDGE_IF_SANITIZED(); }

    static TProjectTree& Tree() { return Get<TProjectTree>("ProjectTree2"); }
    static void Choose(std::string_view row, std::string_view item) {
        Tree().setFocus();
        Tree().SelectOnly(FindRow(Tree(), row));
        ProjectManagerForm().LocalMenu()->Update();
        if (!Get<TAction>(item).Execute())
            throw Exception(Format("%s is disabled", item));
        Settle();
    }
    static ::Ref<IOTAComponentPaletteItem> Item(const char* className) {
        return Supports<IOTAComponentPaletteItem>(
            Service<IOTAPaletteServices>()->GetBaseGroup()->FindItemByName(className, true));
    }
    static std::string PageOf(const char* className) {
        auto item = Item(className);
        auto group = item ? Service<IOTAPaletteServices>()->GetBaseGroup()->FindItemGroup(item->GetIDString()) : nullptr;
        return group ? group->GetName() : "";
    }
};

TEST_F(PascalPackage, InstalledItsComponentIsOnItsPageAndStaysThereAfterARestart) {
    Write("Gauges/Gauges2.pas", R"(unit Gauges2;

interface

uses
  Classes;

type
  TGauge2 = class(TComponent)
  private
    FProgress: Integer;
  published
    property Progress: Integer read FProgress write FProgress default 0;
  end;

procedure Register;

implementation

procedure Register;
begin
  RegisterComponents('Samples', [TGauge2]);
end;

end.
)");
    std::string library;
    Run({"-NS"}, [&] {
        Menu("File|New|Package");
        SaveProjectAs("Gauges/GaugePack.sproj");
        const std::string package = ExtractFileName(Project().GetTargetName());
        ExpectFileDialog({Path("Gauges/Gauges2.pas")});
        Choose(package, "Add");
        Menu("FileSaveAllItem");
        library = Project().GetTargetName();
        ExpectMessage(Format("Package %s has been installed.", library));
        Choose(package, "Install");
        WaitForDialogs();
        // The design library is rebuilt with the package in the background.
        designer::InstalledDesignEnvironment()->WaitUntilReady();
        WaitFor([] { return Item("TGauge2") != nullptr; });
        EXPECT_EQ(PageOf("TGauge2"), "Samples");
        Menu("FileSaveAllItem");
    });
    Run({"-NS"}, [&] {
        designer::InstalledDesignEnvironment()->WaitUntilReady();
        WaitFor([] { return Item("TGauge2") != nullptr; });
        EXPECT_EQ(PageOf("TGauge2"), "Samples");
    });
}

}  // namespace
