#pragma once

#include <functional>

#include "pellam/packages/packagelist/PakList.h"
#include "plugin-api/PaletteAPI.h"
#include "ui/Forms.h"

namespace pellam {

/// Lists, with their palette icons, the components that an installed design package put on the palette. It stays
/// alive between showings, and asks each time which package to show.
class TPakComponentsDlg : public TDialog {
public:
    TPakComponentsDlg();

    /// The package to show; empty when the handler gives none.
    std::function<Ref<TPackageListItem>()> OnGetPakListItem;

    void ListDetails();
    /// The component names listed, in order.
    TStrings Names() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QListWidget* FComponentsListBox;
    std::vector<Ref<IOTAComponentPaletteItem>> FItems;
};

}  // namespace pellam
