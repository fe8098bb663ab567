#pragma once

#include <QPoint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/Event.h"
#include "tavrin/editor-core/kernel/EK.h"
#include "tavrin/editor/control/ControlPage.h"
#include "ui/Application.h"

class QAbstractScrollArea;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

inline namespace dravel {
struct IOTASourceBreakpoint;
}

namespace tavrin {

class TCustomEditControl;
class TEditorBlock;
class TEditorFolds;
class TEditorGeometry;
class TEditorNavigation;
class TEditorScrollBars;
class THookControlList;

/// What the mouse does in an editor control. A press of the left button starts an action, which its release completes.
class TEditorMouse {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        IControlPage& Page;
        /// The control: its focus, and the pointer over its viewport.
        QAbstractScrollArea& Area;
        /// Where a block dragged out of the control comes from; a release asks it whether the control outlived the
        /// release's work.
        TWeak<TCustomEditControl> Source;
        const TEditorGeometry& Geometry;
        TEditorBlock& Block;
        TEditorFolds& Folds;
        TEditorScrollBars& ScrollBars;
        TEditorNavigation& Navigation;
        /// Told of every press, and asked first about the wheel.
        THookControlList& HookControls;
        /// Also where the local menu was opened.
        QPoint& LastMouseClick;
        /// While set, the mouse moves the caret and selects nothing.
        const bool& HideCaret;
        /// In the identifier that Ctrl and the mouse have made a link.
        std::function<std::optional<TEdPos>()> Hotlink;
        std::function<void(std::optional<TEdPos>)> SetHotlink;
        /// Before a press moves the caret: ends an incremental search and takes the mark off an error.
        std::function<void()> PressStarts;
        /// Runs a command of the key map by its name.
        std::function<void(std::string_view)> Execute;
        std::function<void(bool /*toggleDisable*/)> ToggleBreakpoint;
        std::function<void()> HotlinkClicked;
        TEvent<>& OnClick;
    };

    explicit TEditorMouse(THost host) : FHost(std::move(host)) {}

    /// Answers whether the event was one of the mouse's buttons, moves or wheel.
    bool Handle(QEvent& event);
    /// Ctrl changes the pointer. Escape cancels the action, and then answers true.
    bool KeyChanged(const QKeyEvent& event);
    /// A key other than a modifier, pressed with Ctrl held, makes a shortcut and takes the link away: the name under
    /// the pointer is not what the key is for, and an edit it makes would leave the link on other text.
    void ShortcutKey(const QKeyEvent& event);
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

    THost FHost;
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
