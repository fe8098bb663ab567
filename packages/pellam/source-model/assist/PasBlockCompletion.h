#pragma once

#include <optional>
#include <string>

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

// TODO(insight): insert it through the editor's CompleteBlock, for the personality's block-completion trait
std::optional<TBlockCompletion> ChooseBlockCompletion(const std::string& text, int cursorPos, TBlockWrapStyle style);

}  // namespace pellam
