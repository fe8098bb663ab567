#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Event.h"
#include "base/Interfaces.h"
#include "tavrin/editor/control/ControlPage.h"

class QInputMethodEvent;
class QKeyEvent;

namespace tavrin {

class TCustomEditControl;
class TEditorMouse;
class THookControlList;
struct ICodeTemplateKeys;
struct IEditorCodeInsight;
struct IEditorKeyboard;
struct ISearchPanel;

/// The keys and typed text of an editor control: which keys it claims ahead of the menus, what a key or a named
/// command does through the keyboard services, the text that an input method is composing, and what a typed
/// character sets going (a code template, block completion, code completion).
class TEditorKeys : public virtual TObject {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        /// What the keyboard, code insight and the incremental search work in.
        TCustomEditControl& Control;
        IControlPage& Page;
        /// Asked first about every key.
        THookControlList& HookControls;
        const TWeak<ISearchPanel>& SearchPanel;
        /// While set, no key is taken.
        const bool& IgnoreKeys;
        /// While set, no character is typed.
        const bool& CharsDisabled;
        /// Keys that a dialog would otherwise take: Tab; the arrows; Enter and Escape.
        const bool &WantTabs, &WantArrows, &WantAllKeys;
        /// What every key and named command ends with.
        std::function<void()> KeyProcessed;
        /// Repaints this control alone.
        std::function<void()> RefreshOne;
        /// Back or forward through the places visited.
        std::function<void(bool /*forward*/)> CodeNavigate;
        /// A handler may change the character, or make it 0.
        TEvent<char32_t&>& OnKeyPress;
    };

    /// What is left for the control to do with a pressed key.
    enum class TKeyDown {
        /// Nothing: it was ignored or swallowed, or the control went.
        Dropped,
        /// Show what it did.
        Handled,
        /// The widget's own handling may have it.
        Unhandled,
    };

    /// Without a keyboard the control takes no keys.
    TEditorKeys(THost host, TEditorMouse& mouse, Ref<IEditorKeyboard> keyboard);

    IEditorKeyboard* Keyboard() const { return FKeyboard.Get(); }
    /// Keeps the key from the menus and the window's shortcuts.
    bool Claims(const QKeyEvent& event);
    /// A Tab that the control takes, where the widget would move the focus.
    bool TakesTab(const QKeyEvent& event) const;
    TKeyDown KeyDown(const QKeyEvent& event);
    /// Answers whether a hook control took the release.
    bool KeyUp(const QKeyEvent& event);
    /// Runs a command of the key map by its name.
    void Execute(std::string_view name);
    void InputMethod(const QInputMethodEvent& event);
    /// The text that an input method is working on, and the cells of it that lie before its caret.
    const std::string& Composition() const { return FComposition; }
    int CompositionCaret() const { return FCompositionCaret; }

    /// For a character about to be inserted: answers the one to insert, or 0 when it has been dealt with.
    char32_t HandleKeyPress(char32_t key);
    bool AutoCompleteCodeTemplate(char32_t key);
    bool AutoCompleteBlock();
    void AutoInvokeCodeCompletion(char32_t key);

private:
    bool WantsKey(const QKeyEvent& event) const;
    bool DoKeyDown(const QKeyEvent& event);
    void TypeText(std::string_view text);
    void CommitText(std::string_view text);

    THost FHost;
    TEditorMouse& FMouse;
    Ref<IEditorKeyboard> FKeyboard;
    /// Both looked up once rather than on every key, which would ask each of the IDE's services in turn.
    TWeak<ICodeTemplateKeys> FTemplates;
    TWeak<IEditorCodeInsight> FInsight;
    std::string FComposition;
    int FCompositionCaret = 0;
};

}  // namespace tavrin
