#pragma once

#include <memory>
#include <string>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "controls/PropertySheets.h"
#include "pellam/source-model/project/PackageProject.h"

class QLineEdit;
class QPushButton;

namespace tavrin {
class TBrowseFileDirector;
struct IProject;
}  // namespace tavrin

namespace pellam {

/// What the package dialogs ask of each of their pages: the page names files to add to a package, and a search path
/// on which they are found. A dialog fills its pages with SetPaths and SetProject before it shows them.
struct IPackageAddPage {
    virtual ~IPackageAddPage() = default;

    virtual package::TAddType GetAddType() const = 0;
    /// The page keeps the list for as long as it lives.
    virtual const TStrings& GetResultFiles() = 0;
    virtual std::string GetResultFileName() = 0;
    virtual std::string GetResultSearchPath() = 0;
    /// The folder of the package, which the search path starts from, and the path itself.
    virtual void SetPaths(const std::string& fileName, const std::string& searchPath) = 0;
    virtual void SetProject(const Ref<tavrin::IProject>& project) = 0;
    /// The OK of the dialog, for the active page. Throws for a bad name; false when the user declined a question.
    virtual bool Validate() = 0;
};

/// "Add Unit": unit files to put into the package's contains list.
class TPackageAddUnitFilePage : public TPropertySheet, public IPackageAddPage {
public:
    TPackageAddUnitFilePage();
    ~TPackageAddUnitFilePage() override;

    package::TAddType GetAddType() const override { return package::TAddType::AddFile; }
    const TStrings& GetResultFiles() override;
    /// The first of them; empty when there is none.
    std::string GetResultFileName() override;
    std::string GetResultSearchPath() override;
    void SetPaths(const std::string& fileName, const std::string& searchPath) override;
    void SetProject(const Ref<tavrin::IProject>& project) override;
    bool Validate() override;

private:
    void SetDefaultButton();

    QLineEdit* FEditFileName;
    QLineEdit* FEditSearchPath;
    QPushButton* FBrowseButton;
    /// Made by SetPaths.
    std::unique_ptr<tavrin::TBrowseFileDirector> FDirector;
    TWeak<tavrin::IProject> FProject;
    TStrings FResultFiles;
};

/// "Requires": packages that the package is to require.
class TPackageAddRequiresPage : public TPropertySheet, public IPackageAddPage {
public:
    TPackageAddRequiresPage();
    ~TPackageAddRequiresPage() override;

    package::TAddType GetAddType() const override { return package::TAddType::RequiredPackage; }
    const TStrings& GetResultFiles() override;
    /// The text as typed, quotes and all.
    std::string GetResultFileName() override;
    std::string GetResultSearchPath() override;
    void SetPaths(const std::string& fileName, const std::string& searchPath) override;
    void SetProject(const Ref<tavrin::IProject>& project) override;
    bool Validate() override;

private:
    void SetDefaultButton();

    QLineEdit* FEditFileName;
    QLineEdit* FEditSearchPath;
    QPushButton* FBrowseButton;
    std::unique_ptr<tavrin::TBrowseFileDirector> FDirector;
    TWeak<tavrin::IProject> FProject;
    TStrings FResultFiles;
};

/// Enables the host window's buttons that accept a page: "InstallButton", "OKButton" and "AddToButton".
void EnableHostButtons(QWidget& page, bool enabled);
/// Makes the host's "OKButton" the default button when `ok`, else the page's own browse button.
void SetHostDefaultButton(QWidget& page, bool ok, QPushButton& browse);

void InitPackageAddPages();
void DonePackageAddPages();

}  // namespace pellam
