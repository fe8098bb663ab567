#pragma once

#include <string>

#include "ui/Forms.h"

class QComboBox;
class QLineEdit;

namespace tavrin {
class TDocModule;
}  // namespace tavrin

namespace pellam {

/// "New Component" as a dialog: the ancestor, the new class, its palette page, its unit and the search path that
/// finds the unit. OK checks them and writes the unit.
// TODO(creators): "&Install...", which asks for a package through the add-to-package dialog and answers Yes, and the
// same controls as the "New Component" page of a package's Add dialog.
class TComponentExpertDlg : public TDialog {
public:
    TComponentExpertDlg();

    /// The unit file, expanded, with ".pas" when it has no extension.
    std::string GetResultFileName() const;
    std::string GetResultSearchPath() const;
    /// In place of the library path of the environment, such as a package's.
    void SetSearchPath(std::string_view path);
    std::string GetInheritedClass() const;
    /// The unit that OK wrote or opened; null before.
    tavrin::TDocModule* Module() const { return FModule; }

private:
    void UpdateClassName();
    void UpdateFileName();
    void UpdateSearchPath(const std::string& fileName);
    void EnableButtons();
    /// Throws for what is wrong; answers the unit file, or nothing when the user declined a question.
    std::string Validate();
    void ValidateFileName();
    void CreateComponent(const std::string& fileName);

    QComboBox* FClassList;
    QLineEdit* FNewClassName;
    QComboBox* FPageNames;
    QLineEdit* FEditFileName;
    QLineEdit* FEditSearchPath;
    bool FClassNameEdited = false;
    bool FFileNameEdited = false;
    bool FPathUptoDate = false;
    bool FUseExistingFile = false;
    bool FUpdating = false;
    tavrin::TDocModule* FModule = nullptr;
};

}  // namespace pellam
