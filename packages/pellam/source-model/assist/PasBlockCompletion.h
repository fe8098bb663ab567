#pragma once

#include <optional>
#include <string>

#include "plugin-api/EditView.h"

namespace pellam {

enum class TBlockWrapStyle { WithoutNewLine, WithNewLine, NewBlocksOnly };

/// What to insert when Enter is pressed in a block that is not closed.
struct TBlockCompletion {
    /// A "|" stands for a line break with the indentation of the block's first line.
    std::string Text;
    int BlockPos = 0;
    /// The block is new: the cursor goes on a line of its own inside it.
    bool AtStart = false;
    /// The cursor stays with the text that is inserted, and for a literal inside it.
    bool CursorFollows = false, InLiteral = false;
    int LineCount = 1;
};

std::optional<TBlockCompletion> ChooseBlockCompletion(const std::string& text, int cursorPos, TBlockWrapStyle style);

/// Closes the block that Enter at `editPos` comes after, as the Block Wrap Style option says, as one step of undo.
/// Answers whether it inserted anything.
bool Complete(IOTAEditView& view, TOTAEditPos editPos);

}  // namespace pellam
