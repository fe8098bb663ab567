/*
 * Passes menu requests on to the registered extenders: ModifyCustomMenu lets managers insert
 * finished items, and ModifyMenu lets notifiers add menu objects to a list.
 */
#include "tavrin/project-manager/menus/ProjectMenuManager.h"

#include "tavrin/services/IDEServices.h"

namespace tavrin {

void TProjectMenuManager::UnRegisterProjectMenuManager(const Ref<IPMMIdentification>& manager) {
    FManagers.Remove(FManagers.IndexOf(manager));
}

void TProjectMenuManager::ModifyCustomMenu(TMenu& menu, QAction* before, std::string_view ident,
                                           const Ref<IInterface>& node) const {
    // A manager takes part here if it also implements IPMMCustomMenu and accepts the key for this
    // node; the others are passed over.
    for (const auto& manager : FManagers)
        if (auto custom = Supports<IPMMCustomMenu>(manager); custom && manager->CanModifyHandle(ident, node))
            custom->ModifyCustomMenu(ident, menu, before, node);
}

int TProjectMenuManager::AddMenuItemCreatorNotifier(const Ref<IOTAProjectMenuItemCreatorNotifier>& notifier) {
    return FNotifiers.Add(notifier);
}

void TProjectMenuManager::ModifyMenu(const Ref<IOTAProject>& project, TOTALocalMenus& menus, const TStrings& idents,
                                     bool multiSelect) const {
    for (const auto& notifier : FNotifiers)
        notifier->AddMenu(project, idents, menus, multiSelect);
}

namespace {

TOTAExtensionSlot ManagerSlot;

}  // namespace

void InitProjectMenuManager() {
    // The check keeps the manager already offered, and with it the registrations it holds;
    // replacing it would lose them.
    if (!ManagerSlot.Added())
        ManagerSlot.Add(New<TProjectMenuManager>());
}

void DoneProjectMenuManager() {
    ManagerSlot.Remove();
}

}  // namespace tavrin
