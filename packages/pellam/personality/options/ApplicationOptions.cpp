#include "pellam/personality/options/ApplicationOptions.h"

#include "base/Scope.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/resources/ResUtils.h"

namespace pellam {
namespace {

TResId MainIcon() {
    return TResId("MAINICON");
}

}  // namespace

void TApplicationOptions::SetIcon(std::string_view icon) {
    FIconChanged |= icon != FIcon;
    FIcon = icon;
}

void TApplicationOptions::PrepareEdit(const Ref<IProject>& project) {
    // TODO(designer): hold back the palette's updates until UnprepareEdit.
    const auto resource = Supports<IProjectResource>(project);
    const auto file = resource ? resource->GetResourceFile() : nullptr;
    FIcon = file && file->Find(IconGroupResType, MainIcon()) ? file->GetIco(MainIcon()) : "";
    FIconChanged = false;

    if (const auto application = Supports<IApplicationProject>(project)) {
        const TAppInfo info = application->GetAppInfo();
        Title = info.Title;
        HelpFile = info.HelpFile;
        TargetExtension = info.TargetExtension;
    }
}

void TApplicationOptions::UnprepareEdit(const Ref<IProject>& project) {
    if (std::exchange(FIconChanged, false) && !FIcon.empty())
        StoreIcon(project);
    const auto application = Supports<IApplicationProject>(project);
    if (!application)
        return;
    const TAppInfo info = application->GetAppInfo();
    if (info.Title != Title || info.HelpFile != HelpFile || info.TargetExtension != TargetExtension)
        application->SetAppInfo({Title, HelpFile, TargetExtension});
}

void TApplicationOptions::StoreIcon(const Ref<IProject>& project) {
    const auto resource = Supports<IProjectResource>(project);
    if (resource && !resource->GetResourceFile() && resource->GetHasResourceRef())
        resource->SetResourceFile(std::make_shared<TResFile>());
    const auto file = resource ? resource->GetResourceFile() : nullptr;
    if (!file)
        return;
    const auto update = Updating(*file);
    if (file->Find(IconGroupResType, MainIcon()))
        file->RemoveIco(MainIcon());
    file->AddIco(MainIcon(), FIcon);
}

}  // namespace pellam
