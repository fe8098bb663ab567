#pragma once

#include <algorithm>
#include <functional>

#include <QWidget>

#include "base/Interfaces.h"
#include "plugin-api/SyncEdit.h"
#include "tavrin/services/ui/HookControls.h"

namespace tavrin {

class TCustomEditControl;
class TEditView;
class TSyncButton;

/// What the control hook asks of the run it serves, which the buffer's sync object leads.
struct ISyncRun {
    virtual ~ISyncRun() = default;
    /// Moves to the next or previous linked word, or to the first of the points.
    virtual void GotoSyncPoint(TEditView& view, bool forward, bool first) = 0;
    /// Binds and shows the button when `entering`; otherwise ends its run with that event and hides it.
    virtual void SetSyncButtonState(TSyncButton& button, TEditView* view, TOTASyncEditPointEventType leave,
                                    bool entering) = 0;
    /// Whether the run is one over template points, which Enter accepts.
    virtual bool OverTemplatePoints() const = 0;
};

/// Sees the keys of an edit control before it during a sync run: Tab and Shift+Tab move between the linked
/// words, Esc ends the run, Enter accepts a run over template points.
class TControlHook : public IEditorHook {
public:
    explicit TControlHook(TSyncButton& button) : FSyncButton(&button) {}

    /// The sync object of the run, while one lasts.
    ISyncRun* SyncEditPainter = nullptr;
    /// Cancel-mode notifications to let pass, as after a click on the button itself.
    int FIgnoreNextCancelMode = 0;

    bool ClaimsKey(const QKeyEvent& event) override;
    THookResult KeyDown(const QKeyEvent& event) override;
    void CancelMode(bool focusLost) override;
    /// Scrolling the text is no turning away from it.
    void FrameClicked() override { FIgnoreNextCancelMode = std::max(FIgnoreNextCancelMode, 1); }

private:
    TSyncButton* FSyncButton;
};

/// The small button in an edit control's gutter beside a block that has something to link. Down while a sync
/// run lasts; a click starts or ends one.
class TSyncButton : public QWidget {
public:
    explicit TSyncButton(TCustomEditControl& control);

    bool Down() const { return FDown; }
    void SetDown(bool down);
    TEditView* EditView() const;
    void SetEditView(TEditView* view);

    /// Called after Down changed.
    std::function<void(TSyncButton&)> OnDownChanged;
    /// An undo record is changing Down: starting and ending make no records of their own.
    bool InUndo = false;
    TOTASyncEditPointEventType FLeaveEventType = TOTASyncEditPointEventType::Cancelled;
    Ref<TControlHook> ControlHook();
    TCustomEditControl& Control() const { return *FControl; }

    /// After the event that asks for it has finished.
    void PostVisible(bool visible);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TCustomEditControl* FControl;
    TWeak<TEditView> FEditView;
    Ref<TControlHook> FControlHook;
    bool FDown = false;
    bool FPressed = false;
};

/// The edit control's button, or null.
TSyncButton* FindSyncButton(const TCustomEditControl* control);

}  // namespace tavrin
