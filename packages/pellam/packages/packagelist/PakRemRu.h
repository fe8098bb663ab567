#pragma once

#include "pellam/Pellam.h"
#include "ui/Forms.h"

namespace pellam {

/// Asks which run-time packages that no installed package needs any more are to be removed.
class TPakRemoveRuntimeDlg : public TDialog {
public:
    TPakRemoveRuntimeDlg();

    /// Offers a name, selected.
    void AddPackage(std::string_view name);
    int Count() const;
    TStrings SelectedPackages() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void PackageListBoxClick();

    QListWidget* FPackageListBox;
};

}  // namespace pellam
