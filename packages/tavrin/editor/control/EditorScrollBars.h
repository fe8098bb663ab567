#pragma once

#include <QPointer>
#include <QSize>

#include "tavrin/editor/control/ControlPage.h"
#include "tavrin/editor/control/GutterLayout.h"

class QAbstractScrollArea;

inline namespace tessel {
class THintWindow;
}

namespace tavrin {

class THookControlList;

/// The scroll bars of an editor control, whose positions count shown lines and cells from 0. Scrolling leaves the
/// caret where it is.
class TEditorScrollBars {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        IControlPage& Page;
        /// The control, whose bars these are.
        QAbstractScrollArea& Area;
        /// Hears of a click on a bar.
        THookControlList& HookControls;
        const TGutterLayout& Gutter;
        /// The size of a character's cell.
        const QSize& Cell;
    };

    explicit TEditorScrollBars(THost host) : FHost(host) {}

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
    THost FHost;
    QPointer<THintWindow> FLineHint;
    bool FUpdating = false;
};

}  // namespace tavrin
