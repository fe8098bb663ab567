#include "pellam/packages/modules/DormantForm.h"

#include "tavrin/projects/source/SourceModule.h"

namespace pellam {

void TDormantForm::MakeFormDormant() {
    // A form that has not read its components yet, as while it waits for the design library, has nothing to put to
    // sleep: it opens by itself once it can, and is never woken, so flagged dormant its unit would stay so for good.
    if (!FHost.Root || FHost.Root->GetIsDormant())
        return;
    FHost.Root->MakeDormant();
    FHost.Module->IsDormant = true;
}

void TDormantForm::ResurrectForm() {
    if (FHost.Root)
        FHost.Root->Resurrect();
}

void TDormantForm::Resurrected() {
    if (FHost.Module)
        FHost.Module->IsDormant = false;
    if (!FHost.AncestorClassName.empty() && !FHost.AncestorModule)
        FHost.InitFormData();
}

}  // namespace pellam
