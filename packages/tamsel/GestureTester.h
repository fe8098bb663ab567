#pragma once

#include "ui/Forms.h"
#include "tamsel/GestureModel.h"

class QLabel;
class QTimer;

namespace tamsel {

class TGesturePad;

/// "Test Gesture": the user draws the gesture and sees whether it is recognized, and how closely.
class TGestureTestForm : public TDialog {
public:
    TGestureTestForm();
    void SetGesture(const TGesture& gesture);
    /// Takes a drawing as the pad would.
    void Test(const TGesturePoints& stroke);
    QLabel* Result() const { return FResult; }

private:
    TGesture FGesture;
    TGesturePad* FPad;
    QLabel* FResult;
    QTimer* FTimer;
};

}  // namespace tamsel
