#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/editor-core/kernel/EK.h"

/// One routine for each thing that the IDE asks of the edit engine. Folding is in EdElisions.h; inserting text,
/// streams, the clipboard and saved state are in EdTransfer.h. Columns and indexes are explained in
/// edit-engine/Types.h. A motion that takes `byUser` leaves the block and the folds alone without it.
namespace tavrin {

// Evaluation and undo

/// While set, EkEval leaves the undo grouping alone.
extern bool ExplicitUndoGroupSet;

/// Runs the commands. Evaluations of one kind in a row share an undo step; another kind starts the next.
TEdResult EkEval(TEkView& view, TEdCmdList commands, TUndoGroup group = ugGroupDefault);
void SetupUndoGroup(TUndoGroup group, TEkView& view);

void LockEdModes();
void UnlockEdModes();

/// Switches modes of a buffer, under the engine's lock, until the scope ends. Other modes keep what they get meanwhile.
class [[nodiscard]] TScopedEdModes {
public:
    TScopedEdModes(TEkView& view, TEdModes set, TEdModes clear = {});
    /// For moving the caret only to look at the text.
    static TScopedEdModes Quiet(TEkView& view);
    TScopedEdModes(const TScopedEdModes&) = delete;
    ~TScopedEdModes();

private:
    std::shared_ptr<TEditorBuffer> FBuffer;
    TEdModes FSwitched;
    TEdModes FSaved;
};

void EndMac(TEkView& view);
void StartUndoGroup(TEkView& view);
void SetUndoGroup(TEkView& view, TUndoGroup group);
/// All between these two is one undo step, whatever else is called. They nest.
void StartPlayback(TEkView& view);
void StopPlayback(TEkView& view);
void Undo(TEkView& view);
void Redo(TEkView& view);
void UndoAndCenter(TEkView& view);
void ClearUndoBuffer(TEkView& view);
int GetUndoLimit(const TEkView& view);
void SetUndoLimit(TEkView& view, int limit);
void AddClientUndoProc(TEkView& view, TUndoGroup group, const TEkUndoRedoProc& proc);
void MarkBufferModified(TEkView& view);

// The caret and the window

void CursorChLeft(TEkView& view, bool byUser);
void CursorChRight(TEkView& view, bool byUser);
void CursorUp(TEkView& view);
void CursorDown(TEkView& view);
void CursorLeftOfLine(TEkView& view, bool byUser);
void CursorRightOfLine(TEkView& view, bool byUser, TUndoGroup group = ugGroupWithMotion);
void LeftOfLine(TEkView& view);
void HomeCursor(TEkView& view);
void EndCursor(TEkView& view);
/// `skipOp` is made of TSkipOp values.
void CursorSkip(TEkView& view, int skipOp, bool byUser);
void GotoLineCol(TEkView& view, int line, int col, bool invalidateMatch = true, bool unElide = false,
                 bool motion = true);
/// A position beyond the last line adds a line and goes there.
void GotoCharPos(TEkView& view, TCharPos pos, bool unElide = false);
void MatchPair(TEkView& view, bool forward, bool nestedComments);

/// Scrolls the caret's line to the top.
void CursorToTopLine(TEkView& view, bool motion);
void CenterLineInWindow(TEkView& view);
/// Brings the caret into the window; the other four bring the window to the caret.
void FixCursor(TEkView& view);
void FixEd(TEkView& view);
void CenterFixEd(TEkView& view);
void CenterFixNoEndMac(TEkView& view);
void DoScreenFix(TEkView& view);

// Deleting

/// Deletes the character at the caret, and answers whether it did.
bool Delete(TEkView& view);
void DeleteBlock(TEkView& view);
void DeleteTempBlock(TEkView& view);
/// The caret stays before the break.
void BreakLine(TEkView& view);
void ClearBuffer(TEkView& view);

// Blocks

struct TMarkedRange {
    /// Each `Index` holds a column, as for a column block.
    bool EdPos = false;
    TCharPos Start;
    TCharPos After;
};

struct TBlockDescription {
    TBlockType BType = TBlockType::NonInclusive;
    TMarkedRange Range;
};

bool BlockIsMarked(const TEkView& view);
bool CursorInBlock(const TEkView& view);
void HideBlock(TEkView& view);
void UnHideBlock(TEkView& view);
void HideUnhideBlock(TEkView& view, bool show, bool special);
void ExtendBlockBeg(TEkView& view);
void ExtendBlockEnd(TEkView& view);
void StartExtendBlockBeg(TEkView& view);
void EndExtendBlockEnd(TEkView& view);
TBlockType GetBlockType(const TEkView& view);
void SetBlockType(TEkView& view, TBlockType type);
TMarkedRange GetMarkedRange(const TEkView& view, bool special = false);
void SetMarkedRange(TEkView& view, const TMarkedRange& range, bool special = false);
TBlockDescription GetBlockDescription(const TEkView& view);
/// Also shows the block.
void SetBlockDescription(TEkView& view, const TBlockDescription& block);
void IndentBlock(TEkView& view, int amount);
void MarkCurrentLine(TEkView& view);
void MarkWord(TEkView& view);

// Markers and bookmarks

void MarkOp(TEkView& view, TMarkOp op);
void MoveToBlockBeg(TEkView& view);
void MoveToBlockEnd(TEkView& view);
void MoveToTempPos(TEkView& view);
void SetTempPos(TEkView& view);
TCharPos GetTempPos(const TEkView& view);
TCharPos GetMarkerPos(const TEkView& view, int id);
void SetMarkerPos(TEkView& view, int id, TCharPos pos);
/// Id 0 makes a new marker. Answers the id used.
int SetMarkerPosEx(TEkView& view, int id, TCharPos pos);

/// The bookmark's marker, or 0 when it is not set.
int UserMarkToInternalMark(const TEkView& view, int mark);
bool BookmarkGoto(TEkView& view, int mark);
/// Sets it at the caret; with `toggle`, clears it if it is on the caret's line. Answers whether it is set now.
bool BookmarkRecord(TEkView& view, int mark, bool toggle);
/// The line of each bookmark, 0 for one that is not set.
std::vector<int> GetMarkerLines(const TEkView& view);
void MarkMarkerLinesDirty(TEkView& view, int mark);

/// The table must be detached before it dies.
void AttachTrackTable(TEkView& view, TTrackTable& table);
void DetachTrackTable(TEkView& view, const TTrackTable& table);

// Positions. The conversions clamp the line to the buffer.

int ComparePos(TCharPos a, TCharPos b);
/// Clamps both and sets one from the other.
void ConvertPos(const TEkView& view, bool toCharPos, TEdPos& edPos, TCharPos& charPos);
TEdPos CharPosToEdPos(const TEkView& view, TCharPos pos);
TCharPos EdPosToCharPos(const TEkView& view, TEdPos pos);
int64_t ConvertCharPosToPos(const TEkView& view, TCharPos pos);
TCharPos ConvertPosToCharPos(const TEkView& view, int64_t offset);

// Read cursors, which need no opening or closing. Any thread may seek and read.

void SeekTo(const TEkView& view, TEdFile& file, int64_t offset, TSeekOrigin whence);
size_t ReadChars(const TEkView& view, TEdFile& file, char* dest, size_t amount);
/// A writer's edits, which pass a negative LockRefCount. Both answer whether they were made.
bool DeleteTo(TEkView& view, const TEdFile& file, int64_t count);
/// The text takes the buffer's line ends, unless `keepLineBreaks` keeps its own, and the cursor moves past it.
bool InsertAt(TEkView& view, TEdFile& file, std::string_view text, bool keepLineBreaks = false);

// Lines

int TotalLinesInBuffer(const TEkView& view);
/// In bytes; without a line, of the caret's.
int GetLineLength(const TEkView& view, int line);
int GetLineLength(const TEkView& view);
/// As it is stored, without its line end.
std::string GetLineText(const TEkView& view, int line);
/// The bytes of the character at the caret: at the line's end its line end, beyond that a space.
std::string RipCharacter(const TEkView& view);
enum class TByteType { Single, Lead, Trail };
TByteType EkvByteType(const TEkView& view, int index, int line);
TLineBreakStyle GetLineBreakStyle(const TEkView& view, int line);
void SetLineBreakStyle(TEkView& view, int line, TLineBreakStyle style);

void SetLineFlag(TEkView& view, int line, uint16_t mask);
void ClearLineFlag(TEkView& view, int line, uint16_t mask);
void ClearLineModifiedFlags(TEkView& view);
/// Both reach every view of the buffer.
void MarkLineDirty(TEkView& view, int line);
void MarkGutterDirty(TEkView& view, int line);
/// Repaints the rows of the lines from `firstLine` to `lastLine` in every view of the text: one call for marks that
/// came or went on many lines, whose rows in view are all that is painted.
void MarkLineRangeDirty(TEkView& view, int firstLine, int lastLine);
/// Brings the caret and the top of every view of that text back into it.
void ClampViews(TEkView& view);

void FreezeLineNumbers(TEkView& view);
bool LinesAreFrozen(const TEkView& view);
/// 0 for a line made since the freeze.
int RealToFrozen(const TEkView& view, int line);
/// The present number of a frozen line; 0 when there is no such number.
int CalcRealLine(const TEkView& view, int frozenLine);
void GotoFrozenLine(TEkView& view, int line);
std::vector<int> GetRealToFrozenBuf(const TEkView& view, int start, int count);
void PutRealToFrozenBuf(TEkView& view, int start, std::span<const int> frozen);

// State and looks

/// Whether the query has this value; for most, 1 means yes.
bool Query(const TEkView& view, TEdQuery query, int value = 1);
/// For choosing the caret's shape: 0 in the text, 1 at the line's end, 2 beyond it, 3 inside a tab.
int GetCursorType(const TEkView& view);
int DistanceToTab(const TEkView& view, bool smart, bool forward);
const TTabRack& GetTabRack(const TEkView& view);
void SetTabRack(TEkView& view, const TTabRack& rack);
uint8_t GetSyntaxHilighter(const TEkView& view);
/// Colours the text anew, even with the same id.
void SetSyntaxHilighter(TEkView& view, uint8_t language);

/// The whole of the nearest line that exists, with tabs as spaces.
void GetLineContents(TEkView& view, int line, TPaintContext& context, bool foldContext);

struct TAttributeAtPos {
    /// An index into the editor's colours.
    int Element = 0;
    /// The same for the line's lowest flag, or 0; or, when raw flags were asked for, their low byte.
    int LineElement = 0;
};
TAttributeAtPos GetAttributeAtPos(TEkView& view, TEdPos pos, bool ignoreBlock, bool checkMargin, bool rawLineFlags);

// Searching

void InvalidateMatch(TEkView& view);
/// Answers whether there was another match.
bool SearchAgain(TEkView& view, TSearchState& state);
void ReplaceString(TEkView& view, std::string_view text, TSearchState& state);
void EndSearch(TEkView& view, TSearchState& state);

struct TStringMatch {
    size_t MatchStart = 0;
    size_t Length = 0;
    TSearchResult Res = SearchOk;

    explicit operator bool() const { return Length > 0; }
};
/// Finds the first match in a text. The view only keeps the compiled pattern for the next call: it needs no buffer
/// and may be a worker thread's own. To search from an offset or backward, use TSearchPattern itself.
TStringMatch SearchString(TEkView& view, TEdSearchFlags flags, bool brief, std::string_view text,
                          std::string_view pattern);
/// Translates a regular expression in the BRIEF syntax. Without sfRegExp, the source is no expression and stays.
std::string BriefToEk(std::string_view source, TEdSearchFlags flags);

}  // namespace tavrin
