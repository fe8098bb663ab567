#pragma once

#include "ui/Forms.h"

namespace tavrin {

/// Asks for the name of a category, and takes none that is blank or in use.
class TNewGalleryCategoryDlg : public TDialog {
public:
    /// The name is the one being changed, which may stay; empty for a new category.
    TNewGalleryCategoryDlg(std::string name, TStrings usedNames);

    std::string GetData() const { return Text(FName); }

private:
    void CheckName();

    std::string FOrigName;
    TStrings FUsedNames;
    QLineEdit* FName = Edit("NameEdit", FOrigName);
};

}  // namespace tavrin
