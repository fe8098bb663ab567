#include "tavrin/project-manager/model/ProjectMgr.h"

#include "base/Errors.h"
#include "tavrin/project-manager/model/GroupNode.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

Ref<THiddenRoot> Root;
int TreeServiceIndex = -1;

/// The project manager as the documents and projects below it see it.
class TProjectTreeService : public IProjectTree {
public:
    Ref<IGraphLocation> FindContainer(std::string_view path, const Ref<IGraphLocation>& root) override {
        return ProjectManager ? ProjectManager->FindContainer(path, root) : nullptr;
    }
    void StructureChanged() override {
        if (ProjectManager)
            ProjectManager->StructureChanged();
    }
    void BeginUpdate() override {
        if (ProjectManager)
            ProjectManager->BeginUpdate();
    }
    void EndUpdate() override {
        if (ProjectManager)
            ProjectManager->EndUpdate();
    }
};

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

void InitProjectManager() {
    Root = New<THiddenRoot>();
    ProjectManager = &Root->GroupNode();
    TreeServiceIndex = AddOTAExtension(New<TProjectTreeService>());
}

void DoneProjectManager() {
    RemoveOTAExtension(std::exchange(TreeServiceIndex, -1));
    GetNodeStates = nullptr;
    ProjectManager = nullptr;
    Root = nullptr;
}

}  // namespace tavrin
