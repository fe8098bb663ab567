#include "tavrin/project-manager/deployment/DeploymentTypes.h"

#include "base/Paths.h"
#include "plugin-api/ExpertFilter.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {

namespace {

std::optional<TDeploymentResources> Resources;

}  // namespace

const TDeploymentResources& DeploymentResources() {
    if (!Resources) {
        Resources.emplace();
        Resources->ImageOffset = Service<IProjectManagerImages>()->AddImages(Resources->ImageListProjectManIcons);
    }
    return *Resources;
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
}

}  // namespace tavrin
