#include <gmock/gmock.h>

#include "base/Environment.h"
#include "base/Packages.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/PascalPackages.h"
#include "pellam/packages/designpackages/ProjectPackages.h"
#include "tests/compiler/Workshop.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

using namespace testing;

/// A design package written in Pascal, built by the IDE's compiler: a unit that registers and one that does not.
class PascalPackages : public ormic::Workshop {
protected:
    void SetUp() override {
        NeedApplication();
        Write("Gauges.spk",
              "package Gauges;\n{$DESCRIPTION 'Gauges'}\nrequires\n  rtl;\ncontains\n"
              "  GaugeReg in 'src/GaugeReg.pas',\n  GaugeText in 'src/GaugeText.pas';\nend.\n");
        Write("src/GaugeReg.pas",
              "unit GaugeReg;\ninterface\n{ procedure Register; is what the IDE calls }\nprocedure  REGISTER ;\n"
              "implementation\nprocedure Register;\nbegin\nend;\nend.\n");
        Write("src/GaugeText.pas",
              "unit GaugeText;\ninterface\nfunction Text: string;\nimplementation\nprocedure Register;\nbegin\nend;\n"
              "function Text: string;\nbegin\n  Result := 'g';\nend;\nend.\n");
        ASSERT_TRUE(Compile("Gauges.spk", "--package-dir=out")) << Join(Messages, "\n");
    }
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
    EXPECT_EQ(units[0].Directory, Path("src"));
    EXPECT_TRUE(units[0].Registers);
    EXPECT_THAT(units[1].Name, StrCaseEq("GaugeText"));
    EXPECT_FALSE(units[1].Registers);
}

TEST_F(PascalPackages, InstallWithoutLoadingTheirCodeIntoTheIDE) {
    auto package = LoadDesignPackage(Library());
    EXPECT_TRUE(package->GetInstalled());
    EXPECT_FALSE(package->IsLoaded());
    EXPECT_FALSE(package->Info().Flags.RuntimeOnly());
    package->Load();
    EXPECT_FALSE(package->IsLoaded());

    // Built again: it is taken out of the design library for the build, and comes back after it.
    EXPECT_EQ(UnloadForCompile("Gauges.qpl", true), -1);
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
    for (const auto& each : cases) {
        DeleteFile(Path(each.Removed));
        try {
            LoadDesignPackage(Library());
            ADD_FAILURE() << each.Removed;
        } catch (const EPackageError& error) {
            EXPECT_THAT(error.what(), HasSubstr(each.Message));
        }
        EXPECT_FALSE(tavrin::Packages().FindPackage("Gauges.qpl")) << each.Removed;
    }
}

}  // namespace
}  // namespace pellam
