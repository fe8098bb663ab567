#pragma once

#include "base/Interfaces.h"
#include "ui/Menus.h"

namespace tavrin {

/// View > Debug Windows, which the debugger's views offer as `Service<IDebugWindowsMenu>()` while they exist. The
/// menu is made by whoever asks first, once the main window is there.
struct IDebugWindowsMenu : virtual IInterface {
    virtual TMenu& GetDebugWindowsMenu() = 0;
};

/// The debugger's windows: their desktop classes and procedures, and their items under View > Debug Windows.
void InitDebugViews();
void DoneDebugViews();

}  // namespace tavrin
