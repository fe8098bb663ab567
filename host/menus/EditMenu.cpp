#include "host/EditTarget.h"
#include "host/MainForm.h"
#include "host/menus/Menus.h"

namespace host {

void AddEditMenu(TMainForm& form) {
    using enum TEditAction;
    using enum TEditAbility;
    TMenu& menu = form.AddMenu("EditMenu", "&Edit");
    const auto add = [&, target = New<TEditTarget>()](const char* name, const char* caption, const char* icon,
                                                      TEditAction action, TEditAbility ability) {
        form.AddCommand(menu, {.Name = name,
                               .Caption = caption,
                               .Icon = icon,
                               .Execute = [=] { target->EditAction(action); },
                               .Enabled = [=] { return target->GetEditState().Has(ability); }});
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
}

}  // namespace host
