#include "base/Files.h"
#include "compiler/DesignLibrary.h"
#include "design-runtime/DesignLibrary.h"
#include "design-runtime/DesignRuntime.h"
#include "tamsel/GestureDesign.h"
#include "tamsel/GestureSelectionEditor.h"
#include "tests/support/Gui.h"

namespace tamsel {
namespace {

// The unit that Custom Gestures exports is compiled into a program, here the design library, as a user would use it.
TEST(GestureExport, AnExportedUnitCompilesAndRegistersItsGesturesUnderTheirNamesWithItsUnit) {
    NeedApplication();
    TTempDirectory temporary;
    const std::string packages = temporary / "packages";
    ForceDirectories(packages);
    const TGesture vee{.Name = "It's a \"vee\"\n", .Options = {"goUniDirectional"}, .Deviation = 12,
                       .ErrorMargin = 30, .Points = {{0, 0}, {50, 100}, {100, 0}}};
    // "_" is kept: the unit must carry its file's name for the compiler to find it.
    WriteFile(packages + "/My_Gestures.pas", GestureUnitText(packages + "/My_Gestures.pas", {vee}));
    ormic::TDesignLibraryBuilder builder{temporary / "design"};
    design::TDesignRuntime runtime{temporary / "cache"};
    runtime.Use(builder.Build(
        std::vector<ormic::TDesignUnit>{{.Name = "My_Gestures", .Directory = packages, .Registers = false}}));
    SetGestureLibrary([&]() -> const design::TDesignLibrary& { return runtime.Library(); });

    TGestureSelectionEditor::Reset();
    const auto registered = AvailableGestures(nullptr).Registered;
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].Name, vee.Name);
    EXPECT_EQ(registered[0].Points, vee.Points);
    EXPECT_EQ(registered[0].Options, vee.Options);
    EXPECT_EQ(registered[0].Deviation, 12);
    EXPECT_EQ(GestureTypeOf(registered[0].Id), TGestureType::Registered);
    TGestureSelectionEditor::SelectGesture(vee.Name);
    EXPECT_EQ(TGestureSelectionEditor::RequiredUnits(), TStrings{"My_Gestures"});
    TGestureSelectionEditor::Reset();
    SetGestureLibrary({});
}

}  // namespace
}  // namespace tamsel
