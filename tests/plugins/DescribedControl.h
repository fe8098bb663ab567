#pragma once

#include "pellam/packages/designpackages/DesignPackages.h"
#include "plugin-api/DesignIntf.h"

/// The class of a graphic control that the test packages register, described by its name and unit.
inline pellam::TComponentClassRef DescribedControl(const char* name, const char* unit) {
    TClassDescription description;
    description.Name = name;
    description.UnitName = unit;
    description.Ancestors = {"TGraphicControl", "TControl", "TComponent", "TPersistent", "TObject"};
    description.IsControl = true;
    return pellam::MakeComponentClass(description);
}
