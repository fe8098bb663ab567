#pragma once

#include <memory>
#include <string>

#include "pellam/packages/install/BasePackageInstall.h"

namespace tavrin {
class TDocModule;
}  // namespace tavrin

namespace pellam {

class TCompExpertPage;

/// "New Component" as a dialog: the ancestor, the new class, its palette page, its unit and the search path that
/// finds the unit. OK checks them and writes the unit. "Install..." asks for a package as well, writes the unit, puts
/// it into that package and offers to build and install it; the dialog then closes with Yes.
class TComponentExpertDlg : public TBasePackageInstallDlg {
public:
    TComponentExpertDlg();
    ~TComponentExpertDlg() override;

    /// The unit file, expanded, with ".pas" when it has no extension.
    std::string GetResultFileName() const;
    std::string GetResultSearchPath() const;
    /// In place of the library path of the environment, such as a package's.
    void SetSearchPath(std::string_view path);
    std::string GetInheritedClass() const;
    /// The unit that OK or "Install..." wrote or opened; null before.
    tavrin::TDocModule* Module() const;

    /// Shows the dialog that chooses the package for the unit; true on OK.
    bool GetPackage();

private:
    TCompExpertPage& Page() const;
    void Install();

    std::unique_ptr<TAddToPackageDlg> FAddToPackageDlg;
    /// The unit that "Install..." validated.
    std::string FFileName;
};

}  // namespace pellam
