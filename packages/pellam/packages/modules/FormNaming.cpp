/*
 * Keeps form and class name in step by setting both in one place.
 */
#include "pellam/packages/modules/FormNaming.h"

#include "base/Text.h"
#include "tavrin/projects/code/Updaters.h"

namespace pellam {

// Without an updater the old name counts as empty, so only an empty new name answers false.
bool TFormNaming::Rename(std::string_view newName, IFormUpdater* updater) {
    const std::string oldName = updater ? updater->GetFormName() : "";
    if (newName == oldName)
        return false;
    if (updater)
        updater->RenameForm(newName);
    Set(newName);
    return true;
}

void TFormNaming::Set(std::string_view name) {
    FName = name;
    FClassName = Concat({"T", name});
}

}  // namespace pellam
