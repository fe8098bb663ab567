/*
 * Decides the order of a project's nodes in the tree and keeps it with the project. The manager
 * makes a sort order for a project on first request, starting from the application's settings, and
 * what the project's file holds then replaces them. The order hands out a comparison chosen by
 * sort type, or one by recorded positions when it is custom. Positions come from the project's
 * file or from the tree as it stands, and follow modules as they are added, removed and renamed.
 * The storage notifier drives loading, saving and closing, so InitProjectItemSort must run before
 * a project loads for its order to be read.
 */
#include "tavrin/project-manager/model/ProjectItemSort.h"

#include <algorithm>
#include <limits>
#include <ranges>
#include <unordered_map>

#include "base/Files.h"
#include "base/IniFile.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/ProjectFileStorage.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/RootMacros.h"

namespace tavrin {

namespace {

constexpr char SettingsSection[] = "ProjectManager";

/// By the static index; files then by `compare`, and then by their text.
TCompareItems CompareFiles(TCompareItems compare) {
    return [compare](const TSortItem& a, const TSortItem& b) {
        if (const int order = CompareStatic(a, b))
            return order;
        // A node that is not a file ties with everything of its static index and so keeps its
        // place. Such ties are not transitive: a folder ties with both a.txt and b.txt, though
        // a.txt goes before b.txt.
        if (a.FileName.empty() || b.FileName.empty())
            return 0;
        const int order = compare(a, b);
        return order != 0 ? order : CompareIStringObject(a, b);
    };
}

int CompareNames(const TSortItem& a, const TSortItem& b) {
    const int order = CompareStatic(a, b);
    // A file and a folder of the same index stay as they are; text orders two files or two virtual
    // folders.
    const bool alike = (!a.FileName.empty() && !b.FileName.empty()) || (a.IsVirtualFolder && b.IsVirtualFolder);
    return order == 0 && alike ? CompareIStringObject(a, b) : order;
}

int CompareTypes(const TSortItem& a, const TSortItem& b) {
    return CompareText(ExtractFileExt(a.FileName), ExtractFileExt(b.FileName));
}

int CompareDirectories(const TSortItem& a, const TSortItem& b) {
    return CompareText(ExtractFileDir(a.FileName), ExtractFileDir(b.FileName));
}

/// The newest first. It asks the disk once about each file.
class TCompareAges {
public:
    int operator()(const TSortItem& a, const TSortItem& b) {
        const TTimeStamp first = AgeOf(a.FileName), second = AgeOf(b.FileName);
        // With stamps 100 and 200 this gives 1 - 0 = 1, so the older first item goes after the
        // second; equal stamps give 0.
        return (first < second) - (second < first);
    }

private:
    // Remembering the age also keeps the answers consistent if a file is written during the sort.
    TTimeStamp AgeOf(const std::string& fileName) {
        auto [known, isNew] = FAges.try_emplace(fileName);
        return isNew ? known->second = FileAge(fileName) : known->second;
    }

    std::unordered_map<std::string, TTimeStamp> FAges;
};

// One project's order

class TProjectSortOrder : public IProjectSortOrder {
public:
    TProjectSortOrder(TBaseProject& project, TSortType type, bool autoSort)
        : FProject(&project), FSortType(type), FAutoSort(autoSort) {
        if (const auto events = Service<IProjectEvents>()) {
            events->EvProjectModuleAdded.Add(this, &TProjectSortOrder::ModuleAdded);
            events->EvProjectModuleRemoved.Add(this, &TProjectSortOrder::ModuleRemoved);
            events->EvProjectModuleRenamed.Add(this, &TProjectSortOrder::ModuleRenamed);
        }
    }

    bool BelongsTo(const TBaseProject* project) const { return FProject == project; }

    bool GetEnabled() override { return FEnabled; }
    void SetEnabled(bool enabled) override { FEnabled = enabled; }
    bool GetAutoSort() override { return FAutoSort; }
    TSortType GetSortType() override { return FSortType; }

    void SetAutoSort(bool value) override {
        if (value == FAutoSort)
            return;
        // Set before Persist, which reads it: when sorting is turned off, the order now shown is
        // recorded as the positions of the custom order; when it is turned on, the positions are
        // dropped. Either needs the project to have a node.
        FAutoSort = value;
        // While the old comparison holds: lists that were never shown are sorted by it.
        Persist();
        if (value)
            FEnabled = true;
        else
            FSortType = TSortType::Custom;
    }

    void SetSortType(TSortType type) override {
        if (type == FSortType)
            return;
        // Comes before the type changes, so that without automatic sorting the recorded positions
        // are those shown under the old type.
        Persist();
        FSortType = type;
        FEnabled = type != TSortType::Custom;
    }

    void ApplySort() override {
        if (auto sorter = Supports<IContainerSort>(ProjectNode()))
            sorter->Sort(FSortType);
    }

    TCompareItems GetCompareProc() override {
        // An empty function stands for no sorting; callers must test for it, as calling it throws
        // std::bad_function_call.
        if (!FEnabled)
            return {};
        switch (FSortType) {
            // Bound to this object without a counted reference, so the comparison must not be kept
            // once the project closes and its order is dropped.
            case TSortType::Custom: return std::bind_front(&TProjectSortOrder::ComparePositions, this);
            case TSortType::Name: return CompareNames;
            // A new TCompareAges each time, so the ages are read anew for the next comparison
            // function.
            case TSortType::Modified: return CompareFiles(TCompareAges());
            case TSortType::Type: return CompareFiles(CompareTypes);
            case TSortType::Path:
                return CurrentViewStyle() == TProjectManagerViewStyle::List ? CompareFiles(CompareDirectories)
                                                                            : CompareNames;
        }
        return {};
    }

    int GetPosition(const std::string& ident) override {
        auto found = FPositions.find(ident);
        return found == FPositions.end() ? std::numeric_limits<int>::max() : found->second;
    }

    void LoadFromNode(const Ref<IXMLNode>& node) override {
        ClearPositions();
        FAutoSort = TryStrToBool(node->Attribute("AutoSort")).value_or(FAutoSort);
        FSortType = TSortType{StrToIntDef(node->Attribute("SortType"), static_cast<int>(FSortType))};
        for (const auto& child : node->ChildNodes()) {
            // File paths are stored relative to the project and made full here, the form in which
            // positions are looked up.
            if (auto path = child->FindAttribute("Path"); path && SameText(child->NodeName(), "File"))
                Append(QualifyPath(FProject->GetFileName(), *path));
            else if (auto id = child->FindAttribute("ID"); id && SameText(child->NodeName(), "VirtualFolder"))
                Append(*id);
        }
        auto project = ProjectNode();
        if (auto sorter = Supports<IContainerSort>(project); sorter && !project->GetBuiltChildren().empty()) {
            sorter->ResortTree();
            ProjectManager->StructureChanged();
        }
    }

    void SaveToNode(const Ref<IXMLNode>& node) override {
        if (node) {
            node->SetAttribute("AutoSort", FAutoSort ? "-1" : "0");
            node->SetAttribute("SortType", std::to_string(static_cast<int>(FSortType)));
        }
        // Without a tree the stored positions are the only ones there are.
        auto project = ProjectNode();
        if (!project)
            return;
        // Listing may build and sort the tree, by the old positions.
        TItemContainers shown;
        // With automatic sorting the list stays empty, so the positions are cleared and no entries
        // are written.
        if (!FAutoSort)
            ListNodes(*project, shown);
        ClearPositions();
        if (node)
            node->Clear();
        for (const auto& item : shown)
            Record(item, node);
    }

private:
    Ref<ICustomProjectContainer> ProjectNode() const {
        return ProjectManager ? ProjectManager->FindProjectContainer(FProject.Get()) : nullptr;
    }

    // Lists each node before its children, so positions run through the whole tree: a virtual
    // folder gets 0, its two files 1 and 2, the next folder 3.
    static void ListNodes(IGraphLocation& parent, TItemContainers& nodes) {
        for (const auto& child : parent.GetChildren()) {
            nodes.push_back(As<ICustomProjectItemContainer>(child));
            ListNodes(*child, nodes);
        }
    }

    // Nodes of other kinds get no position and so compare as unrecorded ones. Without a section,
    // only the positions are taken.
    void Record(const TItemContainer& item, const Ref<IXMLNode>& section) {
        if (auto file = Supports<ICustomProjectFileItemContainer>(item)) {
            Append(file->GetFileName());
            if (section)
                section->AddChild("File")->SetAttribute(
                    "Path", StoredPath(MakeRelativeDir(FProject->GetFileName(), file->GetFileName())));
        } else if (Supports<IVirtualFolderContainer>(item)) {
            Append(item->GetIdent());
            if (section)
                section->AddChild("VirtualFolder")->SetAttribute("ID", item->GetIdent());
        }
    }

    // A repeated name keeps its first position but still uses up a number: A, B, A, C give A 0, B
    // 1 and C 3. Gaps do no harm, as only the order of the numbers counts.
    void Append(const std::string& ident) { FPositions.emplace(ident, FNextPosition++); }

    void ClearPositions() {
        FPositions.clear();
        FNextPosition = 0;
    }

    int ComparePositions(const TSortItem& a, const TSortItem& b) {
        int order = CompareStatic(a, b);
        // Files are recorded by file name but looked up by ident, so the two must agree. Positions
        // start at 0 and an unrecorded name counts as the largest int, so the difference does not
        // overflow: with a 32-bit int, position 3 against an unrecorded name is 3 - 2147483647 =
        // -2147483644, and the recorded one goes first. Two unrecorded ones give 0 and fall to
        // their text.
        if (order == 0)
            order = GetPosition(a.Node->GetIdent()) - GetPosition(b.Node->GetIdent());
        return order != 0 ? order : CompareIStringObject(a, b);
    }

    // Without a node, SaveToNode just renews the positions; the entries are written when the
    // storage calls ProjectSaving.
    void Persist() {
        FProject->GetProjectIntf()->MarkModified();
        Service<IOTAProjectFileStorage>()->AddNewSection(FProject->GetProjectIntf(), SortOrderSection, true);
        SaveToNode(nullptr);
    }

    // With automatic sorting no positions are kept; otherwise the new module goes behind all those
    // recorded so far.
    void ModuleAdded(TBaseProject* project, TCustomFileEntry& entry) {
        if (BelongsTo(project) && !FAutoSort)
            Append(entry.FileName());
    }

    void ModuleRemoved(TBaseProject* project, const std::string& fileName) {
        if (BelongsTo(project))
            FPositions.erase(fileName);
    }

    void ModuleRenamed(TBaseProject* project, const TModuleRename& rename) {
        if (auto old = FPositions.find(rename.FileName); BelongsTo(project) && old != FPositions.end()) {
            // Copied before the erase, which invalidates the iterator. The module keeps its place
            // under the new name.
            const int position = old->second;
            FPositions.erase(old);
            FPositions[rename.NewSourceName] = position;
        }
    }

    TWeak<TBaseProject> FProject;
    TSortType FSortType;
    bool FAutoSort;
    bool FEnabled = true;
    std::unordered_map<std::string, int> FPositions;
    int FNextPosition = 0;
};

// All of them

class TProjectSortOrderManager : public IProjectSortOrderManager, public IOTAProjectFileStorageNotifier {
public:
    Ref<IProjectSortOrder> GetSortOrder(const Ref<IInterface>& module) override {
        TBaseProject* project = ProjectOf(module);
        // Refusing a project that is being freed also keeps a late request from making a new order
        // after ProjectClosing has dropped the old one.
        if (!project || project->GetIsProjectGroup() || project->IsBeingFreed())
            return nullptr;
        for (const auto& order : FOrders)
            if (order->BelongsTo(project))
                return order;
        return FOrders.emplace_back(New<TProjectSortOrder>(*project, GetSortType(), GetAutoSort()));
    }

    TSortType GetSortType() override {
        return TSortType{AppIniFile().ReadInteger(SettingsSection, "SortType", static_cast<int>(TSortType::Name))};
    }
    void SetSortType(TSortType type) override {
        AppIniFile().WriteInteger(SettingsSection, "SortType", static_cast<int>(type));
    }
    bool GetAutoSort() override { return AppIniFile().ReadBool(SettingsSection, "AutoSort", true); }
    void SetAutoSort(bool value) override { AppIniFile().WriteBool(SettingsSection, "AutoSort", value); }

    void SetAllSortType(TSortType type) override {
        for (const auto& order : ListedOrders()) {
            // An order without automatic sorting stays a custom one.
            const TSortType kept = order->GetAutoSort() ? type : order->GetSortType();
            order->SetSortType(type);
            order->ApplySort();
            // For an automatic order this is the same type and does nothing. For a manual one,
            // SetSortType first records the positions of the tree just sorted and then goes back
            // to the kept type; so choosing Name once leaves a custom order that starts out by
            // name.
            order->SetSortType(kept);
        }
    }
    void SetAllAutoSort(bool value) override {
        for (const auto& order : ListedOrders())
            order->SetAutoSort(value);
    }

    std::string GetName() override { return SortOrderSection; }
    void CreatingProject(const Ref<IOTAModule>& project) override { GetSortOrder(project); }
    void ProjectLoaded(const Ref<IOTAModule>& project, const Ref<IXMLNode>& node) override {
        if (auto order = GetSortOrder(project))
            order->LoadFromNode(node);
    }
    void ProjectSaving(const Ref<IOTAModule>& project, const Ref<IXMLNode>& node) override {
        if (auto order = GetSortOrder(project))
            order->SaveToNode(node);
    }
    void ProjectClosing(const Ref<IOTAModule>& project) override {
        std::erase_if(FOrders, [&](const auto& order) { return order->BelongsTo(ProjectOf(project)); });
    }

private:
    std::vector<Ref<IProjectSortOrder>> ListedOrders() {
        std::vector<Ref<IProjectSortOrder>> orders;
        // Projects without a node are passed over, so the calls that change all orders leave
        // theirs as they were.
        for (TBaseProject* project : OpenProjects())
            if (ProjectManager && ProjectManager->FindProjectContainer(project))
                orders.push_back(GetSortOrder(project->GetProjectIntf()));
        return orders;
    }

    std::vector<Ref<TProjectSortOrder>> FOrders;
};

Ref<TProjectSortOrderManager> Manager;
TNotifierSlot<IOTAProjectFileStorage> StorageNotifier;

}  // namespace

Ref<IProjectSortOrderManager> ProjectSortOrderManager() {
    return Manager;
}

Ref<IProjectSortOrder> SortOrderOf(const Ref<IInterface>& project) {
    return Manager ? Manager->GetSortOrder(project) : nullptr;
}

TCompareItems CompareProcOf(const Ref<IInterface>& project) {
    auto order = SortOrderOf(project);
    // The default serves whatever has no order, such as a project group; a disabled order still
    // gives an empty function.
    return order ? order->GetCompareProc() : DefaultContainerCompareProc;
}

void InitProjectItemSort() {
    Manager = New<TProjectSortOrderManager>();
    StorageNotifier.Add(Service<IOTAProjectFileStorage>(), Manager);
}

void DoneProjectItemSort() {
    // The notifier goes first, so that the storage no longer calls a manager that is being let go.
    StorageNotifier.Remove();
    Manager = nullptr;
}

}  // namespace tavrin
