/*
 * Carries news of a unit and its form to the projects concerned. Add builds the unit's project
 * entry from the module, the root and the form updater, and spends the pending main form request
 * on the way. RenameForm and Unmodified instead walk the handler's owners, and pass over those
 * that no longer list the unit's file.
 */
#include "pellam/packages/modules/UnitProjects.h"

#include <ranges>

#include "base/Text.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/source/SourceModule.h"

namespace pellam {

Ref<IProject> TUnitProjects::Add(const Ref<ICustomProject>& project) {
    auto target = Supports<IProject>(project);
    if (!target)
        target = Supports<IProject>(ActiveProjectModule());
    if (!target || !FHost.Module)
        return {};
    TSourceModule& module = *FHost.Module;
    const Ref<IRoot>& root = FHost.Root;
    const std::string& formName = FHost.FormName;
    TNewProjectModule unit{.FileName = module.GetFileName(), .ModuleName = FHost.ModuleName(), .AddExisting = true};
    // A source that declares no name gets no entry and leaves the main form request pending; the
    // display is still refreshed and the target returned.
    if (!unit.ModuleName.empty()) {
        unit.FormName = formName;
        // The program names the kind of root that is no form: "{DataModule1: TDataModule}", "{Frame1: TFrame}".
        if (const std::string ancestor = root ? root->GetAncestorClassName() : "";
            SameText(ancestor, "TDataModule") || SameText(ancestor, "TFrame"))
            unit.DesignClass = ancestor;
        // The project is to create the form only when the unit declares a global variable of the
        // form's name for it.
        unit.CreateForm = FHost.FormUpdater && !formName.empty() && FHost.FormUpdater->ClassHasGlobalVar(formName);
        // With buffers A, B and C, where B is the interface source, only C is listed as an
        // additional file.
        for (TEditBuffer* buffer : module.GetSourceBuffers() | std::views::drop(1))
            if (buffer != module.GetInterfaceSource())
                unit.AdditionalFiles.push_back(buffer->FileName());
        // Without its form loaded, a new entry would know less than the one that is there.
        if (!target->FileInProject(unit.FileName) || root)
            target->AddModule(unit);
        // The exchange comes first in the condition, so the request is used up by this project
        // even when there is no root to name.
        if (std::exchange(FMainFormPending, false) && root)
            target->SetMainFormName(formName);
    }
    UpdateModuleDisplay();
    return target;
}

void TUnitProjects::RenameForm(std::string_view newName) {
    const std::string fileName = FHost.Module->GetFileName();
    for (const auto& owner : FHost.Owners())
        if (owner && owner->FileInProject(fileName))
            if (const auto project = Supports<IProject>(owner))
                project->RenameForm(fileName, newName);
}

void TUnitProjects::Unmodified() {
    const std::string fileName = FHost.Module->GetFileName();
    // Only a project that is open as a TBaseProject and is modified at this moment has anything to
    // take back.
    for (const auto& owner : FHost.Owners())
        if (owner && owner->FileInProject(fileName))
            if (auto* project = dynamic_cast<TBaseProject*>(FindDocModule(owner->GetFileName()));
                project && project->GetModified())
                project->UnModifySource();
}

}  // namespace pellam
