#include "base/Packages.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "plugin-api/DesignIntf.h"

namespace {

pellam::TComponentClassRef Described(const char* name, const char* unit) {
    TClassDescription description;
    description.Name = name;
    description.UnitName = unit;
    description.Ancestors = {"TGraphicControl", "TControl", "TComponent", "TPersistent", "TObject"};
    description.IsControl = true;
    return pellam::MakeComponentClass(description);
}

}  // namespace

constexpr TUnit Units[] = {
    {.Name = "Vendor.Grids", .Register = [] { pellam::RegisterComponents("Samples", {Described("TGauge2", "Vendor.Grids")}); }},
    {.Name = "GaugeDials", .Register = [] { pellam::RegisterComponents("Samples|Dials", {Described("TDial", "GaugeDials")}); }},
};

// A design-time package of this product: designtime only, produced by the compiler of this product.
LINTERA_PACKAGE(Units, "Description=Gauges\nFlags=201326594\nContains=Vendor.Grids\nContains=GaugeDials\n")
