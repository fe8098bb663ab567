#include "host/MainForm.h"
#include "host/menus/Menus.h"

namespace host {

void AddRunMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("RunMenu", "&Run");
    menu.AddSeparator("RunInspectSeparator");
}

}  // namespace host
