#pragma once

#include "base/FlagSet.h"
#include "base/Interfaces.h"

inline namespace tessel {
class TActionList;
class TMenu;
}  // namespace tessel

/// Lets any package put actions at the top of the editor's menus.
namespace tavrin {

struct IEditControl;

enum TActionStateFlag { asfNone, asfDebugging, asfDebuggingRearrange, asfModuleTab };
using TActionStateFlags = TFlagSet<TActionStateFlag>;

/// With a `lineFlag`, the actions are offered for a click in the gutter of a line that has it. Otherwise they are
/// offered in the text, in the given states, at tokens of that `element` or with 0 at any. They are until the list
/// is destroyed.
///
/// An action whose category continues that of the one before it with a dot becomes a sub-item of that one.
void RegisterActionList(int lineFlag, int element, TActionList& actions, TActionStateFlags states);

/// What a menu is opened for.
struct TActionPopupContext {
    TWeak<IEditControl> Control;
    /// -1 for a menu that is not about a line.
    int Line = -1;
    int LineFlags = 0;
    int Element = 0;
    bool UseLineFlags = false;
    TActionStateFlag State = asfNone;
};

/// Puts the actions that apply at the top of the menu, in place of those that it put there before.
void FillActionPopup(TMenu& menu, const TActionPopupContext& context);
/// Takes them away.
void ClearActionPopup(TMenu& menu);

}  // namespace tavrin
