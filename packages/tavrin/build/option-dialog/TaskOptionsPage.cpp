#include "tavrin/build/option-dialog/TaskOptionsPage.h"

#include "controls/InspListBox.h"
#include "plugin-api/Projects.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/build/option-editors/GroupProperties.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/workbench/options/InspectorLook.h"

namespace tavrin {

TOptionGroupPage::TOptionGroupPage(Ref<IOTAOptionGroup> group, TPropertyDisplayOptions display)
    : TPropertySheet(group->Description(), {}, StrToIntDef(group->GetHelpKeyword(), 0)),
      FGroup(std::move(group)),
      FContext{.Display = display} {
    On<TPersonalityMessage>([this](TPersonalityMessage& message) { FPersonality = message.Personality; });
}

void TOptionGroupPage::Initialize(Ref<ICustomProject> project, std::string personality,
                                  Ref<IBuildConfiguration> config) {
    if (FPropList)
        return;
    FContext.Project = std::move(project);
    FPersonality = std::move(personality);

    FPropList = new TInspListBox("PropList");
    FPropList->TabMovesRows = true;
    FPropList->SetLook(ObjectInspectorLook());
    FPropList->SetMiddle(Middle);
    FPropList->OnGetProperties = [this] { return Rows(); };
    FPropList->OnAfterReset.Add(this, &TOptionGroupPage::ExpandGroups);
    FPropList->OnMiddleChanged.Add(this, [this] { Middle = FPropList->Middle(); });
    SetBody(FPropList, TMargins::None);

    OnShow.Add(this, [this] { FPropList->SetMiddle(Middle); });
    On<TValidateMessage>([this](TValidateMessage& message) { message.Refused = !FPropList->SetPropValue(); });
    On<TSetConfigurationMessage>([this](TSetConfigurationMessage& message) { SetConfiguration(message.Config); });
    SetConfiguration(std::move(config));
}

void TOptionGroupPage::SetConfiguration(Ref<IBuildConfiguration> config) {
    FContext.Config = std::move(config);
    if (FPropList)
        FPropList->Reset();
}

TIPropertyArray TOptionGroupPage::Rows() const {
    return New<TOptionGroupProperty>(FGroup, FPersonality, FContext)
        ->FilterProperties(Supports<IOTAProject>(FContext.Project),
                           FContext.Config ? FContext.Config->GetPlatform() : "");
}

void TOptionGroupPage::ExpandGroups() {
    TStrings paths;
    for (const auto& group : FGroup->Groups())
        paths.push_back(group->Description());
    FPropList->ReexpandItemPaths(paths);
}

void TOptionGroupPage::SelectOption(std::string_view path) {
    if (FPropList && FPropList->SetSelectedPropertyPath(path))
        FPropList->setFocus();
}

}  // namespace tavrin
