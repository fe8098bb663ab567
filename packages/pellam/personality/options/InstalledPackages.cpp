#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/packages/designpackages/ProjectPackages.h"
#include "pellam/packages/packagelist/PakList.h"
#include "pellam/personality/options/ProjOptsManager.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tavrin/workbench/options/EnvironmentOptions.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

void SaveDisabledPackages() {
    if (TOptionsPackageList& disabled = EnvironmentOptions().DisabledPackages(); disabled.Modified())
        disabled.Save(AppIniFile(), "Disabled Packages");
}

}  // namespace

bool TInstalledPackages::IsDisabled(int index) const {
    return EnvironmentOptions().DisabledPackages().Find(GetFile(index)) >= 0;
}

void TInstalledPackages::HandleError(const std::exception& error, int index) {
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return ShowError("Out of memory");
    const auto* own = dynamic_cast<const Exception*>(&error);
    const int helpContext = own ? own->HelpContext() : 0;
    std::string text = error.what();
    if (!ContainsText(text, ExtractFileStem(GetFile(index))))
        text = Format("Can't load package %s.\r\n%s", GetFile(index), text);
    text += "\r\nDo you want to attempt to load this package the next time a project is loaded?";
    if (MessageDlg(text, TMsgDlgType::Error, helpContext ? Yes | No | Help : Yes | No, helpContext) == No) {
        EnvironmentOptions().DisabledPackages().Add(GetFile(index), GetDescription(index));
        SaveDisabledPackages();
    }
}

void TProjOptsManager::LoadPackages() {
    if (DefaultProject && DefaultProject->GetProjectOptions()->GetLoadingDesktop())
        return;
    InstalledPackages.Assign(EnvironmentOptions().KnownPackages());
    const bool othersOpen = GetProjectList().size() > 1;
    for (int index = 0; index < ExcludedPackages.GetCount(); ++index) {
        const std::string& file = ExcludedPackages.GetFile(index);
        if (!othersOpen || !Packages().FindPackage(ExtractFileName(file)))
            InstalledPackages.Remove(file);
    }
    LoadProjectPackages(InstalledPackages);
    SaveDisabledPackages();
}

void TProjOptsManager::InstallPackage(std::string_view fileName) {
    {
        // Loads it, with the packages it needs, and keeps it among the known packages.
        TPackageList list;
        list.AddPackage(fileName);
        list.ApplyChanges = true;
    }
    ExcludedPackages.Remove(fileName);
    ClearCaches(false, PackageListChanged);
    Modified = true;
}

}  // namespace pellam
