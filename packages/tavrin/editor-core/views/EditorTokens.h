#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tavrin/editor-core/kernel/EK.h"
#include "tavrin/editor-core/options/EditorTypes.h"

/// Picks text out of a page at its caret, and changes nothing. A null page is the one that the top window shows.
namespace tavrin {

class TEditView;
struct ICustomProject;

/// Whether characters beyond ASCII belong to a token.
enum TRipExtCharMode { reNone, reAll };

/// Without leading blanks. Its rectangle on screen is that between its two positions.
struct TEditorToken {
    std::string Text;
    TEdPos StartPos, EndPos;
};

/// The characters of the set around the caret: all to its left, then those to its right up to `maxLen` bytes in all.
/// With `useBlock`, a marked block is taken instead.
TEditorToken GetEditorTokenBlock(TEditView* view, int maxLen, const TCharSet& chars, bool useBlock,
                                 TRipExtCharMode extChars);
std::string GetEditorToken(TEditView* view, int maxLen, const TCharSet& chars, bool useBlock, TRipExtCharMode extChars);
/// Here `maxLen` counts characters, and all beyond ASCII belong to the name.
std::string GetFileNameEditorToken(TEditView* view, int maxLen, const TCharSet& chars);
/// The expression that ends with the identifier at the caret, such as "Items[I].Name", in the file's language.
/// With `at`, that position stands for the caret.
TEditorToken GetEvalTokenBlock(TEditView* view, int maxLen, bool useBlock, std::optional<TEdPos> at = {});

/// Is asked about each ASCII character in turn, outward from the caret. An empty test takes nothing.
using TCharTest = std::function<bool(char)>;
TEditorToken RipEditorToken(TEditView* view, int maxLen, const TCharTest& leftTest, const TCharTest& rightTest,
                            bool useBlock, TRipExtCharMode extChars);

/// Has the file's language open the file whose name is at the caret.
void OpenFileAtCursor(TEditView& view);

/// Puts `comment` before the lines of the block, or the caret's line, or takes it off if they all have it; as one
/// step of undo. A line that starts with `keepPrefix`, as a documentation comment does, is not uncommented.
void BlockComment(TEditView& view, std::string_view comment, std::string_view keepPrefix);

// File traits: what a language does for the editor's commands. `TEditView::Of` gives the page of a plug-in's view.

struct IOpenFileAtCursorFileTrait : virtual IInterface {
    virtual void OpenFileAtCursor(TEditView& view) = 0;
    /// Where the project looks for its sources, separated by ";".
    virtual std::string GetProjectSearchPath(ICustomProject&) { return {}; }
};

struct IInsertGuidFileTrait : virtual IInterface {
    /// A new GUID, as the language writes one.
    virtual std::string GetGuidText() = 0;
};

struct IInsertCompilerOptionsTrait : virtual IInterface {
    virtual std::string GetCompilerOptionsText() = 0;
};

struct ICommentSourceTrait : virtual IInterface {
    virtual void ToggleComment(TEditView& view) = 0;
};

struct IBlockCompletionTrait : virtual IInterface {
    /// Enter was pressed after the token that starts there. Answers whether it closed a block, which takes the key.
    virtual bool CompleteBlock(TEditView& view, TEdPos token) = 0;
};

}  // namespace tavrin
