#include "host/MainForm.h"
#include "host/menus/Menus.h"

namespace host {

void AddToolsMenu(TMainForm& form) {
    form.AddMenu("ToolsMenu", "&Tools");
}

}  // namespace host
