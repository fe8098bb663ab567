#pragma once

#include "ui/Forms.h"

inline namespace dravel {
struct IOTACreateOrderable;
}

namespace tavrin {

/// A list whose items the user moves, with two buttons or by dragging. It opens with the size that it had at the last
/// OK.
class TCreationOrderDlg : public TDialog {
public:
    explicit TCreationOrderDlg(std::string_view caption = "Creation Order", int helpContext = 3250);

    /// `controls` go below the list.
    void SetListBody(std::string_view label, TLayoutItem controls = {});

    QListWidget* const CreationList;

protected:
    virtual void UpdateControls();

private:
    void MoveClick(int step);

    QPushButton* FUpButton;
    QPushButton* FDownButton;
};

/// Lets the user reorder the entries that have an object. The others keep their places.
void EditCreationDialog(IOTACreateOrderable& orderable);

}  // namespace tavrin
