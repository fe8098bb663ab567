#pragma once

#include "tavrin/editor-core/kernel/EK.h"
#include "tavrin/editor/control/ControlDebugger.h"
#include "ui/Hints.h"

namespace tavrin {

/// Asks its handlers for a hint, from the last added to the first, until one leaves `canShow` set.
class TEditorHintShowEvent {
public:
    using THandler = std::function<void(TCustomEditControl&, THintInfo&, bool& canShow)>;

    void Add(const TObject* receiver, THandler handler);
    void Remove(const TObject* receiver) { FEvent.Remove(receiver); }
    void Clear() { FEvent.Clear(); }
    void Send(TCustomEditControl& sender, THintInfo& hint, bool& canShow) const;

private:
    TEvent<TCustomEditControl&, THintInfo&, bool& /*canShow*/, bool& /*answered*/> FEvent;
};
extern TEditorHintShowEvent EvEditorHintShowEvent;

/// Gives the hints over one control, for as long as it lives: annotations, line marks, Help Insight, breakpoints, the
/// values of a debugged program and declarations. The first of these that has something to say says it.
class TEditorHints : public virtual TObject {
public:
    explicit TEditorHints(TCustomEditControl& control);

private:
    /// AskAgain: the value asked for was given up, and is asked for afresh.
    enum class TEvaluation { Idle, Running, Done, AskAgain };

    void FormHintShow(THintInfo& hint, bool& canShow);
    bool ChooseHint(THintInfo& hint, TEdPos pos);
    bool AnnotationHint(THintInfo& hint, int line);
    bool LineMarkHint(THintInfo& hint, TEdPos pos);
    bool BreakpointHint(THintInfo& hint, int line);
    bool DeclarationHint(THintInfo& hint, TEdPos pos);
    bool Evaluate(THintInfo& hint, TEdPos pos, ITipEvaluator& thread);
    void EvaluateComplete(const TTipValue& value);
    void StopListening();
    /// The value has come: the hint that says it is evaluating shows it at once, rather than when it asks again.
    void Answered();
    bool ShowValue(THintInfo& hint);
    QRect GutterRect(int line) const;
    void PlaceBelow(THintInfo& hint, const QRect& rect) const;

    TCustomEditControl& FControl;
    TEvaluation FEvaluation = TEvaluation::Idle;
    /// The thread that owes a result, which need not be the current one by then.
    TWeak<ITipEvaluator> FThread;
    TEvalTip FTip;
    QRect FTokenRect;
    /// Where the mouse rested when the value was asked for.
    QPoint FAskedAt;
    /// Where the last hint asked to be shown again.
    std::optional<TEdPos> FReshowPos;
};

}  // namespace tavrin
