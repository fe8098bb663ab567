#pragma once

#include <memory>
#include <string>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "pellam/packages/install/PackageAddBase.h"

class QLineEdit;
class QPushButton;

namespace tavrin {
class TBrowseFileDirector;
struct IProject;
}  // namespace tavrin

namespace pellam {

/// "Add Unit": unit files to put into the package's contains list.
class TPackageAddUnitFilePage : public TPackageAddBasePage {
public:
    TPackageAddUnitFilePage();
    ~TPackageAddUnitFilePage() override;

    const TStrings& GetResultFiles() override;
    /// The first of them; empty when there is none.
    std::string GetResultFileName() const override;
    std::string GetResultSearchPath() const override;
    /// The folder of the package, which the search path starts from, and the path itself; after SetProject, whose
    /// macros the path may use.
    void SetPaths(std::string_view fileName, std::string_view searchPath) override;
    /// Throws EAbort when the user declined a question.
    void Validate() override;

private:
    void SetDefaultButton();

    QLineEdit* FEditFileName;
    QLineEdit* FEditSearchPath;
    QPushButton* FBrowseButton;
    /// Made by SetPaths.
    std::unique_ptr<tavrin::TBrowseFileDirector> FDirector;
};

/// "Requires": packages that the package is to require.
class TPackageAddRequiresPage : public TPackageAddBasePage {
public:
    TPackageAddRequiresPage();
    ~TPackageAddRequiresPage() override;

    const TStrings& GetResultFiles() override;
    /// The text as typed, quotes and all.
    std::string GetResultFileName() const override;
    std::string GetResultSearchPath() const override;
    void SetPaths(std::string_view fileName, std::string_view searchPath) override;
    void Validate() override;

private:
    void SetDefaultButton();

    QLineEdit* FEditFileName;
    QLineEdit* FEditSearchPath;
    QPushButton* FBrowseButton;
    std::unique_ptr<tavrin::TBrowseFileDirector> FDirector;
};

/// Makes the host's "OKButton" the default button when `ok`, else the page's own browse button.
void SetHostDefaultButton(QWidget& page, bool ok, QPushButton& browse);

void InitPackageAddPages();
void DonePackageAddPages();

}  // namespace pellam
