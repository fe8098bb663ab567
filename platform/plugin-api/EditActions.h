#pragma once

#include "base/FlagSet.h"

inline namespace dravel {

/// What the Edit menu asks of whatever has the focus.
enum class TEditAction { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll, Print, Elide };

enum class TEditCapability {
    CanUndo,
    CanRedo,
    CanCut,
    CanCopy,
    CanPaste,
    CanDelete,
    CanZOrder,
    CanPrint,
    CanSelectAll,
    CanCreateTemplate,
    CanElide
};
using TEditState = TFlagSet<TEditCapability>;

}  // namespace dravel
