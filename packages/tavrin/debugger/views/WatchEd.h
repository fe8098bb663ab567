#pragma once

#include "tavrin/debugger/views/WatchItems.h"
#include "ui/Forms.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QLabel;

inline namespace kiriv {
class THistoryPropComboBox;
}

namespace tavrin {

/// "Watch Properties": edits a watch in place, and only when all that was typed is valid.
class TWatchEditDlg : public TDialog {
public:
    /// Shows what the debugger supports of `formats`.
    explicit TWatchEditDlg(TWatchFormats formats);

    void SetData(TWatchItem& watch);
    /// Writes back into the watch when the contents are valid; else shows why and answers false.
    bool ValidateContents();

private:
    TWatchItem* FWatch = nullptr;
    THistoryPropComboBox *FExpression, *FTabName;
    QLineEdit *FRepeatCount, *FDigits;
    QCheckBox *FEnabled, *FUseVisualizer, *FAllowSideEffects;
    QGroupBox* FFormatBox;
    std::vector<std::pair<QRadioButton*, TWatchFormat>> FFormats;
};

}  // namespace tavrin
