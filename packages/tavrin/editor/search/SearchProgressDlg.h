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

}  // namespace tavrin
