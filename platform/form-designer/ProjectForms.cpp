#include "form-designer/ProjectForms.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "form-designer/FormDesigner.h"
#include "form-designer/FormText.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"

namespace designer {
namespace {

std::string WithoutT(std::string_view name) {
    if (name.size() > 1 && (name[0] == 'T' || name[0] == 't'))
        return std::string(name.substr(1));
    return std::string(name);
}

}  // namespace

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
    return SameText(form.DesignClass, "TFrame");
}

std::optional<std::string> FrameStream(std::string_view frameClass, const Ref<IDesignClasses>& classes) {
    if (auto frame = OpenFrame(frameClass))
        return frame->GetStream(false);
    // A frame that is not open is read from its form file as last saved.
    const auto form = FindProjectForm(WithoutT(frameClass));
    if (!form || !IsProjectFrame(*form, classes) || !FileExists(form->FormFile))
        return std::nullopt;
    return BinaryStream(ReadFile(form->FormFile));
}

}  // namespace designer
