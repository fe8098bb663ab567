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
    {.Name = "Meters", .Register = [] { pellam::RegisterComponents("Samples", {Described("TMeter", "Meters")}); }},
};

// A package of this product for design time and run time, which needs the gauges at design time.
LINTERA_PACKAGE(Units, "Description=Meters\nFlags=201326592\nSymbols=MetersRun\nRequires=DesignGauges\n"
                       "Contains=Meters\n")
