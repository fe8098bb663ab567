#pragma once

#include <functional>
#include <string>

#include "base/Event.h"
#include "base/Interfaces.h"
#include "tavrin/editor/control/ControlPage.h"

inline namespace tessel {
struct THintInfo;
}

namespace tavrin {

class TCustomEditControl;
class TEditorGeometry;
class THookControlList;

/// What an editor control asks of code insight and of the help: the completion list, a code template, and the
/// help on the word at the caret or on the marked block.
class TEditorInsightCommands {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        IControlPage& Page;
        /// What Help Insight describes a symbol of.
        TCustomEditControl& Control;
        const TEditorGeometry& Geometry;
        /// The first to be asked for help.
        THookControlList& HookControls;
        TEvent<char32_t, bool /*automatic*/>& OnCodeCompletion;
        TEvent<>& OnCodeTemplate;
        /// Has code insight expand a template at the caret, once it has started.
        std::function<void()> InvokeCodeTemplate;
    };

    explicit TEditorInsightCommands(THost host) : FHost(std::move(host)) {}

    /// For a key typed by the user: the list waits for no automatic start.
    void CodeCompletion(char32_t key);
    void CodeTemplate();
    void HelpKeyword();
    /// Fills the hint in with Help Insight's description of the symbol under the pointer, if it offers one.
    bool HelpInsightTip(THintInfo& hint);

private:
    THost FHost;
};

/// Stops what code insight is working on or showing, as a window does before it leaves its page; nothing before code
/// insight has started.
void CancelCodeInsight();

/// What code insight offers the editor through `Service<IEditorCodeInsight>()` once it has started.
struct IEditorCodeInsight : virtual IInterface {
    /// The completion list at the caret, for a typed key; `automatic` when no key of the user's asked for it.
    virtual void Invoke(TCustomEditControl& control, char32_t key, bool automatic) = 0;
    /// Goes to the declaration of the symbol at the caret.
    virtual void Hotlink(TCustomEditControl& control) = 0;
    /// The declaration of the symbol at the line and the byte (from 1), as a hint; empty where there is none.
    virtual std::string GetHotlinkHint(TCustomEditControl& control, int line, int col) = 0;
};
/// What the code templates offer the editor through `Service<ICodeTemplateKeys>()` once they have started.
struct ICodeTemplateKeys : virtual IInterface {
    /// Expands a template for a typed key, and answers whether the key was taken.
    virtual bool ExpandOnKey(TCustomEditControl& control, char32_t key) = 0;
    /// The list of the templates that the control's language has, to choose one to expand at the caret.
    virtual void ShowTemplates(TCustomEditControl& control) = 0;
    /// Whether a template that was expanded is being filled in: meanwhile code insight opens nothing by itself, and
    /// what the template's own edits make it ask is no request of the user's.
    virtual bool Filling() = 0;
};
/// What Help Insight offers the editor through `Service<IEditorHelpInsight>()` once it has started.
struct IEditorHelpInsight : virtual IInterface {
    /// Fills the hint in with the description of the symbol at the line and the byte (from 1).
    virtual bool ShowTip(TCustomEditControl& control, int line, int col, THintInfo& hint) = 0;
    virtual void CancelTip() = 0;
    /// Whether the module of the front page offers a description now.
    virtual bool Available() = 0;
    /// The View menu's command, which shows the description of what the personality chooses at once.
    virtual void ShowForControl(TCustomEditControl& control) = 0;
};

}  // namespace tavrin
