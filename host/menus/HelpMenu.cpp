#include "host/MainForm.h"
#include "host/menus/Menus.h"

namespace host {

void AddHelpMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("HelpMenu", "&Help");
    menu.AddSeparator("HelpProgGuideSeparater");
}

}  // namespace host
