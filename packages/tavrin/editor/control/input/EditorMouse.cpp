#include "tavrin/editor/control/input/EditorMouse.h"

#include <QDrag>
#include <QMouseEvent>

#include "base/Scope.h"
#include "plugin-api/EditView.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/marks/LineMarks.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/ControlDebugger.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorFolds.h"
#include "tavrin/editor/control/input/EditorDragDrop.h"
#include "tavrin/editor/control/paint/GutterPainter.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/services/KibitzingMonitor.h"

namespace tavrin {
namespace {

constexpr TMilliseconds DragDelay{1000}, ScrollPace{40};
constexpr int CellsPerWheelStep = 6;

void ExtendBlockTo(TEkView& view, TEdPos pos) {
    EkEval(view,
           {TEdOp::InvalidateMatch, TEdOp::ExtendBlockBeg, TGotoEdPosArgs{pos}, TEdOp::ExtendBlockEnd,
            TEdOp::HighlightBlock, TEdOp::FixScreenPos, TEdOp::EndMac},
           ugGroupWithMotion);
}

/// The word at the caret, or else the last one before it.
void SelectWord(TEkView& view) {
    EkEval(view,
           {TSetBlockTypeArgs{TBlockType::NonInclusive}, TFixedMarkOpArgs{TMarkOp::SetPrevPos}, TEdOp::HideBlock,
            TEdOp::CursorRight, TCursorSkipArgs{SkipLeft | SkipNonWord}, TCursorSkipArgs{SkipLeft | SkipWord},
            TCursorSkipArgs{SkipRight | SkipNonWord}, TFixedMarkOpArgs{TMarkOp::SetBlockBeg},
            TCursorSkipArgs{SkipRight | SkipWord}, TFixedMarkOpArgs{TMarkOp::SetBlockEnd}, TEdOp::HighlightBlock,
            TEdOp::FixScreenPos, TEdOp::EndMac},
           ugGroupWithAny);
}

TGutterZone ZoneAt(const TCustomEditControl& control, QPoint point) {
    return control.Gutter().ZoneAt(point.x(), control.CharHeight());
}

/// Takes the whole steps out of what a wheel has turned.
int TakeSteps(int& rest, int turned, int stepsPerNotch) {
    rest += turned * stepsPerNotch;
    const int steps = rest / QWheelEvent::DefaultDeltasPerStep;
    rest %= QWheelEvent::DefaultDeltasPerStep;
    return -steps;
}

}  // namespace

void TCustomEditControl::CancelMouseActions() {
    FMouse->Reset();
}

bool TEditorMouse::Handle(QEvent& event) {
    if (!FControl.EkView())
        return false;
    if (event.type() == QEvent::Wheel) {
        Wheel(static_cast<QWheelEvent&>(event));
        return true;
    }
    if (event.type() == QEvent::Leave)
        FControl.SetHotlink({});
    const auto* mouse = dynamic_cast<QMouseEvent*>(&event);
    if (!mouse)
        return false;

    FPoint = mouse->position().toPoint();
    FKeys = mouse->modifiers();
    const bool left = mouse->button() == Qt::LeftButton;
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
        Reset();
        FControl.HideBlock();
        return true;
    }
    if (event.key() == Qt::Key_Control && FControl.EkView()) {
        FKeys.setFlag(Qt::ControlModifier, down);
        if (!down)
            FControl.SetHotlink({});
        UpdatePointer();
    }
    return false;
}

void TEditorMouse::Reset() {
    FTimer.Stop();
    FAction = TAction::None;
    FHoldsExecutionPoint = false;
    FBreakpoint = nullptr;
    FBookmark.reset();
    UpdatePointer();
}

void TEditorMouse::Press(const QMouseEvent& event) {
    Reset();
    FControl.HookControls.Perform([&](IEditorHook& hook) { hook.MouseDown(event); });
    FControl.setFocus(Qt::MouseFocusReason);
    if (event.button() == Qt::BackButton || event.button() == Qt::ForwardButton)
        return FControl.Navigation().CodeNavigate(event.button() == Qt::ForwardButton);
    const bool left = event.button() == Qt::LeftButton;
    if (!FControl.EkView() || (!left && event.button() != Qt::RightButton))
        return;

    FControl.EndIncrSearch();
    FControl.CheckError();
    FControl.LastMouseClick = FPressPoint = FPoint;
    const TEdPos pos = PressPos();
    FPressLine = pos.LineNum;
    const bool inBlock = !FControl.HideCaret() && FControl.PointInBlock(FPoint);
    if (inBlock && !left)
        return;
    if (inBlock && FControl.CanEdit() && !Holding(Qt::ShiftModifier)) {
        FAction = TAction::InBlock;
        FTimer.StartOnce(DragDelay);
        MoveCaretKeepingBlock(pos);
        return FControl.Refresh();
    }

    const bool onLink = left && Holding(Qt::ControlModifier) && FControl.Hotlink();
    if (onLink)
        FKeys.setFlag(Qt::ShiftModifier, false);
    PressInText(pos, left && !onLink);
    FControl.Refresh();
    FControl.OnClick.Send();
    if (!onLink)
        return;
    TKibitzingMonitor::Start(TCancelMode::Esc);
    const TFinally finished([] { TKibitzingMonitor::Finished(); });
    if (event.modifiers().testFlag(Qt::ShiftModifier) && IsDebugging())
        FControl.DoCommandExecute("InspectAtCursor");
    else
        FControl.EvHotlinkClicked.Send(FControl);
}

/// A press in the last row, which shows only in part, scrolls only when it is low in that row.
TEdPos TEditorMouse::PressPos() const {
    const int rowHeight = FControl.CharHeight(), row = FPoint.y() / rowHeight;
    const bool meansRowAbove =
        row > 0 && row == FControl.LinesInWindow() - 1 && FPoint.y() % rowHeight < rowHeight / 4 * 3;
    const int lastCellLeft = FControl.LeftGutter() + (FControl.EkView()->WinWidth - 2) * FControl.CharWidth();
    return FControl.PosFromPoint({std::max(std::min(FPoint.x(), lastCellLeft), FControl.LeftGutter()),
                                  FPoint.y() - (meansRowAbove ? rowHeight : 0)});
}

void TEditorMouse::PressInText(TEdPos pos, bool left) {
    TEkView& view = *FControl.EkView();
    if (left && Holding(Qt::ShiftModifier) && !FControl.HideCaret()) {
        FAction = TAction::Selecting;
        return ExtendBlockTo(view, pos);
    }
    EkEval(view, {TEdOp::InvalidateMatch, TGotoEdPosArgs{pos}, TEdOp::FixScreenPos, TEdOp::EndMac}, ugGroupWithMotion);
    if (FControl.HideCaret())
        return;

    const TGutterZone zone = ZoneAt(FControl, FPoint);
    if (left && zone == TGutterZone::Text)
        StartSelecting(Holding(Qt::AltModifier) ? TBlockType::Column : TBlockType::NonInclusive);
    else if (left)
        PressInGutter(pos.LineNum);

    TEditView& page = *FControl.CurEditView();
    if (const TEditorLineMarks* marks = page.GetEditorLineMarks(); marks && zone != TGutterZone::Marks)
        for (const int key : {pos.LineNum, 0})
            for (int index = 0; index < marks->GetMarkCount(key); ++index)  // A mark may remove itself.
                marks->MarksOf(key)[index]->MouseDown(page, pos.LineNum);
}

void TEditorMouse::PressInGutter(int line) {
    FAction = TAction::InGutter;
    if (ZoneAt(FControl, FPoint) != TGutterZone::Marks)
        return;
    const TEkView& view = *FControl.EkView();
    const Ref<IControlDebugger> debugger = ControlDebugger();
    FHoldsExecutionPoint =
        (view.Editor->LineFlags(line) & lfExecutionPoint) && debugger && debugger->CanMoveExecutionPoint();
    if (!FHoldsExecutionPoint)
        FBreakpoint = FindLineBreakpoint(FControl.CurEditView()->GetFileName(), line);
    if (!FHoldsExecutionPoint && !FBreakpoint)
        FBookmark = BookmarkOnLine(view, line);
}

void TEditorMouse::StartSelecting(TBlockType type) {
    FAction = TAction::Selecting;
    EkEval(*FControl.EkView(), {TEdOp::HideBlock, TSetBlockTypeArgs{type}, TEdOp::EndMac});
}

void TEditorMouse::DoubleClick() {
    Reset();
    TEkView& view = *FControl.EkView();
    const TEdPos pos = FControl.CharAtPoint(FPoint);
    if (FControl.HideCaret() || FPoint.x() < FControl.LeftGutter() || pos.LineNum > view.Editor->LastLine())
        return;
    if (BlockIsElided(view, pos.LineNum) && PointIsElided(view, pos.LineNum, pos.Col + 1))
        return FControl.Folds().UnElide(pos.LineNum);
    GotoLineCol(view, pos.LineNum, pos.Col);
    if (EnvironmentOptions().DoubleClickLine.Value())
        MarkCurrentLine(view);
    else
        SelectWord(view);
    FControl.Refresh();
}

void TEditorMouse::Hover() {
    std::optional<TEdPos> link;
    if (Holding(Qt::ControlModifier) && FControl.hasFocus() && !FControl.HideCaret() &&
        FPoint.x() >= FControl.LeftGutter()) {
        const TEdPos pos = FControl.CharAtPoint(FPoint);
        if (pos.LineNum <= FControl.LineCount() && FControl.GetAttributeAtPos(pos).Element == aiIdentifier)
            link = pos;
    }
    FControl.SetHotlink(link);
    UpdatePointer();
}

void TEditorMouse::Drag() {
    if (!StartDrag())
        return;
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
        if ((FPoint - FPressPoint).manhattanLength() < QApplication::startDragDistance() / 2)
            return false;
        FTimer.Stop();
        FAction = TAction::DraggingBlock;
    } else if (FAction == TAction::InGutter) {
        if (FControl.LineFromY(FPoint.y()) == FPressLine && FPoint.x() < FControl.LeftGutter())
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
    Reset();
    auto* drag = new QDrag(&FControl);
    drag->setMimeData(new TEditTextDragObject(FControl.GetBlockText(), &FControl));
    drag->exec(Qt::CopyAction);
}

/// Also beyond an edge towards which there is nothing to scroll.
bool TEditorMouse::PointerInWindow() const {
    const TEkView& view = *FControl.EkView();
    const int row = FPoint.y() / FControl.CharHeight(), cell = FControl.ColFromX(FPoint.x()) - view.WinLeftCol;
    return (FPoint.y() >= 0 || view.WinTopLine == 1) && row < view.WinLength - 1 && cell >= 0 &&
           cell < view.WinWidth - 1;
}

void TEditorMouse::Tick() {
    if (!Busy() || !FControl.EkView())
        return;
    if (FAction == TAction::InBlock)
        FAction = TAction::DraggingBlock;
    if (!PointerInWindow())
        FTimer.StartOnce(ScrollPace);
    Track();
}

/// Brings the caret to the pointer, which scrolls when that is outside.
void TEditorMouse::Track() {
    TEkView& view = *FControl.EkView();
    TEdPos pos = FControl.PosFromPoint(FPoint);
    if (pos.LineNum > view.Editor->LastLine() && GetBlockType(view) != TBlockType::Column)
        pos = view.Editor->ToEdPos(view.Editor->Text().End());
    if (FAction == TAction::DraggingMark)
        pos.Col = FControl.CurPosToIndexPos(view.WinLeftCol, pos.LineNum);
    if (FAction == TAction::Selecting)
        ExtendBlockTo(view, pos);
    else
        MoveCaretKeepingBlock(pos);
    UpdatePointer();
    FControl.Refresh();
    FControl.OnClick.Send();
}

void TEditorMouse::MoveCaretKeepingBlock(TEdPos pos) {
    TEkView& view = *FControl.EkView();
    const TScopedEdModes persistent(view, TEdMode::PersistentBlocks);
    EkEval(view, {TEdOp::InvalidateMatch, TGotoEdPosArgs{pos}, TEdOp::FixScreenPos, TEdOp::EndMac}, ugGroupWithMotion);
}

void TEditorMouse::Release() {
    FControl.LastMouseClick = FPoint;
    const TWeak control(&FControl);
    const TFinally done([&] {
        if (control) {
            Reset();
            FControl.Refresh();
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
    TEkView& view = *FControl.EkView();
    const TGutterZone zone = ZoneAt(FControl, FPoint);
    if (FPressLine > view.Editor->LastLine())
        return;
    if (zone == TGutterZone::Marks) {
        FControl.ToggleBreakpoint(Holding(Qt::ControlModifier));
    } else if (zone == TGutterZone::LineSelect) {
        MarkCurrentLine(view);
    } else if (zone == TGutterZone::Folds && IsStartOfElisionBlock(view, FPressLine)) {
        FControl.HookControls.CancelMode();
        BlockIsElided(view, FPressLine) ? FControl.Folds().UnElide(FPressLine) : FControl.Folds().Elide(FPressLine);
    }
}

void TEditorMouse::DropBlock() {
    if (!FControl.viewport()->rect().contains(FPoint) || FControl.PointInBlock(FPoint, true) || !FControl.CanEdit())
        return;
    TEkView& view = *FControl.EkView();
    EkEval(view,
           {Holding(Qt::ControlModifier) ? TEdOp::CopyBlock : TEdOp::MoveBlock, TEdOp::HighlightBlock,
            TFixedMarkOpArgs{TMarkOp::MoveToBlockBeg}, TEdOp::FixScreenPos},
           ugGroupWithNone);
    EndMac(view);
}

bool TEditorMouse::CanDropMark() const {
    if (!FControl.viewport()->rect().contains(FPoint) || ZoneAt(FControl, FPoint) != TGutterZone::Marks)
        return false;
    const std::string fileName = FControl.CurEditView()->GetFileName();
    if (FHoldsExecutionPoint)
        return ControlDebugger()->CanSetNextStatement(fileName, FControl.CaretY());
    return !FBreakpoint || !FindLineBreakpoint(fileName, FControl.CaretY());
}

void TEditorMouse::DropMark() {
    TEkView& view = *FControl.EkView();
    const int line = view.Cursor.LineNum;
    if (FHoldsExecutionPoint) {
        if (const std::string fileName = FControl.CurEditView()->GetFileName();
            ControlDebugger()->SetNextStatement(fileName, line))
            MoveEditorCPU(fileName, line);
    } else if (FBreakpoint && Holding(Qt::ControlModifier)) {
        ControlDebugger()->CopyBreakpoint(FBreakpoint, line);
    } else if (FBreakpoint) {
        FBreakpoint->SetLineNumber(line);
    } else if (const int marker = UserMarkToInternalMark(view, FBookmark.value_or(-1))) {
        const TCharPos from = GetMarkerPos(view, marker);
        SetMarkerPos(view, marker, {from.Index, line});
        MarkGutterDirty(view, from.LineNum);
        MarkGutterDirty(view, line);
    }
}

void TEditorMouse::Wheel(QWheelEvent& event) {
    event.accept();
    if (FControl.HookControls.Perform([&](IEditorHook& hook) { return hook.Wheel(event); }))
        return;
    const QPoint turned = event.angleDelta();
    const Qt::KeyboardModifiers keys = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (!keys) {
        FControl.ScrollBars().ScrollLines(TakeSteps(FWheelRest.ry(), turned.y(), QApplication::wheelScrollLines()));
        FControl.ScrollBars().ScrollCells(TakeSteps(FWheelRest.rx(), turned.x(), CellsPerWheelStep));
        return;
    }
    // With Alt the window system reports the wheel as turning sideways.
    const int steps = TakeSteps(FWheelRest.ry(), turned.x() + turned.y(), 1);
    if (steps == 0)
        return;
    if (TEditView* page = FControl.EkView() ? TEditView::Of(*FControl.EkView()) : nullptr;
        page && keys == (Qt::ControlModifier | Qt::AltModifier)) {
        As<IOTAEditActions>(page->GetOTAEditView())
            ->MethodNavigate(steps > 0 ? TOTANavigateType::Next : TOTANavigateType::Previous);
    } else if (keys.testFlag(Qt::ControlModifier)) {
        FControl.ScrollBars().ScrollPages(steps);
    } else if (keys.testFlag(Qt::ShiftModifier)) {
        for (int step = 0; step < std::abs(steps); ++step)
            EkEval(*FControl.EkView(), {steps > 0 ? TEdOp::CursorDown : TEdOp::CursorUp, TEdOp::FixScreenPos},
                   ugGroupWithMotion);
        FControl.Refresh();
    }
}

void TEditorMouse::UpdatePointer() {
    const Qt::CursorShape dragging = Holding(Qt::ControlModifier) ? Qt::DragCopyCursor : Qt::DragMoveCursor;
    Qt::CursorShape shape = Qt::IBeamCursor;
    if (FAction == TAction::DraggingBlock)
        shape = dragging;
    else if (FAction == TAction::DraggingMark)
        shape = !CanDropMark() ? Qt::ForbiddenCursor : FBreakpoint ? dragging : Qt::DragMoveCursor;
    else if (FControl.Hotlink())
        shape = Qt::PointingHandCursor;
    else if (FAction != TAction::Selecting && (FControl.HideCaret() || FPoint.x() < FControl.LeftGutter() ||
                                               (FControl.CanEdit() && FControl.PointInBlock(FPoint))))
        shape = Qt::ArrowCursor;
    if (FControl.viewport()->cursor().shape() != shape)
        FControl.viewport()->setCursor(shape);
}

}  // namespace tavrin
