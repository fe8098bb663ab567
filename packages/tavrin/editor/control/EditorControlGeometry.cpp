// The control's geometry, and how it follows its size and its scroll bars.
#include <QScrollBar>

#include "base/Format.h"
#include "base/Scope.h"
#include "edit-engine/Queries.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorReports.h"
#include "tavrin/editor/control/paint/EditorCaret.h"
#include "tavrin/editor/control/paint/EditorPainter.h"
#include "ui/Connect.h"
#include "ui/Hints.h"

namespace tavrin {
namespace {

/// The columns of the gutter for the buffer's lines, in the cell's size.
TGutterLayout GutterFor(const TEditorBuffer& buffer, bool displayLineNumbers, int annotationCells, QSize cell) {
    const TEnvironmentOptions& options = EnvironmentOptions();
    const int digits = std::max(static_cast<int>(std::to_string(buffer.NLines).size()), 2);
    const bool numbered = displayLineNumbers && options.ShowLineNumbers.Value();
    return {.Glyphs = buffer.LeftMargin,
            .LineNumbers = (numbered ? digits + 1 : 1) * cell.width(),
            .Annotations = annotationCells * cell.width(),
            .Folds = options.EnableElisions.Value() ? cell.height() / 2 | 1 : 0};
}

/// Tells the page how many lines and columns the window has, and keeps its top line and left column inside the text.
void FitPageToWindow(TEkView& view, QSize client, int leftGutter, QSize cell) {
    view.VisibleLines = view.WinLength = client.height() / cell.height() + 1;
    view.WinWidth = std::max(client.width() - leftGutter + cell.width() / 2, 0) / cell.width() + 1;
    view.WinTopLine = view.Editor->Folds.ShownLine(std::clamp(view.WinTopLine, 1, view.Editor->LastLine()));
    view.WinLeftCol = std::max(view.WinLeftCol, 1);
}

}  // namespace

void TCustomEditControl::RefreshOne() {
    if (TEkView* view = EkView()) {
        const TGutterLayout layout =
            GutterFor(*view->Editor, DisplayLineNumbers, FViewOptions.AnnotationCells(), FCell);
        if (std::exchange(FGutter, layout) != layout)
            Invalidate();
        FitPageToWindow(*view, viewport()->size(), FGutter.Width(), FCell);
        FCaret->Scrolled(FPainter->Flush());
    }
    FScrollBars->Update();
    FCaretShape->Update();
}

void TCustomEditControl::scrollContentsBy(int dx, int dy) {
    TEkView* view = EkView();
    if (!view || FScrollBars->Updating())
        return;
    if (dy != 0)
        view->WinTopLine = view->Editor->Folds.LineOfRank(verticalScrollBar()->value() + 1);
    if (dx != 0)
        view->WinLeftCol = horizontalScrollBar()->value() + 1;
    RefreshOne();
    FReports->CheckAnchorPos(false);
    FScrollBars->UpdateLineTip();
}

void TCustomEditControl::resizeEvent(QResizeEvent*) {
    RefreshOne();
    FReports->CheckAnchorPos(true);
}

void TCustomEditControl::showEvent(QShowEvent*) {
    RefreshOne();
    FNavigation->Shown();
    Refresh();
}

/// The anchor moves with the window, of which a child is not told.
bool TCustomEditControl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move && watched == window())
        FReports->CheckAnchorPos(false);
    return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace tavrin
