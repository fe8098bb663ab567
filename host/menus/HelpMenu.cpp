#include "host/MainForm.h"
#include "host/menus/Menus.h"

namespace host {

void AddHelpMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("HelpMenu", "&Help");
    // TODO(services): the help services, which look a keyword up and, when several topics match, let the user pick
    // one through the help selector; Help > topics then goes through them.
    menu.AddSeparator("HelpProgGuideSeparater");
}

}  // namespace host
