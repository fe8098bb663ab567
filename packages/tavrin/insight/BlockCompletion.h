#pragma once

#include <string>
#include <string_view>

#include "plugin-api/EditView.h"

/// What a language needs to close a block that the user has just opened: the language decides what to insert, and
/// these insert it with the right line ends and indentation. For the main thread.
namespace tavrin {

struct TBlockCompletionFlags {
    /// The caret goes one block indent further in than the block's own line.
    bool BlockIndentCaret = false;
    /// The caret goes to the end of its line.
    bool CaretToLineEnd = false;
    /// Lines are indented to the indent position's column, not to the first text of its line.
    bool IndentFromIndentColumn = false;
    /// The caret's line, counted from the insert position's.
    int CaretLineOffset = 1;
};

/// Inserts `templateText` at `insertPos` as one step of undo, each "|" in it becoming a line end and the indentation
/// of the line of `indentPos`, and places the caret. Answers whether anything was inserted.
bool CompleteBlock(IOTAEditView& view, TOTAEditPos insertPos, TOTAEditPos indentPos, std::string_view templateText,
                   const TBlockCompletionFlags& flags);

/// The token that ends at the caret, or starts at it, after any blanks: a word of letters, a number, or a run of other
/// signs. Empty where the view is not a page of the editor.
std::string GetPrevEditorToken(IOTAEditView& view);
std::string GetNextEditorToken(IOTAEditView& view);

}  // namespace tavrin
