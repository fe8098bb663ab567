#include "host/MainForm.h"
#include "host/menus/Menus.h"
#include "tavrin/workbench/help/HelpServices.h"

namespace host {

void AddHelpMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("HelpMenu", "&Help");
    // fpc's reference, when it is installed: its contents, from which the viewer's search finds a keyword.
    form.AddCommand(menu, {.Name = "HelpContents",
                           .Caption = "&Topics",
                           .Icon = "help-contents",
                           .Hint = "Free Pascal reference",
                           .Execute = [] { tavrin::IDEHelpServices()->ShowPage({}); },
                           .Visible = [] { return tavrin::IDEHelpServices() != nullptr; }});
    menu.AddSeparator("HelpProgGuideSeparater");
}

}  // namespace host
