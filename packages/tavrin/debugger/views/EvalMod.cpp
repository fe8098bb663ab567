/*
 * Runs the window that evaluates an expression and can give it a new value, for a thread or,
 * without a process, for the debugger alone. DoEvaluate sends the request; an answer at hand goes
 * to Evaluated, a deferred one comes to EvaluateComplete, and both show it through ShowResult. A
 * new value follows an evaluation: DoModify gives it and ModifyComplete takes the answer. While an
 * answer is awaited the controls are greyed. FModifyPending marks a new value still to be given,
 * which GiveUpPendingModify withdraws when the process runs on or its memory changes.
 */
#include "tavrin/debugger/views/EvalMod.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>

#include "base/Text.h"
#include "base/Threads.h"
#include "controls/PropControls.h"
#include "plugin-api/DebuggerAbilities.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/ExternalViewers.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/utils/IDEInfo.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"
#include "ui/Components.h"
#include "ui/DragAndDrop.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/QtText.h"
#include "ui/TextBoxPaste.h"

namespace tavrin {
namespace {

constexpr char EvalSection[] = "EvaluatorWindow";
constexpr char EvalCaption[] = "Evaluate/Modify";
constexpr char EvaluatorStartingText[] = "Starting the debugger to evaluate...";
/// How the debugger's answer asks to be evaluated again once what it needs has been read.
constexpr char AskedAgainText[] = "evaluate it again in a moment";
constexpr int EvalHelp = 1425;
constexpr int MaxNewValue = 8192, MaxCaretExpression = 4096;
constexpr int ExtraResultLines = 4;

// Owns the windows. Free takes one out and leaves its deletion to Qt; clearing the vector deletes
// those left at once.
std::vector<std::unique_ptr<TEvalDialog>> FWindows;
/// Those of the last window that closed, for the next one.
std::optional<QRect> FKeptBounds;
std::optional<TObject> Listener;

// A process that is stopping still counts as running, so Ready stays false until the stop has
// come.
bool ProcessRunning() {
    const TOTAProcessState state = DebugMgr->GetProcessState();
    return state == TOTAProcessState::Running || state == TOTAProcessState::Stopping;
}

}  // namespace

// Builds the window with neither a thread nor constant evaluation set, so it starts greyed;
// EvaluateModify sets one of the two right after.
TEvalDialog::TEvalDialog() : TDockableToolbarForm(EvalSection, EvalCaption) {
    SetHelpContext(this, EvalHelp);
    setMinimumSize(220, 200);
    THistoryManager& history = EnvironmentOptions().HistoryLists;
    const bool autoComplete = DebugMgr->DebugOptions->AutoCompleteExpressionDialogs;
    FExpression = new THistoryPropComboBox("Expression", history, "hlEvalExpression");
    FExpression->SetAutoComplete(autoComplete);
    FNewValue = new THistoryPropComboBox("NewValue", history, "hlEvalNewValue");
    FNewValue->SetAutoComplete(autoComplete);
    if (QLineEdit* edit = FNewValue->lineEdit())
        edit->setMaxLength(MaxNewValue);
    if (QLineEdit* edit = FExpression->lineEdit())
        // Text dragged from an editor onto the expression box is evaluated at once.
        edit->installEventFilter(new TTextDropFilter(this, [this](std::string text) {
            if (text.empty())
                return;
            SetExpression(text);
            DoEvaluate(false);
        }));
    FResultLine = Memo("ResultLine");
    FResultLine->setReadOnly(true);
    auto* newValueLabel = Label("NewValueLabel", "&New value:");
    newValueLabel->setBuddy(FNewValue);
    FNewValueLabel = newValueLabel;

    const auto add = [this](TActionInfo info) {
        TAction* action = ToolActionList->Add(std::move(info));
        Toolbar->addAction(action);
        return action;
    };
    // The buttons and Enter share these conditions, which read the boxes when asked. An expression
    // of spaces alone does not count, while a new value of spaces does, since that box is not
    // trimmed.
    const auto canEvaluate = [this] { return Ready() && !Trim(Text(FExpression)).empty(); };
    const auto canModify = [this] { return Ready() && FCanModify && !Text(FNewValue).empty(); };
    add({.Name = "EvalAction",
         .Caption = "E&valuate",
         .Icon = "system-run",
         .Hint = "Evaluate|Evaluate expression",
         .Execute = [this] { DoEvaluate(false); },
         .Enabled = canEvaluate});
    add({.Name = "ModAction",
         .Caption = "&Modify",
         .Icon = "document-edit",
         .Hint = "Modify|Set expression to new value",
         .Execute = [this] { DoEvaluate(true); },
         .Enabled = canModify});
    add({.Name = "WatchAction",
         .Caption = "&Watch",
         .Icon = "view-visible",
         .Hint = "Watch|Add watch for expression",
         .Execute = [this] { DebugMgr->AddWatchExpression.Send(Trim(Text(FExpression))); },
         .Enabled = canEvaluate});
    const auto canInspect = [canEvaluate] { return canEvaluate() && DebugMgr->CanInspect(); };
    add({.Name = "InspectAction",
         .Caption = "&Inspect",
         .Icon = "edit-find",
         .Hint = "Inspect|Inspect expression",
         .Execute =
             [this, canInspect] {
                 // Asked again at the moment of execution, since the process may have run on since
                 // the button was last updated.
                 if (canInspect())
                     DebugMgr->DoInspect(Trim(Text(FExpression)), "", -1);
             },
         .Enabled = canInspect,
         .Visible = [] { return DebugMgr->InspectingSupported(); }});
    auto* visualizerMenu = new TMenu("VisualizerPopupMenu", {}, this);
    TAction* visualizers = add({.Name = "VisualizersAction",
                                .Caption = "Visuali&zers",
                                .Icon = "view-preview",
                                .Hint = "Visualizers|Display an external visualizer",
                                .Execute =
                                    [visualizerMenu] {
                                        if (!visualizerMenu->actions().isEmpty())
                                            visualizerMenu->actions().front()->trigger();
                                    },
                                .Visible =
                                    [this, canInspect] {
                                        // FTypeName is empty from the start of an evaluation until
                                        // ShowResult sets it, and again once the process runs,
                                        // which hides the button meanwhile.
                                        return canInspect() && !FTypeName.empty() &&
                                               !DebugMgr->GetExternalViewerVisualizersForType(FTypeName).empty();
                                    }});
    visualizers->setMenu(visualizerMenu);
    visualizerMenu->Opening.Add(this, [this, visualizerMenu] {
        visualizerMenu->clear();
        const QPoint place = Toolbar->mapToGlobal(Toolbar->rect().bottomLeft());
        PopulateMenuWithExternalViewers(*visualizerMenu,
                                        {{Trim(Text(FExpression)), FTypeName, ResultText()}, place.x(), place.y()});
    });
    add({.Name = "HelpAction",
         .Caption = "Help",
         .Icon = "help-contents",
         .Hint = "Help",
         .Execute = [] { Application().HelpContext(EvalHelp); },
         .Visible = [] { return Application().HelpAvailable(); }});
    Toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Enter presses the button of the box that had the focus last, and does nothing where that button is disabled.
    DockActionList->Add({.Name = "DefaultAction",
                         .Caption = "Default",
                         .Shortcut = "Return",
                         .Execute = [this, canEvaluate, canModify] {
                             if (FModifyAfterEnter ? canModify() : canEvaluate())
                                 DoEvaluate(FModifyAfterEnter);
                         }});
    DockActionList->Add({.Name = "CloseAction", .Caption = "Close", .Shortcut = "Escape", .Execute = [this] {
                             // Escape closes a floating window only; a docked one keeps its place.
                             if (!IsDocked())
                                 setVisible(false);
                         }});
    // Enter gives the new value after the new value's box had the focus, and evaluates after the expression's had it,
    // whatever was typed where.
    Connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus that moves elsewhere, as to the result or out of the application, where `now` is
        // null, leaves the flag as it was.
        if (now == FNewValue || FNewValue->isAncestorOf(now))
            FModifyAfterEnter = true;
        else if (now == FExpression || FExpression->isAncestorOf(now))
            FModifyAfterEnter = false;
    });

    SetBody(Column{"&Expression:", FExpression, "&Result:", Stretch(FResultLine), FNewValueLabel, FNewValue},
            TMargins::Usual);
    auto* menu = new TMenu("EvalModPopup", {}, this);
    SetLocalMenu(menu);
    // Floating for the first time, it shows its whole toolbar and a result of a few lines; bounds kept in the
    // desktop replace these.
    const QSize first = sizeHint();
    resize(std::max(first.width(), Toolbar->sizeHint().width()),
           first.height() + FResultLine->fontMetrics().lineSpacing() * ExtraResultLines);

    TDebuggerMgr& manager = *DebugMgr;
    for (const auto state : {TOTAProcessState::Running, TOTAProcessState::Stopped, TOTAProcessState::Terminated,
                             TOTAProcessState::Exception})
        manager.GetProcessEvent(state).Add(this, [this] { DebugUpdate(); });
    // Another frame chosen, or the memory changed, before a new value asked with an evaluation was given: the value
    // it follows was read where the program no longer stands.
    manager.EvProcessMemoryChanged.Add(this, [this] { GiveUpPendingModify(); });
    // The debugger tells once what it read for an answer that asked to be evaluated again has come, such as the
    // compiled declarations of a property's class: the window evaluates it again by itself. Any other answer stands,
    // since evaluating it again could call a function a second time.
    manager.EvDeclaredSpellingChanged.Add(this, [this] {
        // A window without a thread, or whose thread is not the current one, does not repeat its
        // evaluation.
        if (!FThread || DebugMgr->GetCurrentThread() != FThread)
            return;
        // An answer on its way may have been read before the notice: it is weighed once it has come.
        if (RequestPending())
            FToldWhilePending = true;
        else
            EvaluateAgainIfAsked();
    });
    manager.EvCurrentDebuggerChanged.Add(this, [this] {
        // Posted, since Free takes this window apart, which must not happen while the event is
        // still going through its listeners.
        if (!DebugMgr->GetCurrentDebugger())
            Post(this, [this] { Free(); });
    });
    if (FKeptBounds)
        SetFloatingBounds(*FKeptBounds);
    EnableModify(false);
    UpdateWindow();
}

TEvalDialog::~TEvalDialog() {
    // The request is withdrawn before anything else, so that no answer comes to a window that is
    // gone.
    Unregister();
    FKeptBounds = FloatingBounds();
    Expire();
}

// A thread and constant evaluation exclude each other: each setter does nothing once the other is
// set. A null thread given to a window that had one leaves it greyed, with the caption of a
// terminated thread.
void TEvalDialog::SetThread(const Ref<IOTAThread>& thread) {
    if (thread == FThread || FConstEval)
        return;
    FThread = thread;
    UpdateWindow();
}

void TEvalDialog::SetConstEval(bool on) {
    if (on == FConstEval || FThread)
        return;
    FConstEval = on;
    UpdateWindow();
}

void TEvalDialog::Free() {
    // The request goes first, since setVisible(false) does nothing while one is pending.
    Unregister();
    setVisible(false);
    const auto found = std::ranges::find_if(FWindows, [this](const auto& window) { return window.get() == this; });
    if (found != FWindows.end()) {
        // Released before the erase, so that the vector does not delete a window whose own method
        // is still running; deleteLater does it from the event loop.
        found->release();
        FWindows.erase(found);
        deleteLater();
    }
}

void TEvalDialog::SetExpression(std::string_view expression) {
    FExpression->SetText(expression);
}

std::string TEvalDialog::ResultText() const {
    return FromQt(FResultLine->toPlainText());
}

bool TEvalDialog::Ready() const {
    return FControlsEnabled && !ProcessRunning();
}

// Evaluates the text of the expression box; with `modifyAfter` the new value is given once that
// has succeeded. A thread that answers Deferred goes on in EvaluateComplete, and one that answers
// Busy has the whole call repeated when its evaluator is free. A Busy that cannot be waited for is
// shown like any other answer.
void TEvalDialog::DoEvaluate(bool modifyAfter) {
    const std::string expression = Trim(Text(FExpression));
    // What belonged to the answer before is forgotten here, so that neither an old notice nor an
    // old type acts on the new one.
    FToldWhilePending = FKeepNewValue = false;
    FTypeName.clear();
    FCanModify = false;
    TOTAEvaluation result;
    const TOTAEvaluateRequest request{.Expression = expression, .AllowSideEffects = true, .NoWait = true};
    if (FThread) {
        result = FThread->Evaluate(request);
        if (result.Result == TOTAEvaluateResult::Busy && WhenEvaluatorFree([modifyAfter](TEvalDialog& self) {
                self.DoEvaluate(modifyAfter);
            }))
            return;
        if (result.Result == TOTAEvaluateResult::Deferred) {
            FModifyPending = modifyAfter;
            FRequest.Add(FThread, this);
            EnableControls(false);
            return;
        }
    } else if (const auto debugger = FConstEval ? DebugMgr->GetCurrentDebugger() : nullptr) {
        // Without a process, what evaluates may have to be started first: the window does not wait for it.
        if (const auto prepared = Supports<IOTADebuggerPreparedEvaluator>(debugger)) {
            // Only the first request starts the evaluator; another one meanwhile just shows the
            // text. The callback of the first reads the box anew: if `1+1` was asked and the box
            // then changed to `2+2`, only `2+2` is evaluated.
            const bool asked = std::exchange(FEvaluatorStarting, true);
            const bool ready = asked || prepared->PrepareEvaluator([self = TWeak<TEvalDialog>(this), modifyAfter] {
                if (!self)
                    return;
                // Cleared before DoEvaluate, which would otherwise take the start as still under
                // way and never evaluate.
                self->FEvaluatorStarting = false;
                if (self->FConstEval)
                    self->DoEvaluate(modifyAfter);
            });
            if (asked || !ready) {
                FResultLine->setPlainText(ToQt(EvaluatorStartingText));
                return;
            }
            FEvaluatorStarting = false;
            // Nor for the answer: the window takes no other request meanwhile.
            FConstPending = true;
            EnableControls(false);
            // `expression` travels with the request, so the result is shown for what was asked,
            // and the weak reference lets an answer to a freed window go by. No new value follows,
            // since DoModify does nothing in constant evaluation.
            prepared->EvaluateLater(request,
                                    [self = TWeak<TEvalDialog>(this), expression](const TOTAEvaluation& answer) {
                                        if (!self)
                                            return;
                                        self->FConstPending = false;
                                        self->EnableControls(true);
                                        if (self->FConstEval)
                                            self->Evaluated(expression, answer, false);
                                    });
            return;
        }
        result = debugger->Evaluate(request);
    } else {
        return;
    }
    Evaluated(expression, result, modifyAfter);
}

void TEvalDialog::Evaluated(const std::string& expression, const TOTAEvaluation& result, bool modifyAfter) {
    ShowResult(expression, result);
    FExpression->UpdateHistory();
    FCanModify = result.CanModify;
    if (result.Result == TOTAEvaluateResult::Ok) {
        if (modifyAfter) {
            // DoModify reads the new value's box, so the box must not be filled with the value
            // just read before that.
            DoModify();
            return;
        }
        if (FCanModify)
            FNewValue->SetText(result.Text);
    }
    if (!FCanModify)
        FNewValue->SetText("");
    EnableModify(FCanModify);
}

// Gives the new value to what the thread evaluated last, since Modify takes no expression; that is
// why an evaluation comes first. FModifyPending is cleared at once and set again only to wait for
// a busy evaluator, so that a value is not given twice.
void TEvalDialog::DoModify() {
    FModifyPending = false;
    const std::string value = Text(FNewValue);
    if (FConstEval || value.empty() || !FThread)
        return;
    const TOTAEvaluation result = FThread->Modify(value);
    // The value goes where it was read once the thread is free: a run told meanwhile, another frame chosen or the
    // memory changed gives it up, and the new value stays in its box.
    if (result.Result == TOTAEvaluateResult::Busy) {
        FModifyPending = true;
        if (WhenEvaluatorFree([](TEvalDialog& self) {
                // A value given up meanwhile has cleared the flag, but the process may also run
                // with the flag still set, so both are asked.
                if (self.FModifyPending && !ProcessRunning())
                    self.DoModify();
                else
                    self.GiveUpPendingModify();
            }))
            return;
        FModifyPending = false;
    }
    if (result.Result == TOTAEvaluateResult::Deferred) {
        FRequest.Add(FThread, this);
        EnableControls(false);
        return;
    }
    ModifyComplete(Text(FExpression), result);
}

// Answers false when the thread cannot tell of a free evaluator; the caller then takes Busy as the
// final answer. After true the caller must return, since `then` goes on in its place.
bool TEvalDialog::WhenEvaluatorFree(std::function<void(TEvalDialog&)> then) {
    const auto waiting = Supports<IOTAThreadEvaluatorFree>(FThread);
    if (!waiting)
        return false;
    // Another window's evaluation is under way: this one goes on once that is over, greyed meanwhile.
    EnableControls(false);
    auto resume = [self = TWeak<TEvalDialog>(this), then = std::move(then)] {
        if (self) {
            self->EnableControls(true);
            then(*self);
        }
    };
    // On true the continuation is posted from here, so that it runs only after the caller has
    // returned.
    if (waiting->WhenEvaluatorFree(resume))
        Post(this, std::move(resume));
    return true;
}

void TEvalDialog::ShowResult(const std::string& expression, const TOTAEvaluation& result) {
    FTypeName = result.TypeName;
    const std::string text = result.Result == TOTAEvaluateResult::Ok
                                 ? DebugMgr->GetReplacerValue({expression, result.TypeName, result.Text})
                                 : result.Text;
    FResultLine->setPlainText(ToQt(text));
    FEvaluated = expression;
    // Only a failed answer can ask to be repeated; the same words inside a value that was read do
    // not count.
    FEvaluateAgain = result.Result != TOTAEvaluateResult::Ok && ContainsStr(result.Text, AskedAgainText);
    // The exchange clears the notice even where no repeat was asked for. The repeat is posted,
    // since the caller still has to set the boxes and controls for this answer.
    if (std::exchange(FToldWhilePending, false) && FEvaluateAgain)
        Post(this, [this] { EvaluateAgainIfAsked(); });
}

void TEvalDialog::EvaluateAgainIfAsked() {
    // The box is compared with the text that was evaluated: after `a.b`, a box with `a.b ` still
    // matches once trimmed, while `a.c` means that the user has gone on, and the answer stays.
    if (FEvaluateAgain && Ready() && !RequestPending() && Trim(Text(FExpression)) == FEvaluated) {
        FEvaluateAgain = false;
        DoEvaluate(false);
    }
}

// Takes the answer to a deferred evaluation; one that comes with no request pending is dropped.
void TEvalDialog::EvaluateComplete(const std::string& expression, const TOTAEvaluation& result) {
    if (!RequestPending())
        return;
    Unregister();
    const bool ok = result.Result == TOTAEvaluateResult::Ok;
    // With a new value still to be given, the controls stay greyed until DoModify has had its
    // turn, so that the user cannot change the box in between.
    if (!FModifyPending || !ok)
        EnableControls(true);
    ShowResult(expression, result);
    FCanModify = result.CanModify;
    if (ok) {
        FExpression->UpdateHistory();
        if (!FModifyPending) {
            // If the box holds 7 and the evaluation answers 5, the box now gets 5; where the new
            // value was given up on the way, 7 stays and only the result shows 5.
            if (!std::exchange(FKeepNewValue, false))
                FNewValue->SetText(FCanModify ? result.Text : "");
            EnableModify(FCanModify);
        }
    } else {
        FNewValue->SetText("");
        FModifyPending = FKeepNewValue = false;
        EnableModify(false);
    }
    if (FModifyPending && !FConstEval)
        Post(this, [this] {
            // Asked again after the post: a run or a memory change in between may have given the
            // value up.
            if (FModifyPending)
                DoModify();
        });
}

// Takes the answer to Modify, deferred or at hand. After a failure only the result's text changes,
// and the new value stays in its box.
void TEvalDialog::ModifyComplete(const std::string& expression, const TOTAEvaluation& result) {
    Unregister();
    EnableControls(true);
    if (result.Result == TOTAEvaluateResult::Ok) {
        FNewValue->UpdateHistory();
        DebugMgr->ProcessMemoryChanged(false);
        ShowResult(expression, result);
        EnableModify(true);
    } else {
        FResultLine->setPlainText(ToQt(result.Text));
    }
    if (FModifyPending && !FConstEval)
        Post(this, [this] {
            if (FModifyPending)
                DoModify();
        });
}

void TEvalDialog::Unregister() {
    FRequest.Remove();
}

// Sets the caption and the controls by what the window evaluates with. Constant evaluation stays
// greyed while its answer is awaited, even when DebugUpdate comes through here meanwhile.
void TEvalDialog::UpdateWindow() {
    if (FConstEval) {
        setWindowTitle(ToQt(std::string(EvalCaption) + " - <No Process>"));
        EnableControls(!FConstPending);
    } else if (FThread) {
        setWindowTitle(ToQt(GetDebugViewCaption(EvalCaption)));
        EnableControls(true);
    } else {
        setWindowTitle(ToQt(std::string(EvalCaption) + " - <Thread terminated>"));
        EnableControls(false);
    }
}

// The expression box is enabled before EnableModify, which gives it the focus only when it is
// enabled. The new value's box also needs a result that can be modified.
void TEvalDialog::EnableControls(bool enable) {
    FControlsEnabled = enable;
    for (QWidget* control : {static_cast<QWidget*>(FExpression), static_cast<QWidget*>(FResultLine)})
        control->setEnabled(enable);
    EnableModify(enable && FCanModify);
    ToolActionList->Update();
}

void TEvalDialog::EnableModify(bool enable) {
    FNewValue->setEnabled(enable);
    FNewValueLabel->setEnabled(enable);
    // Enter evaluates again after each call of this, until the focus goes to the new value's box.
    FModifyAfterEnter = false;
    if (FExpression->isEnabled())
        FExpression->setFocus();
}

void TEvalDialog::GiveUpPendingModify() {
    // The new value stays in its box, to be given where the program stands now if the user asks again.
    if (!std::exchange(FModifyPending, false))
        return;
    // EvaluateComplete is still to come and would fill the box with the value read; the flag keeps
    // it from that.
    if (RequestPending()) {
        FKeepNewValue = true;
        return;
    }
    // The evaluation has answered and the window waited only to give the value: it takes the user's input again.
    EnableControls(true);
}

void TEvalDialog::DebugUpdate() {
    if (ProcessRunning()) {
        FTypeName.clear();
        GiveUpPendingModify();
    } else if (!RequestPending())
        EnableControls(true);
    UpdateWindow();
}

void TEvalDialog::setVisible(bool open) {
    // The debugger will answer this window: it must live until then.
    if (!open && RequestPending())
        return;
    TDockableToolbarForm::setVisible(open);
}

TEditState TEvalDialog::GetEditState() {
    TEditState state;
    QWidget* focus = focusWidget();
    // The result is read-only, so it offers no more than copying and selecting.
    if (focus == FResultLine) {
        state.Set(TEditAbility::CanCopy, FResultLine->textCursor().hasSelection());
        state.Set(TEditAbility::CanSelectAll, !FResultLine->document()->isEmpty());
        return state;
    }
    for (THistoryPropComboBox* box : {FExpression, FNewValue}) {
        QLineEdit* edit = box->lineEdit();
        // The focus may be on the combo box or on the edit inside it; either way the edit answers.
        if (!edit || (focus != box && focus != edit))
            continue;
        state.Set(TEditAbility::CanCut, edit->hasSelectedText());
        state.Set(TEditAbility::CanCopy, edit->hasSelectedText());
        state.Set(TEditAbility::CanDelete, edit->hasSelectedText());
        state.Set(TEditAbility::CanSelectAll, !edit->text().isEmpty());
        state.Set(TEditAbility::CanPaste, ClipboardOffersText());
    }
    return state;
}

bool TEvalDialog::EditAction(TEditAction action) {
    QWidget* focus = focusWidget();
    if (focus == FResultLine) {
        if (action == TEditAction::Copy)
            FResultLine->copy();
        else if (action == TEditAction::SelectAll)
            FResultLine->selectAll();
        else
            return false;
        return true;
    }
    for (THistoryPropComboBox* box : {FExpression, FNewValue}) {
        QLineEdit* edit = box->lineEdit();
        if (!edit || (focus != box && focus != edit))
            continue;
        switch (action) {
            case TEditAction::Cut: edit->cut(); return true;
            case TEditAction::Copy: edit->copy(); return true;
            case TEditAction::Paste: PasteIntoTextBox(*edit); return true;
            case TEditAction::Delete: edit->del(); return true;
            case TEditAction::SelectAll: edit->selectAll(); return true;
            default: return false;
        }
    }
    return false;
}

// Brings up the window of the current thread, or without a thread one for constant evaluation. An
// empty expression leaves the box as it is and evaluates nothing, which is how a desktop opens the
// window.
TEvalDialog& EvaluateModify(std::string_view expression) {
    const Ref<IOTAThread> thread = DebugMgr->GetCurrentThread();
    auto* window = dynamic_cast<TEvalDialog*>(DebugMgr->Evaluators.Find(thread));
    if (!window) {
        window = FWindows.emplace_back(std::make_unique<TEvalDialog>()).get();
        window->SetThread(thread);
        window->SetConstEval(!thread);
        DebugMgr->Evaluators.Add(*window);
    }
    if (!expression.empty())
        window->SetExpression(expression);
    FocusWindow(*window);  // Typing goes to the expression box, not to the editor behind it.
    if (!expression.empty())
        window->DoEvaluate(false);
    return *window;
}

void EvaluateAtTopEditor() {
    const Ref<IOTAThread> thread = DebugMgr->GetCurrentThread();
    // A window that waits for an answer, or whose process runs, only comes to the front: its
    // expression is not replaced.
    if (auto* window = dynamic_cast<TEvalDialog*>(DebugMgr->Evaluators.Find(thread)); window && !window->Ready())
        return FocusWindow(*window);
    std::string expression;
    // Whatever stands at the caret, it never keeps the window from opening.
    if (TEditView* view = FindTopEditView()) {
        try {
            expression = Trim(GetEvalTokenBlock(view, MaxCaretExpression, true).Text);
        } catch (const std::exception&) {
            expression.clear();
        }
    }
    EvaluateModify(expression);
}

void InitEvalMod() {
    RegisterDesktopFormClass(EvalSection, "EvalDlg", [] { return &EvaluateModify(""); });
    Listener.emplace();
    MainFormDestroyed().Add(&*Listener, [] { FWindows.clear(); });
}

void DoneEvalMod() {
    Listener.reset();
    // The class is unregistered before the windows go, so that no desktop can ask for a new one in
    // between.
    UnregisterDesktopFormClass(EvalSection);
    FWindows.clear();
}

}  // namespace tavrin
