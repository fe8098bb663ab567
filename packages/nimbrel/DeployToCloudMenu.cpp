#include "nimbrel/DeployToCloudMenu.h"

#include <QPointer>

#include "nimbrel/DeployResStrs.h"
#include "nimbrel/DeployStorage.h"
#include "nimbrel/DeployWizardForm.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "ui/Actions.h"
#include "ui/Dialogs.h"
#include "ui/Images.h"
#include "ui/Menus.h"

namespace nimbrel {
namespace {

constexpr char AnchorItem[] = "ProjectBuildAllItem";

Ref<IOTAProject> ActiveProject() {
    const auto modules = Service<IOTAModuleServices>();
    return modules ? modules->GetActiveProject() : nullptr;
}

/// The command and the menu items it owns.
class TdmDeployToCloudMenu {
public:
    TdmDeployToCloudMenu() {
        const auto services = Service<INTAServices>();
        if (!services)
            return;
        FAction = new TAction(nullptr, {.Name = "DTCDeployActn",
                                        .Caption = sDeployCaption,
                                        .Category = "Project",
                                        .Execute = DeployActiveProject,
                                        .Enabled = [] { return ActiveProject() != nullptr; }});
        SetMenuItemName(FAction, "DeployToCloudDeployMenuItem");
        SetImageIndex(*FAction, 0);
        services->AddImages(&FImages, "DeployToCloud");
        services->AddActionMenu(AnchorItem, FAction, FAction, TOTAMenuPlace::After);
        FSeparator = NewSeparator(nullptr, "DeployToCloudSeparatorMenuItem");
        services->AddActionMenu("DeployToCloudDeployMenuItem", nullptr, FSeparator, TOTAMenuPlace::After);
    }
    ~TdmDeployToCloudMenu() {
        delete FSeparator.data();
        delete FAction.data();
    }

private:
    TImageList FImages{"cloud-upload"};
    QPointer<TAction> FAction;
    QPointer<QAction> FSeparator;
};

std::unique_ptr<TdmDeployToCloudMenu> DeployMenu;

}  // namespace

void DeployActiveProject() {
    const auto project = ActiveProject();
    if (!project)
        return;
    if (!LoadProjectStorageValues()) {
        TMessageBox{.Text = sNoProjectStorage, .Type = TMsgDlgType::Error, .Buttons = TModalResult::Close}.Show();
        return;
    }
    if (TfrmDeployWizard::Execute(project))
        SaveProjectStorageValues();
}

void RegisterDeployToCloudMenu() {
    // The package cache offers the command in its place until it is used or a form is designed, either of which
    // loads the package.
    ForceDemandLoadState(2);
    if (!DeployMenu)
        DeployMenu = std::make_unique<TdmDeployToCloudMenu>();
}

void DoneDeployToCloudMenu() {
    DeployMenu.reset();
}

}  // namespace nimbrel
