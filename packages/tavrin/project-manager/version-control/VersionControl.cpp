#include "tavrin/project-manager/version-control/VersionControl.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/NotifierList.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/VersionControl.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tavrin/project-manager/menus/LocalMenus.h"
#include "tavrin/project-manager/menus/MenuObjects.h"
#include "tavrin/project-manager/menus/ProjectMenuManager.h"
#include "tavrin/project-manager/version-control/VersionControlSelectDlg.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {

namespace {

constexpr char AddVerb[] = "AddVersionControl";

TNotifierList<IOTAVersionControlNotifier> Systems;
TOTAExtensionSlot ServiceSlot;
int MenuNotifierIndex = -1;
TEventBase::THandlerId DestroyingHook = 0;

class TVersionControlServices : public IOTAVersionControlServices, public IEditorVersionControl {
public:
    int AddNotifier(Ref<IOTAVersionControlNotifier> notifier) override { return Systems.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override {
        Systems.Remove(index);
        // The menus let go of the system's commands, the project manager's local menu among them.
        FSystemRemoved.Send();
    }
    int GetCount() override { return Systems.SlotCount(); }
    Ref<IOTAVersionControlNotifier> GetItem(int index) override { return Systems.At(index); }

    bool Manages(const std::string& fileName) override { return SupportedVersionControl(fileName) > 0; }
    void AddCommands(TMenu& menu, const std::string& fileName) override { BuildVersionControlSubMenu(menu, fileName); }
    TEvent<>& SystemRemoved() override { return FSystemRemoved; }

private:
    TEvent<> FSystemRemoved;
};

/// Answers whether any system manages what the identifiers name.
bool AddSystemMenus(const Ref<IOTAProject>& project, const TStrings& idents, TOTALocalMenus& menus, bool multiSelect) {
    bool managed = false;
    for (const auto& system : Systems) {
        if (!system->IsFileManaged(project, idents))
            continue;
        managed = true;
        system->ProjectManagerMenu(project, idents, menus, multiSelect);
    }
    return managed;
}

class TVersionMenuNotifier : public IOTAProjectMenuItemCreatorNotifier {
public:
    void AddMenu(const Ref<IOTAProject>& project, const TStrings& idents, TOTALocalMenus& menus,
                 bool multiSelect) override {
        if (!project || Systems.Empty() || AddSystemMenus(project, idents, menus, multiSelect))
            return;
        if (std::ranges::count(idents, "ProjectContainer") || std::ranges::count(idents, "ProjectGroupContainer")) {
            AddSeparator(menus, 7000000);
            menus.push_back(
                New<TIDEProjectManagerMenuObject>(TMenuObjectInfo{"Add to Version Control", AddVerb, 7000100}));
        }
    }
};

/// Stands for a file where a command expects a node.
class TFakeContainer : public IPathNamedItem {
public:
    explicit TFakeContainer(std::string fileName) : FFileName(std::move(fileName)) {}
    std::string GetPathName() override { return FFileName; }

private:
    std::string FFileName;
};

template <class I>
std::vector<Ref<I>> SystemsWith() {
    std::vector<Ref<I>> found;
    for (const auto& system : Systems)
        if (auto wanted = Supports<I>(system))
            found.push_back(wanted);
    return found;
}

/// Asks only when there are several. Nothing when there is none, or the user cancels.
template <class I>
Ref<I> ChooseSystem() {
    const auto systems = SystemsWith<I>();
    if (systems.size() < 2)
        return systems.empty() ? nullptr : systems.front();
    TStrings names;
    for (const auto& system : systems)
        names.push_back(system->GetDisplayName());
    const auto chosen = SelectVersionControlSystem(names);
    return chosen ? systems.at(*chosen) : nullptr;
}

void OpenCheckedOut(const std::optional<std::string>& fileName) {
    if (fileName && FileExists(*fileName))
        Service<IOTAModuleServices>()->OpenModule(*fileName);
}

}  // namespace

void HandleVersionControl(std::string_view verb, const Ref<IOTAProject>& project) {
    if (auto system = verb == AddVerb ? ChooseSystem<IOTAVersionControlNotifier>() : nullptr)
        system->AddNewProject(project);
}

bool CanOpenFromRepository() {
    return !SystemsWith<IOTAVersionControlCheckout>().empty();
}

void DoOpenFromRepository() {
    if (auto system = ChooseSystem<IOTAVersionControlCheckout>())
        OpenCheckedOut(system->CheckoutProject());
}

void DoOpenFromRepositoryWithConnection(std::string_view systemName, std::string_view connection) {
    for (const auto& system : SystemsWith<IOTAVersionControlCheckout>())
        if (SameText(system->GetName(), systemName))
            OpenCheckedOut(system->CheckoutProjectWithConnection(connection));
}

int SupportedVersionControl(const std::string& fileName) {
    int count = 0;
    for (const auto& system : Systems)
        if (system->IsFileManaged({}, {fileName}) && ++count == 2)
            break;
    return count;
}

void BuildVersionControlSubMenu(TMenu& menu, const std::string& fileName) {
    for (const auto& system : Systems) {
        if (!system->IsFileManaged({}, {fileName}))
            continue;
        TOTALocalMenus menus;
        system->ProjectManagerMenu({}, {fileName}, menus, false);
        CreateProjectManagerMenu(menu, std::move(menus), {New<TFakeContainer>(fileName)});
    }
}

void InitVersionControl() {
    ServiceSlot.Add(New<TVersionControlServices>());
    if (const auto creators = Service<TProjectMenuManager>())
        MenuNotifierIndex = creators->AddMenuItemCreatorNotifier(New<TVersionMenuNotifier>());
    if (const auto services = Service<IIDEServicesEvents>())
        DestroyingHook = services->EvDestroying.Add([] {
            for (const auto& system : Systems)
                Guarded([&] { system->Destroyed(); });
        });
}

void DoneVersionControl() {
    if (const auto services = Service<IIDEServicesEvents>())
        services->EvDestroying.Remove(DestroyingHook);
    if (const auto creators = Service<TProjectMenuManager>())
        creators->RemoveMenuItemCreatorNotifier(std::exchange(MenuNotifierIndex, -1));
    ServiceSlot.Remove();
    Systems.Clear();
}

}  // namespace tavrin
