#include "sarvik/ProjectItems.h"

#include <ranges>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/source-model/project/ProjectUpdater.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/projects/project/CodeIProject.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/files/FileNames.h"

namespace sarvik {
namespace {

constexpr char MainSourceItem[] = "SarvikCompile", MainSourceInclude[] = "$(MainSource)";
constexpr char ConfigurationItem[] = "BuildConfiguration";

bool IsUsersOwn(const xml::TItemGroup& group, const xml::TItem& item) {
    const std::string& include = item.GetInclude();
    const bool computed = include.find_first_of("*?;") != include.npos || ContainsStr(include, "@(") ||
                          (ContainsStr(include, "$(") && include != MainSourceInclude);
    return computed || include.empty() || !group.GetCondition().empty() || !item.GetCondition().empty() ||
           !item.GetExclude().empty();
}

std::vector<xml::TItemGroup*> ItemGroupsOf(TBaseProject& project) {
    return As<IProjectNodeAccess>(project.GetMSProjectFile())->GetProjectNode().GetItemGroups();
}

std::string MetadataOf(const xml::TItem& item, std::string_view name) {
    const xml::TNode* node = item.FindFirstChild(name);
    return node ? node->GetValue() : "";
}

/// Whether such an item only mirrors the source, so that it goes when the source no longer names its file.
bool MirrorsSource(const xml::TItem& item) {
    return IndexText(item.GetName(), {"OrmicReference", "RcCompile"}) >= 0 ||
           (HasExtension(item.GetInclude(), ".pas") && !MetadataOf(item, "Exclude").empty());
}

void ReadSettings(TCustomFileEntry& entry, const xml::TItem& item, std::string_view projectFileName) {
    const bool namedBySource = AsUsesEntry(&entry);
    entry.BuildAction = item.GetName();
    entry.Metadata = {};
    for (const xml::TNode* metadata : item.Children())
        if (!namedBySource || IndexText(metadata->GetName(), {"Form", "DesignClass", "CoClasses"}) < 0)
            entry.Metadata.AddMetadata(metadata->GetName(), metadata->GetValue());
    entry.ReadMSB(projectFileName);
}

}  // namespace

TProjectItems::TProjectItems(TBaseSarvikProject& project) : FProject(&project) {}

TUsesList* TProjectItems::List() const {
    const auto updater = Supports<TPascalProjectUpdater>(FProject);
    return updater && FProject->GetMSProjectFile() ? &updater->ProjectManager().GetUsesList() : nullptr;
}

void TProjectItems::ReadProjectList() {
    TUsesList* list = List();
    if (!list)
        return;
    const std::string projectName = FProject->GetFileName();
    for (const xml::TItemGroup* group : ItemGroupsOf(*FProject)) {
        for (const xml::TItem* item : group->GetItems()) {
            if (IsUsersOwn(*group, *item) || IndexText(item->GetName(), {MainSourceItem, ConfigurationItem}) >= 0)
                continue;
            // A required package is named without a directory.
            const std::string fileName = HasExtension(item->GetInclude(), ".scp")
                                             ? item->GetInclude()
                                             : FindPathIgnoringCase(QualifyPath(projectName, item->GetInclude()));
            Ref entry = list->FindFileEntry(fileName);
            if (entry && entry->FileName() != fileName)
                entry = nullptr;
            if (!entry && !MirrorsSource(*item)) {
                entry = ContainerManager().CreateFileEntry(fileName, MetadataOf(*item, "ContainerId"),
                                                           FProject->GetProjectIntf().Get());
                list->Add(entry);
            }
            if (entry)
                ReadSettings(*entry, *item, projectName);
        }
    }
    NoteChanges(*list);
}

void TProjectItems::NoteChanges(const TUsesList& list) {
    TStrings files;
    for (const auto& entry : list.Entries())
        files.push_back(entry->FileName());
    // The updater's own changes are announced one by one.
    if (std::exchange(FKnownFiles, files) == files || FProject->InConstructor() ||
        As<TPascalProjectUpdater>(FProject)->ProjectManager().ProjectUpdating)
        return;
    Post(FProject.Get(), [project = FProject] {
        project->AttachToModules();
        project->RefreshProjectView();
    });
}

void TProjectItems::WriteProjectList() {
    const TUsesList* list = List();
    if (!list)
        return;
    std::set<std::string> usersOwn;
    for (xml::TItemGroup* group : ItemGroupsOf(*FProject)) {
        // From the last, so that the others need not move up each time.
        const auto items = group->GetItems();
        for (const xml::TItem* item : items | std::views::reverse) {
            if (IsUsersOwn(*group, *item))
                usersOwn.insert(item->GetInclude());
            else
                group->RemoveNode(item);
        }
    }

    IMSProjectFile& file = *FProject->GetMSProjectFile();
    const std::string projectName = FProject->GetFileName();
    file.SetGlobalProperty(MainSourceProperty, StoredPath(ExtractRelativePath(ExtractFilePath(projectName),
                                                                              FProject->GetMainSourceName())));
    if (!usersOwn.contains(MainSourceInclude)) {
        file.BeginWriteItem(MainSourceItem, MainSourceInclude);
        file.WriteMetadata(MainSourceProperty, MainSourceProperty);
        file.EndWriteItem();
    }
    for (const auto& entry : list->Entries())
        if (usersOwn.empty() || !usersOwn.contains(entry->GetWriteFileName(projectName)))
            entry->WriteItem(file, projectName);
    if (const auto configurations = ConfigurationsOf(FProject->GetProjectIntf()))
        configurations->SaveConfigurationItems();
}

}  // namespace sarvik
