#pragma once

#include "ui/Forms.h"

namespace tavrin {

/// Shows a running search in a corner of the screen, and leaves the focus where it is. Closing it means "stop".
class TSearchProgressDlg : public TForm {
public:
    explicit TSearchProgressDlg(std::string_view searchText);

    void SetProgress(std::string_view fileName, int hits);

private:
    QLabel *FNameDisplay, *FHitLabel;
};

/// Shows a Replace All that goes on between the window's turns, and takes the keys meanwhile, so that nothing typed
/// goes to the text it changes. Closing it, with Esc or Cancel, means "stop".
class TReplaceProgressDlg : public TForm {
public:
    TReplaceProgressDlg(std::string_view searchText, QWidget* owner);

    void SetReplaced(int count);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* FCountLabel;
};

}  // namespace tavrin
