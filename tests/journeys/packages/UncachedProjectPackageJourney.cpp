#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tests/support/DesignLibrary.h"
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
    /// Installs the package for every project while the IDE runs, so that the start did not load it, and opens the
    /// program's project, which loads it.
    void OpenWithTheMeters() {
        WaitFor(StandardInstalled);
        Settle();
        ASSERT_FALSE(tavrin::Packages().FindPackage("DesignEditors.qpl"));
        EnvironmentOptions().KnownPackages().Add(TestPackage("DesignEditors"), "Meter editors");
        ExpectFileDialog({Path("App/App.sproj")});
        Menu("FileOpenProjectItem");
        WaitForDialogs();
        WaitFor(MetersInstalled);
        Settle();
    }
    static bool MetersOnThePalette() {
        return Service<IOTAPaletteServices>()->GetBaseGroup()->FindItemByName("TMeterGauge", true) != nullptr;
    }
};

// The package's profile asks which units declare the classes it registers editors for; with no design library kept
// from before, none can say, and the form designer's library is not mapped to learn that.
TEST_F(UncachedProjectPackage, OpensWithItsPackageAndLeavesTheFormDesignerUnmapped) {
    const std::string program = WriteProgram("App/App.spr", "");
    Run({"-NS", program}, [&] {
        WaitFor(StandardInstalled);
        Menu("FileCloseAllItem");
        WaitForDialogs();
        OpenWithTheMeters();
        EXPECT_FALSE(tavrin::LoadedFormDesigner());
        EXPECT_FALSE(tavrin::FormDesignerMapped());
        EXPECT_TRUE(MetersOnThePalette());
    });
}

// With a design library kept and described from an earlier session, the profile asks the form designer which units
// declare the package's classes: the package's turn waits for a worker to map the form designer's library, as a form
// that opens does, and loads the package then.
TEST_F(UncachedProjectPackage, OpensWithItsPackageOnceTheFormDesignerIsMappedWhenALibraryIsKept) {
    const std::string program = WriteProgram("App/App.spr", "");
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        WaitForDialogs();
        WaitForDesignLibrary();
    });
    Run({"-NS", program}, [&] {
        WaitFor(StandardInstalled);
        Menu("FileCloseAllItem");
        WaitForDialogs();
        ASSERT_FALSE(tavrin::LoadedFormDesigner());
        OpenWithTheMeters();
        EXPECT_TRUE(tavrin::LoadedFormDesigner());
        EXPECT_TRUE(tavrin::FormDesignerLoadedMapped());
        EXPECT_TRUE(MetersOnThePalette());
    });
}

}  // namespace
