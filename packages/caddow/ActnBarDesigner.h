#pragma once

#include <string_view>

#include "base/Interfaces.h"
#include "plugin-api/DesignIntf.h"

/// What action bars ask of the form designer while they are designed: to make, edit and select actions and items,
/// and to say that the form changed. One serves the IDE while the package is loaded; it follows the designers, so
/// that it always acts on the one last opened or whose selection last changed.
namespace caddow {

struct IActionBarDesigner : virtual IInterface {
    /// A new action of the class on the served designer's root; null without a served designer.
    virtual Ref<IDesignComponent> CreateAction(std::string_view actionClass) = 0;
    /// Runs the action's component editor.
    virtual void EditAction(const Ref<IDesignComponent>& action) = 0;
    virtual void Modified(const Ref<IDesignComponent>& actionBar) = 0;
    /// The menu bar whose menu is open; other bars are ignored.
    virtual void SetActiveMenu(const Ref<IDesignComponent>& menu) = 0;
    /// The non-empty entries become the served designer's selection.
    virtual void SetItemSelection(const TDesignSelection& items) = 0;
    virtual void SetSelection(const Ref<IDesignComponent>& item) = 0;
};

/// Null while the package is not loaded.
Ref<IActionBarDesigner> ActionBarDesigner();
void InstallActionBarDesigner();
void UninstallActionBarDesigner();

/// The designer that the action-bar designer serves; null when none.
Ref<IDesigner> ServedDesigner();
/// The menu bar whose menu is open in the designer; null when none.
Ref<IDesignComponent> ActiveMenu();

}  // namespace caddow
