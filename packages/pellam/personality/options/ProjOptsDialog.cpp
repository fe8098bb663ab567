#include "pellam/personality/options/ProjOptsManager.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/startup/IDETimerServices.h"

namespace pellam {

void TProjOptsManager::Edit(std::string_view pageName, std::string_view subPageName) {
    if (!FProject || FProject->GetIsDefaultProject())
        return InternalEdit(pageName, TProjPageNames(TProjPageGroup::NoProjectPages), true, {});
    TProjPageNames pages(TProjPageGroup::AllPages);
    if (const auto target = FProject->GetModuleTarget();
        target != TModuleTarget::Program && target != TModuleTarget::ConsoleApp)
        pages.Exclude(TProjPage::Forms);
    InternalEdit(pageName, pages, true, subPageName);
}

void TPackageProjOptsManager::Edit(std::string_view pageName, std::string_view subPageName) {
    if (!IsValid())
        throw Exception("Unable to edit package options due to errors in package source. Please correct");
    InternalEdit(pageName, TProjPageNames(TProjPageGroup::AllPackagePages), true, subPageName);
}

void TProjOptsManager::EditPackages() {
    TScopedTimer timer("Open Install Packages Dialog", "Options Dialog");
    InternalEdit({}, TProjPageNames(TProjPageGroup::PackagesPages), false, {});
}

void TProjOptsManager::EditDebugParamOptions() {
    InternalEdit({}, TProjPageNames(TProjPageGroup::DebugPages), false, {});
}

void TProjOptsManager::FilterPages(TProjPageNames& pages) {
    const auto handlers = Handlers();
    for (const auto& item : handlers)
        if (const auto handler = Supports<IProjectOptionsHandler>(item))
            handler->FilterPages(pages);
    if (const auto trait = PersonalityServices()->FindTrait<IDefaultProjectOptionsFilterTrait>(FPersonality);
        trait && handlers.empty())
        trait->FilterPages(pages);
}

void TProjOptsManager::InternalEdit(std::string_view, TProjPageNames pages, bool, std::string_view) {
    FilterPages(pages);
    // TODO(build): show the pages in a TProjectOptionsDialog.
}

}  // namespace pellam
