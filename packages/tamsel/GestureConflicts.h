#pragma once

#include "ui/Forms.h"
#include "tamsel/GestureModel.h"

class QTreeWidget;

namespace tamsel {

/// "Gesture Conflicts": the gestures that the edited one could be taken for, by group, most alike first.
class TGestureConflictsForm : public TDialog {
public:
    TGestureConflictsForm();
    void SetConflicts(const TGestureConflicts& conflicts);
    /// Shows the buttons of one of the two uses: Close alone, or Continue and Cancel.
    void ShowButtons(bool asking);
    QTreeWidget* List() const { return FList; }

private:
    QTreeWidget* FList;
    QPushButton* FContinue;
    QPushButton* FCancel;
    QPushButton* FClose;
};

void ShowConflictsDialog(const TGestureConflicts& conflicts);
/// Answers whether the user chose Continue; Cancel and closing the window answer false.
bool ShowContinueWithConflictsDialog(const TGestureConflicts& conflicts);

}  // namespace tamsel
