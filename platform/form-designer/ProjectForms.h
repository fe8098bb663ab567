#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plugin-api/DesignIntf.h"

namespace designer {

/// A form of the active project, found by its name, whether or not it is open in the designer.
struct TProjectForm {
    /// The unit's file and its form file beside it.
    std::string UnitFile, FormFile;
    /// The class the project names for it (TFrame for a frame); empty for a plain form.
    std::string DesignClass;
};

/// The form of that name (Frame2, not TFrame2) of the active project, or none.
std::optional<TProjectForm> FindProjectForm(std::string_view formName);
/// Whether the project's form of that name is a frame, as the project names its class.
bool IsProjectFrame(const TProjectForm& form, const Ref<IDesignClasses>& classes);

}  // namespace designer
