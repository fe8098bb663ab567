#pragma once

#include <functional>
#include <string>

#include "base/Text.h"
#include "pellam/source-model/project/PackageProject.h"
#include "tavrin/project-manager/browsing/PakUtil.h"
#include "ui/Forms.h"

class QCheckBox;
class QPushButton;

inline namespace kiriv {
class TPropertySheetControl;
}

namespace tavrin {
struct ICustomProject;
class TDocModule;
}  // namespace tavrin

/// The dialogs that put units into a package, new or existing, and hand it to the package editor.
namespace pellam {

class TPackageAddBasePage;
class TBaseNewPackagePage;

/// The host of the package pages, which it makes from their registered classes, in order.
class TBasePackageInstallDlg : public TDialog {
public:
    TBasePackageInstallDlg(std::string_view caption, std::initializer_list<const char*> pages);

    /// The active package page's project; null when the active page chooses no package.
    Ref<tavrin::ICustomProject> GetProject(bool& created);
    TStrings GetResultFiles();
    std::string GetResultFileName();
    std::string GetResultSearchPath();
    std::string GetPackageName();
    void SetResultFileName(std::string_view name);
    void SetValidatePathEvent(tavrin::TValidatePathEvent event);
    /// What the new-component page finds wrong, or nothing.
    std::string Validate();

    /// The library path of the Pascal personalities, joined into one list.
    static std::string GetSearchPath();
    static void SetSearchPath(std::string_view path);

    using TFileCallback = std::function<void(const std::string& fileName)>;
    void AddUnitAndEditPackage(const std::string& fileName, const TFileCallback& callback, TAddContainsMode mode);
    /// Adds those files that the package does not hold by their module name, then offers to build and install it.
    void AddUnitsAndEditPackage(TStrings files, const TFileCallback& callback, TAddContainsMode mode);

    TPropertySheetControl* PropSheets;

protected:
    virtual void PageChanged() {}
    TPackageAddBasePage* ActivePage() const;

    QCheckBox* NewProjectGroup;
};

/// "Install Component": units into an existing or a new package.
class TInstallComponentDlg : public TBasePackageInstallDlg {
public:
    TInstallComponentDlg();

protected:
    void PageChanged() override;
};

/// "Install": the package that something is added to.
class TAddToPackageDlg : public TBasePackageInstallDlg {
public:
    TAddToPackageDlg();

protected:
    void PageChanged() override;
};

/// "New Package".
class TNewPackageDialog : public TBasePackageInstallDlg {
public:
    TNewPackageDialog();
};

/// Asks for units and a package, puts the units in and opens them, and offers to build and install the package.
void AddUnitToPackage();

void InitBasePackageInstall();
void DoneBasePackageInstall();

}  // namespace pellam
