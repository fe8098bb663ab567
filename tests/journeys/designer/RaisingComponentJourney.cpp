#include <QTest>

#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/support/DesignLibrary.h"

namespace {

/// A component whose constructor raises once it has made itself, as one does that finds what it needs missing.
constexpr char FragileUnit[] = R"(unit FragileParts;

interface

uses
  Classes, SysUtils;

type
  TFragile = class(TComponent)
  public
    constructor Create(AOwner: TComponent); override;
  end;

procedure Register;

implementation

constructor TFragile.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  raise Exception.Create('No gauge is connected');
end;

procedure Register;
begin
  RegisterComponents('Samples', [TFragile]);
end;

end.
)";

/// A component writer whose component fails as it is made on a form.
class RaisingComponent : public DesignerUser {};

// The message says which component failed, by name and class, with the reason its constructor gave; the form goes on
// without it.
TEST_F(RaisingComponent, DroppedOnAFormItsFailureNamesTheComponentAndTheFormGoesOn) {
    Run({"-NS"}, [&] {
        InstallInNewPackage(Write("Fragile/FragileParts.pas", FragileUnit), Path("Fragile/FragilePack.spk"));
        WaitForDesignLibrary();
        WaitFor(
            [] { return Service<IOTAPaletteServices>()->GetBaseGroup()->FindItemByName("TFragile", true) != nullptr; });
        Menu("FileSaveAllItem");
        Menu("File|New|Application");
        ShowDesign();
        const size_t before = ActiveDesigner()->GetComponents().size();
        ExpectMessage("Fragile1 (TFragile) could not be created: No gauge is connected");
        PickTool("TFragile");
        ClickForm({60, 60});
        WaitForDialogs();
        EXPECT_EQ(ActiveDesigner()->GetComponents().size(), before);
        // The form still takes the next component.
        ASSERT_TRUE(Place("TButton", {120, 120}));
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
