#include "pellam/packages/modules/FormUses.h"
#include "pellam/packages/modules/FormValidation.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"

namespace pellam {

bool TPascalCodeMgrModHandler::Update(bool flag) {
    const std::string unitName = GetModuleName();
    if (flag && (unitName.empty() || !FUpdater || !FUpdater->SourceIsValid()))
        return true;
    // A root that has not read its form yet, as while it waits for the design library, has no components to hold
    // the unit's fields against, and nothing of the designer's to bring into the source.
    if (FRoot && !FRoot->GetIsDormant() && FSourceModule && FSourceModule->GetModified() &&
        !FSourceModule->IsDormant) {
        if (TDocModule* ancestor = FAncestor.Module().Get(); ancestor && !ancestor->Update())
            return false;
        // Each check is made afresh from what the one before left of the form and its class.
        const auto validation = [this] {
            return TFormValidation(FFormUpdater.Get(), FUpdater.Get(), FRoot->GetDesigner(), FNaming.Name(),
                                   FAncestor.Module().Get());
        };
        if (!validation().Fields() || !validation().Methods())
            return false;
        UpdateSource();
        TFormFile::Sync(FRoot.Get(), FSourceModule.Get(), FSourceBuffer.Get());
    }
    if (FUpdater)
        if (const auto project = Supports<IProject>(ActiveProjectModule()))
            if (!FUpdater->GetUsedPackages().empty())
                if (const auto options = project->GetOptions())
                    options->UpdateLibraries();
    return true;
}

void TPascalCodeMgrModHandler::UpdateSource() {
    TFormUses(FFormUpdater.Get()).UpdateSource(FAncestor.Module().Get(), FRoot.Get());
}

TStrings TPascalCodeMgrModHandler::GetImportedRoots() {
    return TFormUses(FFormUpdater.Get()).Imported();
}

void TPascalCodeMgrModHandler::ImportRoot(std::string_view rootName) {
    TFormUses(FFormUpdater.Get()).Import(rootName, FSourceModule.Get(), GetModuleName());
}

void TPascalCodeMgrModHandler::UpdateAncestor() {
    TDocModule* ancestor = FAncestor.Module().Get();
    const auto handler = ancestor ? Supports<ISarvikModHandler>(ancestor) : nullptr;
    if (!FFormUpdater || !handler)
        return;
    if (const std::string className = handler->GetFormClassName(); className != FAncestorClassName) {
        FFormUpdater->SetAncestorClassName(className);
        FAncestorClassName = className;
    }
}

void TPascalCodeMgrModHandler::KibbitzUpdate() {
    if (!FUpdater || !FUpdater->SourceIsValid() || !FRoot || !FSourceModule || FSourceModule->IsDormant)
        return;
    if (TDocModule* ancestor = FAncestor.Module().Get())
        ancestor->KibbitzUpdate();
    UpdateSource();
}

}  // namespace pellam
