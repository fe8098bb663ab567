#include "host/MainForm.h"
#include "host/menus/Menus.h"

namespace host {

void AddViewMenu(TMainForm& form) {
    form.AddMenu("ViewsMenu", "&View");
}

}  // namespace host
