/*
 * Builds the heading rows of the inspector and the option rows below them. One tree follows an
 * option group and its subgroups, the other lists what a configuration sets, gathered by task.
 * Both make their option rows through RowOf, which hands down the heading's project, configuration
 * and display options, so a whole tree shows one configuration in one manner.
 */
#include "tavrin/build/option-editors/GroupProperties.h"

#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/options/OptionManager.h"

namespace tavrin {

TPropertyAttributes THeadingProperty::GetAttributes() {
    using enum TPropertyAttribute;
    return {SubProperties, ReadOnly, DisplayReadOnly, FullWidthName};
}

Ref<IProperty> THeadingProperty::RowOf(Ref<IOTAProjectOption> option) const {
    return CreateOptionEditor({std::move(option), FContext.Project, FContext.Config, FContext.Display});
}

std::string TOptionGroupProperty::GetName() {
    return FGroup->Description().empty() ? FGroup->Name() : FGroup->Description();
}

TIPropertyArray TOptionGroupProperty::FilterProperties(const Ref<IOTAProject>& project, std::string_view platform) {
    const auto shows = [&](auto& item) {
        return !item.Hidden() && (project ? item.ValidFor(project, platform) : item.ValidFor(FPersonality));
    };
    TIPropertyArray rows, groups;
    for (const auto& option : FGroup->Options())
        if (shows(*option))
            rows.push_back(RowOf(option));
    for (const auto& group : FGroup->Groups())
        if (shows(*group))
            groups.push_back(New<TOptionGroupProperty>(group, FPersonality, FContext));
    // Sorted apart, so that a group stays below the options even if its name comes first in the
    // alphabet.
    SortByName(rows);
    SortByName(groups);
    rows.insert(rows.end(), groups.begin(), groups.end());
    return rows;
}

std::string TConfigurationProperty::GetName() {
    return FContext.Config->GetName();
}

TIPropertyArray TConfigurationProperty::GetProperties() {
    TIPropertyArray rows;
    TTextMap<Ref<TTaskProperty>> taskRows;
    // Nothing is sorted here: a task's row stands where the first of its options came up.
    for (const std::string& name : FContext.Config->GetPropertyNames()) {
        const auto options = Service<TOptionManager>();
        const auto option = options->GetOption(name);
        const auto task = options->GetTask(option->TaskName());
        if (!task) {
            rows.push_back(RowOf(option));
            continue;
        }
        auto& taskRow = taskRows[task->Name()];
        // The row goes into the list while it is still empty. The map and the list share it, so
        // options added later in the loop appear below it too.
        if (!taskRow)
            rows.push_back(taskRow = New<TTaskProperty>(task, FContext));
        taskRow->AddProperty(name);
    }
    return rows;
}

Ref<IProperty> TTaskProperty::AddProperty(std::string_view name) {
    return FRows.emplace_back(RowOf(Service<TOptionManager>()->GetOption(name)));
}

}  // namespace tavrin
