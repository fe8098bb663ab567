#include "pellam/packages/creators/FormTemplates.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/packages/creators/SarvikGalleryItems.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Dialogs.h"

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

TBrowseOptions TInheritTemplate::GetBrowseOptions() const {
    if (MainProjectGroup().GetActiveProject())
        return {TBrowseOption::Inherit, TBrowseOption::Reference};
    return TBrowseOption::Reference;
}

void TInheritTemplate::UpdateAutoList(const TStrings& collected, const TStrings& before, TStrings& after) {
    for (const std::string& name : collected)
        if (!name.empty() && IndexText(name, before) < 0)
            if (const int index = IndexText(name, after); index >= 0)
                after.erase(after.begin() + index);
}

void TInheritTemplate::Selected(TBrowseOption option) {
    const auto project = MainProjectGroup().GetActiveProject();
    if (!project && (option == TBrowseOption::Inherit || !AncestorList.empty())) {
        ShowError("No project loaded");
        return;
    }
    const std::string source = UnitFile(FileName);
    const std::string formExt = Designer.empty() || Designer == "Any" ? FormExt : "." + Designer;
    const std::string form = FileExists(FormName) ? FormName : ChangeFileExt(source, formExt);
    if (!FileExists(form) || !FileExists(source)) {
        ShowError(Format("Unable to find both a form (%s) and source file (%s).", form, source));
        return;
    }
    if (!project) {
        // The template itself is not to be changed by accident: a save asks for a name of its own.
        if (TDocModule* module = OpenFile(source, false, true)) {
            module->IsUnnamed = true;
            module->IsDiscardable = true;
        }
        return;
    }

    // The ancestors join the project; the forms among them that the program did not create at start-up, it still
    // does not. The template's own unit comes last.
    const auto application = Supports<IApplicationProject>(project);
    const TStrings before = application ? application->GetCreateFormList() : TStrings{};
    TStrings units = SplitList(AncestorList, ',');
    units.push_back(source);
    TStrings collected;
    TDocModule* last = nullptr;
    for (const auto& unit : units)
        if (TDocModule* module = OpenFile(UnitFile(unit), false, false)) {
            if (const auto joining = Supports<IBaseModule>(module))
                joining->AddToProject(project);
            collected.push_back(module->GetFormName());
            last = module;
        }
    if (application) {
        TStrings after = application->GetCreateFormList();
        UpdateAutoList(collected, before, after);
        application->SetCreateFormList(after);
    }
    if (!last)
        return;
    if (option != TBrowseOption::Inherit) {
        last->Show();
        return;
    }
    if (const auto make = ProjectFormTemplateClass()) {
        auto inherited = make();
        inherited->Name = last->GetFormName();
        inherited->FileName = last->GetFileName();
        inherited->DoSelect(TBrowseOption::Inherit);
    }
}

}  // namespace pellam
