#include "host/MainForm.h"
#include "host/menus/Menus.h"

namespace host {

/// The packages fill the menu; the separators set its groups, whatever order the packages come in: writing a
/// component and installing it, then templates, then the packages themselves.
void AddComponentMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("ComponentMenu", "&Component");
    menu.AddSeparator("ComponentN1");
    menu.AddSeparator("ComponentN2");
}

}  // namespace host
