#include "host/LayoutPicker.h"

#include "tavrin/workbench/desktop/DesktopStates.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

namespace host {

using namespace tavrin;

TLayoutPicker::TLayoutPicker() {
    SetComponentName(this, "cbDesktop");
    setToolTip("Desktop layout");
    setFocusPolicy(Qt::NoFocus);
    setSizeAdjustPolicy(AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    Connect(this, &QComboBox::activated, this,
            [this] { DesktopStates().LoadDesktop(DesktopStates().Find(Text(this))); });
    DesktopStates().EvSelectionChanged.Add(this, &TLayoutPicker::Fill);
    Fill();
}

void TLayoutPicker::showPopup() {
    Fill();
    QComboBox::showPopup();
}

void TLayoutPicker::Fill() {
    SetItems(this, DesktopStates().Names());
    insertItem(0, NoLayoutName);
    const TDesktopState* selected = DesktopStates().Selected();
    SetText(this, selected ? selected->DisplayName() : NoLayoutName);
}

}  // namespace host
