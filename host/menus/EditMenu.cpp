#include "host/MainForm.h"
#include "host/menus/Menus.h"

namespace host {

void AddEditMenu(TMainForm& form) {
    form.AddMenu("EditMenu", "&Edit");
}

}  // namespace host
