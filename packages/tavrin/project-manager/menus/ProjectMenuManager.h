#pragma once

#include "base/NotifierList.h"
#include "plugin-api/ProjectMenus.h"
#include "plugin-api/Services.h"

class QAction;

inline namespace tessel {
class TMenu;
}

namespace tavrin {

struct IPMMIdentification : virtual IInterface {
    /// Whether it has something to add for that key: a container id, a kind such as "FileContainer", or an ident.
    virtual bool CanModifyHandle(std::string_view ident, const Ref<IInterface>& node) = 0;
};

struct IPMMCustomMenu : virtual IInterface {
    /// Inserts its items in front of `before`, or at the end if that is null.
    virtual void ModifyCustomMenu(std::string_view ident, TMenu& menu, QAction* before,
                                  const Ref<IInterface>& node) = 0;
};

/// Those who extend the project manager's menus: with finished items, or with menu objects. The project manager
/// offers it as `Service<TProjectMenuManager>()` from its start to its end.
class TProjectMenuManager : public virtual IInterface {
public:
    void RegisterProjectMenuManager(const Ref<IPMMIdentification>& manager) { FManagers.Add(manager); }
    void UnRegisterProjectMenuManager(const Ref<IPMMIdentification>& manager);
    void ModifyCustomMenu(TMenu& menu, QAction* before, std::string_view ident, const Ref<IInterface>& node) const;

    int AddMenuItemCreatorNotifier(const Ref<IOTAProjectMenuItemCreatorNotifier>& notifier);
    void RemoveMenuItemCreatorNotifier(int index) { FNotifiers.Remove(index); }
    void ModifyMenu(const Ref<IOTAProject>& project, TOTALocalMenus& menus, const TStrings& idents,
                    bool multiSelect) const;

private:
    TNotifierList<IPMMIdentification> FManagers;
    TNotifierList<IOTAProjectMenuItemCreatorNotifier> FNotifiers;
};

/// Offers a new manager; a second call does nothing.
void InitProjectMenuManager();
void DoneProjectMenuManager();

}  // namespace tavrin
