/*
 * Finds a form among the active project's modules by name, keeping nothing between calls, and
 * tells from the class recorded there whether it is a frame.
 */
#include "form-designer/ProjectForms.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"

namespace designer {
std::optional<TProjectForm> FindProjectForm(std::string_view formName) {
    if (formName.empty())
        return std::nullopt;
    auto modules = Service<IOTAModuleServices>();
    auto project = modules ? modules->GetActiveProject() : nullptr;
    if (!project)
        return std::nullopt;
    for (int index = 0; index < project->GetModuleCount(); ++index) {
        auto info = project->GetModule(index);
        if (!info || !SameText(info->GetFormName(), formName) || info->GetFileName().empty())
            continue;
        const std::string unit = info->GetFileName();
        // The form file's name is derived without a look at the disk: unit Frame2.cpp gives
        // Frame2.sfm.
        return TProjectForm{
            .UnitFile = unit, .FormFile = ChangeFileExt(unit, ".sfm"), .DesignClass = info->GetDesignClass()};
    }
    return std::nullopt;
}

bool IsProjectFrame(const TProjectForm& form, const Ref<IDesignClasses>& classes) {
    if (form.DesignClass.empty())
        return false;
    if (const TClassDescription* described = classes ? classes->FindClass(form.DesignClass) : nullptr)
        return described->InheritsFrom("TCustomFrame");
    // Without a description of the class, just the name TFrame counts; a class derived from it is
    // recognised through its description above.
    return SameText(form.DesignClass, "TFrame");
}

}  // namespace designer
