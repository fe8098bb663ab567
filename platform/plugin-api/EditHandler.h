#pragma once

#include "base/FlagSet.h"
#include "base/Interfaces.h"

inline namespace dravel {

enum class TEditAction {
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Delete,
    SelectAll,
    Print,
    BringToFront,
    SendToBack,
    AlignToGrid,
    FlipChildrenAll,
    FlipChildrenSelected,
    Elide
};

enum class TEditAbility {
    CanUndo,
    CanRedo,
    CanCut,
    CanCopy,
    CanPaste,
    CanDelete,
    CanZOrder,
    CanAlignGrid,
    CanTabOrder,
    CanCreationOrder,
    CanCreateTemplate,
    CanPrint,
    CanSelectAll,
    CanElide
};
using TEditState = TFlagSet<TEditAbility>;

/// The Qt property that a window sets on the text box in which it edits its current row: while nothing was typed there,
/// the Edit menu's Copy goes to the window, which copies the row, not to the box.
inline constexpr char RowCopyProperty[] = "copiesTheRow";
/// The Qt property that a window sets on the text box in which it edits its current row: while the box has nothing
/// of its own to undo or redo, the Edit menu's Undo and Redo go to the window, which undoes its last change.
inline constexpr char RowUndoProperty[] = "undoesTheWindow";

/// What the Edit menu asks of the window that has the focus.
struct IEditHandler : virtual IInterface {
    virtual TEditState GetEditState() = 0;
    /// Answers whether it did it.
    virtual bool EditAction(TEditAction action) = 0;
};

}  // namespace dravel
