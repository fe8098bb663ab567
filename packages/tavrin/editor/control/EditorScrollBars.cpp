/*
 * Keeps a control's two scroll bars in step with the engine view, and moves them on request.
 * Update derives ranges, positions and page steps from the view; the Scroll methods then only set
 * a bar's value, and the control scrolls in answer to that. FUpdating tells the control which of
 * these moves came from Update and are to be ignored. The line tip lives only while the vertical
 * thumb is held down.
 */
#include "tavrin/editor/control/EditorScrollBars.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include "base/Format.h"
#include "base/Scope.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/services/ui/HookControls.h"
#include "ui/Connect.h"
#include "ui/Hints.h"

namespace tavrin {
namespace {

/// What the horizontal bar reaches. It grows when the caret goes further.
constexpr int ScrollableCells = 4096;

/// 0 without a page.
int TopLine(const IControlPage& page) {
    const TEkView* view = page.EkView();
    return view ? view->WinTopLine : 0;
}

}  // namespace

void TEditorScrollBars::Init() {
    FHost.Area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FHost.Area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (QScrollBar* bar : {FHost.Area.verticalScrollBar(), FHost.Area.horizontalScrollBar()}) {
        // Qt emits actionTriggered for the user's actions and not for setValue, so neither Update
        // nor the Scroll methods take the focus.
        Connect(bar, &QScrollBar::actionTriggered, &FHost.Area, [this] {
            FHost.HookControls.FrameClicked();
            FHost.Area.setFocus();
        });
    }
    // The slider no longer counts as down when this signal comes, so the call removes the tip.
    Connect(FHost.Area.verticalScrollBar(), &QScrollBar::sliderReleased, &FHost.Area, [this] { UpdateLineTip(); });
}

void TEditorScrollBars::Update() {
    const TScopedValue updating(FUpdating, true);
    const auto set = [](QScrollBar& bar, int position, int last, int page) {
        // A position past the end stretches the range, since Qt would otherwise clamp it: position
        // 5000 with last 4016 gives 0 to 5000.
        bar.setRange(0, std::max(last, position));
        // A window one line high would give a step of 0, and ScrollPages, which multiplies by the
        // step, would then not move.
        bar.setPageStep(std::max(page, 1));
        // Setting the value that it has would pull the thumb from under the mouse.
        if (bar.value() != position)
            bar.setValue(position);
    };
    const TEkView* view = FHost.Page.EkView();
    if (!view) {
        set(*FHost.Area.verticalScrollBar(), 0, 0, 1);
        set(*FHost.Area.horizontalScrollBar(), 0, 0, 1);
        return;
    }
    const TFoldTree& folds = view->Editor->Folds;
    // With a viewport of 850 pixels, a gutter of 50 and cells of 10, 80 cells fit; the bar then
    // ends at 4096 - 80 = 4016, where the last page just reaches cell 4096.
    const int cells = (FHost.Area.viewport()->width() - FHost.Gutter.Width()) / FHost.Cell.width();
    set(*FHost.Area.verticalScrollBar(), folds.RankOf(view->WinTopLine) - 1, folds.RankOf(view->Editor->LastLine()) - 1,
        view->WinLength - 1);
    set(*FHost.Area.horizontalScrollBar(), view->WinLeftCol - 1, ScrollableCells - cells, cells);
}

void TEditorScrollBars::ScrollLines(int count) {
    // The count is added to the bar's value, so that must first match the page. Updating() is off
    // again by the time setValue runs, and Qt clamps a value beyond the range.
    Update();
    FHost.Area.verticalScrollBar()->setValue(FHost.Area.verticalScrollBar()->value() + count);
}

void TEditorScrollBars::ScrollPages(int count) {
    // The step is WinLength - 1, so a page keeps one line in view: with 30 lines, -2 pages are -58
    // lines.
    ScrollLines(count * FHost.Area.verticalScrollBar()->pageStep());
}

void TEditorScrollBars::ScrollCells(int count) {
    Update();
    FHost.Area.horizontalScrollBar()->setValue(FHost.Area.horizontalScrollBar()->value() + count);
}

void TEditorScrollBars::UpdateLineTip() {
    if (!FHost.Area.verticalScrollBar()->isSliderDown()) {
        // The QPointer turns null by itself, and deleting null does nothing.
        delete FLineHint;
        return;
    }
    if (!FLineHint) {
        FLineHint = new THintWindow;
        // setParent without flags would make the tip a child widget inside the control; passing
        // its own flags keeps it a window, now owned by the control.
        FLineHint->setParent(&FHost.Area, FLineHint->windowFlags());
    }
    FLineHint->Prepare({.HintMaxWidth = QWIDGETSIZE_MAX, .HintStr = Format("Line: %d", TopLine(FHost.Page))});
    const int right = FHost.Area.viewport()->mapToGlobal(QPoint(FHost.Area.viewport()->width(), 0)).x();
    // The tip ends at the viewport's right edge, centred on the mouse's height: edge 1000 and
    // width 80 put it at 920.
    FLineHint->move(right - FLineHint->width(), QCursor::pos().y() - FLineHint->height() / 2);
    FLineHint->show();
}

}  // namespace tavrin
