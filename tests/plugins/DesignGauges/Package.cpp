#include "base/Packages.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "plugin-api/DesignIntf.h"
#include "tests/plugins/DescribedControl.h"

namespace {

}  // namespace

constexpr TUnit Units[] = {
    {.Name = "Vendor.Grids", .Register = [] { pellam::RegisterComponents("Samples", {DescribedControl("TGauge2", "Vendor.Grids")}); }},
    {.Name = "GaugeDials", .Register = [] { pellam::RegisterComponents("Samples|Dials", {DescribedControl("TDial", "GaugeDials")}); }},
};

// A design-time package of this product: designtime only, produced by the compiler of this product.
LINTERA_PACKAGE(Units,
                "Description=Gauges\nFlags=DesigntimeOnly|ppSarvik4\nContains=Vendor.Grids\nContains=GaugeDials\n")
