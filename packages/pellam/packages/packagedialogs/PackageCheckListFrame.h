#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "pellam/packages/packagelist/PakList.h"
#include "tavrin/project-manager/browsing/PakUtil.h"
#include "tavrin/services/packages/PackageList.h"
#include "ui/Forms.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace pellam {

class TPakComponentsDlg;

/// The design packages of a package list, each with a check mark that installs or uninstalls it at once, and the
/// buttons that add a package file, take one off the list and show what an installed one puts on the palette. The
/// marks always show what the list holds, also after a change that failed or that the user declined.
///
/// While the frame is initialized the design packages stay inside an update bracket.
class TFramePackageCheckList : public TFrame {
public:
    TFramePackageCheckList();
    ~TFramePackageCheckList() override;

    void InitializeFrame(TPackageList& packageList);
    void FinishFrame();

    void UpdatePackageList(TPackageListUpdate update);
    /// The packages that stay listed but are not installed, in list order.
    void GetExcludedPackages(tavrin::TExcludedPackages& excluded) const;
    /// Null when nothing is selected.
    Ref<TPackageListItem> GetSelectedPackageListItem() const;
    Ref<TPackageListItem> GetDesignPackageListItem(int index) const;
    void HighlightPackage(const Ref<TPackageListItem>& item);

    /// Told of every update that the frame handled.
    std::function<void(TFramePackageCheckList& sender, TPackageListUpdate update)> OnUpdatePackageList;

private:
    void ListPackages();
    void ClearPackageList();
    void RefreshChecks();
    tavrin::TSaveListIndex SaveListIndex() const;
    void RestoreListIndex(const tavrin::TSaveListIndex& saved);
    void DesignPackageListClick();
    void DesignPackageListClickCheck(QListWidgetItem& line);
    void ToggleIsInstalled(TPackageListItem& item);
    void EnableButtons();
    void AddPackage();
    void RemovePackage();
    void ShowComponents();
    Ref<TPackageListItem> ItemOf(const QListWidgetItem* line) const;

    QListWidget* FDesignPackageList;
    QLabel* FLabelPackageFile;
    QPushButton* FAddButton;
    QPushButton* FRemoveButton;
    QPushButton* FButtonComponents;
    QPushButton* FEditButton;
    TPackageList* FPackageList = nullptr;
    /// The listed captions with their items; an entry of the list box holds its index here.
    std::vector<std::pair<std::string, Ref<TPackageListItem>>> FDesignPackageItems;
    std::unique_ptr<TPakComponentsDlg> FComponentsDlg;
    bool FInUpdateBracket = false;
};

}  // namespace pellam
