#include "tavrin/repository/gallery/DeployDocTemplates.h"

#include "base/Paths.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {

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

}  // namespace tavrin
