#include "tavrin/project-manager/deployment/DeploymentTypes.h"

#include "base/Paths.h"
#include "plugin-api/ExpertFilter.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/files/ProjectImages.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {

namespace {

std::optional<TDeploymentResources> Resources;

}  // namespace

std::function<TDocModule*(const Ref<ISourceCreator>&, TDocModule*)> CreateNewDeployDocModule;

const TDeploymentResources& DeploymentResources() {
    if (!Resources) {
        Resources.emplace();
        Resources->ImageOffset = Service<IProjectManagerImages>()->AddImages(Resources->ImageListProjectManIcons);
    }
    return *Resources;
}

std::string TDeployDocTemplateItem::NewFileName() const {
    TDocModule* project = ActiveProjectModule();
    return MakeUniqueFileName(
        JoinPath(project ? ExtractFileDir(project->GetFileName()) : StartupDir, GetFileNamePattern()));
}

void TDeployDocTemplateItem::Selected(TBrowseOption) {
    FDocModule = ActiveProjectModule();
    if (TDocModule* document = CreateNewDeployDocModule(GetSourceCreator(), FDocModule.Get()))
        document->Show();
}

TDeploySourceCreator::TDeploySourceCreator(std::string fileName, Ref<IOTAProject> project, bool mainSource,
                                           std::string templateFileName)
    : FFileName(std::move(fileName)),
      FProject(std::move(project)),
      FMainSource(mainSource),
      FTemplateFileName(std::move(templateFileName)) {}

Ref<IFile> TDeploySourceCreator::GetSource() {
    return StringToFile(FFileName, CreateExpertFilter()->Transform(JoinPath(fnTemplateDir(), FTemplateFileName)));
}

std::string TDeploySourceCreator::GetBaseName() const {
    return ExtractFileStem(FFileName);
}

void DoneDeploymentTypes() {
    Resources.reset();
    CreateNewDeployDocModule = nullptr;
}

}  // namespace tavrin
