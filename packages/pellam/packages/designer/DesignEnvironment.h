#pragma once

#include "plugin-api/DesignerCommands.h"

namespace pellam {

/// The designer commands of the main menu (Align, Size, Scale, Tab Order, Creation Order, Lock Controls, Flip
/// Children) for the designer in front. One for the process; made on first use.
Ref<IOTADesignerCommandNotifier> DesignEnvironment();
/// Makes it the menu's, unless it is already.
void ActivateDesignEnvironment();
/// Leaves no designer commands active, if they are still these.
void DeactivateDesignEnvironment();

}  // namespace pellam
