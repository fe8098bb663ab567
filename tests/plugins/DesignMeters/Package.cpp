#include "base/Packages.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "plugin-api/DesignIntf.h"
#include "tests/plugins/DescribedControl.h"

namespace {

}  // namespace

constexpr TUnit Units[] = {
    {.Name = "Meters", .Register = [] { pellam::RegisterComponents("Samples", {DescribedControl("TMeter", "Meters")}); }},
};

// A package of this product for design time and run time, which needs the gauges at design time.
LINTERA_PACKAGE(Units,
                "Description=Meters\nFlags=ppSarvik4\nSymbols=MetersRun\nRequires=DesignGauges\n"
                "Contains=Meters\n")
