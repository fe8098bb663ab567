#pragma once

#include "ui/Forms.h"

inline namespace kiriv {
class TVirtualTree;
}

namespace tavrin {

class TCustomEditView;

/// The pop-up list of a window's pages, sorted by name. Typing jumps to one.
class TExpanderForm : public TDialog {
public:
    TExpanderForm(std::vector<TCustomEditView*> pages, TCustomEditView* current);

    /// Opens it with its top right corner at that point of the screen. Null when the user picks nothing.
    TCustomEditView* Pick(QPoint corner);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QSize CalculateFormSize() const;

    TVirtualTree* FFiles;
};

}  // namespace tavrin
