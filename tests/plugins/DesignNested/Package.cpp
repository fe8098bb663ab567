#include "base/Environment.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "plugin-api/DesignIntf.h"
#include "tests/plugins/DescribedControl.h"

namespace {

/// Loads the gauges while it registers, then registers a component of its own.
void RegisterNested() {
    pellam::LoadDesignPackage(JoinPath(InstallDirectory(), "tests/DesignGauges.qpl"));
    pellam::RegisterComponents("Samples", {DescribedControl("TNestedGauge", "NestedGauges")});
}

}  // namespace

constexpr TUnit Units[] = {
    {.Name = "NestedGauges", .Register = RegisterNested},
};

// A design-time package of this product whose registration loads another design package.
LINTERA_PACKAGE(Units, "Description=Nested gauges\nFlags=DesigntimeOnly|ppSarvik4\nContains=NestedGauges\n")
