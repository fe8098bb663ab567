#pragma once

#include "ui/Menus.h"

namespace tavrin {

/// View > Debug Windows, made by whoever asks first.
TMenu& DebugWindowsMenu();

/// The debugger's windows: their desktop classes and procedures, and their items under View > Debug Windows.
void InitDebugViews();
void DoneDebugViews();

}  // namespace tavrin
