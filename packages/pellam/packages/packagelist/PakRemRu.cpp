/*
 * Wraps a question around a list widget that is the only store of the offered names: they go in as
 * selected rows, and the rows still selected are read back as the answer.
 */
#include "pellam/packages/packagelist/PakRemRu.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "ui/Components.h"
#include "ui/Connect.h"

namespace pellam {
namespace {

constexpr int RemoveRuntimeHelp = 1419;

}  // namespace

TPakRemoveRuntimeDlg::TPakRemoveRuntimeDlg()
    : TDialog("Remove Runtime Packages", RemoveRuntimeHelp), FPackageListBox(ListBox("PackageListBox")) {
    setObjectName("PakRemoveRuntimeDlg");
    auto* label = Label("Label1", "The package names in the following list are not used by any installed packages.  "
                                  "Remove the selected names from the runtime packages list?");
    label->setWordWrap(true);
    // A click toggles one row and leaves the others selected, so a single name can be spared.
    FPackageListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    FPackageListBox->setSortingEnabled(true);
    SetBody(Column{label, Stretch(FPackageListBox), Buttons(Yes | No | Help)});
    SetComponentName(StandardButton(Yes), "OkButton");
    SetComponentName(StandardButton(No), "CancelButton");
    SetComponentName(StandardButton(Help), "HelpButton");
    StandardButton(Yes)->setDefault(true);
    Connect(FPackageListBox, &QListWidget::itemSelectionChanged, this, [this] { PackageListBoxClick(); });
}

void TPakRemoveRuntimeDlg::AddPackage(std::string_view name) {
    // Built with the list as its parent, the item joins it at once and is owned by it; selecting
    // has an effect only after that.
    auto* item = new QListWidgetItem(ToQt(name), FPackageListBox);
    item->setSelected(true);
}

int TPakRemoveRuntimeDlg::Count() const {
    return FPackageListBox->count();
}

TStrings TPakRemoveRuntimeDlg::SelectedPackages() const {
    TStrings names;
    // Walking the rows gives the names in sorted order, whatever order they were added or clicked
    // in: "b", then "a" comes back as "a", "b".
    for (int index = 0; index < FPackageListBox->count(); ++index)
        if (FPackageListBox->item(index)->isSelected())
            names.push_back(FromQt(FPackageListBox->item(index)->text()));
    return names;
}

void TPakRemoveRuntimeDlg::showEvent(QShowEvent* event) {
    TDialog::showEvent(event);
    FPackageListBox->setFocus();
    // With no names added no selection change has fired, so Yes is brought into line here.
    PackageListBoxClick();
}

void TPakRemoveRuntimeDlg::PackageListBoxClick() {
    StandardButton(Yes)->setEnabled(!FPackageListBox->selectedItems().isEmpty());
}

}  // namespace pellam
