#pragma once

#include <optional>
#include <string>

#include "compiler/PascalProperties.h"

/// A property's declaration as "reader", "reader index I" or "reader [params]"; "none" where there is none.
inline std::string Shown(const std::optional<ormic::TPropertyDecl>& decl) {
    if (!decl)
        return "none";
    std::string shown = decl->Reader;
    if (!decl->Index.empty())
        shown += " index " + decl->Index;
    if (decl->HasParameters)
        shown += " [params]";
    return shown;
}
