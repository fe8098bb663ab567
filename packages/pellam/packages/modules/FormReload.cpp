#include "pellam/packages/modules/FormReload.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "pellam/packages/modules/FormFile.h"
#include "pellam/packages/modules/ViewSwap.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"

namespace pellam {

bool TFormReload::CheckFileDate() {
    const auto& module = FHost.Module;
    return module && !module->IsUnnamed && FHost.FormFile.ChangeToTell(FHost.Root.Get());
}

bool TFormReload::CanReloadFile() const {
    if (!FHost.Root || FHost.Module->GetCanFree())
        return true;
    if (!FHost.FormFile.Changed(FHost.Root.Get()))
        return false;
    throw EModuleError(Format(LinkedModulesError, FHost.Module->GetFileName(), "reload"));
}

void TFormReload::ReloadFile() {
    TSourceModule* module = FHost.Module.Get();
    if (!FHost.FormFile.Changed(FHost.Root.Get()) || !module->GetCanFree())
        return;
    FHost.Reloading = true;
    FHost.LoadModified = false;
    TFinally done([this] { FHost.Reloading = false; });
    if (module->IsDormant)
        FHost.Resurrect();
    const bool wasActive = FHost.Active;
    const TDesignerState state = FHost.State();
    const std::string formFile = FHost.Root->GetFileName();
    // The user stays on the page they were on: their Design page shows the new form.
    const bool designShown = FHost.DesignShown();
    module->ShowEditorName(module->GetFileName(), false);
    FHost.DropRoot();
    FHost.LoadRoot(formFile);
    FHost.FormFile.Record(FHost.Root.Get());
    if ((!EnvironmentOptions().EmbeddedDesigner.Value() || wasActive) && state.Has(TDesignerFlag::Visible))
        FHost.Root->Show();
    if (designShown)
        FHost.ShowDesign();
    if (!wasActive)
        module->Activate(false);
    FHost.Modified = false;
    if (FHost.LoadModified) {
        FHost.Modified = true;
        module->Modified();
    }
}

}  // namespace pellam
