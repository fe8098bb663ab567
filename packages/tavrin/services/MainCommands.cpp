/*
 * Finds a command by name, first in the action list and then among the main menu's items, and
 * queries or runs it. Both callers answer false when the lookup gives null.
 */
#include "tavrin/services/MainCommands.h"

#include <QMenuBar>

#include "tavrin/services/IDEIntf.h"
#include "ui/Actions.h"
#include "ui/Menus.h"

namespace tavrin {

TAction* FindMainCommand(std::string_view name) {
    if (!QuorvelIDE)
        return nullptr;
    TAction* action = QuorvelIDE->GetActionList()->Find(name);
    return action ? action : dynamic_cast<TAction*>(FindMenuItem(QuorvelIDE->GetMainMenu(), name));
}

bool IsMainCommandEnabled(std::string_view name) {
    TAction* action = FindMainCommand(name);
    // Update runs first, so that isEnabled reflects the present state.
    if (action)
        action->Update();
    return action && action->isEnabled();
}

bool ExecuteMainCommand(std::string_view name) {
    TAction* action = FindMainCommand(name);
    return action && action->Execute();
}

}  // namespace tavrin
