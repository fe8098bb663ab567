#include "sarvik/ProjectItems.h"

#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <ranges>

#include "base/Files.h"
#include "base/FolderListings.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/source-model/project/ProjectUpdater.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/files/FileNames.h"

namespace sarvik {

/// An item of a project file as the list's read takes it, made as the file was read ahead off the main thread. It
/// stands for the item only while the item is as it was read.
struct TItemReadAhead {
    const xml::TItem* Item;
    std::string Name, Include;
    int Children;
    bool InConditionalGroup;
    /// Whether the list's read passes it over: an item of the user's own, the main source or a configuration.
    bool PassedOver;
    /// A required package, named without a directory; and whether the item only mirrors the source.
    bool Required, MirrorsSource;
    /// Its full name, and that name as the disk spells it, which is looked for when no entry has the first.
    std::string FileName, OnDisk;
    std::string ContainerId;
    /// All of its metadata, and whether some of them are what the source says of a unit that it names.
    TMetadata Metadata;
    bool HasSourcesMetadata;
};

/// The items of a project file, read ahead in their order.
class TItemsReadAhead {
public:
    explicit TItemsReadAhead(const xml::TProjectNode& project) : Project(&project) {}

    const xml::TProjectNode* const Project;
    std::vector<TItemReadAhead> Items;

    /// What was read of the item, if it is the next one and as it was read; each is handed out once.
    TItemReadAhead* Take(const xml::TItemGroup& group, const xml::TItem& item) {
        if (FNext >= Items.size())
            return nullptr;
        TItemReadAhead& read = Items[FNext];
        if (read.Item != &item || read.Name != item.GetName() || read.Include != item.GetInclude() ||
            read.Children != item.GetCount() || read.InConditionalGroup != !group.GetCondition().empty() ||
            item.GetIsModified())
            return nullptr;
        ++FNext;
        return &read;
    }

private:
    size_t FNext = 0;
};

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

/// Whether the list's read passes the item over: the user's own, the main source or a configuration.
bool IsPassedOver(const xml::TItemGroup& group, const xml::TItem& item) {
    return IsUsersOwn(group, item) || IndexText(item.GetName(), {MainSourceItem, ConfigurationItem}) >= 0;
}

/// Whether it names a required package, which is named without a directory.
bool IsRequired(const xml::TItem& item) {
    return HasExtension(item.GetInclude(), ".scp");
}

/// What the source says of a unit that it names, which its item's metadata do not override.
bool IsSourcesMetadata(const xml::TNode& metadata) {
    return IndexText(metadata.GetName(), {"Form", "DesignClass", "CoClasses"}) >= 0;
}

/// The item's metadata, read ahead where `ahead` holds them.
void ReadSettings(TCustomFileEntry& entry, const xml::TItem& item, std::string_view projectFileName,
                  TItemReadAhead* ahead) {
    const bool namedBySource = AsUsesEntry(&entry);
    entry.BuildAction = item.GetName();
    if (ahead && !(namedBySource && ahead->HasSourcesMetadata)) {
        entry.Metadata = std::move(ahead->Metadata);
    } else {
        entry.Metadata = {};
        for (const xml::TNode* metadata : item.Children())
            if (!namedBySource || !IsSourcesMetadata(*metadata))
                entry.Metadata.AddMetadata(metadata->GetName(), metadata->GetValue());
    }
    entry.ReadMSB(projectFileName);
}

/// The full names of the project's items, each folder that they name qualified once: a package's thousands of items
/// lie in few folders. A name that qualifying could change otherwise than by its folder is qualified whole.
class TQualifiedByFolder {
public:
    explicit TQualifiedByFolder(std::string projectFileName) : FProjectFileName(std::move(projectFileName)) {}

    std::string operator()(std::string_view include) {
        const size_t slash = include.find_last_of("/\\");
        const std::string_view folder = include.substr(0, slash == include.npos ? 0 : slash + 1);
        const std::string_view name = include.substr(folder.size());
        if (name.empty() || name == "." || name == ".." || include.find_first_of("$%") != include.npos)
            return QualifyPath(FProjectFileName, include);
        auto known = FFolders.find(folder);
        if (known == FFolders.end()) {
            std::string probe = QualifyPath(FProjectFileName, Concat({folder, "a"}));
            if (!probe.ends_with("/a"))
                return QualifyPath(FProjectFileName, include);
            probe.pop_back();
            known = FFolders.emplace(std::string(folder), std::move(probe)).first;
        }
        return Concat({known->second, name});
    }

private:
    std::string FProjectFileName;
    std::map<std::string, std::string, std::less<>> FFolders;
};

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

/// Thrown by TItemComparer when an entry writes more than items, which the full write then serves.
struct EBeyondItems {};
/// Thrown by TItemComparer at the first item that differs from the project file's.
struct EItemsDiffer {};

}  // namespace

/// The items of a project file, in their order, for a compare with those that a list writes: references have a group
/// of their own, and are compared in their own order. It names the project file's items; it copies none.
class TKeptItems {
public:
    void Add(const xml::TItem& item) {
        (SameText(item.GetName(), "Reference") ? FReferences : FOthers).push_back(&item);
    }
    /// The one that an item of that name is compared with next, or null when all of its kind were.
    const xml::TItem* Next(std::string_view name) {
        const bool reference = SameText(name, "Reference");
        const auto& items = reference ? FReferences : FOthers;
        size_t& next = reference ? FNextReference : FNextOther;
        return next < items.size() ? items[next++] : nullptr;
    }
    bool AllCompared() const { return FNextReference == FReferences.size() && FNextOther == FOthers.size(); }
    /// Copies of them all, references first.
    std::vector<TMSItem> Copies() const {
        std::vector<TMSItem> copies;
        for (const auto* items : {&FReferences, &FOthers})
            for (const xml::TItem* item : *items)
                copies.push_back(ItemOf(*item));
        return copies;
    }

private:
    std::vector<const xml::TItem*> FReferences, FOthers;
    size_t FNextReference = 0, FNextOther = 0;
};

namespace {

/// Compares the items that the list's entries write, as a project file would hold them, with those of the project
/// file, as they come and without building a project file or copying either: at each write of the list, most often
/// the same as before, the tree of a node for each item and each of its metadata, and then copies of both sides'
/// strings, were the most of the time a Make with nothing changed held the window in a large project.
class TItemComparer final : public IMSProjectFile {
public:
    explicit TItemComparer(TKeptItems& kept) : FKept(kept) {}

    void BeginWriteItem(std::string_view name, std::string_view include) override {
        FItem = FKept.Next(name);
        if (!FItem || FItem->GetName() != name || FItem->GetInclude() != include)
            throw EItemsDiffer{};
        FMetadata = 0;
    }
    void WriteMetadata(std::string_view name, std::string_view value) override {
        if (!FItem)
            BeyondItems();
        if (FMetadata >= FItem->GetCount())
            throw EItemsDiffer{};
        const xml::TNode* metadata = FItem->GetNode(FMetadata++);
        if (metadata->GetName() != name || metadata->GetValue() != value)
            throw EItemsDiffer{};
    }
    void EndWriteItem() override {
        // A writer that ends its item as it unwinds from the compare's own throw ends it here without a word.
        if (std::uncaught_exceptions() > 0) {
            FItem = nullptr;
            return;
        }
        if (FItem && FMetadata != FItem->GetCount())
            throw EItemsDiffer{};
        FItem = nullptr;
    }

    void SetFileName(std::string_view) override { BeyondItems(); }
    std::string GetXml() const override { BeyondItems(); }
    bool GetModified() const override { BeyondItems(); }
    void SaveToFile(std::string_view) override { BeyondItems(); }
    void Reload() override { BeyondItems(); }
    void ResetProject() override { BeyondItems(); }
    void PreserveProject() override { BeyondItems(); }
    void RestoreProject() override { BeyondItems(); }
    void DiscardPreserved() override { BeyondItems(); }
    void RebuildTree() override { BeyondItems(); }
    std::string GetPersonality() override { BeyondItems(); }
    void SetPersonality(std::string_view) override { BeyondItems(); }
    std::string GetPersonalityVersion() override { BeyondItems(); }
    void SetPersonalityVersion(std::string_view) override { BeyondItems(); }
    std::string GetProjectType() override { BeyondItems(); }
    void SetProjectType(std::string_view) override { BeyondItems(); }
    std::string GetPersonalityXml() override { BeyondItems(); }
    void SetPersonalityXml(std::string_view) override { BeyondItems(); }
    TGuid GetProjectGuid() override { BeyondItems(); }
    void SetProjectGuid(const TGuid&) override { BeyondItems(); }
    std::vector<TMSItem> ReadItems() const override { BeyondItems(); }
    void ClearItemGroups() override { BeyondItems(); }
    std::vector<TMSProperty> ReadPropertyGroup(std::string_view) const override { BeyondItems(); }
    std::vector<TMSProperty> ReadGroupProperty(std::string_view, std::string_view) const override { BeyondItems(); }
    TStrings GetPropertyNames(std::string_view) const override { BeyondItems(); }
    std::vector<TMSProperty> ReadPropertyInAllGroups(std::string_view) const override { BeyondItems(); }
    std::vector<TMSProperty> ReadGlobalProperty(std::string_view) const override { BeyondItems(); }
    TMSProperty GetGlobalProperty(std::string_view) const override { BeyondItems(); }
    bool HasUnconditionalProperty(std::string_view) const override { BeyondItems(); }
    TStrings GetConditions() const override { BeyondItems(); }
    void BeginWritePropertyGroup(std::string_view) override { BeyondItems(); }
    void WriteProperty(std::string_view, std::string_view, bool, std::string_view) override { BeyondItems(); }
    void EndWritePropertyGroup() override { BeyondItems(); }
    void SetGlobalProperty(std::string_view, std::string_view, bool, std::string_view) override { BeyondItems(); }
    void SetPropertyAfterImports(std::string_view, std::string_view, std::string_view) override { BeyondItems(); }
    void RemoveProperty(std::string_view, std::string_view) override { BeyondItems(); }
    void ClearPropertyGroup(std::string_view) override { BeyondItems(); }
    void RemovePropertyGroup(std::string_view) override { BeyondItems(); }
    bool HasImport(std::string_view) const override { BeyondItems(); }
    void AddImport(std::string_view, std::string_view) override { BeyondItems(); }
    void EnsureImport(std::string_view, std::string_view) override { BeyondItems(); }
    void InsertImport(std::string_view, int, std::string_view) override { BeyondItems(); }
    int RemoveImport(std::string_view) override { BeyondItems(); }
    void RemoveImports() override { BeyondItems(); }
    std::vector<TMSTarget> ReadTargets() const override { BeyondItems(); }
    std::string GetTargetNames() const override { BeyondItems(); }
    void RemoveTarget(std::string_view) override { BeyondItems(); }
    void BeginWriteTarget(std::string_view, std::string_view) override { BeyondItems(); }
    void BeginWriteTask(std::string_view) override { BeyondItems(); }
    void WriteTaskParameter(std::string_view, std::string_view) override { BeyondItems(); }
    void WriteTaskCondition(std::string_view) override { BeyondItems(); }
    void EndWriteTask() override { BeyondItems(); }
    void EndWriteTarget() override { BeyondItems(); }
    bool Build(std::string_view, std::string_view, TMSBuildVerbosity) override { BeyondItems(); }
    std::string QueryInterop(std::string_view) override { BeyondItems(); }
    void PrepareBackgroundBuild() override { BeyondItems(); }
    void ReleaseBackgroundBuild() override { BeyondItems(); }

private:
    [[noreturn]] static void BeyondItems() { throw EBeyondItems{}; }

    TKeptItems& FKept;
    /// The project file's item that the one being written is compared with, and its metadata compared so far.
    const xml::TItem* FItem = nullptr;
    int FMetadata = 0;
};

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
    // The items of a large package lie in few folders: each is listed once, where each item's path was looked at.
    TFolderListings folders;
    TQualifiedByFolder qualified(projectName);
    // The items were written in the order of the list's entries: the one after the entry that the last item named
    // is tried first, where each of a package's thousands of names was looked up in the list's index.
    size_t next = 0;
    const auto find = [&](const std::string& name) {
        if (const TFileEntries& entries = list->Entries(); next < entries.size() && entries[next]->FileName() == name)
            return entries[next++].Get();
        return list->FindFileEntry(name);
    };
    // The source's parse has just found the files that it names on the disk, each under the name that the disk's
    // look-up gives it, which it would give again: only the items that the source does not name are looked up, and
    // the entry of each is found once.
    const auto entryOf = [&](const xml::TItem& item, const TItemReadAhead* ahead,
                             std::string& fileName) -> Ref<TCustomFileEntry> {
        // A required package is named without a directory.
        const bool required = ahead ? ahead->Required : IsRequired(item);
        fileName = ahead ? ahead->FileName : required ? item.GetInclude() : qualified(item.GetInclude());
        TCustomFileEntry* entry = find(fileName);
        if (!required && (!entry || entry->FileName() != fileName)) {
            fileName = ahead ? ahead->OnDisk : folders.FindPathIgnoringCase(fileName);
            entry = find(fileName);
        }
        return entry && entry->FileName() == fileName ? entry : nullptr;
    };
    // A large project file's items were read as the file was read ahead, off the main thread, as they were then.
    const auto& tree = As<IProjectNodeAccess>(FProject->GetMSProjectFile())->GetProjectNode();
    const std::shared_ptr<TItemsReadAhead> ahead = TakeItemsReadAhead(tree);
    const TWritingItems reading(FProject->GetProjectIntf().Get());
    std::string fileName;
    for (const xml::TItemGroup* group : tree.GetItemGroups()) {
        for (const xml::TItem* item : group->GetItems()) {
            TItemReadAhead* read = ahead ? ahead->Take(*group, *item) : nullptr;
            if (read ? read->PassedOver : IsPassedOver(*group, *item))
                continue;
            Ref entry = entryOf(*item, read, fileName);
            if (!entry && !(read ? read->MirrorsSource : MirrorsSource(*item))) {
                entry = ContainerManager().CreateFileEntry(fileName,
                                                           read ? read->ContainerId : MetadataOf(*item, "ContainerId"),
                                                           FProject->GetProjectIntf().Get());
                list->Add(entry);
            }
            if (entry)
                ReadSettings(*entry, *item, projectName, read);
        }
    }
    NoteChanges(*list);
}

void TProjectItems::NoteChanges(const TUsesList& list) {
    // Of a package's thousands of units that its source names plainly, the thread that read it ahead hashed the names.
    const TKnownFiles files{.Count = list.Entries().size(), .Names = list.NamesHash()};
    // The updater's own changes are announced one by one.
    if (std::exchange(FKnownFiles, files) == files || FProject->InConstructor() ||
        As<TPascalProjectUpdater>(FProject)->ProjectManager().ProjectUpdating)
        return;
    Post(FProject.Get(), [project = FProject] {
        project->Members().AttachToModules();
        project->Nodes().RefreshProjectView();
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
    TKeptItems kept, keptConfigurations;
    for (const xml::TItemGroup* group : ItemGroupsOf(*FProject))
        for (const xml::TItem* item : group->GetItems())
            if (IsUsersOwn(*group, *item))
                usersOwn.insert(item->GetInclude());
            else
                (item->GetName() == ConfigurationItem ? keptConfigurations : kept).Add(*item);

    // Most writes find the list as it was: the items are then left alone, which with many files saves much of the
    // time, and so are the configurations where they are as they were. Otherwise the configurations are written anew
    // after the items, as the file has always had them.
    const auto configurations = ConfigurationsOf(FProject->GetProjectIntf());
    const bool same = WritesTheSameItems(*list, usersOwn, kept);
    const bool sameConfigurations =
        same && (configurations ? WritesTheSameConfigurations(*configurations, keptConfigurations)
                                : keptConfigurations.AllCompared());
    // A tree left as it was keeps the project file's bytes as they were saved: a save or a build that finds nothing
    // changed need not make them again.
    if (sameConfigurations)
        return;

    for (xml::TItemGroup* group : ItemGroupsOf(*FProject)) {
        // From the last, so that the others need not move up each time.
        const auto items = group->GetItems();
        for (const xml::TItem* item : items | std::views::reverse)
            if (!IsUsersOwn(*group, *item) && (!same || item->GetName() == ConfigurationItem))
                group->RemoveNode(item);
    }
    if (!same)
        WriteItems(file, *list, usersOwn);
    if (configurations)
        configurations->SaveConfigurationItems(file);
}

bool TProjectItems::WritesTheSameConfigurations(IProjectBuildConfigurations& configurations, TKeptItems& kept) {
    try {
        const auto comparer = New<TItemComparer>(kept);
        configurations.SaveConfigurationItems(*comparer);
        return kept.AllCompared();
    } catch (const EItemsDiffer&) {
        return false;
    } catch (const EBeyondItems&) {
        return false;
    }
}

bool TProjectItems::WritesTheSameItems(const TUsesList& list, const std::set<std::string>& usersOwn, TKeptItems& kept) {
    try {
        const auto comparer = New<TItemComparer>(kept);
        WriteItems(*comparer, list, usersOwn);
        return kept.AllCompared();
    } catch (const EItemsDiffer&) {
        return false;
    } catch (const EBeyondItems&) {
        // An entry of a plug-in's kind writes more than its item: a project file takes that down.
        const auto wanted = ProjectCreate(FProject->GetFileName());
        WriteItems(*wanted, list, usersOwn);
        std::vector<TMSItem> written;
        for (const xml::TItemGroup* group : As<IProjectNodeAccess>(wanted)->GetProjectNode().GetItemGroups())
            for (const xml::TItem* item : group->GetItems())
                written.push_back(ItemOf(*item));
        return SameItems(kept.Copies(), std::move(written));
    }
}

void TProjectItems::WriteItems(IMSProjectFile& file, const TUsesList& list, const std::set<std::string>& usersOwn) {
    const std::string projectName = FProject->GetFileName();
    const TWritingItems writing(FProject->GetProjectIntf().Get());
    if (!usersOwn.contains(MainSourceInclude)) {
        file.BeginWriteItem(MainSourceItem, MainSourceInclude);
        file.WriteMetadata(MainSourceProperty, MainSourceProperty);
        file.EndWriteItem();
    }
    for (const auto& entry : list.Entries())
        if (usersOwn.empty() || !usersOwn.contains(entry->GetWriteFileName(projectName)))
            entry->WriteItem(file, projectName);
}

namespace {

/// Those read ahead that an opening holds, by whichever thread read them: a worker adds, the main thread takes.
std::mutex ItemsAheadLock;
std::vector<std::weak_ptr<TItemsReadAhead>> ItemsAhead;

/// Items between two looks at the progress.
constexpr size_t ItemsPerProgress = 4096;

}  // namespace

std::shared_ptr<const void> ReadItemsAhead(std::string_view fileName, const xml::TProjectNode& project,
                                           const std::function<bool(double done)>& progress) {
    auto ahead = std::make_shared<TItemsReadAhead>(project);
    TFolderListings folders;
    TQualifiedByFolder qualified{std::string(fileName)};
    std::vector<std::pair<const xml::TItemGroup*, std::vector<xml::TItem*>>> groups;
    size_t count = 0;
    for (const xml::TItemGroup* group : project.GetItemGroups())
        count += groups.emplace_back(group, group->GetItems()).second.size();
    ahead->Items.reserve(count);
    for (const auto& [group, items] : groups) {
        for (const xml::TItem* item : items) {
            if (ahead->Items.size() % ItemsPerProgress == ItemsPerProgress - 1 &&
                !progress(static_cast<double>(ahead->Items.size()) / static_cast<double>(count)))
                return nullptr;
            TItemReadAhead& read =
                ahead->Items.emplace_back(TItemReadAhead{.Item = item,
                                                         .Name = item->GetName(),
                                                         .Include = item->GetInclude(),
                                                         .Children = item->GetCount(),
                                                         .InConditionalGroup = !group->GetCondition().empty(),
                                                         .PassedOver = IsPassedOver(*group, *item),
                                                         .Required = IsRequired(*item),
                                                         .MirrorsSource = MirrorsSource(*item),
                                                         .ContainerId = MetadataOf(*item, "ContainerId"),
                                                         .HasSourcesMetadata = false});
            if (read.PassedOver)
                continue;
            if (read.Required) {
                read.FileName = read.Include;
            } else {
                read.FileName = qualified(read.Include);
                read.OnDisk = folders.FindPathIgnoringCase(read.FileName);
            }
            for (const xml::TNode* metadata : item->Children()) {
                read.Metadata.AddMetadata(metadata->GetName(), metadata->GetValue());
                read.HasSourcesMetadata |= IsSourcesMetadata(*metadata);
            }
        }
    }
    const std::scoped_lock locked(ItemsAheadLock);
    std::erase_if(ItemsAhead, [](const auto& each) { return each.expired(); });
    ItemsAhead.push_back(ahead);
    return ahead;
}

std::shared_ptr<TItemsReadAhead> TakeItemsReadAhead(const xml::TProjectNode& project) {
    const std::scoped_lock locked(ItemsAheadLock);
    for (auto each = ItemsAhead.begin(); each != ItemsAhead.end(); ++each)
        if (auto held = each->lock(); held && held->Project == &project) {
            ItemsAhead.erase(each);
            return held;
        }
    return nullptr;
}

void InitProjectItems() {
    SetProjectFilesReadiedAhead(
        [](std::string_view fileName, const xml::TProjectNode& project,
           const std::function<bool(double done)>& progress) { return ReadItemsAhead(fileName, project, progress); });
}

void DoneProjectItems() {
    SetProjectFilesReadiedAhead(nullptr);
}

}  // namespace sarvik
