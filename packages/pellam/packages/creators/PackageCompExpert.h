#pragma once

#include <string>
#include <string_view>

#include "pellam/packages/install/PackageAddBase.h"

class QComboBox;
class QLineEdit;

namespace tavrin {
class TDocModule;
}  // namespace tavrin

namespace pellam {

/// "New Component" as a page of the package dialogs: the ancestor class, the new class, its palette page, its unit
/// and the search path that finds the unit. Accepted, it has the forms framework's component creator write the unit,
/// or opens the one that is there when the user keeps it. It serves the install dialogs and a package's Add dialog.
class TPackageCompExpertPage : public TPackageAddBasePage {
public:
    TPackageCompExpertPage();

    /// The unit file, expanded, with ".pas" when it has no extension.
    std::string GetResultFileName() const override;
    std::string GetResultSearchPath() const override;
    /// The folder that relative entries of the search path start from, and the path.
    void SetPaths(std::string_view fileName, std::string_view searchPath) override;
    void SetResultSearchPath(std::string_view path) override;
    /// The OK of either kind of dialog: writes the unit once the entries are right. Throws for what is wrong, and
    /// EAbort when the user declined a question.
    void Validate() override;
    std::string GetInheritedClass() const;

    /// Checks the entries and throws for what is wrong; answers the unit file, or nothing when the user declined a
    /// question. The search path then holds the unit's folder.
    std::string ValidateUnit();
    /// Writes the unit of the new component, or opens the one the user kept, and remembers the page and folder.
    void CreateComponent(const std::string& fileName);
    /// The search path as it is with the unit's folder taken relative to that folder, such as a package's.
    void ValidatePackagePath(const std::string& path);
    /// The unit that was written or opened; null before.
    tavrin::TDocModule* Module() const { return FModule; }

protected:
    QLineEdit* SearchPathEdit() const { return FEditSearchPath; }

private:
    void UpdateClassName();
    void UpdateFileName();
    void UpdateSearchPath(const std::string& fileName);
    void EnableButtons();
    void ValidateFileName();

    QComboBox* FClassList;
    QLineEdit* FNewClassName;
    QComboBox* FPageNames;
    QLineEdit* FEditFileName;
    QLineEdit* FEditSearchPath;
    std::string FFilePath;
    bool FClassNameEdited = false;
    bool FFileNameEdited = false;
    bool FPathUptoDate = false;
    bool FUseExistingFile = false;
    tavrin::TDocModule* FModule = nullptr;
};

}  // namespace pellam
