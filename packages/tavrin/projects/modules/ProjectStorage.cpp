/*
 * Keeps the notifiers that each look after one named section of a project file, and hands out the
 * nodes of such sections. Two notifiers of the IDE's own go in when the storage is made. One
 * carries a project's transaction lines both ways between the project and its node. The other only
 * writes: it sets down the files to check in when the project is saved.
 */
#include "tavrin/projects/modules/ProjectStorage.h"

#include <initializer_list>

#include "base/NotifierList.h"
#include "plugin-api/Modules.h"
#include "plugin-api/ProjectFileStorage.h"
#include "tavrin/projects/code/CheckinFiles.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/files/TransactionList.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/files/RootMacros.h"

namespace tavrin {
namespace {

class TProjectFileStorage : public IOTAProjectFileStorage {
public:
    /// The handlers of the IDE's own sections, which the storage keeps for its whole life: no index is kept for them.
    explicit TProjectFileStorage(std::initializer_list<Ref<IOTAProjectFileStorageNotifier>> own) {
        for (const auto& notifier : own)
            FNotifiers.Add(notifier);
    }

    Ref<IXMLNode> AddNewSection(const Ref<IOTAModule>& project, std::string_view name, bool local) override {
        return project ? AddAdditionalNode(*project, name, local) : nullptr;
    }
    Ref<IXMLNode> GetProjectStorageNode(const Ref<IOTAModule>& project, std::string_view name, bool local) override {
        // Qualified to reach the free function, as the bare name would find this method instead.
        return tavrin::GetProjectStorageNode(project.Get(), name, local);
    }

    int AddNotifier(Ref<IOTAProjectFileStorageNotifier> notifier) override {
        return FNotifiers.Add(std::move(notifier));
    }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    // Answers a list of its own, so a caller can walk it while notifiers are added or removed.
    std::vector<Ref<IOTAProjectFileStorageNotifier>> GetNotifiers() override { return FNotifiers.Items(); }

private:
    TNotifierList<IOTAProjectFileStorageNotifier> FNotifiers;
};

class TTransactionStorageHandler : public IOTAProjectFileStorageNotifier {
public:
    std::string GetName() override { return "Transactions"; }
    void CreatingProject(const Ref<IOTAModule>& project) override { AddAdditionalNode(*project, GetName(), true); }
    void ProjectClosing(const Ref<IOTAModule>&) override {}

    void ProjectLoaded(const Ref<IOTAModule>& project, const Ref<IXMLNode>& node) override {
        if (auto log = Supports<IProjectTransactionList>(project)) {
            // Emptied first, so that loading again replaces the log and does not lengthen it. The
            // text of each child then becomes one line, in the order of the nodes, whatever the
            // child is called.
            log->GetTransactionList().Clear();
            for (const auto& child : node->ChildNodes())
                log->GetTransactionList().Add(child->Text());
        }
    }
    void ProjectSaving(const Ref<IOTAModule>& project, const Ref<IXMLNode>& node) override {
        // The log is written whole each time, so the old children go first: lines A and B saved
        // twice must leave two children, not four.
        node->Clear();
        if (auto log = Supports<IProjectTransactionList>(project))
            for (const auto& line : log->GetTransactionList().GetItems())
                node->AddTextChild("Transaction", line);
    }
};

class TCheckinStorageHandler : public IOTAProjectFileStorageNotifier {
public:
    std::string GetName() override { return "CheckinList"; }
    void CreatingProject(const Ref<IOTAModule>&) override {}
    void ProjectClosing(const Ref<IOTAModule>&) override {}
    void ProjectLoaded(const Ref<IOTAModule>&, const Ref<IXMLNode>&) override {}

    void ProjectSaving(const Ref<IOTAModule>& project, const Ref<IXMLNode>& node) override {
        auto own = Supports<IProjectCheckinFiles>(project);
        // A project that keeps its own list is asked for it. For another one the list is made from
        // the project, which must then support ICustomProject, as the result of the cast is
        // dereferenced unchecked.
        const std::string files = own ? own->GetCheckinList() : CreateCheckinList(*As<ICustomProject>(project), {});
        if (!files.empty())
            node->SetText(MakeRelativeFileNamesText(project->GetFileName(), files));
    }
};

}  // namespace

Ref<IOTAProjectFileStorage> NewProjectFileStorage() {
    return New<TProjectFileStorage>(std::initializer_list<Ref<IOTAProjectFileStorageNotifier>>{
        New<TTransactionStorageHandler>(), New<TCheckinStorageHandler>()});
}

}  // namespace tavrin
