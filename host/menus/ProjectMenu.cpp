#include "host/MainForm.h"
#include "host/menus/Menus.h"

namespace host {

void AddProjectMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("ProjectMenu", "&Project");
    menu.AddSeparator("ProjectSeparator2");
}

}  // namespace host
