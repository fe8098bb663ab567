#pragma once

#include <QComboBox>
#include <functional>

inline namespace tessel {

/// A combo box that fills its list as it drops down: OnDropDown runs first, and what it throws is shown.
class TDropDownComboBox : public QComboBox {
public:
    std::function<void()> OnDropDown;

    void showPopup() override;
};

}  // namespace tessel
