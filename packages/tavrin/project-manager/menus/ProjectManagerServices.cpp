/*
 * Gives plug-ins access to the project manager's selection and menus through one shared instance.
 * Menu creators are kept in that instance, which is itself registered with TProjectMenuManager and
 * is called back through ModifyCustomMenu; menu item creators are passed straight on to
 * TProjectMenuManager. The instance is made when the IDE's services report their creation. It is
 * dropped when they are destroyed or when DoneProjectManagerServices runs, whichever comes first.
 */
#include "tavrin/project-manager/menus/ProjectManagerServices.h"

#include <QAction>

#include "base/NotifierList.h"
#include "plugin-api/Projects.h"
#include "tavrin/project-manager/menus/ProjectMenuManager.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tavrin/projects/documents/NodeIntf.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

class TProjectManagerServices : public IOTAProjectManager, public IPMMIdentification, public IPMMCustomMenu {
public:
    int AddMenuCreatorNotifier(Ref<IOTAProjectMenuCreatorNotifier> notifier) override {
        return FMenuCreators.Add(std::move(notifier));
    }
    void RemoveMenuCreatorNotifier(int index) override { FMenuCreators.Remove(index); }
    int AddMenuItemCreatorNotifier(Ref<IOTAProjectMenuItemCreatorNotifier> notifier) override {
        const auto creators = Service<TProjectMenuManager>();
        // The index counts in TProjectMenuManager's list, not in FMenuCreators, so it must go back
        // to RemoveMenuItemCreatorNotifier. Without a manager the result is -1.
        return creators ? creators->AddMenuItemCreatorNotifier(notifier) : -1;
    }
    void RemoveMenuItemCreatorNotifier(int index) override {
        if (const auto creators = Service<TProjectMenuManager>())
            creators->RemoveMenuItemCreatorNotifier(index);
    }
    Ref<IOTAProject> GetCurrentSelection(std::string& ident) override;

    /// Every key may concern one of the menu creators; they are asked one by one.
    bool CanModifyHandle(std::string_view, const Ref<IInterface>&) override { return true; }
    void ModifyCustomMenu(std::string_view ident, TMenu& menu, QAction* before, const Ref<IInterface>&) override;

private:
    TNotifierList<IOTAProjectMenuCreatorNotifier> FMenuCreators;
};

// The ident and the project are found independently. A selected file can set `ident` and still
// give null, and a node without an ident leaves the caller's string as it was.
Ref<IOTAProject> TProjectManagerServices::GetCurrentSelection(std::string& ident) {
    const auto selected = GetActiveContainer();
    if (auto item = Supports<ICustomProjectItemContainer>(selected))
        ident = item->GetIdent();
    if (auto project = Supports<ICustomProjectContainer>(selected))
        return Supports<IOTAProject>(project->GetProjectGroupProject());
    return nullptr;
}

void TProjectManagerServices::ModifyCustomMenu(std::string_view ident, TMenu& menu, QAction* before,
                                               const Ref<IInterface>&) {
    for (const auto& creator : FMenuCreators) {
        if (!creator->CanHandle(ident))
            continue;
        if (QAction* item = creator->AddMenu(ident)) {
            // QMenu does not take ownership of an inserted action, so the parent is set to have
            // the item deleted along with the menu.
            item->setParent(&menu);
            // Inserting in front of the same action keeps the items in the order in which the
            // creators are visited.
            menu.insertAction(before, item);
        }
    }
}

Ref<TProjectManagerServices> Instance;
TOTAExtensionSlot ExtensionSlot;
TEventBase::THandlerId CreatedHandler;

void EndService() {
    // Both the destroying event and DoneProjectManagerServices lead here. The exchange makes the
    // second call do nothing, while `ending` keeps the object alive until it is unregistered.
    if (auto ending = std::exchange(Instance, nullptr)) {
        if (const auto creators = Service<TProjectMenuManager>())
            creators->UnRegisterProjectMenuManager(ending);
        ExtensionSlot.Remove();
    }
}

}  // namespace

void InitProjectManagerServices() {
    if (const auto services = Service<IIDEServicesEvents>())
        CreatedHandler = services->EvCreated.Add([] {
            Instance = New<TProjectManagerServices>();
            ExtensionSlot.Add(Instance);
            if (const auto creators = Service<TProjectMenuManager>())
                creators->RegisterProjectMenuManager(Instance);
            Service<IIDEServicesEvents>()->EvDestroying.Add(Instance.Get(), EndService);
        });
}

void DoneProjectManagerServices() {
    // Removed first, so that a later creation event cannot make a new instance after the end.
    if (const auto services = Service<IIDEServicesEvents>())
        services->EvCreated.Remove(CreatedHandler);
    EndService();
}

}  // namespace tavrin
