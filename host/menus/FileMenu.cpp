#include "host/MainForm.h"
#include "host/menus/Menus.h"

namespace host {

void AddFileMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("FileMenu", "&File");
    menu.AddSeparator("FileExitSeparator");
    form.AddCommand(menu, {.Name = "FileExit", .Caption = "E&xit", .Icon = "application-exit", .Execute = [&form] {
                               form.close();
                           }});
}

}  // namespace host
