#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"

/// The palette's component of that class, on whichever page it is; null while no package has it there.
inline ::Ref<IOTAComponentPaletteItem> PaletteItem(const char* className) {
    return Supports<IOTAComponentPaletteItem>(
        Service<IOTAPaletteServices>()->GetBaseGroup()->FindItemByName(className, true));
}

/// The name of the palette's page that holds the component of that class; empty while none does.
inline std::string PageOf(const char* className) {
    auto item = PaletteItem(className);
    auto group = item ? Service<IOTAPaletteServices>()->GetBaseGroup()->FindItemGroup(item->GetIDString()) : nullptr;
    return group ? group->GetName() : "";
}

/// Whether the installed design library's class of that name has the property.
inline bool HasProperty(const char* className, std::string_view property) {
    const auto* found = designer::InstalledDesignEnvironment()->Classes()->FindClass(className);
    return found && std::ranges::any_of(found->Properties, [&](const auto& each) { return each.Name == property; });
}
