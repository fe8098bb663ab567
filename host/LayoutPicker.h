#pragma once

#include <QComboBox>

#include "base/Object.h"

namespace host {

/// Shows the selected layout on the toolbar. Picking one applies it, also if it is the selected one.
class TLayoutPicker : public QComboBox, public virtual TObject {
public:
    TLayoutPicker();

    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void Fill();
};

}  // namespace host
