#include "host/MainForm.h"
#include "host/menus/Menus.h"
#include "plugin-api/Services.h"
#include "tavrin/workbench/help/HelpServices.h"

namespace host {

void AddHelpMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("HelpMenu", "&Help");
    // fpc's reference, when it is installed: its contents, from which the viewer's search finds a keyword.
    form.AddCommand(menu, {.Name = "HelpContents",
                           .Caption = "&Topics",
                           .Icon = "help-contents",
                           .Hint = "Free Pascal reference",
                           .Execute = [] { Service<tavrin::THelpServices>()->ShowPage({}); },
                           .Visible = [] { return Service<tavrin::THelpServices>() != nullptr; }});
    menu.AddSeparator("HelpProgGuideSeparater");
}

}  // namespace host
