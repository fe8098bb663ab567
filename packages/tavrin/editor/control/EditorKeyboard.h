#pragma once

#include <string_view>

#include "base/Interfaces.h"

class QKeyEvent;

namespace tavrin {

class TCustomEditControl;

/// One control's client of the keyboard services. The control binds no key itself, not even a letter.
/// It calls its own KeyProcessed after each key or command that was handled.
struct IEditorKeyboard : virtual IInterface {
    virtual void KBDSetPrimFocus(TCustomEditControl& control) = 0;
    /// Also ends a macro's undo step in the control, and incremental search.
    virtual void KBDClearPrimFocus() = 0;
    /// These answer whether a binding took it; with `test`, whether one would, which keeps the key from the menus.
    virtual bool ProcessKeyStroke(const QKeyEvent& event, bool test) = 0;
    virtual bool MapAndEval(char32_t character) = 0;
    virtual bool ExecuteCommand(TCustomEditControl& control, std::string_view name) = 0;
    /// Adds text that the control has inserted itself to the macro being recorded.
    virtual void InsertMacro(std::string_view text) = 0;

    /// Searching while the text is typed, whose key map lies over the editor's: in one control at a time.
    /// Starting it again changes nothing; stopping does nothing while it waits for the answer to a question.
    virtual void StartIncrementalSearch(TCustomEditControl& control) = 0;
    virtual void StopIncrementalSearch(TCustomEditControl& control) = 0;
    virtual bool IsSearchingIncrementally(const TCustomEditControl& control) const = 0;
};

/// Makes each editor control its keyboard, offered as `Service<IEditorKeyboards>()` by the keyboard's unit while it
/// runs. A control made while none is offered takes no keys.
struct IEditorKeyboards : virtual IInterface {
    virtual Ref<IEditorKeyboard> CreateEditorKeyboard() = 0;
};

}  // namespace tavrin
