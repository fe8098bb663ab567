#pragma once

#include <string>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "pellam/packages/install/PackageAddBase.h"
#include "ui/Forms.h"

inline namespace kiriv {
class TPropertySheetControl;
}

namespace tavrin {
struct IProject;
}

namespace pellam {

class TPackageState;

/// "Add": one page for each way of adding to a package. The pages are made from their registered class names, in
/// order; a name that nobody registered gives no page. OK asks the active page, and closes only when it agrees.
class TAddContainsRequiresBaseDlg : public TDialog {
public:
    explicit TAddContainsRequiresBaseDlg(const TStrings& pageClasses);

    /// Tells every page the package's folder, its search path and its project.
    void SetPackageState(TPackageState& state);
    void SetPackagePaths(const std::string& folder, const std::string& searchPath, const Ref<tavrin::IProject>& project);

    /// These are the active page's.
    TAddType GetAddType() const;
    const TStrings& GetResultFiles() const;
    std::string GetResultFileName() const;
    std::string GetResultSearchPath() const;

    TPropertySheetControl& Pages() const { return *FPropSheets; }

private:
    TPackageAddBasePage& ActivePage() const;
    void PropSheetsChange();

    TPropertySheetControl* FPropSheets;
};

/// Units, a new component or required packages.
class TAddContainsRequiresDlg : public TAddContainsRequiresBaseDlg {
public:
    TAddContainsRequiresDlg();
};

/// Units or a new component.
class TAddContainsDlg : public TAddContainsRequiresBaseDlg {
public:
    TAddContainsDlg();
};

/// Required packages only.
class TAddRequiresDlg : public TAddContainsRequiresBaseDlg {
public:
    TAddRequiresDlg();
};

/// Shows the dialog for the package; on OK keeps its search path, and adds what it names to the requires list or,
/// with the packages that the units use, to the contains list. Cancel changes nothing.
void AddToPackage(TAddContainsRequiresBaseDlg& dialog, TPackageState& state);

}  // namespace pellam
