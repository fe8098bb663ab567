#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "controls/CategoryButtons.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"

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

/// The Tool Palette's categories and buttons, as the user sees them: a line for each category.
inline std::string PaletteText() {
    const TCategoryButtons& palette = tavrin::ToolForm()->Palette();
    std::string text;
    for (int index = 0; index < palette.CategoryCount(); ++index) {
        text += palette.Category(index).Caption + ":";
        for (const auto& button : palette.Category(index).Items)
            text += " " + button->Caption;
        text += "\n";
    }
    return text;
}
