#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plugin-api/DesignIntf.h"

/// What a page's script sees of its module at design time: each adapter by its name, with its fields and actions in
/// their order (Fields, Actions), and each field also by its field name. A field shows its default value.
namespace quenmar {

using TScriptObjects = std::vector<std::pair<std::string, std::string>>;

/// Each as its name and its JSON text.
TScriptObjects ScriptObjectsOf(const Ref<IDesigner>& designer);
/// A JSON string of the text.
std::string JsonString(std::string_view text);

}  // namespace quenmar
