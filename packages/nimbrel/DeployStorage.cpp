#include "nimbrel/DeployStorage.h"

#include "nimbrel/DeployResStrs.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/ProjectFileStorage.h"
#include "plugin-api/Projects.h"
#include "plugin-api/ServiceRegistry.h"
#include "ui/Dialogs.h"

namespace nimbrel {
namespace {

TServiceRegistrySlot StorageSlot;

Ref<IOTAProject> ActiveProject() {
    const auto modules = Service<IOTAModuleServices>();
    return modules ? modules->GetActiveProject() : nullptr;
}

void ShowNoStorage() {
    TMessageBox{.Text = sNoProjectStorage, .Type = TMsgDlgType::Error, .Buttons = TModalResult::Close}.Show();
}

}  // namespace

bool TDeployStorage::Load() {
    const auto storage = Service<IOTAProjectFileStorage>();
    if (!storage)
        return false;
    const auto project = ActiveProject();
    FSection = project ? storage->GetProjectStorageNode(project, StorageSectionName, false) : nullptr;
    TStorageOptions loaded(FSection);
    const std::string projectFile = project ? project->GetFileName() : std::string();
    if (loaded.Password().empty() && projectFile == FProjectFile)
        loaded.SetPassword(FOptions.Password());
    FOptions = std::move(loaded);
    FProjectFile = projectFile;
    return true;
}

void TDeployStorage::Save() {
    const auto storage = Service<IOTAProjectFileStorage>();
    const auto project = ActiveProject();
    if (!storage || !project) {
        ShowNoStorage();
        return;
    }
    Ref<IXMLNode> section = FSection;
    if (!section)
        section = storage->GetProjectStorageNode(project, StorageSectionName, false);
    if (!section)
        section = storage->AddNewSection(project, StorageSectionName, false);
    if (!section) {
        ShowNoStorage();
        return;
    }
    FOptions.SaveTo(*section);
    project->MarkModified();
    FSection = nullptr;
}

bool LoadProjectStorageValues() {
    const auto storage = Service<TDeployStorage>();
    return storage && storage->Load();
}

void SaveProjectStorageValues() {
    if (const auto storage = Service<TDeployStorage>())
        storage->Save();
}

void InitDeployStorage() {
    StorageSlot.Add(New<TDeployStorage>());
}

void DoneDeployStorage() {
    StorageSlot.Remove();
}

}  // namespace nimbrel
