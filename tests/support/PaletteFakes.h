#pragma once

#include <string>
#include <utility>

#include "plugin-api/PaletteAPI.h"
#include "tavrin/designer/palette/PalMgr.h"

namespace fake {

/// A component on the palette that no package brings: its class is its name, it has no unit, and it counts how often
/// it was placed.
struct TPaletteComponent : tavrin::TBasePaletteItem, IOTAComponentPaletteItem {
    explicit TPaletteComponent(const std::string& name) : TPaletteComponent(name, "TComponentBased." + name) {}
    TPaletteComponent(std::string name, std::string idString)
        : TBasePaletteItem(std::move(name), std::move(idString)) {}

    void Execute() override { ++Placed; }
    void SetPackageName(const std::string&) override {}
    void SetClassName(const std::string&) override {}
    void SetUnitName(const std::string&) override {}
    std::string GetClassName() override { return GetName(); }
    std::string GetPackageName() override { return {}; }
    std::string GetUnitName() override { return {}; }

    int Placed = 0;
};

}  // namespace fake
