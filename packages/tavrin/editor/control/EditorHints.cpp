/*
 * Chooses what the hint says when the mouse rests over an edit control. FormHintShow runs for each
 * request: it drops an evaluation that belonged to another position, then ChooseHint tries the
 * sources in a fixed order and stops at the first that answers. A debugged value may take several
 * requests: Evaluate puts the question, EvaluateComplete takes a late result, and ShowValue shows
 * either a placeholder that asks again or the value. FEvaluation, FThread and FTip carry the
 * question between those calls, and FReshowPos tells a repeated request from a new one.
 */
#include "tavrin/editor/control/EditorHints.h"

#include <QScreen>

#include "base/Scope.h"
#include "base/Utf8.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/marks/LineMarks.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/services/KibitzingMonitor.h"

namespace tavrin {
namespace {

constexpr TMilliseconds StaysLong{65'535}, AskAgainSoon{200};
// Added to the bottom left corner of a rectangle, where Qt's bottom is top + height - 1: a row at
// 100 that is 18 high puts the hint at 117 + 3 = 120.
constexpr QPoint BelowText{0, 3};
constexpr int AnyLength = std::numeric_limits<int>::max();
constexpr size_t LongestValue = 3071;
/// Floating point with 15 digits; records with the names of their fields.
constexpr std::string_view ValueFormat = "F15R";

/// Empty unless a process stands still, and the user wants its values.
Ref<ITipEvaluator> TipEvaluator() {
    const Ref<IControlDebugger> debugger = ControlDebugger();
    return debugger && EnvironmentOptions().ToolTipWatches.Value() ? debugger->GetTipEvaluator() : nullptr;
}

}  // namespace

TEditorHintShowEvent EvEditorHintShowEvent;

// Wraps the handler so that it returns at once when an earlier one has answered. The answer is
// read from canShow as it stands afterwards, so a handler that leaves a true value untouched
// counts as having answered.
void TEditorHintShowEvent::Add(const TObject* receiver, THandler handler) {
    FEvent.Add(receiver, [handler](TCustomEditControl& sender, THintInfo& hint, bool& canShow, bool& answered) {
        if (answered)
            return;
        handler(sender, hint, canShow);
        answered = canShow;
    });
}

void TEditorHintShowEvent::Send(TCustomEditControl& sender, THintInfo& hint, bool& canShow) const {
    bool answered = false;
    FEvent.Send(sender, hint, canShow, answered);
}

TEditorHints::TEditorHints(TCustomEditControl& control) : FControl(control) {
    control.OnHintShow.Add(this, &TEditorHints::FormHintShow);
}

void TEditorHints::FormHintShow(THintInfo& hint, bool& canShow) {
    const TEdPos pos = FControl.Geometry().CharAtPoint(hint.CursorPos);
    // The exchange clears the awaited position on each request, so a hint that asks for no
    // reshowing leaves nothing to compare. A pointer that moved by even one column gives up the
    // pending value, which would otherwise appear over the wrong place.
    if (const std::optional<TEdPos> awaited = std::exchange(FReshowPos, {}); awaited && awaited != pos) {
        if (const auto helpInsight = Service<IEditorHelpInsight>())
            helpInsight->CancelTip();
        FEvaluation = TEvaluation::Idle;
        StopListening();
    }
    canShow = ChooseHint(hint, pos);
    if (hint.ReshowTimeout.count() != 0)
        FReshowPos = pos;
    FControl.ZombieLastHintText = canShow ? hint.HintStr : "";
}

bool TEditorHints::ChooseHint(THintInfo& hint, TEdPos pos) {
    const Ref<ITipEvaluator> thread = TipEvaluator();
    if (FEvaluation == TEvaluation::AskAgain)
        FEvaluation = TEvaluation::Idle;
    // Running or Done: the question has been put already, and putting it again would start over
    // instead of fetching its answer.
    if (FEvaluation != TEvaluation::Idle) {
        if (thread)
            return ShowValue(hint);
        FEvaluation = TEvaluation::Idle;
        return false;
    }
    const bool inGutter = hint.CursorPos.x() < FControl.Geometry().LeftGutter();
    if (FControl.OnlyShowAnnotateHints)
        return inGutter && AnnotationHint(hint, pos.LineNum);
    if (pos.LineNum > FControl.LineCount())
        return false;
    if (LineMarkHint(hint, pos))
        return true;
    if (inGutter)
        return BreakpointHint(hint, pos.LineNum);

    const int element = FControl.PageState().AttributeAtPos(pos, true).Element;
    // Without an evaluator only identifiers have a hint from here on; with one, anything but
    // comments and strings is tried as an expression.
    if (!thread)
        return element == aiIdentifier && (FControl.CheckHelpInsight(hint) || DeclarationHint(hint, pos));
    if (ControlDebugger()->EvalToolTipShowing())
        return false;
    // Help Insight gets its turn for comments and strings, and when no token lies under the
    // pointer, but not after an expression that failed: Evaluate claims the hint then.
    return (element != aiComment && element != aiString && Evaluate(hint, pos, *thread)) ||
           FControl.CheckHelpInsight(hint);
}

QRect TEditorHints::GutterRect(int line) const {
    QRect rect = FControl.Geometry().LineRect(line);
    rect.setWidth(FControl.Geometry().LeftGutter());
    return rect;
}

void TEditorHints::PlaceBelow(THintInfo& hint, const QRect& rect) const {
    hint.CursorRect = rect;
    hint.HintPos = FControl.viewport()->mapToGlobal(rect.bottomLeft()) + BelowText;
    hint.HintMaxWidth = FControl.width();
    hint.HideTimeout = StaysLong;
}

bool TEditorHints::AnnotationHint(THintInfo& hint, int line) {
    const Ref<IOTAAnnotationLineProvider>& provider = FControl.ViewOptions().Annotations();
    if (!provider || line > provider->GetCount())
        return false;
    // Half the lines that fit on the screen, less 6, but at least 1: a height of 1080 with rows of
    // 18 gives 60 / 2 - 6 = 24. Blank lines are dropped before counting, and the "..." comes on
    // top of the limit.
    const size_t mostLines = std::max(FControl.screen()->size().height() / FControl.Geometry().CharHeight() / 2 - 6, 1);
    TStrings lines = SplitLines(provider->GetHintStr(line));
    std::erase(lines, "");
    if (lines.size() > mostLines) {
        lines.resize(mostLines);
        lines.emplace_back("...");
    }
    hint.HintStr = Join(lines, "\n");
    PlaceBelow(hint, GutterRect(line));
    return true;
}

bool TEditorHints::LineMarkHint(THintInfo& hint, TEdPos pos) {
    TEditView& page = *FControl.CurEditView();
    const TEditorLineMarks* marks = page.GetEditorLineMarks();
    if (!marks || marks->GetMarkCount(pos.LineNum) == 0)
        return false;
    const TShownText text = FControl.PageState().ShownTextAtLine(pos.LineNum);
    const QRect row = FControl.Geometry().LineRect(pos.LineNum);
    // The marks kept under the line itself are asked before those under key 0.
    for (const int key : {pos.LineNum, 0})
        for (const auto& mark : marks->MarksOf(key))
            if (mark->HasHintInfo({page, pos.LineNum, text.Text, row, text.FirstCol}, pos.Col, hint))
                return true;
    return false;
}

bool TEditorHints::BreakpointHint(THintInfo& hint, int line) {
    const Ref<IControlDebugger> debugger = ControlDebugger();
    const Ref<IOTASourceBreakpoint> breakpoint = FindLineBreakpoint(FControl.CurEditView()->GetFileName(), line);
    if (!debugger || !breakpoint)
        return false;
    hint.HintStr = debugger->GetBreakpointHint(breakpoint);
    PlaceBelow(hint, GutterRect(line));
    return true;
}

bool TEditorHints::DeclarationHint(THintInfo& hint, TEdPos pos) {
    const auto insight = Service<IEditorCodeInsight>();
    if (IsDebugging() || !insight || !EnvironmentOptions().DeclarationInformation.Value())
        return false;
    const TEditorToken token = GetEvalTokenBlock(FControl.CurEditView(), AnyLength, false, pos);
    {
        // The block ends the monitoring before the hint is placed, and TFinally does so even when
        // the insight throws.
        TKibitzingMonitor::Start({TCancelMode::MouseMove, TCancelMode::Esc});
        const TFinally finished([] { TKibitzingMonitor::Finished(); });
        hint.HintStr = insight->GetHotlinkHint(FControl, pos.LineNum, pos.Col);
    }
    PlaceBelow(hint, FControl.Geometry().RangeRect(token.StartPos, token.EndPos));
    return !hint.HintStr.empty();
}

bool TEditorHints::Evaluate(THintInfo& hint, TEdPos pos, ITipEvaluator& thread) {
    using enum TTipValue::TResult;
    const TEditorToken token = GetEvalTokenBlock(FControl.CurEditView(), AnyLength, true, pos);
    FTokenRect = FControl.Geometry().RangeRect(token.StartPos, token.EndPos);
    if (token.Text.empty() || !FTokenRect.contains(hint.CursorPos))
        return false;

    FTip = {.Expression = token.Text, .FileName = FControl.CurEditView()->GetFileName(), .Line = pos.LineNum};
    TTipValue value = thread.Evaluate(token.Text, ValueFormat, FTip.FileName, FTip.Line);
    if (value.Result == Error) {
        // Asks again without a place. The file name left empty also tells EvaluateComplete that
        // this wider question has been put, so that it does not repeat it.
        FTip = {.Expression = token.Text};
        value = thread.Evaluate(token.Text, ValueFormat, {}, -1);
    }
    if (value.Result == Busy) {
        // The debugger is answering another window: the hint asks again in a moment.
        PlaceBelow(hint, FTokenRect);
        // FEvaluation stays Idle, so the next request runs Evaluate anew; a deferred answer sets
        // Running instead, and is waited for.
        hint.HintStr = "[Evaluating...]";
        hint.ReshowTimeout = AskAgainSoon;
        return true;
    }
    if (value.Result == Deferred) {
        // Leaves an evaluator asked earlier before FThread is overwritten, since its handler could
        // not be found and removed afterwards.
        StopListening();
        FAskedAt = hint.CursorPos;
        FEvaluation = TEvaluation::Running;
        FThread = &thread;
        thread.EvEvaluateComplete.Add(this, &TEditorHints::EvaluateComplete);
    } else if (value.Result == Ok) {
        FTip.Value = LeftChars(value.Text, LongestValue);
    }
    return ShowValue(hint);
}

void TEditorHints::EvaluateComplete(const TTipValue& value) {
    using enum TTipValue::TResult;
    // Copied first, because StopListening empties FThread.
    const TWeak<ITipEvaluator> thread = FThread;
    StopListening();
    if (value.Result == GivenUp) {
        // Another frame, thread or stop was chosen: the hint that still stands asks where the program stands now.
        FTip.Value.clear();
        FEvaluation = TEvaluation::AskAgain;
        Answered();
        return;
    }
    // What the place's scope does not know may be known where the thread stands, as for an answer at once.
    if (value.Result == Error && !FTip.FileName.empty() && thread) {
        FTip = {.Expression = FTip.Expression};
        // Still evaluating, for the hint that shows meanwhile.
        FThread = thread;
        Post(this, [this, thread] {
            // By now the mouse may have moved on, which resets FEvaluation and FThread, or another
            // question may be running: only the one this step was posted for goes on.
            if (!thread || FEvaluation != TEvaluation::Running || FThread.Get() != thread.Get())
                return;
            const TTipValue again = thread->Evaluate(FTip.Expression, ValueFormat, {}, -1);
            if (again.Result == Deferred) {
                // FTip.FileName is empty by now, so another Error ends in Done without a value
                // rather than in a third try.
                thread->EvEvaluateComplete.Add(this, &TEditorHints::EvaluateComplete);
                return;
            }
            FThread = {};
            FTip.Value = again.Result == Ok ? LeftChars(again.Text, LongestValue) : std::string();
            FEvaluation = TEvaluation::Done;
            Answered();
        });
        return;
    }
    FTip.Value = value.Result == Ok ? LeftChars(value.Text, LongestValue) : std::string();
    FEvaluation = TEvaluation::Done;
    Answered();
}

void TEditorHints::Answered() {
    Post(this, [this] {
        // Only while the hint still stands: a mouse that moved on has cancelled it.
        const THintWindow* showing = CurrentHintWindow();
        if ((FEvaluation == TEvaluation::Done || FEvaluation == TEvaluation::AskAgain) && showing &&
            showing->parentWidget() == FControl.viewport())
            ActivateHint(FControl.viewport(), FAskedAt);
    });
}

void TEditorHints::StopListening() {
    if (const TWeak thread = std::exchange(FThread, {}))
        thread->EvEvaluateComplete.Remove(this);
}

// Callers must hold an evaluator, as the debugger is used unchecked below. Once nothing is running
// the state returns to Idle, so a Done value is shown once and the next request asks afresh. The
// result is true even without a value, which keeps other sources from answering.
bool TEditorHints::ShowValue(THintInfo& hint) {
    PlaceBelow(hint, FTokenRect);
    if (FEvaluation == TEvaluation::Running && FThread) {
        hint.HintStr = "[Evaluating...]";
        hint.ReshowTimeout = AskAgainSoon;
        return true;
    }
    FEvaluation = TEvaluation::Idle;
    if (!FTip.Value.empty()) {
        // The tip takes screen coordinates: with the viewport's origin at (100, 50), a token at
        // (40, 20) goes to (140, 70). HintPos is global already.
        FTip.TokenRect = FTokenRect.translated(FControl.viewport()->mapToGlobal(QPoint()));
        FTip.Position = hint.HintPos;
        if (!ControlDebugger()->ShowEvalToolTip(FControl, FTip)) {
            // The debugger is answering another window: the value is asked for again in a moment.
            hint.HintStr = "[Evaluating...]";
            hint.ReshowTimeout = AskAgainSoon;
        }
    }
    return true;
}

}  // namespace tavrin
