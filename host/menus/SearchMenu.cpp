/*
 * Fills the Search menu with commands that run on the top edit window. SearchCommand pairs a
 * member function of the window's event handler with the TValidSearchCommand that enables it, and
 * both are resolved when the item is used, so it follows the user from window to window.
 */
#include "host/MainForm.h"
#include "host/menus/Menus.h"
#include "tavrin/editor/CustomEditEventHandler.h"
#include "tavrin/editor/search/FindInFilesDialog.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"

namespace host {
namespace {

using namespace tavrin;
using THandler = TCustomEditEventHandler;

// `command` only governs Enabled and `run` only Execute; nothing checks that they belong together,
// so each caller must pass a matching pair.
TActionInfo SearchCommand(const char* name, const char* caption, const char* icon, TValidSearchCommand command,
                          void (THandler::*run)()) {
    return {.Name = name,
            .Caption = caption,
            .Icon = icon,
            .Execute =
                [run] {
                    // Returns a reference and so needs an open window, which Enabled has
                    // established through the pointer from FindTopEditWindow.
                    TEditWindow& window = GetTopEditWindow();
                    THandler& handler = window.GetEditEventHandler();
                    // The window is activated before the search starts in it.
                    window.ActivateForm(false);
                    (handler.*run)();
                },
            .Enabled =
                [command] {
                    // Null without an edit window; the order of the tests below keeps it from
                    // being used then.
                    TEditWindow* window = FindTopEditWindow();
                    return window && window->SelectedPage() &&
                           window->GetEditEventHandler().GetValidSearchCommands().Has(command);
                }};
}

}  // namespace

void AddSearchMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("SearchMenu", "&Search");
    form.AddCommand(menu, SearchCommand("SearchFind", "&Find...", "edit-find", scFind, &THandler::DoSearchFind));
    // Needs no edit window, so it bypasses SearchCommand and sets no Enabled.
    form.AddCommand(menu, {.Name = "SearchFileFind",
                           .Caption = "Fin&d in Files...",
                           .Icon = "edit-find-project",
                           .Execute = PerformFindInFiles});
    form.AddCommand(menu, SearchCommand("SearchReplace", "&Replace...", "edit-find-replace", scReplace,
                                        &THandler::DoSearchReplace));
    form.AddCommand(
        menu, SearchCommand("SearchAgain", "&Search Again", "go-down-search", scFindAgain, &THandler::DoSearchAgain));
    form.AddCommand(menu, SearchCommand("SearchIncrementalSearch", "&Incremental Search", "", scIncremental,
                                        &THandler::DoSearchIncremental));
    menu.AddSeparator("SearchGoToSeparator");
    form.AddCommand(
        menu, SearchCommand("SearchGoTo", "&Go to Line Number...", "go-jump", scGotoLine, &THandler::DoSearchGotoLine));
}

}  // namespace host
