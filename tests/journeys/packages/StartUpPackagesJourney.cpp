#include "controls/VirtualTree.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/journeys/packages/PascalPackage.h"
#include "tests/support/DesignLibrary.h"
#include "tests/support/Sanitized.h"

namespace {

constexpr char StandardDescription[] = "Tessel standard components";

/// A user who works with components before any project is open, and after the last one closed.
class StartUpPackages : public PascalPackageUser {
protected:
    void SetUp() override { SKIP_PROGRAMS_WITH_THE_BRIDGE_IF_SANITIZED(); }

    static bool StandardShown() { return Item("TButton") && Item("TTimer"); }
    static bool StandardGone() { return !Item("TButton") && !Item("TTimer"); }
    /// The packages of the start are loaded once the IDE has the standard package installed.
    static bool StandardLoaded() {
        const auto package = tavrin::Packages().FindPackage("TesselStd.qpl");
        return package && package->GetInstalled();
    }

    /// The line of the standard package in the list of the dialog in front.
    static QListWidgetItem& StandardLine() {
        auto& list = Get<QListWidget>("DesignPackageList");
        const auto lines = list.findItems(StandardDescription, Qt::MatchExactly);
        if (lines.size() != 1)
            throw Exception(Format("%d lines for the standard package", lines.size()));
        return *lines.front();
    }
};

// The ancestors are the design library's classes: the library that the last session kept loads after the start.
TEST_F(StartUpPackages, WithNoProjectOpenNewComponentOffersTheStandardComponentsAsAncestors) {
    // Also on a first start, before any form was designed and a design library kept.
    Run({"-NS"}, [&] {
        ExpectDialog("New Component", [&](QWidget&) {
            auto& list = Get<TVirtualTree>("ListView");
            WaitFor([&] { return list.RootNodeCount() > 0; });
            EXPECT_TRUE(list.Find([&](TVirtualNode& row) { return list.OnGetText(row, 0) == "TButton"; }));
            Click("CancelButton");
        });
        WaitFor(StandardLoaded);
        Menu("ComponentNewItem");
    });
}

TEST_F(StartUpPackages, WithNoProjectOpenDesignPackagesShowsTheStandardPackageLoaded) {
    Run({"-NS"}, [&] {
        WaitFor(StandardLoaded);
        ExpectDialog("DlgPackageCheckList", [&](QWidget&) {
            EXPECT_EQ(StandardLine().checkState(), Qt::Checked);
            Click("CancelButton");
        });
        Menu("ComponentDesignPackagesItem");
    });
}

// A program that leaves the standard package out takes its pages away while it is open, and only then.
TEST_F(StartUpPackages, ClosingTheLastProjectBringsBackThePackagesItLeftOut) {
    const std::string program = WriteProgram("App/App.spr", "");
    Run({"-NS", program}, [&] {
        WaitForDesignLibrary();
        WaitFor(StandardShown);
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget&) {
            StandardLine().setCheckState(Qt::Unchecked);
            Click("OKButton");
        });
        Menu("Component|Install Packages...");
        WaitForDialogs();
        WaitForDesignLibrary();
        WaitFor(StandardGone);
        ExpectMessage("Save changes to project App?", "YesButton");
        Menu("FileCloseAllItem");
        WaitForDialogs();
        WaitForDesignLibrary();
        WaitFor(StandardShown);
        // Opened again, the program still leaves it out.
        ExpectFileDialog({Path("App/App.sproj")});
        Menu("FileOpenItem");
        WaitForDesignLibrary();
        WaitFor(StandardGone);
    });
}

}  // namespace
