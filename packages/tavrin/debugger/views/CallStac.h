#pragma once

#include <memory>

#include "plugin-api/DockForm.h"
#include "tavrin/debugger/views/CallStackList.h"

inline namespace kiriv {
class TVirtualTree;
}
inline namespace tessel {
class TTimer;
}

namespace tavrin {

/// The locals of a frame of the call stack, which the inspector package offers through `Service<ICallStackLocals>()`;
/// without it the call stack offers no "View Locals".
struct ICallStackLocals : virtual IInterface {
    /// Shows the locals of a frame, which counts from 1: with `focus` their window opens or comes to the front,
    /// without it only a window already open follows the frame.
    virtual void ViewLocals(int frame, bool focus) = 0;
};
/// What the debugger does with a frame of the call stack, which counts from 1. The debugger that has a disassembly
/// and evaluates in any frame offers it through `Service<ICallStackFrames>()`; without it a frame without source
/// shows nothing, and choosing a frame changes what watches read.
struct ICallStackFrames : virtual IInterface {
    /// Shows the code of a frame that has no source, keeping `form` in front when it is given.
    virtual void ViewFrameCode(int frame, QWidget* form) = 0;
    /// The user chose a frame: watches, hover and Evaluate read its scope until the program runs on.
    virtual void FrameChosen(int frame) = 0;
};

/// "Call Stack": the frames of the current thread while the process is stopped, fetched only as they come into view.
class TCallStackWindow : public TDockableForm {
public:
    TCallStackWindow();
    ~TCallStackWindow() override;

    /// Without a process, for the current one.
    void DebugUpdate();
    /// The current thread's stack has changed, or it has stopped or run on.
    void ThreadDebugUpdate();
    /// No stopped process is left to show.
    void TerminateDebugUpdate();
    /// What the row shows: its frame's header while the process is stopped, "Process is not accessible" in the first
    /// row while it is not.
    std::string GetHeaderText(int row);
    void EditViewSource(bool viewOnly);
    void ViewLocals(bool focus);
    void ViewSourceAndLocals();
    void ToggleBreakpoint();
    /// Toggles the breakpoint of the frame shown in that row; never of the current frame.
    void ToggleBreakpoint(int row);
    /// Fetches the dirty rows in view, or all of them.
    void UpdateCallStack(bool allRows = false);
    /// Whether the window waits for the debugger: for the stack of the stop that it is to show, or for the headers of
    /// rows in view. Meanwhile it shows what it showed, the rows of the stop before a step among them. A value that a
    /// fetched row still reads, as the elements of an open array, is not waited for here: List().ValuesComing tells.
    bool Waiting() const { return FPreparing || FStackAwaited || FFetchPosted; }
    bool FullyQualified() const { return FFullQualStack; }
    void SetFullyQualified(bool on);

    TVirtualTree& Tree() const { return *FTree; }
    TCallStackList& List() { return FList; }
    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;

protected:
    /// A click on a row's image or indent toggles its breakpoint; a click, a key or a turn of the wheel first paints
    /// the rows of this stop where those of the stop before still stay.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildMenu();
    void Subscribe();
    /// Takes the new stack's depth; with `paint` the rows are painted again, else they show what they showed until
    /// they are fetched.
    void Refresh(bool paint = true);
    /// Paints the fetched rows, unless those in view still wait for values while the rows of the stop before stay.
    void PaintFetched();
    /// Paints the rows of this stop at once where those of the stop before still stay.
    void ShowHeldRows();
    void PostFetch();
    /// The first and the last row that the window shows.
    std::pair<int, int> RowsInView() const;
    /// The thread has read more of the row's header: it is fetched again where it shows.
    void HeaderRead(int row);
    void UpdateCaption();
    int FocusedRow() const;
    /// Whether the frames can be asked for their breakpoints and debug information now; while an evaluation holds the
    /// stack they cannot, and the rows are painted again once it is free.
    bool FramesReadable();

    /// Greys the rows: at once where no process is left, else once the program has run, or its stack has been read,
    /// for longer than a step takes, so that a step paints the window once, with the new stack.
    void Stun(bool now);
    /// A caller's row that the user picked is picked no longer; the top frame's row stays as it is.
    void UnpickCallers();

    TVirtualTree* FTree;
    TCallStackList FList;
    /// No stopped process is accessible.
    bool FStunned = false;
    /// The thread whose stack the rows show, only ever compared with the current one.
    const IOTAThread* FShownThread = nullptr;
    /// Greys the rows unless the stack has come by then.
    std::unique_ptr<TTimer> FStunLater;
    /// The rows of the stop before stay until the new stack's rows in view have their values, for as long as a step
    /// takes, so that a step paints the window once; then what has come is painted.
    std::unique_ptr<TTimer> FPaintLater;
    bool FFullQualStack = true;
    bool FFetchPosted = false;
    /// The stack of the current stop is being read; the window refreshes once it has come.
    bool FPreparing = false;
    /// The thread will tell when its stack reads again; the rows are fetched then.
    bool FStackAwaited = false;
    /// Likewise, for the rows' images.
    bool FFramesAwaited = false;
    /// Receives the manager's events while the window shows.
    std::optional<TObject> FListener;
};

void InitCallStackWindow();
void DoneCallStackWindow();

}  // namespace tavrin
