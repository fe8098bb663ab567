/*
 * Both public functions gather names from the projects, sorted, and hand them to one modal
 * checklist that starts with the caller's names ticked. What comes back is a fresh list in the
 * order shown, so a name in `ticked` that no project offers drops out.
 */
#include "tavrin/project-manager/window/SelectConfiguration.h"

#include "ui/Forms.h"

namespace tavrin {
namespace {

std::optional<TStrings> SelectNames(std::string_view dialogName, std::string_view caption, const TStrings& names,
                                    const TStrings& ticked) {
    TDialog dialog(caption);
    SetComponentName(&dialog, dialogName);
    // Row i shows names[i]; the loops before and after the dialog both rely on that.
    QListWidget* list = ListBox("CheckList", names);
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(IndexText(names[row], ticked) >= 0 ? Qt::Checked : Qt::Unchecked);
    dialog.SetBody(Column{Stretch(list), Buttons(Ok | Cancel | Help)});
    // Cancelling gives nullopt, whereas OK with no row ticked gives an empty list.
    if (!dialog.Execute())
        return std::nullopt;

    TStrings chosen;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->checkState() == Qt::Checked)
            chosen.push_back(names[row]);
    return chosen;
}

}  // namespace

std::optional<TStrings> SelectConfigurations(const TStrings& ticked, const TCustomProjects& projects) {
    return SelectNames("SelectConfigsDlg", "Select Configurations", GatherConfigurations(projects, {.Sorted = true}),
                       ticked);
}

std::optional<TStrings> SelectPlatforms(const TStrings& ticked, const TCustomProjects& projects) {
    return SelectNames("SelectPlatformsDlg", "Select Platforms", GatherPlatforms(projects, {.Sorted = true}), ticked);
}

}  // namespace tavrin
