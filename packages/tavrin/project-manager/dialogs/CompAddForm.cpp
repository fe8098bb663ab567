#include "tavrin/project-manager/dialogs/CompAddForm.h"

#include "tavrin/projects/documents/ModuleOperations.h"
#include "ui/Forms.h"

namespace tavrin {

std::optional<TAddModuleChoice> AddModuleDialog() {
    TDialog dialog("Add Module", 1645);
    dialog.setObjectName("CompAddForm");
    TAddModuleChoice choice;
    QLineEdit* name = Edit("Edit");
    name->setMaxLength(63);
    QPushButton* browse = Button("BrowseButton", "&Browse", [&] {
        choice.Browse = true;
        dialog.EndModal(Ok);
    });
    dialog.SetBody(Column{Form{{"&Module name:", name}}, Stretch(), Buttons(Ok | Cancel | Help, {browse})});
    dialog.OnAccept([&] {
        if (choice.Browse)
            return;
        choice.ModuleName = Text(name);
        ValidateIdent(choice.ModuleName, false);
    });
    return dialog.Execute() ? std::optional(choice) : std::nullopt;
}

}  // namespace tavrin
