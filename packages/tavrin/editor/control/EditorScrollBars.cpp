#include "tavrin/editor/control/EditorScrollBars.h"

#include <QScrollBar>

#include "base/Format.h"
#include "base/Scope.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "ui/Connect.h"
#include "ui/Hints.h"

namespace tavrin {
namespace {

/// What the horizontal bar reaches. It grows when the caret goes further.
constexpr int ScrollableCells = 4096;

}  // namespace

void TEditorScrollBars::Init() {
    FControl.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FControl.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (QScrollBar* bar : {FControl.verticalScrollBar(), FControl.horizontalScrollBar()}) {
        Connect(bar, &QScrollBar::actionTriggered, &FControl, [this] {
            FControl.HookControls.FrameClicked();
            FControl.setFocus();
        });
    }
    Connect(FControl.verticalScrollBar(), &QScrollBar::sliderReleased, &FControl, [this] { UpdateLineTip(); });
}

void TEditorScrollBars::Update() {
    const TScopedValue updating(FUpdating, true);
    const auto set = [](QScrollBar& bar, int position, int last, int page) {
        bar.setRange(0, std::max(last, position));
        bar.setPageStep(std::max(page, 1));
        // Setting the value that it has would pull the thumb from under the mouse.
        if (bar.value() != position)
            bar.setValue(position);
    };
    const TEkView* view = FControl.EkView();
    if (!view) {
        set(*FControl.verticalScrollBar(), 0, 0, 1);
        set(*FControl.horizontalScrollBar(), 0, 0, 1);
        return;
    }
    const TFoldTree& folds = view->Editor->Folds;
    const int cells = (FControl.viewport()->width() - FControl.LeftGutter()) / FControl.CharWidth();
    set(*FControl.verticalScrollBar(), folds.RankOf(view->WinTopLine) - 1, folds.RankOf(view->Editor->LastLine()) - 1,
        view->WinLength - 1);
    set(*FControl.horizontalScrollBar(), view->WinLeftCol - 1, ScrollableCells - cells, cells);
}

void TEditorScrollBars::ScrollLines(int count) {
    Update();
    FControl.verticalScrollBar()->setValue(FControl.verticalScrollBar()->value() + count);
}

void TEditorScrollBars::ScrollPages(int count) {
    ScrollLines(count * FControl.verticalScrollBar()->pageStep());
}

void TEditorScrollBars::ScrollCells(int count) {
    Update();
    FControl.horizontalScrollBar()->setValue(FControl.horizontalScrollBar()->value() + count);
}

void TEditorScrollBars::UpdateLineTip() {
    if (!FControl.verticalScrollBar()->isSliderDown()) {
        delete FLineHint;
        return;
    }
    if (!FLineHint) {
        FLineHint = new THintWindow;
        FLineHint->setParent(&FControl, FLineHint->windowFlags());
    }
    FLineHint->Prepare({.HintMaxWidth = QWIDGETSIZE_MAX, .HintStr = Format("Line: %d", FControl.TopLine())});
    const int right = FControl.viewport()->mapToGlobal(QPoint(FControl.viewport()->width(), 0)).x();
    FLineHint->move(right - FLineHint->width(), QCursor::pos().y() - FLineHint->height() / 2);
    FLineHint->show();
}

}  // namespace tavrin
