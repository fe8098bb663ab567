#pragma once

#include "plugin-api/DesignerCommands.h"

namespace pellam {

/// Makes the designer commands of the main menu (Align, Size, Scale, Tab Order, Creation Order, Lock Controls, Flip
/// Children) for the designer in front the menu's, unless they are already. One object serves for the process, made
/// on first use.
void ActivateDesignEnvironment();
/// Leaves no designer commands active, if they are still these.
void DeactivateDesignEnvironment();

}  // namespace pellam
