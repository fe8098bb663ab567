#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/packages/PackageList.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/plugins/Trace.h"

namespace {

/// A user, in a fresh home, who opens a project whose design package the package cache does not know yet: the
/// package loads and is profiled there, before any form was designed.
struct UncachedProjectPackage : PascalProjects {
    static bool MetersInstalled() {
        const auto package = tavrin::Packages().FindPackage("DesignEditors.qpl");
        return package && package->GetInstalled();
    }
    static bool StandardInstalled() {
        const auto package = tavrin::Packages().FindPackage("TesselStd.qpl");
        return package && package->GetInstalled();
    }
};

// The package's profile asks which units declare the classes it registers editors for; with no design library kept
// from before, none can say, and the form designer's library is not mapped to learn that.
TEST_F(UncachedProjectPackage, OpensWithItsPackageAndLeavesTheFormDesignerUnmapped) {
    const std::string program = WriteProgram("App/App.spr", "");
    Run({"-NS", program}, [&] {
        WaitFor(StandardInstalled);
        Settle();
        Menu("FileCloseAllItem");
        WaitForDialogs();
        // Installed for every project while the IDE runs, so that the start did not load it.
        ASSERT_FALSE(tavrin::Packages().FindPackage("DesignEditors.qpl"));
        EnvironmentOptions().KnownPackages().Add(TestPackage("DesignEditors"), "Meter editors");
        ExpectFileDialog({Path("App/App.sproj")});
        Menu("FileOpenProjectItem");
        WaitForDialogs();
        WaitFor(MetersInstalled);
        Settle();
        EXPECT_FALSE(tavrin::LoadedFormDesigner());
        EXPECT_FALSE(tavrin::FormDesignerMapped());
        // Its components are on the palette, as they were when the profile mapped the library.
        const auto item = Service<IOTAPaletteServices>()->GetBaseGroup()->FindItemByName("TMeterGauge", true);
        EXPECT_TRUE(item);
    });
}

}  // namespace
