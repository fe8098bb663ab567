#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/editor-core/kernel/EK.h"

inline namespace tessel {
class TObject;
class TStream;
}

/// Moving text into and out of a buffer. Whatever is inserted takes the buffer's line ends.
namespace tavrin {

/// The clipboard format whose one byte is the TBlockType of the text beside it.
inline constexpr std::string_view BlockTypeFormat = "Quorvel IDE Block Type";

void ClipCopy(TEkView& view);
/// Adds the block to the clipboard's text; does nothing when the text would reach 4 MiB. Another program's text is
/// read aside, and the block is added when it comes, while the owner lives.
void ClipAppend(TEkView& view, const TObject& owner);

/// How a paste ended: Dropped when the text or the caret changed before another program's text came.
enum class TPasteEnd { Pasted, Refused, Dropped, NoAnswer };
using TPasteDone = std::function<void(TPasteEnd)>;
/// Pastes the clipboard's text at the caret, replacing a block that typing would replace, as one undo step. Our own
/// text is pasted at once. Another program's is read aside without holding the window and pasted when it comes, if the
/// owner, which holds the view, still lives and the view's text and caret are as they were when the paste was asked;
/// `done` then hears how the paste ended. Nothing is read while the clipboard has no text or the buffer is locked.
void ClipPaste(TEkView& view, const TObject& owner, TPasteDone done = {});

/// Replaces the text, byte for byte. Both throw EEditorError; a failed read leaves the text as it was.
void ReadFromStream(TEkView& view, TStream& stream);
/// Replaces the text with one made already, on another thread, as ReadFromStream would have made it.
void AdoptText(TEkView& view, TTextStore text);
void WriteToStream(TEkView& view, TStream& stream, bool preserveEnds);
/// The bytes that WriteToStream would write, without copying them; nothing where it would change line ends.
std::optional<TTextSnapshot> TextSnapshot(const TEkView& view, bool preserveEnds);

/// False without a block, or when the stream fails.
bool WriteBlockToStream(const TEkView& view, TStream& stream, bool preserveEnds);
std::string WriteBlockToString(const TEkView& view, bool preserveEnds = true);
size_t TextBlockSize(const TEkView& view, bool preserveEnds = true);
/// The block's first `size` bytes.
std::string ReadTextBlock(const TEkView& view, size_t size);

/// Inserts the stream up to its end or first NUL as a block of the present type, and marks it.
bool InsertFromStream(TEkView& view, TStream& stream, bool endMac);
/// Both insert the text at the caret and replace nothing. InsertBlock also hides the block.
void InsertAtCursor(TEkView& view, std::string_view text);
void InsertBlock(TEkView& view, std::string_view text, TUndoGroup group);
/// Replaces a block that typing would replace, and ends the undo step.
void InsertString(TEkView& view, std::string_view text);
/// Types the character.
void InsertLiteral(TEkView& view, char32_t code);
void InsertTextAtTop(TEkView& view, std::string_view text);

/// Bookmarks 0 to 9, each as "{mark,line,column}".
std::string PrintBookmarks(const TEkView& view);
void InsertSavedBookmarks(TEkView& view, std::string_view text);
/// The folded blocks, each as "{{line,index},{line,index},{'description'}}".
std::string PrintElisions(const TEkView& view);
/// Does nothing when the buffer already knows its blocks.
void InsertSavedElisions(TEkView& view, std::string_view text);

}  // namespace tavrin
