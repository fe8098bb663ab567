/*
 * Makes a plain TStdContainer for a file that is requested without a name. The container manager
 * holds one instance of the creator: InitDefaultTool makes and registers it, and DoneDefaultTool
 * withdraws that same object, so Init has to come first.
 */
#include "tavrin/project-manager/nodes/DefaultTool.h"

#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/project-manager/nodes/Containers.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/services/ui/ProjectImages.h"

namespace tavrin {
namespace {

class TDefaultTool : public IContainerCreator {
public:
    TItemContainer CreateContainer(TNodeRequest& request) override {
        // Null declines: a request that carries a Name gets no node here.
        if (!request.Name.empty())
            return nullptr;
        auto node = New<TStdContainer>(TNodeInfo{.Model = request.ItemCreator->GetModelContainer(),
                                                 .Project = request.ItemCreator->GetProject(),
                                                 .Parent = request.Parent,
                                                 .Ident = request.FileName,
                                                 .DisplayName = ExtractModuleName(request.FileName),
                                                 .ImageIndex = piSourceCode});
        As<IBuildToolGetter>(node)->SetBuildTool(this);
        return node;
    }

    // No file is claimed here and DefaultFor lists none, which leaves the container id as the way
    // to this creator.
    bool CanHandle(std::string_view) override { return false; }
    TStrings DefaultFor() override { return {}; }
    std::string GetContainerId() override { return "DefaultTool"; }
};

Ref<IContainerCreator> Instance;

}  // namespace

void InitDefaultTool() {
    Instance = New<TDefaultTool>();
    ContainerManager().RegisterItemContainerCreator(Instance);
}

// Instance is emptied as its value is handed over, so no reference stays behind in it.
void DoneDefaultTool() {
    ContainerManager().UnregisterItemContainerCreator(std::exchange(Instance, nullptr));
}

}  // namespace tavrin
