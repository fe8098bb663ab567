/*
 * Adds the Window menu to the form without any items.
 */
#include "host/MainForm.h"
#include "host/menus/Menus.h"

namespace host {

void AddWindowMenu(TMainForm& form) {
    form.AddMenu("WindowsMenu", "&Window");
}

}  // namespace host
