/*
 * Fills the list first; the popup still opens if that throws.
 */
#include "ui/DropDownComboBox.h"

#include "base/Errors.h"

inline namespace tessel {

void TDropDownComboBox::showPopup() {
    if (OnDropDown)
        Guarded(OnDropDown);
    QComboBox::showPopup();
}

}  // namespace tessel
