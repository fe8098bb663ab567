#include "base/Paths.h"
#include "pellam/packages/modules/SarvikModule.h"

namespace pellam {

// TODO(modules): the module's and the ancestor's notifiers, reloading from disk, the desktop's form state and the
// links between forms; until then the handler neither hears of its ancestor nor reloads its form.

void TPascalCodeMgrModHandler::AttachModuleNotifier() {}

void TPascalCodeMgrModHandler::AttachAncestorNotifier() {}

void TPascalCodeMgrModHandler::DetachModuleNotifiers() {}

bool TPascalCodeMgrModHandler::CheckFileDate() {
    return false;
}

bool TPascalCodeMgrModHandler::CanReloadFile() {
    return !FRoot;
}

void TPascalCodeMgrModHandler::ReloadFile() {
    Modified();
}

void TPascalCodeMgrModHandler::MakeFormDormant() {
    if (!FRoot)
        return;
    FRoot->MakeDormant();
    FSourceModule->IsDormant = true;
}

void TPascalCodeMgrModHandler::ResurrectForm() {
    if (FRoot)
        FRoot->Resurrect();
}

void TPascalCodeMgrModHandler::RootResurrected() {
    if (FSourceModule)
        FSourceModule->IsDormant = false;
    if (!FAncestorClassName.empty() && !FAncestorModule)
        InitFormData();
}

TDesignerState TPascalCodeMgrModHandler::GetDesignerState() {
    return {};
}

void TPascalCodeMgrModHandler::LoadDesktopData(TCustomIniFile&) {}

void TPascalCodeMgrModHandler::SaveDesktopData(TCustomIniFile&) {}

std::vector<TDocModule*> TPascalCodeMgrModHandler::GetDependentModules() {
    return {};
}

std::vector<TDocModule*> TPascalCodeMgrModHandler::GetModuleDependencies() {
    return {};
}

bool TPascalCodeMgrModHandler::CheckLinks() {
    return true;
}

int TPascalCodeMgrModHandler::GetOverwriteFileNameCount() {
    return FRoot ? 1 : 0;
}

std::string TPascalCodeMgrModHandler::GetOverwriteFileName(int index) {
    return FRoot && index == 0 ? ChangeFileExt(FSaveFileName, ExtractFileExt(FRoot->GetFileName())) : "";
}

}  // namespace pellam
