/*
 * Lets a gallery item create a deployment document for the active project through a service that
 * may be absent.
 */
#include "tavrin/repository/gallery/DeployDocTemplates.h"

#include "base/Paths.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {

std::string TDeployDocTemplateItem::NewFileName() const {
    TDocModule* project = ActiveProjectModule();
    return MakeUniqueFileName(
        JoinPath(project ? ExtractFileDir(project->GetFileName()) : StartupDir, GetFileNamePattern()));
}

bool TDeployDocTemplateItem::IsItemVisible() const {
    return Service<IDeployDocModuleCreator>() != nullptr;
}

void TDeployDocTemplateItem::Selected(TBrowseOption) {
    // Set before GetSourceCreator is called, so an override can already read the project. The
    // service is asked for again here, as it may have gone since the item was listed.
    FDocModule = ActiveProjectModule();
    const auto creator = Service<IDeployDocModuleCreator>();
    if (!creator)
        return;
    if (TDocModule* document = creator->CreateNewDeployDocModule(GetSourceCreator(), FDocModule.Get()))
        document->Show();
}

}  // namespace tavrin
