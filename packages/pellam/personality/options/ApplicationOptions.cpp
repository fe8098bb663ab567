/*
 * Carries the application settings of a project between the project and an options page.
 * PrepareEdit loads the icon, title, help file and target extension into the object's fields; the
 * page changes them; UnprepareEdit writes back what differs. The two calls belong together, since
 * the first opens a palette update that the second ends.
 */
#include "pellam/personality/options/ApplicationOptions.h"

#include "base/Scope.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/resources/ResUtils.h"

namespace pellam {
namespace {

TResId MainIcon() {
    return TResId("MAINICON");
}

// Empty when the project is no application or its source is not valid.
std::string SourceExtension(const Ref<IProject>& project) {
    const auto application = Supports<IApplicationProject>(project);
    return application && project->SourceIsValid() ? application->GetAppInfo().TargetExtension : "";
}

}  // namespace

// The configuration's own value wins; the source's counts only when that is empty.
std::string TargetExtensionOf(const Ref<IProject>& project, IBuildConfiguration& configuration) {
    std::string own = configuration.GetValue(TargetExtensionOption);
    return own.empty() ? SourceExtension(project) : own;
}

// Once set, the mark stays until the edit ends, even if the first icon is chosen again.
void TApplicationOptions::SetIcon(std::string_view icon) {
    FIconChanged |= icon != FIcon;
    FIcon = icon;
}

void TApplicationOptions::PrepareEdit(const Ref<IProject>& project, IBuildConfiguration& configuration) {
    FPaletteUpdate.emplace();
    const auto resource = Supports<IProjectResource>(project);
    const auto file = resource ? resource->GetResourceFile() : nullptr;
    // Assigned directly, not through SetIcon, so that loading does not count as a change.
    FIcon = file && file->Find(IconGroupResType, MainIcon()) ? file->GetIco(MainIcon()) : "";
    FIconChanged = false;

    if (const auto application = Supports<IApplicationProject>(project)) {
        const TAppInfo info = application->GetAppInfo();
        Title = info.Title;
        HelpFile = info.HelpFile;
    }
    TargetExtension = project ? TargetExtensionOf(project, configuration) : "";
}

void TApplicationOptions::UnprepareEdit(const Ref<IProject>& project, IBuildConfiguration& configuration) {
    // Ends the palette update on every way out, including the early returns.
    TFinally endPaletteUpdate([this] { FPaletteUpdate.reset(); });
    // An empty icon is not stored, so the one in the resource file stays.
    if (std::exchange(FIconChanged, false) && !FIcon.empty())
        StoreIcon(project);
    if (!project)
        return;
    // A changed extension moves from the source's directive, if it had one, into the project file.
    const bool extensionChanged = !SameText(TargetExtension, TargetExtensionOf(project, configuration));
    if (extensionChanged && TargetExtension.empty())
        configuration.Remove(TargetExtensionOption);
    else if (extensionChanged)
        configuration.SetValue(TargetExtensionOption, TargetExtension);
    const auto application = Supports<IApplicationProject>(project);
    if (!application)
        return;
    const TAppInfo info = application->GetAppInfo();
    // If the source says "scr" and the user enters "exe", the configuration gets "exe" and the
    // source's value is emptied. For a cleared extension this matters too: the source's value
    // would otherwise show through again.
    const std::string sourceExtension = extensionChanged ? "" : info.TargetExtension;
    if (info.Title != Title || info.HelpFile != HelpFile || info.TargetExtension != sourceExtension)
        application->SetAppInfo({Title, HelpFile, sourceExtension});
}

void TApplicationOptions::StoreIcon(const Ref<IProject>& project) {
    const auto resource = Supports<IProjectResource>(project);
    // A project whose source refers to a resource file but has none loaded gets an empty one to
    // hold the icon.
    if (resource && !resource->GetResourceFile() && resource->GetHasResourceRef())
        resource->SetResourceFile(std::make_shared<TResFile>());
    const auto file = resource ? resource->GetResourceFile() : nullptr;
    if (!file)
        return;
    const auto update = Updating(*file);
    // The old icon goes first, so that the new one replaces it under the same id.
    if (file->Find(IconGroupResType, MainIcon()))
        file->RemoveIco(MainIcon());
    file->AddIco(MainIcon(), FIcon);
}

}  // namespace pellam
