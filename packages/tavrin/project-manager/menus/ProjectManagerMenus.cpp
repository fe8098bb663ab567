#include "tavrin/project-manager/menus/ProjectManagerMenus.h"

#include <ranges>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "ui/Dialogs.h"

namespace tavrin {

bool ConfirmRemoveItems(const TInterfaceArray& nodes) {
    constexpr size_t Named = 4;
    std::string question = "Remove these items from the project?";
    for (const auto& node : nodes | std::views::take(Named))
        if (auto item = Supports<IPathNamedItem>(node))
            question += Concat({CRLF, ExtractFileName(item->GetPathName())});
    if (nodes.size() > Named)
        question += Concat({CRLF, Format("and %d more...", nodes.size() - Named)});
    return MessageDlg(question, TMsgDlgType::Confirmation, Yes | No, 5741, No) == Yes;
}

void TPMMRemoveItem::Execute(const TOTAMenuContexts& contexts) {
    if (ConfirmRemoveItems(NodesOf(contexts)))
        TIDEProjectManagerMenuObject::Execute(contexts);
}

void TPMMBuildProject::Execute(const TOTAMenuContexts& contexts) {
    TCustomProjects projects;
    for (const auto& node : NodesOf(contexts))
        if (auto project = Supports<IProjectContainer>(node))
            projects.push_back(As<ICustomProject>(project->GetProjectGroupProject()));
    if (!projects.empty())
        MainProjectGroup().CompileProjectArray(projects, FMode, true, true, true);
}

void TPMMExplore::Execute(const TOTAMenuContexts& contexts) {
    auto item = contexts.empty() ? nullptr : Supports<IPathNamedItem>(NodeOf(contexts.front()));
    if (const std::string path = item ? item->GetPathName() : ""; IsAbsolutePath(path))
        StartDetached({.Arguments = {"xdg-open", DirectoryExists(path) ? path : ExtractFileDir(path)}});
}

}  // namespace tavrin
