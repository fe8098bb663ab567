/*
 * Shows a modal list of the projects that may be built before a given one, with a check box on
 * each row, and on OK hands the ticked ones to the main project group. A row holds a reference to
 * its project along with the target path, so the answer is read from the rows without looking
 * names up again. The window size and column widths pass from one call to the next through a
 * static record, which lasts as long as the program runs.
 */
#include "tavrin/project-manager/dialogs/ProjectDependencyForm.h"

#include <algorithm>

#include "base/Paths.h"
#include "controls/VirtualTree.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/files/FileNames.h"
#include "ui/Forms.h"

namespace tavrin {

namespace {

/// As they were at the last OK.
struct {
    QSize Size{500, 320};
    int NameWidth = 150, PathWidth = 299;
} Kept;

struct TCandidate {
    Ref<ICustomProject> Project;
    std::string Target;
};

std::string CellText(TVirtualNode& row, int column) {
    const std::string& target = row.As<TCandidate>().Target;
    return column == 0 ? ExtractFileName(target) : ExtractFileDir(target);
}

// A project without options has no target name to show, so its own file name takes that place in
// both columns.
std::string TargetOf(ICustomProject& project) {
    const auto options = project.GetOptions();
    return options ? QualifyPath(project.GetFileName(), options->GetTargetName()) : project.GetFileName();
}

}  // namespace

bool EditDependencies(const Ref<ICustomProject>& project) {
    TProjectGroupWrapper& group = MainProjectGroup();
    if (!group.HasProjectGroup())
        return false;

    TDialog dialog("Project Dependencies", 8070);
    dialog.setObjectName("DependencyForm");
    auto* list = new TVirtualTree("DependencyList");
    list->AddColumn("Project Name", Kept.NameWidth);
    list->AddColumn("Path", Kept.PathWidth);
    list->setRootIsDecorated(false);
    list->OnGetText = CellText;
    // The flag belongs to the handler and flips before the sort, so the first click sorts upwards
    // and the second downwards. Both columns share it: a click on the name and then one on the
    // path leaves the paths in descending order. Until the first click the rows stand in the order
    // in which the group gave them.
    list->OnHeaderClick.Add([list, ascending = false](int column) mutable {
        ascending = !ascending;
        list->Sort(nullptr, [&](TVirtualNode& first, TVirtualNode& second) {
            const int order = CompareFileName(CellText(first, column), CellText(second, column));
            return ascending ? order < 0 : order > 0;
        });
    });
    dialog.SetBody(
        Column{"&Select projects that must be built before this project:", Stretch(list), Buttons(Ok | Cancel | Help)});
    dialog.resize(Kept.Size);

    const TCustomProjects current = group.GetProjectDependencies(project);
    // A row is added for a valid candidate only, and starts ticked when the project already
    // depends on it.
    for (const auto& candidate : group.GetValidProjectDependencies(project))
        list->SetChecked(list->AddChild(nullptr, TCandidate{candidate, TargetOf(*candidate)}),
                         std::ranges::count(current, candidate));
    list->SetFocusedNode(list->First());
    if (!dialog.Execute())
        return false;

    // Reached only after OK, so a cancelled dialog leaves the sizes as they were.
    Kept = {dialog.size(), list->columnWidth(0), list->columnWidth(1)};
    TCustomProjects ticked;
    // The rows are all added at the top level, so walking the siblings from the first one reaches
    // every project.
    for (TVirtualNode* row = list->First(); row; row = row->NextSibling())
        if (row->CheckState() == TCheckState::Checked)
            ticked.push_back(row->As<TCandidate>().Project);
    group.SetProjectDependencies(project, ticked);
    return true;
}

}  // namespace tavrin
