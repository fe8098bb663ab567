#include "nimbrel/DeployStorage.h"

#include <memory>

#include "nimbrel/DeployResStrs.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/ProjectFileStorage.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "ui/Dialogs.h"

namespace nimbrel {
namespace {

std::unique_ptr<TStorageOptions> Current;
/// The project whose settings are current, so that a password entered for it is not lost on the next load.
std::string CurrentProjectFile;
Ref<IXMLNode> CurrentSection;

Ref<IOTAProject> ActiveProject() {
    const auto modules = Service<IOTAModuleServices>();
    return modules ? modules->GetActiveProject() : nullptr;
}

void ShowNoStorage() {
    TMessageBox{.Text = sNoProjectStorage, .Type = TMsgDlgType::Error, .Buttons = TModalResult::Close}.Show();
}

}  // namespace

TStorageOptions& StorageOptions() {
    if (!Current)
        Current = std::make_unique<TStorageOptions>();
    return *Current;
}

bool LoadProjectStorageValues() {
    const auto storage = Service<IOTAProjectFileStorage>();
    if (!storage)
        return false;
    const auto project = ActiveProject();
    CurrentSection = project ? storage->GetProjectStorageNode(project, StorageSectionName, false) : nullptr;
    auto loaded = std::make_unique<TStorageOptions>(CurrentSection);
    const std::string projectFile = project ? project->GetFileName() : std::string();
    if (Current && loaded->Password().empty() && projectFile == CurrentProjectFile)
        loaded->SetPassword(Current->Password());
    Current = std::move(loaded);
    CurrentProjectFile = projectFile;
    return true;
}

void SaveProjectStorageValues() {
    const auto storage = Service<IOTAProjectFileStorage>();
    const auto project = ActiveProject();
    if (!storage || !project) {
        ShowNoStorage();
        return;
    }
    Ref<IXMLNode> section = CurrentSection;
    if (!section)
        section = storage->GetProjectStorageNode(project, StorageSectionName, false);
    if (!section)
        section = storage->AddNewSection(project, StorageSectionName, false);
    if (!section) {
        ShowNoStorage();
        return;
    }
    StorageOptions().SaveTo(*section);
    project->MarkModified();
    CurrentSection = nullptr;
}

void DoneDeployStorage() {
    CurrentSection = nullptr;
    Current.reset();
    CurrentProjectFile.clear();
}

}  // namespace nimbrel
