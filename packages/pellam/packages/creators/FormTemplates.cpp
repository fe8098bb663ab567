#include "pellam/packages/creators/FormTemplates.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"

namespace pellam {
namespace {

std::string UnitFile(const std::string& name) {
    return FileExists(name) ? name : name + UnitSourceExt();
}

}  // namespace

void TInheritTemplate::Assign(const TGalleryItem& source) {
    if (const auto* other = dynamic_cast<const TInheritTemplate*>(&source)) {
        AncestorList = other->AncestorList;
        FormName = other->FormName;
    }
    TFormTemplate::Assign(source);
}

bool TInheritTemplate::IsItemVisible() const {
    const auto project = MainProjectGroup().GetActiveProject();
    return project && project->GetPersonality() == sSarvikPersonality;
}

bool TInheritTemplate::GetEnabled() const {
    return Enabled && MainProjectGroup().GetActiveProject();
}

TTimeStamp TInheritTemplate::GetFileDate() const {
    return FileAge(UnitFile(FileName));
}

void TInheritTemplate::Selected(TBrowseOption) {
    const auto project = MainProjectGroup().GetActiveProject();
    if (!project)
        throw Exception("No project loaded");
    const std::string source = UnitFile(FileName);
    const std::string formExt = Designer.empty() || Designer == "Any" ? FormExt : "." + Designer;
    const std::string form = FileExists(FormName) ? FormName : ChangeFileExt(source, formExt);
    if (!FileExists(form) || !FileExists(source))
        throw Exception(Format("Unable to find both a form (%s) and source file (%s).", form, source));

    TStrings units = SplitList(AncestorList, ',');
    units.push_back(source);
    for (const auto& unit : units)
        if (const auto module = Supports<IBaseModule>(OpenFile(UnitFile(unit), false, false))) {
            module->AddToProject(project);
            module->Show();
        }
}

}  // namespace pellam
