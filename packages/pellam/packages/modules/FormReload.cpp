#include "pellam/packages/modules/FormReload.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "pellam/packages/modules/FormFile.h"
#include "pellam/packages/modules/ViewSwap.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"

namespace pellam {
namespace {

/// Whether the unit is the page that its edit window shows.
bool InFront(TSourceModule& module) {
    TEditView* view = FindTopEditView(module.GetMainSource());
    return view && view->GetOwner() && view->GetOwner()->SelectedPage() == view;
}

}  // namespace

bool TFormReload::CheckFileDate() {
    const auto& module = FHost.Module;
    if (!module || module->IsUnnamed)
        return false;
    KeepGoneForm();
    return FHost.FormFile.ChangeToTell(FHost.Root.Get());
}

void TFormReload::KeepGoneForm() {
    TSourceModule* module = FHost.Module.Get();
    if (FHost.Modified || module->IsDiscardable || !FHost.FormFile.Gone(FHost.Root.Get()))
        return;
    FHost.Modified = true;
    module->Modified();
}

bool TFormReload::CanReloadFile() const {
    if (!FHost.Root || FHost.Module->Release().CanFree())
        return true;
    if (!FHost.FormFile.Changed(FHost.Root.Get()))
        return false;
    throw EModuleError(Format(LinkedModulesError, FHost.Module->GetFileName(), "reload"));
}

void TFormReload::ReloadFile() {
    TSourceModule* module = FHost.Module.Get();
    if (!FHost.FormFile.Changed(FHost.Root.Get()) || !module->Release().CanFree())
        return;
    FHost.Reloading = true;
    FHost.LoadModified = false;
    TFinally done([this] { FHost.Reloading = false; });
    // A dormant form is closed as it sleeps: woken, it would read what it was given to read as it wakes, such as
    // recovered edits, only for its file to be read over them; closed, that stays its giver's.
    const bool wasActive = FHost.Active;
    const TDesignerState state = FHost.State();
    const std::string formFile = FHost.Root->GetFileName();
    // The user stays where they are. A unit in front stays on its page, and its Design page shows the new form; it
    // turns to the code only while the form that its Design page showed goes. A unit behind another file stays
    // behind it, on the page that it shows when the user turns to it, and the file in front stays the one worked on.
    const bool inFront = InFront(*module);
    const bool designShown = inFront && FHost.DesignShown();
    if (inFront)
        module->ShowEditorName(module->GetFileName(), false);
    FHost.DropRoot();
    FHost.LoadRoot(formFile);
    // The form read from the file is awake.
    module->IsDormant = false;
    FHost.FormFile.Record(FHost.Root.Get());
    const bool embedded = EnvironmentOptions().EmbeddedDesigner.Value();
    if ((!embedded || (wasActive && inFront)) && state.Has(TDesignerFlag::Visible))
        FHost.Root->Show();
    if (designShown)
        FHost.ShowDesign();
    if (!wasActive && inFront)
        module->Activate(false);
    FHost.Modified = false;
    if (FHost.LoadModified) {
        FHost.Modified = true;
        module->Modified();
    }
}

}  // namespace pellam
