#pragma once

#include <memory>

#include "ui/Forms.h"

namespace pellam {

class TFramePackageCheckList;
class TPackageList;

/// "Install Packages": the design packages that the IDE knows, in one check list. OK keeps the result in the
/// environment; anything else puts back what was tried. It opens at the size it last had while the IDE runs.
class TDlgPackageCheckList : public TDialog {
public:
    TDlgPackageCheckList();
    ~TDlgPackageCheckList() override;

    TFramePackageCheckList& Frame() const { return *FFrame; }
    TPackageList& PackageList() const { return *FPackageList; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<TPackageList> FPackageList;
    TFramePackageCheckList* FFrame;
};

/// Runs the dialog; on OK the packages listed but not installed are left out of every personality's new projects.
void EditDesignPackages();

void InitPackageCheckList();
void DonePackageCheckList();

}  // namespace pellam
