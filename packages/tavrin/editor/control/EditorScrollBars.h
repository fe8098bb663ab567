#pragma once

#include <QPointer>

inline namespace tessel {
class THintWindow;
}

namespace tavrin {

class TCustomEditControl;

/// The scroll bars of an editor control, whose positions count shown lines and cells from 0. Scrolling leaves the
/// caret where it is.
class TEditorScrollBars {
public:
    explicit TEditorScrollBars(TCustomEditControl& control) : FControl(control) {}

    /// Puts the bars on the control for good; a click on one of them gives the control the focus.
    void Init();
    /// Brings the ranges and positions up to the page.
    void Update();
    /// While Update moves the bars, their moves scroll nothing.
    bool Updating() const { return FUpdating; }
    void ScrollLines(int count);
    void ScrollPages(int count);
    void ScrollCells(int count);
    /// While the vertical thumb is dragged, a tip beside it says which line is at the top.
    void UpdateLineTip();

private:
    TCustomEditControl& FControl;
    QPointer<THintWindow> FLineHint;
    bool FUpdating = false;
};

}  // namespace tavrin
