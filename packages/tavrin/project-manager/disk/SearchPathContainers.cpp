/*
 * Shows a list of directories as a category of the tree, with the files and subdirectories under
 * each. Children are built when first asked for; after that an update compares the wanted names
 * with the existing nodes, drops those that no longer hold, refreshes the kept ones and adds the
 * rest. It passes from the category down through the directories already read. A manager turns
 * file events and the show setting into a mark that the category is out of date, and clears it
 * when the category is shown or hidden.
 */
#include "tavrin/project-manager/disk/SearchPathContainers.h"

#include <algorithm>

#include "base/Files.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/disk/DirectoryScan.h"
#include "tavrin/project-manager/disk/FileSysContainers.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/ContainerItemHash.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/RootMacros.h"

namespace tavrin {

namespace {

constexpr int MaxSubdirectories = 1000;

std::string FileNameOf(const TItemContainer& node) {
    return As<ICustomProjectFileItemContainer>(node)->GetFileName();
}

/// Removes the children that `keep` declines, and brings the others up to date.
void KeepChildren(TStdContainer& parent, const std::function<bool(const TItemContainer&)>& keep) {
    // Runs from the back, so a removal doesn't shift the indexes still to come. `keep` must be
    // asked just once for each child, because the callers strike the child's name off their list
    // of missing names in it.
    for (int index = static_cast<int>(parent.GetBuiltChildren().size()) - 1; index >= 0; --index)
        if (!keep(parent.GetBuiltChildren()[index]))
            parent.RemoveChild(index);
    for (const auto& child : parent.GetBuiltChildren()) {
        // The path has to be expanded first, because a directory's update reads the disk at the
        // expanded path.
        if (auto path = Supports<IExpandedPathNamedItem>(child))
            path->ExpandPathName();
        if (auto below = Supports<IReconcileChildren>(child))
            below->ReconcileChildren();
    }
}

}  // namespace

// TFileSysPathsCategory

TGraphLocations TFileSysPathsCategory::GetChildren() {
    if (!FChildren)
        ReconcileChildren();
    return TStdContainerCategory::GetChildren();
}

void TFileSysPathsCategory::ReconcileChildren() {
    if (!FChildren)
        FChildren.emplace();
    const TStrings paths = GetPaths();
    // A multiset lets a path that is listed twice have two nodes. With paths a, b, a and nodes a,
    // c, the node c goes and a stays, which leaves a and b missing; the loop then adds a and b,
    // and the second a finds nothing left to extract.
    std::multiset<std::string> missing(paths.begin(), paths.end());
    KeepChildren(*this, [&](const TItemContainer& child) { return !missing.extract(FileNameOf(child)).empty(); });
    for (const auto& path : paths)
        if (missing.extract(path))
            AddChild(CreatePathContainer(path));

    // Equal paths share the place of the first: for a, b, a both nodes of a get 0 and b gets 1.
    for (const auto& child : *FChildren)
        if (auto placed = Supports<IContainerPosition>(child))
            placed->SetContainerPosition(static_cast<int>(std::ranges::find(paths, FileNameOf(child)) - paths.begin()));
    FSorted = false;
}

TCompareItems TFileSysPathsCategory::GetCompareProc() {
    return [](const TSortItem& a, const TSortItem& b) {
        auto first = Supports<IContainerPosition>(a.Node), second = Supports<IContainerPosition>(b.Node);
        return first && second ? first->GetContainerPosition() - second->GetContainerPosition() : 0;
    };
}

// TFileSysExpandedPathContainer

TFileSysExpandedPathContainer::TFileSysExpandedPathContainer(const TNodeInfo& info) : TStdContainer(info) {
    if (FDisplayName.empty())
        FDisplayName = FIdent;
    // During construction an override in a derived class is not reached, and the qualified name
    // makes that plain.
    TFileSysExpandedPathContainer::ExpandPathName();
}

void TFileSysExpandedPathContainer::ExpandPathName() {
    auto project = CustomProject();
    FExpandedPathName =
        ExcludeTrailingPathDelimiter(QualifyPath(project ? project->GetFileName() : "", ExpandRootMacro(FIdent)));
}

void TFileSysExpandedPathContainer::SetFileName(const std::string& fileName) {
    // The node leaves the hash while FIdent still holds the old name, and enters it again once the
    // new one is set.
    RemoveFromItemHash(this);
    FIdent = fileName;
    AddToItemHash(this);
    ExpandPathName();
    FModelContainer->ItemChanged(this);
}

// TFileSysPathFilesContainer

int TFileSysPathFilesContainer::GetOverlayIndex() {
    return DirectoryExists(GetPathName()) ? -1 : piNotExistOverlay;
}

bool TFileSysPathFilesContainer::HasChildren() {
    if (FChildren)
        return !FChildren->empty();
    // Looks at the disk without making nodes, so asking this doesn't turn an unread directory into
    // a read one.
    return (GetShowSubdirectories() && HasSubdirectory(GetPathName())) ||
           HasMatchingFile(GetPathName(), SplitList(GetFileMasks()));
}

TGraphLocations TFileSysPathFilesContainer::GetChildren() {
    if (!FChildren) {
        // Set before reading, so an empty directory also counts as read and isn't searched again
        // at each call.
        FChildren.emplace();
        ReadDirectory();
    }
    return TFileSysExpandedPathContainer::GetChildren();
}

void TFileSysPathFilesContainer::ReconcileChildren() {
    // A directory whose children were never asked for isn't read here, which keeps an update from
    // loading the whole tree.
    if (FChildren && DirectoryExists(GetPathName()))
        ReadDirectory();
    else
        FreeReference();
}

void TFileSysPathFilesContainer::ReadDirectory() {
    const std::string path = GetPathName();
    // What has no node yet, and whether it is a directory.
    std::map<std::string, bool> missing;
    if (GetShowSubdirectories())
        for (const auto& name : FindSubdirectoriesInDirectory(path, path, MaxSubdirectories, false))
            missing[name] = true;
    for (const auto& name : ListDirectoryFiles(path, SplitList(GetFileMasks())))
        missing[name] = false;

    // With a and b on disk and nodes for b and c, c is removed, b is kept and struck off, and a
    // alone gets a new node.
    KeepChildren(*this, [&](const TItemContainer& child) { return missing.erase(FileNameOf(child)) > 0; });
    for (const auto& [name, isDirectory] : missing) {
        const TNodeInfo info{.Model = FModelContainer.Lock(),
                             .Project = FProject,
                             .Parent = this,
                             .Ident = name,
                             .DisplayName = ExtractFileName(name),
                             .ImageIndex = isDirectory ? piClosedFolder : piBlankFile};
        AddChild(isDirectory ? CreateDirectoryContainer(info) : CreateFileContainer(info));
    }
    // A file may have been renamed.
    FSorted = false;
}

TItemContainer TFileSysPathFilesContainer::CreateFileContainer(const TNodeInfo& info) {
    return New<TFileSysFileContainer>(info);
}

TItemContainer TFileSysPathFilesContainer::CreateDirectoryContainer(const TNodeInfo& info) {
    // The new node uses this class's own masks and settings. A derived class that overrides
    // GetFileMasks or GetShowSubdirectories must override this too if they are to hold further
    // down.
    return New<TFileSysPathFilesContainer>(info);
}

// TFileSysPathsContainerManager

TFileSysPathsContainerManager::TFileSysPathsContainerManager(TGetProjectCategories getProjectCategories)
    : FGetProjectCategories(std::move(getProjectCategories)) {
    if (const auto events = Service<IProjectEvents>())
        events->EvProjectModuleRenamed.Add(this, &TFileSysPathsContainerManager::FilesChanged);
    if (const auto events = Service<IModuleEvents>()) {
        events->EvModuleSaved.Add(this, &TFileSysPathsContainerManager::FilesChanged);
        events->EvFileRenamed.Add(this, &TFileSysPathsContainerManager::FilesChanged);
    }
}

void TFileSysPathsContainerManager::FilesChanged() {
    if (FShowPaths)
        SetShowPathsUpdateNeeded(true);
}

void TFileSysPathsContainerManager::SetShowPaths(bool value) {
    // Setting the value it already has does nothing. Hiding needs an update as much as showing
    // does.
    if (std::exchange(FShowPaths, value) != value)
        SetShowPathsUpdateNeeded(true);
}

void TFileSysPathsContainerManager::SetShowPathsUpdateNeeded(bool value) {
    FShowPathsUpdateNeeded = value;
    if (value && ProjectManager)
        ProjectManager->StructureChanged();
}

void TFileSysPathsContainerManager::ShowAndReconcileCategory(const Ref<IContainerCategory>& category,
                                                             const Ref<IContainerCategory>& newCategory) {
    FShowPathsUpdateNeeded = false;
    const Ref<IProjectCategories> categories = FGetProjectCategories();
    if (FShowPaths && category) {
        categories->ShowCategory(category);
        As<IReconcileChildren>(category)->ReconcileChildren();
    } else if (FShowPaths) {
        // A new category isn't reconciled here; a TFileSysPathsCategory does that itself when its
        // children are first asked for.
        categories->AddContainerCategory(newCategory);
        categories->ShowCategory(newCategory);
    } else if (category) {
        categories->HideCategory(category);
    }
    // Drops a mark that was set while the calls above ran.
    FShowPathsUpdateNeeded = false;
}

}  // namespace tavrin
