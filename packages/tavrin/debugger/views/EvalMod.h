#pragma once

#include "plugin-api/DockForm.h"
#include "plugin-api/NotifierSlot.h"
#include "tavrin/debugger/EvaluatorList.h"

class QPlainTextEdit;

inline namespace kiriv {
class THistoryPropComboBox;
}

namespace tavrin {

/// "Evaluate/Modify": evaluates an expression in a thread of the debugged process, or as a constant without one, and
/// gives it a new value. There is one window for each thread. While a deferred request is outstanding the window
/// takes no input and does not close.
class TEvalDialog : public TDockableToolbarForm, public IEvaluatorWindow, public IOTAThreadNotifier {
public:
    TEvalDialog();
    ~TEvalDialog() override;

    Ref<IOTAThread> GetThread() override { return FThread; }
    void SetThread(const Ref<IOTAThread>& thread) override;
    void Free() override;
    void SetConstEval(bool on);

    void SetExpression(std::string_view expression);
    std::string ResultText() const;
    /// Evaluates, then gives the expression the new value when asked to.
    void DoEvaluate(bool modifyAfter);
    /// No request is pending and the process is not running.
    bool Ready() const;
    void DoModify();
    bool RequestPending() const { return FRequest.Added(); }

    void EvaluateComplete(const std::string& expression, const TOTAEvaluation& result) override;
    void ModifyComplete(const std::string& expression, const TOTAEvaluation& result) override;

    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;
    void setVisible(bool open) override;

private:
    void UpdateWindow();
    void EnableControls(bool enable);
    void EnableModify(bool enable);
    void DebugUpdate();
    /// The program ran on or another frame was chosen: a new value that waits for an evaluation's answer is not given.
    void GiveUpPendingModify();
    void ShowResult(const std::string& expression, const TOTAEvaluation& result);
    /// Evaluates the shown expression again where its answer asked for that and the window is free.
    void EvaluateAgainIfAsked();
    /// Shows what an evaluation answered, and gives the expression the new value when asked to.
    void Evaluated(const std::string& expression, const TOTAEvaluation& result, bool modifyAfter);
    /// Goes on with `then` once the thread evaluates again, where it can tell when; false where it cannot.
    bool WhenEvaluatorFree(std::function<void(TEvalDialog&)> then);
    void Register();
    void Unregister();

    THistoryPropComboBox *FExpression, *FNewValue;
    QPlainTextEdit* FResultLine;
    QWidget* FNewValueLabel;
    Ref<IOTAThread> FThread;
    std::string FTypeName;
    bool FConstEval = false;
    bool FControlsEnabled = true;
    bool FCanModify = false;
    bool FModifyPending = false;
    /// A new value given up that way stays in its box when the answer comes.
    bool FKeepNewValue = false;
    /// While what evaluates without a process is being started.
    bool FEvaluatorStarting = false;
    /// While an evaluation without a process is answered.
    bool FConstPending = false;
    bool FModifyAfterEnter = false;
    /// The notifier on the thread while a deferred request is outstanding.
    TNotifierSlot<IOTAThread> FRequest;
    /// The expression whose answer is shown, and whether that answer asked to be evaluated again in a moment, as one
    /// does while what it needs is still being read: the window then evaluates it again once the debugger says so.
    std::string FEvaluated;
    bool FEvaluateAgain = false;
    /// The debugger told the thread again while a request was on its way.
    bool FToldWhilePending = false;
};

/// The window for the current thread, or for constants without a process, showing the expression's value.
TEvalDialog& EvaluateModify(std::string_view expression);
/// Run > Evaluate/Modify: evaluates what stands at the caret of the topmost editor. A window still waiting for an
/// answer is only brought to the front.
void EvaluateAtTopEditor();

void InitEvalMod();
void DoneEvalMod();

}  // namespace tavrin
