#pragma once

#include <QPoint>

#include "ui/Forms.h"

class QLineEdit;

namespace jostrin {

/// Asks which elements of an array or pointer the inspector shows: the first one and how many. Both are expressions
/// that the debugger evaluates when the dialog is confirmed.
class TRangeDlg : public TDialog {
public:
    static constexpr int MinStart = -32768, MaxStart = 32767, MinCount = 1, MaxCount = 32767;

    TRangeDlg();

    /// At the point, moved back inside the screen.
    void SetPosition(QPoint point);
    /// Clamped to what the dialog allows.
    void SetStartVal(int value);
    void SetEndVal(int value);
    int GetStartVal() const { return FStartVal; }
    int GetEndVal() const { return FEndVal; }

private:
    QLineEdit* FStart;
    QLineEdit* FCount;
    int FStartVal = 0, FEndVal = 1;
};

}  // namespace jostrin
