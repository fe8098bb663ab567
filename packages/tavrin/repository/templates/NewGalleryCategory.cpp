/*
 * Checks the entered category name on acceptance, and refuses it by throwing.
 */
#include "tavrin/repository/templates/NewGalleryCategory.h"

#include "base/Format.h"

namespace tavrin {

TNewGalleryCategoryDlg::TNewGalleryCategoryDlg(std::string name, TStrings usedNames)
    : TDialog("New Category Name", 1675), FOrigName(std::move(name)), FUsedNames(std::move(usedNames)) {
    SetBody(Column{"&Category Name:", FName, Stretch(), Buttons(Ok | Cancel | Help)});
    FName->selectAll();
    OnAccept([this] { CheckName(); });
}

void TNewGalleryCategoryDlg::CheckName() {
    const std::string name = GetData();
    if (Trim(name).empty())
        throw Exception("Page name cannot be blank");
    // Both comparisons ignore case, so the original name passes even with its case changed:
    // "Forms" may become "forms", but not "Dialogs" if that is listed.
    if (const int used = IndexText(name, FUsedNames); used >= 0 && !SameText(name, FOrigName)) {
        FName->setFocus();
        FName->selectAll();
        throw Exception(Format("The name '%s' is already in use.", FUsedNames[used]));
    }
}

}  // namespace tavrin
