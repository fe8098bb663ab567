#pragma once

#include "controls/VirtualTree.h"
#include "tavrin/project-manager/menus/ProjectMenuManager.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/project-manager/model/HiddenRoot.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tests/tavrin/groups/Groups.h"

namespace tavrin {

/// A project whose list of files is only in memory.
class TFileListProject : public TEmptyProject {
public:
    using TEmptyProject::TEmptyProject;

    std::string Path(std::string_view name) { return ExpandFileName(name, ExtractFileDir(GetFileName())); }
    TCustomFileEntry& Add(std::string_view name, std::string_view parent = {}) {
        Ref entry = Entries.emplace_back(New<TCustomFileEntry>(Path(name), "", GetProjectIntf().Get()));
        entry->Parent = Path(parent);
        Members().NotifyModuleAdded(*entry);
        return *entry;
    }

    bool AddProjectFile(std::string_view fileName, std::string_view) override {
        Add(fileName);
        return true;
    }
    void AddFiles(const TStrings& files) override {
        for (const auto& file : files)
            Add(file);
    }
    TCustomFileEntry* FindFileEntry(std::string_view fileName) override {
        auto found = std::ranges::find(Entries, fileName, [](const auto& entry) { return entry->FileName(); });
        return found == Entries.end() ? nullptr : found->Get();
    }
    bool FileInProject(std::string_view fileName) override { return FindFileEntry(fileName); }
    TFileEntries GetProjectFileEntries() override { return Entries; }
    TCanAddRemove CanAddRemoveModule() override { return {true, true}; }
    void RemoveModule(std::string_view fileName) override {
        std::erase_if(Entries, [&](const auto& entry) { return entry->FileName() == fileName; });
        Members().NotifyModuleRemoved(std::string(fileName));
    }
    void RemoveItemFromProject(const TItemContainer& item, bool) override { RemoveModule(item->GetIdent()); }
    void RenameModule(const std::string& from, const std::string& to, const std::string& moduleName) override {
        const TModuleRename rename{.FileName = from, .NewSourceName = to, .NewModuleName = moduleName};
        FindFileEntry(from)->SetFileName(to);
        Members().NotifyModuleRenamed(rename);
    }

    TFileEntries Entries;

private:
    struct TIntf : TCustomCodeIProject {
        using TCustomCodeIProject::TCustomCodeIProject;
        TFileListProject& List() { return static_cast<TFileListProject&>(*Project()); }
        int GetModuleCount() override { return static_cast<int>(List().Entries.size()); }
        TCustomFileEntry* GetFileEntry(int index) override { return List().Entries.at(index).Get(); }
        void AddFileWithParent(std::string_view fileName, bool, std::string_view) override { List().Add(fileName); }
    };

    Ref<TCodeIDocModule> CreateModuleIntf() override { return New<TIntf>(this); }
};

/// A project's node that takes drops, as those of the personalities do.
class TOpenProjectNode : public TStdProjectContainer {
public:
    TOpenProjectNode(const Ref<IModelContainer>& model, const std::string& fileName)
        : TStdProjectContainer(model, fileName) {
        FContainerFlags |= TContainerFlag::DropTarget;
    }
};

class TProjectManagerTest : public TGroupTest {
protected:
    TProjectManagerTest() {
        InitProjectImages();
        InitProjectMenuManager();
        InitStandardMenus();
        InitProjectManager();
        InitContainerMgr();
        InitProjectItemSort();
        ContainerManager().InitializeContainerCreators();
        RegisterContainerFunction([](const Ref<IModelContainer>& model, const std::string& fileName) {
            return Ref<ICustomProjectContainer>(New<TOpenProjectNode>(model, fileName));
        });
    }
    ~TProjectManagerTest() override {
        DoneProjectItemSort();
        DoneContainerMgr();
        DoneProjectManager();
        DoneProjectImages();
        DoneProjectMenuManager();
    }

    /// Opens "name/name.tproj" in the group, and lists the files in it.
    TFileListProject& Project(const std::string& name, const TStrings& files = {}) {
        const std::string fileName = WriteProject(name + "/" + name);
        auto [doc, file] = MSBuildLoadProjectDocument(fileName);
        if (MainProjectGroup().GetItemCount() > 0 &&
            MainProjectGroup().GetProjectCreateMode() == TProjectCreateMode::CreateNewGroup)
            MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::AddToGroup);
        auto* project = NewModule<TFileListProject>(
            TProjectOrigin{.FileName = fileName, .Document = doc, .SupportMSBuild = true, .MSProjectFile = file});
        for (const auto& each : files)
            project->Add(each);
        return *project;
    }

    static Ref<ICustomProjectContainer> Node(TBaseProject& project) {
        return ProjectManager->FindProjectContainer(&project);
    }
    static Ref<IGraphLocation> Node(TFileListProject& project, std::string_view name) {
        return ProjectManager->FindContainer(project.Path(name), Node(project));
    }

    /// The children as "a(b c) d".
    static std::string Tree(const Ref<IGraphLocation>& node) {
        TStrings texts;
        for (const auto& child : node->GetChildren())
            texts.push_back(As<IStringObject>(child)->GetString() +
                            (child->HasChildren() ? "(" + Tree(child) + ")" : ""));
        return Join(texts, " ");
    }
    static std::string Tree(TBaseProject& project) { return Tree(Node(project)); }

    /// Answers whether the target took them.
    static bool Drop(TInterfaceArray nodes, TDropMode mode, const Ref<IGraphLocation>& target) {
        TNodeDrop drop{std::move(nodes), target, mode};
        if (!As<IDragContainerTarget>(target)->CanAcceptContainers(drop))
            return false;
        As<IDragContainerTarget>(target)->AcceptContainers(drop);
        return true;
    }
};

/// Claims and shows the files with certain extensions.
struct TTestCreator : IContainerCreator {
    TTestCreator(std::string id, TStrings defaults) : Id(std::move(id)), Defaults(std::move(defaults)) {}

    TItemContainer CreateContainer(TNodeRequest& request) override {
        return New<TStdFileContainer>(TNodeInfo{.Model = request.ItemCreator->GetModelContainer(),
                                                .Project = request.ItemCreator->GetProject(),
                                                .Parent = request.Parent,
                                                .Ident = request.FileName,
                                                .DisplayName = Id + ":" + ExtractFileName(request.FileName)});
    }
    bool CanHandle(std::string_view) override { return false; }
    TStrings DefaultFor() override { return Defaults; }
    std::string GetContainerId() override { return Id; }

    std::string Id;
    TStrings Defaults;
};

}  // namespace tavrin
