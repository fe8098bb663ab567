#include "host/MainForm.h"
#include "host/menus/Menus.h"

namespace host {

void AddComponentMenu(TMainForm& form) {
    form.AddMenu("ComponentMenu", "&Component");
}

}  // namespace host
