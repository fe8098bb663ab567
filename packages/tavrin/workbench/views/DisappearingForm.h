#pragma once

#include "ui/Forms.h"

namespace tavrin {

/// A small frameless window that goes by itself, like a drop-down list: on Escape, on a click outside it and when
/// another window is activated. Shown modally, it then answers Cancel.
class TDisappearingForm : public TDialog {
public:
    explicit TDisappearingForm(QWidget* owner = nullptr);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tavrin
