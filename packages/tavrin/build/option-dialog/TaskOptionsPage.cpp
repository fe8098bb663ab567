/*
 * Shows the options of one group as rows in an inspector list, and describes the same pages as
 * plain data that a search can use. A page starts empty: Initialize builds the list once, and
 * after that a configuration message resets it, with Rows as the source of its contents. Rows
 * makes a new TOptionGroupProperty at each call from the context kept here, so a change of
 * configuration needs no more than a new context and a reset. The scan walks the groups without a
 * widget, and its paths must follow the names of the rows, or SelectOption will not find them.
 */
#include "tavrin/build/option-dialog/TaskOptionsPage.h"

#include "controls/InspListBox.h"
#include "plugin-api/Projects.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/option-dialog/ProjectPageMessages.h"
#include "tavrin/build/option-editors/GroupProperties.h"
#include "tavrin/build/options/OptionManager.h"
#include "tavrin/editor-core/options/InspectorLook.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {
namespace {

/// The rows of a group as its page shows them: its options, then its subgroups, whose rows lead with their name.
void CollectOptions(IOTAOptionGroup& group, std::string_view personality, const std::string& path,
                    std::vector<TScannedCaption>& found) {
    // An option without a description has no text to search for, so it is left out here though the
    // page may show its row.
    for (const auto& option : group.Options())
        if (!option->Hidden() && option->ValidFor(personality) && !option->Description().empty())
            found.push_back({path + option->Description(), option->Description()});
    for (const auto& subgroup : group.Groups())
        if (!subgroup->Hidden() && subgroup->ValidFor(personality)) {
            // The same choice as in TOptionGroupProperty::GetName, since the path is matched with
            // row names. An option "Map file" in a subgroup "Output" gets the path "Output.Map
            // file".
            const std::string name = subgroup->Description().empty() ? subgroup->Name() : subgroup->Description();
            CollectOptions(*subgroup, personality, path + name + ".", found);
        }
}

void ScanGroups(TOTAOptionGroupArray groups, std::string_view personality, std::vector<TScannedPage>& pages) {
    for (const auto& group : groups) {
        if (group->Hidden())
            continue;
        // Placed as the dialog places its page: a group without a caption takes its task's, else hangs under it.
        TScannedPage page{"TOptionGroupPage", {}, group->Description(), {}};
        const auto taskGroup = Supports<IOTATaskOptionGroup>(group);
        // A group "Warnings" of the task "Compiler" gets the caption "Warnings" and the area
        // "Compiler"; without a caption of its own it gets the caption "Compiler" and no area.
        if (const auto task = taskGroup ? Service<TOptionManager>()->GetTask(taskGroup->TaskName()) : nullptr)
            (page.Caption.empty() ? page.Caption : page.Area) = task->Description();
        CollectOptions(*group, personality, {}, page.Controls);
        if (!page.Caption.empty())
            pages.push_back(std::move(page));
    }
}

}  // namespace

std::vector<TScannedPage> ScanOptionGroupPages(std::string_view personality) {
    std::vector<TScannedPage> pages;
    ScanGroups(Service<TOptionManager>()->FilterGroups(personality), personality, pages);
    for (const auto& task : Service<TOptionManager>()->FilterTasks(personality))
        ScanGroups(task->Groups(), personality, pages);
    return pages;
}

// The base is initialized before the members, so the group can still be read here although FGroup
// takes it over next. A help keyword that is no number counts as 0.
TOptionGroupPage::TOptionGroupPage(Ref<IOTAOptionGroup> group, TPropertyDisplayOptions display)
    : TPropertySheet(group->Description(), {}, StrToIntDef(group->GetHelpKeyword(), 0)),
      FGroup(std::move(group)),
      FContext{.Display = display} {
    On<TPersonalityMessage>([this](TPersonalityMessage& message) { FPersonality = message.Personality; });
}

void TOptionGroupPage::Initialize(Ref<ICustomProject> project, std::string personality,
                                  Ref<IBuildConfiguration> config) {
    // The list doubles as the mark of an initialized page: a later call leaves the project, the
    // personality and the configuration as they are.
    if (FPropList)
        return;
    FContext.Project = std::move(project);
    FPersonality = std::move(personality);

    FPropList = new TInspListBox("PropList");
    FPropList->TabMovesRows = true;
    FPropList->SetLook(ObjectInspectorLook());
    FPropList->SetMiddle(Middle);
    FPropList->OnGetProperties = [this] { return Rows(); };
    // An option that is on or off shows its box alone: the stored "true" or "false" beside it is no word for a user.
    FPropList->OnGetText = [text = FPropList->OnGetText](TVirtualNode& node, int column) {
        const Ref<IProperty>& row = node.As<Ref<IProperty>>();
        // Column 0 holds the name and is left alone. A text that is no boolean, such as "(not
        // set)", still shows beside the box.
        if (column > 0 && row->GetAttributes().Has(TPropertyAttribute::CheckBox) && TryStrToBool(row->GetValue()))
            return std::string();
        // The capture copied the list's own handler before this one replaced it, so this does not
        // call itself.
        return text(node, column);
    };
    FPropList->OnAfterReset.Add(this, &TOptionGroupPage::ExpandGroups);
    // The width is static: a page that is hidden now picks it up in OnShow.
    FPropList->OnMiddleChanged.Add(this, [this] { Middle = FPropList->Middle(); });
    SetBody(FPropList, TMargins::None);

    OnShow.Add(this, [this] { FPropList->SetMiddle(Middle); });
    On<TValidateMessage>([this](TValidateMessage& message) { message.Refused = !FPropList->SetPropValue(); });
    On<TSetConfigurationMessage>([this](TSetConfigurationMessage& message) { SetConfiguration(message.Config); });
    // Comes last, as it resets the list, which needs its handlers by then.
    SetConfiguration(std::move(config));
}

void TOptionGroupPage::SetConfiguration(Ref<IBuildConfiguration> config) {
    FContext.Config = std::move(config);
    // Before Initialize the configuration is just remembered.
    if (FPropList)
        FPropList->Reset();
}

TIPropertyArray TOptionGroupPage::Rows() const {
    // If the project does not support IOTAProject, the personality decides which rows are valid
    // and the platform has no effect.
    return New<TOptionGroupProperty>(FGroup, FPersonality, FContext)
        ->FilterProperties(Supports<IOTAProject>(FContext.Project),
                           FContext.Config ? FContext.Config->GetPlatform() : "");
}

void TOptionGroupPage::ExpandGroups() {
    TStrings paths;
    for (const auto& group : FGroup->Groups())
        paths.push_back(group->Description());
    // Covers the first level of subgroups, whose paths are their bare names.
    FPropList->ReexpandItemPaths(paths);
}

void TOptionGroupPage::SelectOption(std::string_view path) {
    if (FPropList && FPropList->SetSelectedPropertyPath(path))
        FPropList->setFocus();
}

}  // namespace tavrin
