#pragma once

#include <memory>
#include <string>

#include "pellam/packages/install/PackageAddBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tavrin {
struct ICustomProject;
}  // namespace tavrin

/// The pages that choose the package: an existing one, or a new one, each also with the units to add.
namespace pellam {

/// A package page: its file, its description, and the project it stands for.
class TBaseNewPackagePage : public TPackageAddBasePage {
public:
    TBaseNewPackagePage(std::string_view caption, int helpContext);

    virtual std::string GetPackageName() const = 0;
    /// The package's project, opened or made; `created` tells whether this made it.
    virtual Ref<tavrin::ICustomProject> GetProject(bool& created) = 0;
    virtual void SetDefaultButton();
    std::string GetResultSearchPath() const override { return {}; }
    std::string GetResultFileName() const override { return GetPackageName(); }
    void SetPaths(std::string_view, std::string_view) override {}

    /// The name as typed, expanded, with the package extension unless it has it or its platform's.
    std::string NormalizedName() const;

protected:
    QPushButton* OKButton() const;

    QPushButton* BrowsePackageName;
    QLineEdit* EditDescription;
    tavrin::TValidatePathEvent FOnValidatePath;
};

/// "Into existing package": a package that exists, offered from those the IDE knows.
class TExistingPackagePage : public TBaseNewPackagePage {
public:
    TExistingPackagePage() : TExistingPackagePage(true, "Into existing package", 1413) {}

    std::string GetPackageName() const override;
    Ref<tavrin::ICustomProject> GetProject(bool& created) override;
    void SetDefaultButton() override;
    void Validate() override;
    void SetExistingPackageSearchPath(std::string_view path);
    void SetPackageName(std::string_view name);

    /// Its file exists, or a project of that name is open and not locked.
    static bool PackageExists(std::string_view fileName);

protected:
    /// A page that lays itself out later, with more rows.
    TExistingPackagePage(bool layOut, std::string_view caption, int helpContext);
    TLayoutItem PackageRows(std::string_view nameCaption, std::string_view browseCaption,
                            std::string_view descriptionCaption);
    void ListKnownPackages();
    void ShowDescription();
    void Browse();

    QComboBox* PackageName;
    bool FListedKnownPackages = false;
    std::string FExistingPackageSearchPath;
};

/// "Into new package": a package made under the name the user types.
class TNewPackagePage : public TBaseNewPackagePage {
public:
    explicit TNewPackagePage(std::string_view caption = "Into new package", int helpContext = 3180)
        : TNewPackagePage(true, caption, helpContext) {}

    std::string GetPackageName() const override;
    Ref<tavrin::ICustomProject> GetProject(bool& created) override;
    void SetDefaultButton() override;
    void Validate() override;
    /// Proposes a name, unless the user typed one; only a name that is neither a file nor open.
    void SetDefaultPackageName(std::string_view name);

    static void ValidateFileExt(std::string_view extension);

protected:
    TNewPackagePage(bool layOut, std::string_view caption, int helpContext);
    TLayoutItem PackageRows(std::string_view nameCaption, std::string_view browseCaption,
                            std::string_view descriptionCaption);

    QLineEdit* EditPackageName;
    bool FNameEdited = false;
    /// The file that the user agreed to replace; it goes only once the new package is saved over it.
    std::string FReplaceConfirmed;
};

/// The units of a unit-plus-package page, with the search path that finds them.
class TUnitFiles {
public:
    TUnitFiles(TPackageAddBasePage& page, std::function<void()> changed);
    ~TUnitFiles();

    TLayoutItem Layout(QWidget* packageRow) const;
    void Browse();
    void Validate();
    TStrings Files() const;

    QLineEdit* EditFileName;
    QPushButton* BrowseButton;
    QLineEdit* EditSearchPath;

private:
    std::unique_ptr<tavrin::TBrowseFileDirector> FDirector;
};

/// A page that adds unit files to the package that the page it stands on names, its units' rows above the package's.
template <class TPackagePage>
class TAddUnitPage : public TPackagePage {
public:
    ~TAddUnitPage() override;

    const TStrings& GetResultFiles() override;
    std::string GetResultFileName() const override;
    void SetResultFileName(std::string_view name) override;
    std::string GetResultSearchPath() const override;
    void SetResultSearchPath(std::string_view path) override;
    void SetDefaultButton() override;
    void Validate() override;

protected:
    /// `changed` runs each time the units change, once the default button is chosen again.
    TAddUnitPage(std::string_view caption, int helpContext, std::function<void()> changed = {});

    std::unique_ptr<TUnitFiles> FUnits;
};

class TAddUnitToExistingPackagePage : public TAddUnitPage<TExistingPackagePage> {
public:
    TAddUnitToExistingPackagePage();
};

class TAddUnitToNewPackagePage : public TAddUnitPage<TNewPackagePage> {
public:
    TAddUnitToNewPackagePage();
};

/// The page of the "New Package" dialog.
class TCreateNewPackagePage : public TNewPackagePage {
public:
    TCreateNewPackagePage() : TNewPackagePage("New Package", 3180) {}
};

void RegisterPackageInstallPages();
void UnregisterPackageInstallPages();

}  // namespace pellam
