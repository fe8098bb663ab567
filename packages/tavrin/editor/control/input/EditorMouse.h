#pragma once

#include <QPoint>

#include "tavrin/editor-core/kernel/EK.h"
#include "ui/Application.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

inline namespace dravel {
struct IOTASourceBreakpoint;
}

namespace tavrin {

class TCustomEditControl;

/// What the mouse does in an editor control. A press of the left button starts an action, which its release completes.
class TEditorMouse {
public:
    explicit TEditorMouse(TCustomEditControl& control) : FControl(control) {}

    /// Answers whether the event was one of the mouse's buttons, moves or wheel.
    bool Handle(QEvent& event);
    /// Ctrl changes the pointer. Escape cancels the action, and then answers true.
    bool KeyChanged(const QKeyEvent& event);
    bool Busy() const { return FAction != TAction::None; }
    /// Ends the action, and drops nothing.
    void Reset();

private:
    enum class TAction {
        None,
        Selecting,
        /// Each of these two may stay a click, or become the drag that follows it.
        InBlock,
        InGutter,
        DraggingBlock,
        DraggingMark,
    };

    void Press(const QMouseEvent& event);
    TEdPos PressPos() const;
    void PressInText(TEdPos pos, bool left);
    void PressInGutter(int line);
    void DoubleClick();
    void Hover();
    void Drag();
    bool StartDrag();
    void StartSelecting(TBlockType type);
    void DragOut();
    bool PointerInWindow() const;
    void Track();
    void Tick();
    void Release();
    void ClickInGutter();
    void DropBlock();
    bool CanDropMark() const;
    void DropMark();
    void Wheel(QWheelEvent& event);
    void MoveCaretKeepingBlock(TEdPos pos);
    void UpdatePointer();
    bool Holding(Qt::KeyboardModifier key) const { return FKeys.testFlag(key); }

    TCustomEditControl& FControl;
    TAction FAction = TAction::None;
    QPoint FPoint;
    Qt::KeyboardModifiers FKeys;
    QPoint FPressPoint;
    int FPressLine = 0;

    // What the press in the gutter has taken hold of
    bool FHoldsExecutionPoint = false;
    Ref<IOTASourceBreakpoint> FBreakpoint;
    std::optional<int> FBookmark;

    /// The turns of the wheel that have not made a whole step yet.
    QPoint FWheelRest;
    /// Starts the drag of a block that is held still, and scrolls while the pointer is outside.
    TTimer FTimer{[this] { Tick(); }};
};

}  // namespace tavrin
