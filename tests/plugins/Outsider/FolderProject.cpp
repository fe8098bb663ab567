/*
 * Implements a project type for .fproj files whose tree mirrors the "src" directory beside the
 * project file. The open handler creates the project, the project supplies its tree node, and the
 * node fills itself from disk. Folder commands are traced, while deleting and renaming touch the
 * disk only when OUTSIDER_MOVE_FOLDERS is set. InitFolderProjects also subscribes to folder events
 * to trace them, and DoneFolderProjects undoes both registrations.
 */
#include <utility>

#include "base/Files.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/disk/FileSysContainers.h"
#include "tavrin/project-manager/disk/SearchPathContainers.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/project-manager/opening/ProjectWelcomeIntf.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/services/files/FileNames.h"
#include "tests/plugins/Outsider/Outsider.h"
#include "tests/plugins/Trace.h"

namespace outsider {
namespace {

using namespace tavrin;

class TSourcesNode : public TFileSysPathFilesContainer {
public:
    using TFileSysPathFilesContainer::TFileSysPathFilesContainer;
    std::string GetFileMasks() override { return "*.pas; *.inc"; }
};

// Offers one node for each path listed in OUTSIDER_PATHS, each showing only the files that
// TSourcesNode's masks let through.
class TPathsCategory : public TFileSysPathsCategory {
public:
    using TFileSysPathsCategory::TFileSysPathsCategory;
    TStrings GetPaths() override { return SplitList(GetEnvironmentVariable("OUTSIDER_PATHS")); }
    Ref<ICustomProjectFileItemContainer> CreatePathContainer(const std::string& path) override {
        return New<TSourcesNode>(TNodeInfo{.Model = FModelContainer.Lock(), .Project = FProject, .Ident = path});
    }
};

// Adds the node for a path and, for a directory, those of its whole subtree. For "src" holding
// A.pas and sub/B.pas, src gets a leaf A.pas and a folder sub, which gets the leaf B.pas. The
// parent must support both IContainerProject and IChildManager.
void AddDiskNode(const Ref<IGraphLocation>& parent, const std::string& name) {
    const TNodeInfo info{
        .Model = ProjectManager, .Project = As<IContainerProject>(parent)->GetProject(), .Ident = name};
    // Whatever is not an existing directory becomes a leaf, even a path that is not on disk.
    if (!DirectoryExists(name))
        return As<IChildManager>(parent)->AddChild(New<TFileSysFileContainer>(info));
    auto folder = New<TFileSysFolderContainer>(info);
    As<IChildManager>(parent)->AddChild(folder);
    for (const auto& entry : ListDirectory(name))
        AddDiskNode(folder, JoinPath(name, entry.Name));
}

class TProjectNode : public TStdProjectContainer, public ICreateProjectChildren {
public:
    using TStdProjectContainer::TStdProjectContainer;

    // Holds without a look at the disk, because CreateChildren adds a node for "src" in any case.
    bool HasChildren() override { return true; }
    void CreateChildren() override {
        AddDiskNode(this, JoinPath(ExtractFileDir(FFileName), "src"));
        // Only records whether the category is wanted; ReconcileChildren brings the tree into
        // line.
        FPaths.SetShowPaths(!GetEnvironmentVariable("OUTSIDER_PATHS").empty());
    }
    void ReconcileChildren(bool) override {
        if (!FPaths.GetShowPathsUpdateNeeded())
            return;
        TNodeInfo info = ChildInfo(this, "Paths", -1);
        info.DisplayName = info.Ident;
        // Hands over the category now in the tree, if there is one, together with a new one under
        // the same Ident.
        FPaths.ShowAndReconcileCategory(Supports<IContainerCategory>(FindCategory(info.Ident)),
                                        New<TPathsCategory>(info, ""));
    }

private:
    // The manager asks for the node through a callable, since a Ref kept in the node's own member
    // would keep the node alive.
    TFileSysPathsContainerManager FPaths{[this] { return Ref<IProjectCategories>(this); }};
};

class TFolderProject : public TCustomProject, public IProjectFolderManager, public IProjectWelcomePageOptions {
public:
    explicit TFolderProject(const std::string& fileName) : TCustomProject({.FileName = fileName}) {}

    // Names are compared exactly as they were added, without folding case or resolving paths.
    TCustomFileEntry* FindFileEntry(std::string_view fileName) override {
        auto found = FEntries.find(std::string(fileName));
        return found == FEntries.end() ? nullptr : found->second.Get();
    }
    bool FileInProject(std::string_view fileName) override { return FindFileEntry(fileName); }
    // Goes by the file name, not by the identity of the entry.
    bool ContainsFileEntry(const TCustomFileEntry* entry) override { return FileInProject(entry->FileName()); }
    TDocModule* OpenModule(std::string_view, bool) override { return nullptr; }
    void AddProjectModule() override {}
    void RemoveProjectModule() override {}
    bool SupportsInterface(TInterfaceQuery& query) override {
        return query.Wants<IProjectFolderManager>() && query.Ask(this);
    }
    bool PromptForSave() override { return false; }
    bool GetModified() override { return false; }
    Ref<ICustomProjectContainer> GetProjectContainer(const Ref<IModelContainer>& model) override {
        return New<TProjectNode>(model, GetFileName());
    }

    // Adding a name again replaces its entry but adds no second node. The node of the parent
    // directory must already be in the tree, as the new one hangs below it.
    bool AddProjectFile(std::string_view fileName, std::string_view) override {
        Note("add", fileName);
        FEntries[std::string(fileName)] = New<TCustomFileEntry>(fileName, "", GetProjectIntf().Get());
        if (!ProjectManager->FindContainer(fileName))
            AddDiskNode(ProjectManager->FindContainer(ExtractFileDir(fileName)), std::string(fileName));
        return true;
    }
    // A folder takes the same path as a file; AddDiskNode tells them apart by what is on disk.
    void AddFolder(const std::string& folder) override { AddProjectFile(folder, {}); }
    void DeleteFolder(const std::string& folder, bool prompt) override {
        // The prompt flag shows only in the trace, as a question mark; nobody is asked.
        Note(prompt ? "delete?" : "delete", folder);
        if (OnDisk())
            DeleteTree(folder);
    }
    bool RemoveFolder(const std::string& folder, bool prompt) override {
        Note(prompt ? "remove?" : "remove", folder);
        // Forgets the entry but leaves the disk alone; false means that no entry had this name.
        return FEntries.erase(folder) > 0;
    }
    void RenameFolder(const std::string& folder, const std::string& newName) override {
        Note("rename", folder + ">" + Short(newName));
        if (OnDisk())
            RenameFile(folder, QualifyPath(folder, newName));
    }
    void AddFilesToFolder(const std::string& folder) override { Note("pick", folder); }
    // Notes the first file alone, so the list must not be empty.
    void DropFilesOnFolder(const std::string&, const TStrings& files) override { Note("drop", files.front()); }

    bool GetOpenAsWelcomePage(std::string_view) override { return true; }
    std::string GetWelcomePageFile() override { return GetEnvironmentVariable("OUTSIDER_WELCOME"); }
    TDocModule* GetWelcomePageModule() override { return FWelcomePage.Get(); }
    void SetWelcomePageModule(TDocModule* module) override { FWelcomePage = module; }
    void DisplayProject() override { Trace(OpenProjectWelcomePage(*this) ? "welcomed" : "plain"); }

private:
    // Read at each call, so a change to the variable takes effect at once.
    static bool OnDisk() { return !GetEnvironmentVariable("OUTSIDER_MOVE_FOLDERS").empty(); }
    std::string Short(std::string_view name) { return ReplaceStr(name, ExtractFilePath(GetFileName()), ""); }
    /// As "verb:name@folder path".
    void Note(std::string_view verb, std::string_view name) {
        // With the project in /p, adding /p/src/x.pas while the folder path is /p/src traces
        // "add:src/x.pas@src"; without a folder path the "@" is left out.
        const std::string folder = GetProjectIntf()->GetFolderPath();
        Trace(Concat({verb, ":", Short(name), folder.empty() ? "" : "@", Short(folder)}));
    }

    std::map<std::string, Ref<TCustomFileEntry>> FEntries;
    // Weak, so the project does not keep the page's module alive.
    TWeak<TDocModule> FWelcomePage;
};

// The one static instance is registered by address, so it must be unregistered before the library
// goes.
class THandler : public TFileOpenHandler {
    void GetFilters(TFilterList& list, bool) override { list.AddFilter("Folders|*.fproj", 0, this, true); }
    bool CanOpen(int, const std::string& fileName) override { return HasExtension(fileName, ".fproj"); }
    TDocModule* FileOpen(int, const std::string& fileName, bool) override {
        return NewModule<TFolderProject>(fileName);
    }
} Handler;

}  // namespace

/// From "src" on.
std::string InSources(std::string_view name) {
    // Takes the last match: "/p/src/a/src/b.pas" gives "src/b.pas". A name without "/src/" stays
    // whole.
    const size_t at = name.rfind("/src/");
    return std::string(at == name.npos ? name : name.substr(at + 1));
}

/// What the folder handlers below hear.
Ref<IModuleEvents> ModuleEvents;
// Meaningful only while ModuleEvents is set.
TEventBase::THandlerId FolderRenamed, FolderDeleted;

void InitFolderProjects() {
    // Registered before the events are looked up, so projects open even where that service is
    // absent.
    RegisterOpenHandler(&Handler);
    if (!(ModuleEvents = Service<IModuleEvents>()))
        return;
    FolderRenamed =
        ModuleEvents->EvFolderRenamed.Add([](TObject*, const std::string& oldName, const std::string& newName) {
            Trace("heard-rename:" + InSources(oldName) + ">" + InSources(newName));
        });
    FolderDeleted = ModuleEvents->EvFolderDeleted.Add(
        [](TObject*, const std::string& name) { Trace("heard-delete:" + InSources(name)); });
}

void DoneFolderProjects() {
    // The exchange empties ModuleEvents, so a second call does not remove the same handlers twice.
    if (const auto events = std::exchange(ModuleEvents, nullptr)) {
        events->EvFolderDeleted.Remove(FolderDeleted);
        events->EvFolderRenamed.Remove(FolderRenamed);
    }
    UnregisterOpenHandler(&Handler);
}

}  // namespace outsider
