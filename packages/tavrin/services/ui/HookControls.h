#pragma once

#include <algorithm>
#include <vector>

#include "base/Interfaces.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace tavrin {

enum class THookResult {
    Pass,
    /// The key maps do not see the key, but its character is still typed.
    TextOnly,
    Swallow,
};

/// Something shown over an editor control, such as a completion list, that sees its input first.
struct IEditorHook : virtual IInterface {
    /// Whether it needs a key that would otherwise be a menu's shortcut.
    virtual bool ClaimsKey(const QKeyEvent&) { return false; }
    virtual THookResult KeyDown(const QKeyEvent&) { return THookResult::Pass; }
    /// These three answer whether that was the end of the matter.
    virtual bool KeyUp(const QKeyEvent&) { return false; }
    virtual bool Wheel(QWheelEvent&) { return false; }
    virtual bool ShowHelp() { return false; }
    virtual void MouseDown(const QMouseEvent&) {}
    /// The user has turned to something else: a scroll bar, a fold, another control.
    virtual void CancelMode(bool /*focusLost*/) {}
    /// The user works the control's frame, its scroll bars: a cancel of mode follows at once.
    virtual void FrameClicked() {}
};

/// The hooks of one control. It does not own them, and forgets those that die.
class THookControlList {
public:
    void Add(IEditorHook* hook) {
        std::erase(FHooks, nullptr);
        if (!Contains(hook))
            FHooks.emplace_back(hook);
    }
    void Remove(const IEditorHook* hook) { std::erase(FHooks, hook); }
    bool Contains(const IEditorHook* hook) const {
        return std::find(FHooks.begin(), FHooks.end(), hook) != FHooks.end();
    }
    int Count() const { return static_cast<int>(FHooks.size() - std::count(FHooks.begin(), FHooks.end(), nullptr)); }

    /// Asks them from the last added to the first, until one gives an answer other than the type's zero.
    /// A hook may add or remove any.
    template <class F>
    auto Perform(F ask) const {
        using TAnswer = std::invoke_result_t<F, IEditorHook&>;
        const std::vector<TWeak<IEditorHook>> hooks(FHooks.rbegin(), FHooks.rend());
        for (const TWeak<IEditorHook>& hook : hooks) {
            if (!hook || !Contains(hook.Get()))
                continue;
            if constexpr (std::is_void_v<TAnswer>)
                ask(*hook);
            else if (const TAnswer answer = ask(*hook); answer != TAnswer())
                return answer;
        }
        return TAnswer();
    }

    void CancelMode(bool focusLost = false) const {
        Perform([=](IEditorHook& hook) { hook.CancelMode(focusLost); });
    }
    /// A click on the frame, then the cancel of mode that it brings.
    void FrameClicked() const {
        Perform([](IEditorHook& hook) { hook.FrameClicked(); });
        CancelMode();
    }

private:
    std::vector<TWeak<IEditorHook>> FHooks;
};

}  // namespace tavrin
