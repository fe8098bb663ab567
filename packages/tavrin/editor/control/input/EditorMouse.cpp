/*
 * Turns mouse events into caret moves, selections, gutter actions, drags and scrolling. Handle
 * stores the pointer and the modifiers in FPoint and FKeys, which the other methods read. Press
 * chooses an FAction, Drag may turn it into another while the button is down, and Release carries
 * out what it has become and resets it. While the pointer is outside the window, FTimer repeats
 * Tick so that scrolling goes on without further moves. A mark picked up in the gutter is held in
 * FHoldsExecutionPoint, FBreakpoint or FBookmark, at most one of them at a time.
 */
#include "tavrin/editor/control/input/EditorMouse.h"

#include <QAbstractScrollArea>
#include <QDrag>
#include <QMouseEvent>

#include "base/Scope.h"
#include "plugin-api/EditView.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/marks/LineMarks.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/ControlDebugger.h"
#include "tavrin/editor/control/EditorBlock.h"
#include "tavrin/editor/control/EditorFolds.h"
#include "tavrin/editor/control/EditorGeometry.h"
#include "tavrin/editor/control/EditorNavigation.h"
#include "tavrin/editor/control/EditorScrollBars.h"
#include "tavrin/editor/control/input/EditorDragDrop.h"
#include "tavrin/editor/control/paint/GutterPainter.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/services/KibitzingMonitor.h"
#include "tavrin/services/ui/HookControls.h"

namespace tavrin {
namespace {

constexpr TMilliseconds DragDelay{1000}, ScrollPace{40};
constexpr int CellsPerWheelStep = 6;

void ExtendBlockTo(TEkView& view, TEdPos pos) {
    // The caret moves between the two extend operations, which is what makes the block follow it.
    EkEval(view,
           {TEdOp::InvalidateMatch, TEdOp::ExtendBlockBeg, TGotoEdPosArgs{pos}, TEdOp::ExtendBlockEnd,
            TEdOp::HighlightBlock, TEdOp::FixScreenPos, TEdOp::EndMac},
           ugGroupWithMotion);
}

/// The word at the caret, or else the last one before it.
void SelectWord(TEkView& view) {
    // The first step to the right matters on a word's first letter: in "foo bar" with the caret at
    // the b, skipping left at once would cross the blank and take "foo". From the a it goes back
    // just to the b, and the block then runs from there to the word's end.
    EkEval(view,
           {TSetBlockTypeArgs{TBlockType::NonInclusive}, TFixedMarkOpArgs{TMarkOp::SetPrevPos}, TEdOp::HideBlock,
            TEdOp::CursorRight, TCursorSkipArgs{SkipLeft | SkipNonWord}, TCursorSkipArgs{SkipLeft | SkipWord},
            TCursorSkipArgs{SkipRight | SkipNonWord}, TFixedMarkOpArgs{TMarkOp::SetBlockBeg},
            TCursorSkipArgs{SkipRight | SkipWord}, TFixedMarkOpArgs{TMarkOp::SetBlockEnd}, TEdOp::HighlightBlock,
            TEdOp::FixScreenPos, TEdOp::EndMac},
           ugGroupWithAny);
}

TGutterZone ZoneAt(const TEditorGeometry& geometry, QPoint point) {
    return geometry.Gutter().ZoneAt(point.x(), geometry.CharHeight());
}

/// 0 without a page.
int CaretLine(const IControlPage& page) {
    const TEkView* view = page.EkView();
    return view ? view->Cursor.LineNum : 0;
}

/// Takes the whole steps out of what a wheel has turned.
int TakeSteps(int& rest, int turned, int stepsPerNotch) {
    // A notch is 120 units. At 3 lines a notch, a turn of 120 makes 360, so 3 steps and no rest; a
    // touchpad's 50 makes 150, so 1 step with 30 kept for the next event. The sign flips because
    // turning away from the user is positive but scrolls towards the top.
    rest += turned * stepsPerNotch;
    const int steps = rest / QWheelEvent::DefaultDeltasPerStep;
    rest %= QWheelEvent::DefaultDeltasPerStep;
    return -steps;
}

}  // namespace

bool TEditorMouse::Handle(QEvent& event) {
    // The methods called from here use the page's view without testing it.
    if (!FHost.Page.EkView())
        return false;
    if (event.type() == QEvent::Wheel) {
        Wheel(static_cast<QWheelEvent&>(event));
        return true;
    }
    // Not a mouse event, so it falls through to the false below and the widget sees it too.
    if (event.type() == QEvent::Leave)
        FHost.SetHotlink({});
    const auto* mouse = dynamic_cast<QMouseEvent*>(&event);
    if (!mouse)
        return false;

    FPoint = mouse->position().toPoint();
    FKeys = mouse->modifiers();
    const bool left = mouse->button() == Qt::LeftButton;
    // While an action is on, a move continues it; otherwise it merely looks for a link.
    if (event.type() == QEvent::MouseMove)
        Busy() ? Drag() : Hover();
    else if (event.type() == QEvent::MouseButtonDblClick && left)
        DoubleClick();
    else if (mouse->isBeginEvent() || event.type() == QEvent::MouseButtonDblClick)
        Press(*mouse);
    else if (left)
        Release();
    event.accept();
    return true;
}

bool TEditorMouse::KeyChanged(const QKeyEvent& event) {
    const bool down = event.type() == QEvent::KeyPress;
    if (event.key() == Qt::Key_Escape && down && Busy()) {
        // With the action back to None, the release that is still to come finds nothing to do.
        Reset();
        FHost.Block.Hide();
        return true;
    }
    if (event.key() == Qt::Key_Control && FHost.Page.EkView()) {
        // Mouse events set FKeys, but the pointer may be at rest while Ctrl changes, so it is
        // corrected here.
        FKeys.setFlag(Qt::ControlModifier, down);
        // Ctrl pressed with the pointer already resting on a name shows its link at once.
        if (down && !Busy() && FHost.Area.viewport()->underMouse())
            Hover();
        else if (!down)
            FHost.SetHotlink({});
        // During a drag, Ctrl switches the pointer between copying and moving.
        UpdatePointer();
    }
    return false;
}

void TEditorMouse::ShortcutKey(const QKeyEvent& event) {
    // Shift to Scroll Lock: the modifiers and the locks, which Ctrl and a click may come with.
    if (event.key() < Qt::Key_Shift || event.key() > Qt::Key_ScrollLock)
        FHost.SetHotlink({});
}

void TEditorMouse::Reset() {
    FTimer.Stop();
    FAction = TAction::None;
    FHoldsExecutionPoint = false;
    FBreakpoint = nullptr;
    FBookmark.reset();
    // Last, because the shape depends on the state cleared above.
    UpdatePointer();
}

void TEditorMouse::Press(const QMouseEvent& event) {
    // Drops what an earlier press left behind, such as a drag during which a second button goes
    // down.
    Reset();
    FHost.HookControls.Perform([&](IEditorHook& hook) { hook.MouseDown(event); });
    FHost.Area.setFocus(Qt::MouseFocusReason);
    if (event.button() == Qt::BackButton || event.button() == Qt::ForwardButton)
        return FHost.Navigation.CodeNavigate(event.button() == Qt::ForwardButton);
    const bool left = event.button() == Qt::LeftButton;
    // The view is tested again, since the hooks and the focus change have run other code since
    // Handle looked.
    if (!FHost.Page.EkView() || (!left && event.button() != Qt::RightButton))
        return;

    FHost.PressStarts();
    FHost.LastMouseClick = FPressPoint = FPoint;
    const TEdPos pos = PressPos();
    FPressLine = pos.LineNum;
    const bool inBlock = !FHost.HideCaret && FHost.Geometry.PointInBlock(FPoint);
    // A right press inside the block leaves both block and caret as they are.
    if (inBlock && !left)
        return;
    // Not yet a drag: it becomes one when the pointer has moved far enough, in StartDrag, or when
    // DragDelay runs out, in Tick. Until then the block must stay marked.
    if (inBlock && CanEditPage(FHost.Page) && !Holding(Qt::ShiftModifier)) {
        FAction = TAction::InBlock;
        FTimer.StartOnce(DragDelay);
        MoveCaretKeepingBlock(pos);
        return FHost.Page.Refresh();
    }

    // The link is that of the press's point, though no move with Ctrl held came before it.
    if (left && Holding(Qt::ControlModifier))
        Hover();
    const bool onLink = left && Holding(Qt::ControlModifier) && FHost.Hotlink();
    if (onLink)
        FKeys.setFlag(Qt::ShiftModifier, false);
    // A press on a link is passed as if not left, so it places the caret but starts no action.
    PressInText(pos, left && !onLink);
    FHost.Page.Refresh();
    FHost.OnClick.Send();
    if (!onLink)
        return;
    TKibitzingMonitor::Start(TCancelMode::Esc);
    const TFinally finished([] { TKibitzingMonitor::Finished(); });
    if (event.modifiers().testFlag(Qt::ShiftModifier) && IsDebugging())
        FHost.Execute("InspectAtCursor");
    else
        FHost.HotlinkClicked();
}

/// A press in the last row, which shows only in part, scrolls only when it is low in that row.
TEdPos TEditorMouse::PressPos() const {
    const int rowHeight = FHost.Geometry.CharHeight(), row = FPoint.y() / rowHeight;
    // With rows of 16 pixels the limit is 12: a press 5 pixels into the last row is taken 16
    // pixels higher, in the row above, while one at 13 stays and scrolls.
    const bool meansRowAbove =
        row > 0 && row == FHost.Page.EkView()->VisibleLines - 1 && FPoint.y() % rowHeight < rowHeight / 4 * 3;
    // Presses further right count as in the last cell but one, so they do not scroll sideways. In
    // a window 80 cells wide, with cells of 8 pixels, that cell starts 624 pixels right of the
    // gutter.
    const int lastCellLeft =
        FHost.Geometry.LeftGutter() + (FHost.Page.EkView()->WinWidth - 2) * FHost.Geometry.CharWidth();
    return FHost.Geometry.PosFromPoint({std::max(std::min(FPoint.x(), lastCellLeft), FHost.Geometry.LeftGutter()),
                                        FPoint.y() - (meansRowAbove ? rowHeight : 0)});
}

void TEditorMouse::PressInText(TEdPos pos, bool left) {
    TEkView& view = *FHost.Page.EkView();
    // Must come before the caret moves below, as the block is extended from where the caret stands
    // now.
    if (left && Holding(Qt::ShiftModifier) && !FHost.HideCaret) {
        FAction = TAction::Selecting;
        return ExtendBlockTo(view, pos);
    }
    EkEval(view, {TEdOp::InvalidateMatch, TGotoEdPosArgs{pos}, TEdOp::FixScreenPos, TEdOp::EndMac}, ugGroupWithMotion);
    if (FHost.HideCaret)
        return;

    // Taken from FPoint, because `pos` comes from a point that PressPos has already pushed out of
    // the gutter.
    const TGutterZone zone = ZoneAt(FHost.Geometry, FPoint);
    if (left && zone == TGutterZone::Text)
        StartSelecting(Holding(Qt::AltModifier) ? TBlockType::Column : TBlockType::NonInclusive);
    else if (left)
        PressInGutter(pos.LineNum);

    TEditView& page = *FHost.Page.CurEditView();
    // Marks under the key 0 hear of a press on whichever line; the others just of one on their
    // own.
    if (const TEditorLineMarks* marks = page.GetEditorLineMarks(); marks && zone != TGutterZone::Marks)
        for (const int key : {pos.LineNum, 0})
            for (int index = 0; index < marks->GetMarkCount(key); ++index)  // A mark may remove itself.
                marks->MarksOf(key)[index]->MouseDown(page, pos.LineNum);
}

void TEditorMouse::PressInGutter(int line) {
    FAction = TAction::InGutter;
    if (ZoneAt(FHost.Geometry, FPoint) != TGutterZone::Marks)
        return;
    const TEkView& view = *FHost.Page.EkView();
    const Ref<IControlDebugger> debugger = ControlDebugger();
    // The first mark found is the one a drag will carry: on a line with both, a movable execution
    // point goes before the breakpoint, and either goes before a bookmark.
    FHoldsExecutionPoint =
        (view.Editor->LineFlags(line) & lfExecutionPoint) && debugger && debugger->CanMoveExecutionPoint();
    if (!FHoldsExecutionPoint)
        FBreakpoint = FindLineBreakpoint(FHost.Page.CurEditView()->GetFileName(), line);
    if (!FHoldsExecutionPoint && !FBreakpoint)
        FBookmark = BookmarkOnLine(view, line);
}

void TEditorMouse::StartSelecting(TBlockType type) {
    FAction = TAction::Selecting;
    // Puts away the old block and sets the type; the new block grows when Track extends it from
    // the caret that the press has placed.
    EkEval(*FHost.Page.EkView(), {TEdOp::HideBlock, TSetBlockTypeArgs{type}, TEdOp::EndMac});
}

void TEditorMouse::DoubleClick() {
    // Leaves no action for the release that follows a double click.
    Reset();
    TEkView& view = *FHost.Page.EkView();
    const TEdPos pos = FHost.Geometry.CharAtPoint(FPoint);
    if (FHost.HideCaret || FPoint.x() < FHost.Geometry.LeftGutter() || pos.LineNum > view.Editor->LastLine())
        return;
    // On the folded part of a line the double click opens the fold and selects nothing.
    if (BlockIsElided(view, pos.LineNum) && PointIsElided(view, pos.LineNum, pos.Col + 1))
        return FHost.Folds.UnElide(pos.LineNum);
    GotoLineCol(view, pos.LineNum, pos.Col);
    if (EnvironmentOptions().DoubleClickLine.Value())
        MarkCurrentLine(view);
    else
        SelectWord(view);
    FHost.Page.Refresh();
}

void TEditorMouse::Hover() {
    std::optional<TEdPos> link;
    if (Holding(Qt::ControlModifier) && FHost.Area.hasFocus() && !FHost.HideCaret &&
        FPoint.x() >= FHost.Geometry.LeftGutter()) {
        const TEdPos pos = FHost.Geometry.CharAtPoint(FPoint);
        // Being an identifier is enough for a link; whether it leads anywhere is not asked here.
        if (pos.LineNum <= FHost.Page.LineCount() &&
            GetAttributeAtPos(*FHost.Page.EkView(), pos, false, false, false).Element == aiIdentifier)
            link = pos;
    }
    // Also removes the old link when `link` has stayed empty.
    FHost.SetHotlink(link);
    UpdatePointer();
}

void TEditorMouse::Drag() {
    if (!StartDrag())
        return;
    // Otherwise the block is dragged inside the editor, with the caret showing where it would
    // land.
    if (FAction == TAction::DraggingBlock && (Holding(Qt::AltModifier) || IsDebugging()))
        return DragOut();
    if (PointerInWindow())
        Track();
    else if (!FTimer.Running())
        Tick();
}

/// Answers whether the press has become a drag.
bool TEditorMouse::StartDrag() {
    if (FAction == TAction::InBlock) {
        // Half of Qt's usual distance: at its default of 10, a move by 3 across and 1 down gives
        // 4, below 5, and is still a click.
        if ((FPoint - FPressPoint).manhattanLength() < QApplication::startDragDistance() / 2)
            return false;
        // The delay must not stay running, because Drag takes a running timer to mean that a
        // scroll step is due.
        FTimer.Stop();
        FAction = TAction::DraggingBlock;
    } else if (FAction == TAction::InGutter) {
        // Stays a click while the pointer is on the pressed line and within the gutter. After that
        // a held mark is dragged, or, without one, text is selected.
        if (FHost.Geometry.LineFromY(FPoint.y()) == FPressLine && FPoint.x() < FHost.Geometry.LeftGutter())
            return false;
        if (FHoldsExecutionPoint || FBreakpoint || FBookmark)
            FAction = TAction::DraggingMark;
        else
            StartSelecting(TBlockType::NonInclusive);
    }
    return true;
}

/// Hands the block's text to the desktop's drag and drop, for other windows to take.
void TEditorMouse::DragOut() {
    // Before exec, which blocks until the drag is over and takes the button's release, so Release
    // would not come to end the action.
    Reset();
    // Qt deletes the drag object, which in turn owns its data.
    auto* drag = new QDrag(&FHost.Area);
    drag->setMimeData(new TEditTextDragObject(FHost.Block.Text(), FHost.Source));
    drag->exec(Qt::CopyAction);
}

/// Also beyond an edge towards which there is nothing to scroll.
bool TEditorMouse::PointerInWindow() const {
    const TEkView& view = *FHost.Page.EkView();
    const int row = FPoint.y() / FHost.Geometry.CharHeight(),
              cell = FHost.Geometry.ColFromX(FPoint.x()) - view.WinLeftCol;
    // The last row and the last cell count as outside, so scrolling starts there. The test of y
    // itself is needed because division rounds towards zero: 5 pixels above the top still gives
    // row 0.
    return (FPoint.y() >= 0 || view.WinTopLine == 1) && row < view.WinLength - 1 && cell >= 0 &&
           cell < view.WinWidth - 1;
}

void TEditorMouse::Tick() {
    // The timer may fire after the action or the page has gone.
    if (!Busy() || !FHost.Page.EkView())
        return;
    // The button was held in the block for the whole delay, which makes it a drag without any
    // movement.
    if (FAction == TAction::InBlock)
        FAction = TAction::DraggingBlock;
    if (!PointerInWindow())
        FTimer.StartOnce(ScrollPace);
    Track();
}

/// Brings the caret to the pointer, which scrolls when that is outside.
void TEditorMouse::Track() {
    TEkView& view = *FHost.Page.EkView();
    TEdPos pos = FHost.Geometry.PosFromPoint(FPoint);
    // Below the text the caret stops at its end, except for a column block.
    if (pos.LineNum > view.Editor->LastLine() && GetBlockType(view) != TBlockType::Column)
        pos = view.Editor->ToEdPos(view.Editor->Text().End());
    // The pointer is in the gutter here, so the column comes from the window's left edge and the
    // text does not shift sideways.
    if (FAction == TAction::DraggingMark)
        pos.Col = FHost.Geometry.CurPosToIndexPos(view.WinLeftCol, pos.LineNum);
    // The drags of a block or a mark just move the caret, whose position DropBlock and DropMark
    // later use as the target.
    if (FAction == TAction::Selecting)
        ExtendBlockTo(view, pos);
    else
        MoveCaretKeepingBlock(pos);
    UpdatePointer();
    FHost.Page.Refresh();
    FHost.OnClick.Send();
}

void TEditorMouse::MoveCaretKeepingBlock(TEdPos pos) {
    TEkView& view = *FHost.Page.EkView();
    // Holds for this move alone, so that going to a new place does not drop the block.
    const TScopedEdModes persistent(view, TEdMode::PersistentBlocks);
    EkEval(view, {TEdOp::InvalidateMatch, TGotoEdPosArgs{pos}, TEdOp::FixScreenPos, TEdOp::EndMac}, ugGroupWithMotion);
}

void TEditorMouse::Release() {
    FHost.LastMouseClick = FPoint;
    const TWeak self(FHost.Source);
    // Runs after the action, which still needs the held marks, and also when it throws. The action
    // may destroy the control, hence the test of `self`.
    const TFinally done([&] {
        if (self) {
            Reset();
            FHost.Page.Refresh();
        }
    });
    if (FAction == TAction::InGutter)
        ClickInGutter();
    else if (FAction == TAction::DraggingBlock)
        DropBlock();
    else if (FAction == TAction::DraggingMark && CanDropMark())
        DropMark();
}

void TEditorMouse::ClickInGutter() {
    TEkView& view = *FHost.Page.EkView();
    const TGutterZone zone = ZoneAt(FHost.Geometry, FPoint);
    if (FPressLine > view.Editor->LastLine())
        return;
    if (zone == TGutterZone::Marks) {
        FHost.ToggleBreakpoint(Holding(Qt::ControlModifier));
    } else if (zone == TGutterZone::LineSelect) {
        // Works on the caret's line, which the press has made the clicked one.
        MarkCurrentLine(view);
    } else if (zone == TGutterZone::Folds && IsStartOfElisionBlock(view, FPressLine)) {
        FHost.HookControls.CancelMode();
        BlockIsElided(view, FPressLine) ? FHost.Folds.UnElide(FPressLine) : FHost.Folds.Elide(FPressLine);
    }
}

void TEditorMouse::DropBlock() {
    // Let go outside the window, within the block itself or on a page that cannot be edited, the
    // block stays where it was.
    if (!FHost.Area.viewport()->rect().contains(FPoint) || FHost.Geometry.PointInBlock(FPoint, true) ||
        !CanEditPage(FHost.Page))
        return;
    TEkView& view = *FHost.Page.EkView();
    // The block goes to the caret, which Track has kept under the pointer, and the caret then
    // moves to the block's start.
    EkEval(view,
           {Holding(Qt::ControlModifier) ? TEdOp::CopyBlock : TEdOp::MoveBlock, TEdOp::HighlightBlock,
            TFixedMarkOpArgs{TMarkOp::MoveToBlockBeg}, TEdOp::FixScreenPos},
           ugGroupWithNone);
    EndMac(view);
}

bool TEditorMouse::CanDropMark() const {
    if (!FHost.Area.viewport()->rect().contains(FPoint) || ZoneAt(FHost.Geometry, FPoint) != TGutterZone::Marks)
        return false;
    const std::string fileName = FHost.Page.CurEditView()->GetFileName();
    if (FHoldsExecutionPoint)
        return ControlDebugger()->CanSetNextStatement(fileName, CaretLine(FHost.Page));
    // A breakpoint cannot land on a line that has one, its own included, so dropping it where it
    // came from does nothing. A bookmark has no such limit.
    return !FBreakpoint || !FindLineBreakpoint(fileName, CaretLine(FHost.Page));
}

void TEditorMouse::DropMark() {
    TEkView& view = *FHost.Page.EkView();
    const int line = view.Cursor.LineNum;
    if (FHoldsExecutionPoint) {
        // The display follows just when the debugger has accepted the new statement.
        if (const std::string fileName = FHost.Page.CurEditView()->GetFileName();
            ControlDebugger()->SetNextStatement(fileName, line))
            MoveEditorCPU(fileName, line);
    } else if (FBreakpoint && Holding(Qt::ControlModifier)) {
        ControlDebugger()->CopyBreakpoint(FBreakpoint, line);
    } else if (FBreakpoint) {
        FBreakpoint->SetLineNumber(line);
    } else if (const int marker = UserMarkToInternalMark(view, FBookmark.value_or(-1))) {
        // Read before the marker moves: it supplies the index to keep and the old line, whose
        // gutter must be repainted along with the new one.
        const TCharPos from = GetMarkerPos(view, marker);
        SetMarkerPos(view, marker, {from.Index, line});
        MarkGutterDirty(view, from.LineNum);
        MarkGutterDirty(view, line);
    }
}

void TEditorMouse::Wheel(QWheelEvent& event) {
    event.accept();
    if (FHost.HookControls.Perform([&](IEditorHook& hook) { return hook.Wheel(event); }))
        return;
    const QPoint turned = event.angleDelta();
    // Other modifiers, such as that of the number pad, are masked out so that they do not stop
    // plain scrolling.
    const Qt::KeyboardModifiers keys = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (!keys) {
        FHost.ScrollBars.ScrollLines(TakeSteps(FWheelRest.ry(), turned.y(), QApplication::wheelScrollLines()));
        FHost.ScrollBars.ScrollCells(TakeSteps(FWheelRest.rx(), turned.x(), CellsPerWheelStep));
        return;
    }
    // With Alt the window system reports the wheel as turning sideways.
    const int steps = TakeSteps(FWheelRest.ry(), turned.x() + turned.y(), 1);
    // Less than a whole step waits in FWheelRest for the next event.
    if (steps == 0)
        return;
    // Ctrl with Alt is compared exactly and comes first, since the test for Ctrl below would match
    // it too. It goes one method on per event, however many steps were turned.
    if (TEditView* page = FHost.Page.EkView() ? TEditView::Of(*FHost.Page.EkView()) : nullptr;
        page && keys == (Qt::ControlModifier | Qt::AltModifier)) {
        As<IOTAEditActions>(page->GetOTAEditView())
            ->MethodNavigate(steps > 0 ? TOTANavigateType::Next : TOTANavigateType::Previous);
    } else if (keys.testFlag(Qt::ControlModifier)) {
        FHost.ScrollBars.ScrollPages(steps);
    } else if (keys.testFlag(Qt::ShiftModifier)) {
        // Shift moves the caret instead of the window, a line for each step.
        for (int step = 0; step < std::abs(steps); ++step)
            EkEval(*FHost.Page.EkView(), {steps > 0 ? TEdOp::CursorDown : TEdOp::CursorUp, TEdOp::FixScreenPos},
                   ugGroupWithMotion);
        FHost.Page.Refresh();
    }
}

void TEditorMouse::UpdatePointer() {
    const Qt::CursorShape dragging = Holding(Qt::ControlModifier) ? Qt::DragCopyCursor : Qt::DragMoveCursor;
    Qt::CursorShape shape = Qt::IBeamCursor;
    // A drag in progress decides the shape ahead of a link, and a link ahead of the arrow.
    if (FAction == TAction::DraggingBlock)
        shape = dragging;
    else if (FAction == TAction::DraggingMark)
        shape = !CanDropMark() ? Qt::ForbiddenCursor : FBreakpoint ? dragging : Qt::DragMoveCursor;
    else if (FHost.Hotlink())
        shape = Qt::PointingHandCursor;
    else if (FAction != TAction::Selecting && (FHost.HideCaret || FPoint.x() < FHost.Geometry.LeftGutter() ||
                                               (CanEditPage(FHost.Page) && FHost.Geometry.PointInBlock(FPoint))))
        shape = Qt::ArrowCursor;
    if (FHost.Area.viewport()->cursor().shape() != shape)
        FHost.Area.viewport()->setCursor(shape);
}

}  // namespace tavrin
