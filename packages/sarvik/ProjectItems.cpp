#include "sarvik/ProjectItems.h"

#include <ranges>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/source-model/project/ProjectUpdater.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"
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

TMSItem ItemOf(const xml::TItem& item) {
    TMSItem result{item.GetName(), item.GetInclude()};
    for (const xml::TNode* metadata : item.Children())
        result.Metadata.push_back({metadata->GetName(), metadata->GetValue()});
    return result;
}

/// Whether the two hold the same items, each kind of item in the same order: references have a group of their own.
bool SameItems(std::vector<TMSItem> a, std::vector<TMSItem> b) {
    if (a.size() != b.size())
        return false;
    const auto reference = [](const TMSItem& item) { return SameText(item.Name, "Reference"); };
    std::ranges::stable_partition(a, reference);
    std::ranges::stable_partition(b, reference);
    return std::ranges::equal(a, b, [](const TMSItem& x, const TMSItem& y) {
        return x.Name == y.Name && x.Include == y.Include && x.Metadata == y.Metadata;
    });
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
    IMSProjectFile& file = *FProject->GetMSProjectFile();
    const std::string projectName = FProject->GetFileName();
    file.SetGlobalProperty(MainSourceProperty, StoredPath(ExtractRelativePath(ExtractFilePath(projectName),
                                                                              FProject->GetMainSourceName())));
    std::set<std::string> usersOwn;
    std::vector<TMSItem> kept;
    for (const xml::TItemGroup* group : ItemGroupsOf(*FProject))
        for (const xml::TItem* item : group->GetItems())
            if (IsUsersOwn(*group, *item))
                usersOwn.insert(item->GetInclude());
            else if (item->GetName() != ConfigurationItem)
                kept.push_back(ItemOf(*item));

    // Most writes find the list as it was: the items are then left alone, which with many files saves much of the
    // time. The configurations are few and always written anew.
    const auto wanted = ProjectCreate(projectName);
    WriteItems(*wanted, *list, usersOwn);
    std::vector<TMSItem> written;
    for (const xml::TItemGroup* group : As<IProjectNodeAccess>(wanted)->GetProjectNode().GetItemGroups())
        for (const xml::TItem* item : group->GetItems())
            written.push_back(ItemOf(*item));
    const bool same = SameItems(std::move(kept), std::move(written));

    for (xml::TItemGroup* group : ItemGroupsOf(*FProject)) {
        // From the last, so that the others need not move up each time.
        const auto items = group->GetItems();
        for (const xml::TItem* item : items | std::views::reverse)
            if (!IsUsersOwn(*group, *item) && (!same || item->GetName() == ConfigurationItem))
                group->RemoveNode(item);
    }
    if (!same)
        WriteItems(file, *list, usersOwn);
    if (const auto configurations = ConfigurationsOf(FProject->GetProjectIntf()))
        configurations->SaveConfigurationItems();
}

void TProjectItems::WriteItems(IMSProjectFile& file, const TUsesList& list, const std::set<std::string>& usersOwn) {
    const std::string projectName = FProject->GetFileName();
    if (!usersOwn.contains(MainSourceInclude)) {
        file.BeginWriteItem(MainSourceItem, MainSourceInclude);
        file.WriteMetadata(MainSourceProperty, MainSourceProperty);
        file.EndWriteItem();
    }
    for (const auto& entry : list.Entries())
        if (usersOwn.empty() || !usersOwn.contains(entry->GetWriteFileName(projectName)))
            entry->WriteItem(file, projectName);
}

}  // namespace sarvik
