/*
 * Fills the Tools menu with commands that open the configuration dialogs, then has LoadTransfer
 * add the user's own tools. Only Options does more than open a dialog: it first has background
 * compilation stopped and saves afterwards.
 */
#include "host/MainForm.h"
#include "host/menus/Menus.h"
#include "tavrin/build/tools/CustomToolsDlg.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/repository/dialogs/RepositConfigDlg.h"
#include "tavrin/repository/dialogs/TemplateLibsDlg.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/workbench/options/EnvironmentFile.h"
#include "tavrin/workbench/tools/TransDlg.h"
#include "tavrin/workbench/tools/Transfer.h"

namespace host {

void AddToolsMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("ToolsMenu", "&Tools");
    form.AddCommand(menu, {.Name = "ToolsOptions", .Caption = "&Options...", .Icon = "configure", .Execute = [] {
                               // Once a build in the background has stopped, which the user is asked first.
                               static const bool waiter = false;
                               // The dialog is handed over as a callback, so code written after
                               // this call could not count on its having been shown. `waiter` is
                               // static so that its address outlives the click and is the same at
                               // every click.
                               tavrin::CancelBackgroundCompileThen(
                                   [] {
                                       // Saves only when Edit() returns true; otherwise
                                       // SaveEnvOptions is not called.
                                       if (tavrin::EnvironmentOptions().Edit())
                                           tavrin::SaveEnvOptions();
                                   },
                                   &waiter, true);
                           }});
    form.AddCommand(
        menu, {.Name = "ToolsRepository", .Caption = "&Repository...", .Execute = [] { tavrin::EditRepository(); }});
    form.AddCommand(menu, {.Name = "ToolsTemplateLibraries",
                           .Caption = "Template &Libraries...",
                           .Execute = tavrin::GalTemplateLibsDialog});
    form.AddCommand(menu, {.Name = "CustomTools",
                           .Caption = "&Build Tools...",
                           .Icon = "run-build-configure",
                           .Hint = "Define Custom Build Tools",
                           .Execute = tavrin::ShowCustomToolsDialog});
    // The user's own tools follow this item.
    form.AddCommand(
        menu, {.Name = "ToolsTools", .Caption = "Configure &Tools...", .Execute = [] { tavrin::EditTransferItems(); }});
    // Comes last, since FindMenuItem searches the menu as filled so far.
    tavrin::LoadTransfer(FindMenuItem(&menu, "ToolsToolsItem"));
}

}  // namespace host
