/*
 * Fills the Edit menu with two kinds of command. One kind hands a TEditAction to a single shared
 * edit target and is enabled by the ability paired with it. The other sends a command by name to
 * the designer in front, which is looked up anew for each run and each state query, so no menu
 * item holds on to a designer that may have gone.
 */
#include "host/EditTarget.h"
#include "host/MainForm.h"
#include "host/menus/Menus.h"
#include "plugin-api/DesignerCommands.h"
#include "plugin-api/Services.h"

namespace host {
namespace {

/// The commands of the designer in front, if one is.
Ref<IOTADesignerCommandNotifier> DesignerCommands() {
    // Answers null if the service is absent, if it has no active commands, or if those commands
    // report that they are not active, so callers have one test to make.
    const auto services = Service<IOTADesignerCommandServices>();
    const auto commands = services ? services->GetActiveDesignerCommands() : nullptr;
    return commands && commands->GetActive() ? commands : nullptr;
}

}  // namespace

void AddEditMenu(TMainForm& form) {
    using enum TEditAction;
    using enum TEditAbility;
    TMenu& menu = form.AddMenu("EditMenu", "&Edit");
    const auto target = New<TEditTarget>();
    // This lambda captures by reference, as it is called only while AddEditMenu runs. The inner
    // ones are stored with the command and run later, so they copy the target, the action and the
    // ability; references would dangle.
    const auto add = [&](const char* name, const char* caption, const char* icon, TEditAction action,
                         TEditAbility ability) {
        form.AddCommand(menu, {.Name = name,
                               .Caption = caption,
                               .Icon = icon,
                               .Execute = [=] { target->EditAction(action); },
                               .Enabled = [=] { return target->GetEditState().Has(ability); }});
    };
    // What the designer in front does by name; these show only while one is.
    const auto addDesigner = [&](const char* name, const char* caption, std::string command, bool checks = false) {
        // The name comes in as a std::string so that each stored lambda keeps a copy of its own.
        form.AddCommand(menu, {.Name = name,
                               .Caption = caption,
                               .Execute =
                                   [=] {
                                       // Tested again here, since the designer may have changed
                                       // after the last Enabled query.
                                       if (const auto commands = DesignerCommands())
                                           commands->DesignerCommand(command);
                                   },
                               .Enabled =
                                   [=] {
                                       const auto commands = DesignerCommands();
                                       return commands && commands->IsCommandEnabled(command);
                                   },
                               .Visible =
                                   [=] {
                                       const auto commands = DesignerCommands();
                                       return commands && commands->IsCommandVisible(command);
                                   },
                               .Checked = checks ? std::function<bool()>([=] {
                                   const auto commands = DesignerCommands();
                                   return commands && commands->IsCommandChecked(command);
                               })
                                                 : nullptr});
    };
    add("EditUndo", "&Undo", "edit-undo", Undo, CanUndo);
    add("EditRedo", "&Redo", "edit-redo", Redo, CanRedo);
    menu.AddSeparator("EditClipboardSeparator");
    add("EditCut", "Cu&t", "edit-cut", Cut, CanCut);
    add("EditCopy", "&Copy", "edit-copy", Copy, CanCopy);
    add("EditPaste", "&Paste", "edit-paste", Paste, CanPaste);
    add("EditDelete", "&Delete", "edit-delete", Delete, CanDelete);
    add("EditSelectAll", "Select A&ll", "edit-select-all", SelectAll, CanSelectAll);
    menu.AddSeparator("EditDesignerSeparator");
    // This item and the next two go through the edit target, so they get an Enabled test but no
    // Visible one, unlike the designer's named commands below.
    add("EditAlignToGrid", "Align to &Grid", "", AlignToGrid, CanAlignGrid);
    add("EditBringToFront", "Bring to &Front", "", BringToFront, CanZOrder);
    add("EditSendToBack", "Send to &Back", "", SendToBack, CanZOrder);
    addDesigner("EditAlign", "Al&ign...", "Align");
    addDesigner("EditSize", "Si&ze...", "Size");
    addDesigner("EditScale", "Scal&e...", "Scale");
    addDesigner("EditTabOrder", "Tab &Order...", "TabOrder");
    addDesigner("EditCreationOrder", "Creatio&n Order...", "CreationOrder");
    // The one designer command here that asks for a check state; for the others Checked is an
    // empty function.
    addDesigner("EditLockControls", "Loc&k Controls", "LockControls", true);
}

}  // namespace host
