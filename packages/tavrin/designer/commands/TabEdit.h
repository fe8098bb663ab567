#pragma once

#include "base/Interfaces.h"
#include "plugin-api/DesignerCommands.h"
#include "ui/Forms.h"

class QListWidget;
class QPushButton;

namespace tavrin {

/// "Edit Tab Order": the controls of one parent in tab order, moved with the two buttons or by dragging. It opens
/// where, and as large as, it was when last closed with OK.
class TTabOrderDlg : public TDialog {
public:
    TTabOrderDlg();

    /// Lists the orderable's controls as "Name: TClass", the first selected; "(None)" without any.
    void Fill(IOTATabOrderable& orderable);
    /// The objects in the order the list shows them; empty for "(None)".
    std::vector<Ref<TObject>> Order() const;

    QListWidget* const TabList;
    QPushButton* const UpButton;
    QPushButton* const DownButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateControls();
    void MoveClick(int step);

    std::vector<Ref<TObject>> FObjects;
};

/// On OK, with more than one control, every place of the new order is set, from the first to the last.
void EditTabDialog(const Ref<IOTATabOrderable>& tabOrderable);

}  // namespace tavrin
