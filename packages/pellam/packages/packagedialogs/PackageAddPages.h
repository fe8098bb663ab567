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

/// A page that asks for a name, typed or browsed for, and the search path along which it is looked for.
class TPackageAddFilePage : public TPackageAddBasePage {
public:
    const TStrings& GetResultFiles() override;
    std::string GetResultSearchPath() const override;
    /// The folder of the package, which the search path starts from, and the path itself; after SetProject, whose
    /// macros the path may use.
    void SetPaths(std::string_view fileName, std::string_view searchPath) override;
    /// Throws EAbort when the user declined a question.
    void Validate() override;

protected:
    /// The name is asked as `nameLabel`, beside the page's Browse button, and the search path below it.
    TPackageAddFilePage(std::string_view caption, int helpContext, std::string_view nameLabel);
    ~TPackageAddFilePage() override;

    /// Makes the host's OK button or the page's Browse button the default one, as the name typed has it.
    virtual void SetDefaultButton() = 0;

    QLineEdit* FEditFileName;
    QLineEdit* FEditSearchPath;
    QPushButton* FBrowseButton;
    /// What browses and checks the name along the path; the page lets the name alone without one.
    std::unique_ptr<tavrin::TBrowseFileDirector> FDirector;
};

/// "Add Unit": unit files to put into the package's contains list.
class TPackageAddUnitFilePage : public TPackageAddFilePage {
public:
    TPackageAddUnitFilePage();

    /// The first of them; empty when there is none.
    std::string GetResultFileName() const override;
    void SetPaths(std::string_view fileName, std::string_view searchPath) override;

private:
    void SetDefaultButton() override;
};

/// "Requires": packages that the package is to require.
class TPackageAddRequiresPage : public TPackageAddFilePage {
public:
    TPackageAddRequiresPage();

    /// The text as typed, quotes and all.
    std::string GetResultFileName() const override;

private:
    void SetDefaultButton() override;
};

/// Makes the host's "OKButton" the default button when `ok`, else the page's own browse button.
void SetHostDefaultButton(QWidget& page, bool ok, QPushButton& browse);

void InitPackageAddPages();
void DonePackageAddPages();

}  // namespace pellam
