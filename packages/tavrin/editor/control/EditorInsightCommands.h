#pragma once

#include <functional>

#include "base/Event.h"
#include "tavrin/editor/control/ControlPage.h"

namespace tavrin {

class THookControlList;

/// What an editor control asks of code insight and of the help: the completion list, a code template, and the
/// help on the word at the caret or on the marked block.
class TEditorInsightCommands {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        IControlPage& Page;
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

private:
    THost FHost;
};

}  // namespace tavrin
