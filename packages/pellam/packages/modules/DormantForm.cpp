#include "pellam/packages/modules/DormantForm.h"

#include "tavrin/projects/source/SourceModule.h"

namespace pellam {

void TDormantForm::MakeFormDormant() {
    if (!FHost.Root)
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
