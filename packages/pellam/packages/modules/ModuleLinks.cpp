#include "plugin-api/ModuleNotifiers.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "pellam/packages/modules/FormDesktop.h"
#include "pellam/packages/modules/FormLinks.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "pellam/packages/modules/SaveAsFiles.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Projects.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

std::string ModuleTitle(TDocModule* module) {
    const auto handler = PascalHandlerOf(module);
    const std::string name = handler ? handler->GetModuleName() : std::string();
    return name.empty() ? ExtractFileName(module->GetFileName()) : name;
}

TLinkedForm LinkedForm(TDocModule* module) {
    const auto handler = PascalHandlerOf(module);
    return handler ? TLinkedForm{handler->GetRoot(), handler->GetAncestorModule()} : TLinkedForm{};
}

/// The handler's form among the other open forms, as they are now.
TFormLinks FormLinks(TPascalCodeMgrModHandler& handler) {
    return {handler.GetSourceModule(), {handler.GetRoot(), handler.GetAncestorModule()}, LinkedForm, ModuleTitle};
}

}  // namespace

TPascalCodeMgrModHandler* PascalHandlerOf(TDocModule* module) {
    const auto getter = module ? Supports<IGetPascalCodeMgrModHandler>(module) : nullptr;
    return getter ? getter->GetModHandler() : nullptr;
}

// Reloading a form changed outside the IDE, which is TFormReload's work

bool TPascalCodeMgrModHandler::CheckFileDate() { return FReload.CheckFileDate(); }

bool TPascalCodeMgrModHandler::CanReloadFile() { return FReload.CanReloadFile(); }

void TPascalCodeMgrModHandler::ReloadFile() { FReload.ReloadFile(); }

// Dormant forms, which TDormantForm puts to sleep and wakes

void TPascalCodeMgrModHandler::MakeFormDormant() { FDormant.MakeFormDormant(); }

void TPascalCodeMgrModHandler::ResurrectForm() {
    // A form offered to be read when asked for is asked for as its Design page shows.
    if (!FFollowing.Request())
        FDormant.ResurrectForm();
}

void TPascalCodeMgrModHandler::RootResurrected() { FDormant.Resurrected(); }

// The desktop

TDesignerState TPascalCodeMgrModHandler::GetDesignerState() {
    // A form that is loaded shows again with the desktop; how it showed is the designer's to keep.
    if (!FRoot || (FSourceModule && FSourceModule->IsDormant) || FRoot->GetIsDormant())
        return {};
    return TDesignerFlag::Visible;
}

void TPascalCodeMgrModHandler::SaveDesktopData(TCustomIniFile& desktop) {
    FDesktop->Save(desktop);
}

void TPascalCodeMgrModHandler::LoadDesktopData(TCustomIniFile& desktop) {
    FDesktop->Load(desktop);
}

// Links between forms

std::vector<TDocModule*> TPascalCodeMgrModHandler::GetDependentModules() { return FormLinks(*this).Dependents(); }

std::vector<TDocModule*> TPascalCodeMgrModHandler::GetModuleDependencies() { return FormLinks(*this).Dependencies(); }

bool TPascalCodeMgrModHandler::CheckLinks() { return FormLinks(*this).MayRemove(); }

}  // namespace pellam
