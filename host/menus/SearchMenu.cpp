#include "host/MainForm.h"
#include "host/menus/Menus.h"

namespace host {

void AddSearchMenu(TMainForm& form) {
    form.AddMenu("SearchMenu", "&Search");
}

}  // namespace host
