#include "tavrin/project-manager/model/ProjectMgr.h"

#include "base/Errors.h"
#include "tavrin/project-manager/model/GroupNode.h"
#include "tavrin/services/BackgroundCompile.h"

namespace tavrin {
namespace {

Ref<THiddenRoot> Root;

}  // namespace

Ref<IProjectManager> ProjectManager;
std::function<TNodeStates(const Ref<IGraphLocation>&)> GetNodeStates;

Ref<IHiddenRoot> HiddenRoot() {
    return Root;
}

Ref<IWritableGraphModel> HiddenGraphModel() {
    return Root;
}

Ref<IGraphLocation> HiddenGraphLocation() {
    return Root;
}

TProjectManagerViewStyle CurrentViewStyle() {
    return ProjectManager ? ProjectManager->GetViewStyle() : TProjectManagerViewStyle::NestedDirs;
}

TProjectManagerUpdate::TProjectManagerUpdate() : FManager(ProjectManager) {
    if (FManager)
        FManager->BeginUpdate();
}

TProjectManagerUpdate::~TProjectManagerUpdate() {
    if (FManager)
        Guarded([this] { FManager->EndUpdate(); });
}

bool ProjectsAreBusy() {
    return GetBackgroundCompileActive();
}

void InitProjectManager() {
    Root = New<THiddenRoot>();
    ProjectManager = &Root->GroupNode();
}

void DoneProjectManager() {
    GetNodeStates = nullptr;
    ProjectManager = nullptr;
    Root = nullptr;
}

}  // namespace tavrin
