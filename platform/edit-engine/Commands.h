#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "edit-engine/text/FoldTree.h"
#include "edit-engine/text/UndoHistory.h"

/// The commands that change a buffer or a view. A list of them reads like
///     {TEdOp::InvalidateMatch, TGotoEdPosArgs{{1, 20}}, TEdOp::FixScreenPos, TEdOp::EndMac}
/// and stops at the first that fails. A motion with nowhere to go does not fail. Results are written through the
/// records' pointers. What only asks is not a command: see TEditorBuffer and Queries.h.
namespace qvreditu {

class TTextStore;

class TSearchPattern;

enum class TEdResult {
    Ok,
    Failed,  ///< There was nothing to act on, or an argument was out of range.
    ReadOnly,
    Refused,  ///< By OnQueryEdit.
    SearchError,
};

/// The commands without arguments. The values are the codes that command maps store.
enum class TEdOp : uint8_t {
    NullCmd = 0x00,
    /// Ends the undo step. Until then all edits join it.
    EndMac = 0x01,
    /// All up to the matching StopPlayback is one undo step, whatever is ended in between.
    StartPlayback = 0x02,
    StopPlayback = 0x03,
    /// Marks every row dirty.
    PaintScreen = 0x08,
    /// The same in every view of the buffer.
    PaintAllViews = 0x0B,
    ClearBuffer = 0x0D,
    /// By one cell, also through tabs and beyond the line's end; never to another line.
    CursorRight = 0x10,
    CursorLeft = 0x11,
    /// By one character; a line end is one.
    CursorCharRight = 0x12,
    CursorCharLeft = 0x13,
    CursorUp = 0x14,
    CursorDown = 0x15,
    /// The window moves by a line, and takes the caret along only to keep it in sight.
    ScrollScreenUp = 0x16,
    ScrollScreenDown = 0x17,
    LeftOfLine = 0x1A,
    RightOfLine = 0x1B,
    TopOfScreen = 0x1C,
    BottomOfScreen = 0x1D,
    HomeCursor = 0x1E,
    EndCursor = 0x1F,
    /// Both delete the block instead when typing would replace it.
    DeleteChar = 0x22,
    BackspaceDelete = 0x23,
    HighlightBlock = 0x24,
    ToggleHideBlock = 0x25,
    /// To the caret. The text in its new place becomes the block.
    CopyBlock = 0x26,
    MoveBlock = 0x27,
    SwapPrevPos = 0x29,
    /// Brings the caret into the window.
    FixCursorPos = 0x30,
    /// Both scroll only when the caret is out of sight: as little as possible, or so that it is in the middle.
    FixScreenPos = 0x31,
    CenterFixScreenPos = 0x32,
    HideBlock = 0x38,
    /// Inserts blanks up to where the next word starts in the lines above, or else to the next tab stop.
    Align = 0x39,
    /// As CursorRight and CursorLeft, but through tabs only with TEdMode::CursorInTabs.
    CursorSwitchedRight = 0x3A,
    CursorSwitchedLeft = 0x3B,
    PageUp = 0x3C,
    PageDown = 0x3D,
    Undo = 0x41,
    Redo = 0x42,
    /// Motions between these two drag one end of the block: the end at the caret, or else that of a new block.
    /// Follow them with HighlightBlock.
    ExtendBlockBeg = 0x46,
    ExtendBlockEnd = 0x47,
    CursorLineToWindowTop = 0x4D,
    CursorLineToWindowBottom = 0x4E,
    UpperCaseBlock = 0x4F,
    LowerCaseBlock = 0x50,
    /// Opens an undo group if none is open.
    StartUndoGroup = 0x55,
    LeftOfScreen = 0x59,
    RightOfScreen = 0x5A,
    CenterLineInWindow = 0x5B,
    FirstNonBlank = 0x61,
    ToggleCase = 0x62,
    FreezeLineNumbers = 0x6C,
    InvalidateMatch = 0x71,
    MoveToRightMargin = 0x73,
    /// As their namesakes would be with TEdMode::Quiet.
    QuietCharRight = 0x82,
    QuietCharLeft = 0x83,
    QuietLeftOfLine = 0x84,
    QuietRightOfLine = 0x85,
    /// Says that the text was saved: unsaved lines become saved ones.
    ClearLineModifiedFlags = 0x8A,
};

/// The values are stored in command maps. The low bits are a marker's id, and 0x10 means "set".
enum class TMarkOp : uint8_t {
    MoveToPrevPos = 0x01,
    MoveToBlockBeg,
    MoveToBlockEnd,
    MoveToTempPos,
    MoveToTempEnd,
    SetScratchPos = 0x10,
    SetPrevPos,
    SetBlockBeg,
    SetBlockEnd,
    SetTempPos,
    SetTempEndPos,
};

/// One class, with SkipRight and SkipStream as wanted. The values are stored in command maps.
enum TSkipOp : int {
    SkipWord,
    SkipNonWord,
    SkipWhite,
    SkipNonWhite,
    SkipSpecial,
    SkipNonSpecial,
    SkipLeft = 0,
    SkipRight = 0x10,
    /// A class that holds blanks goes on over line ends. Any other steps over a line end that it starts at.
    SkipStream = 0x20,
};

/// The values are stored in command maps.
enum class TEdQuery : uint8_t {
    CursorAtBOL,
    CursorAtEOL,
    CursorAtBOW,
    CursorAtEOW,
    AutoIndent,
    AutoOutdent,
    Overtype,
    CursorOnChar,  ///< Its value is the character.
    ValidBlock,
    BlockType,  ///< Its value is a TBlockType.
    EmptyLine,
    ValidTempBlock,
    CursorPastEOL,
    CursorPastEOF,
    CursorInBlock,
    CursorPastRightMargin,
    ValidEmptyBlock,
};

/// A search in progress. The caller keeps it between commands.
struct TSearchState {
    std::shared_ptr<TSearchPattern> Pattern;
    TEdSearchFlags Flags;
    /// The last match, or what replaced it.
    std::optional<TCharRange> Last;
    bool Replaced = false;
    uint64_t Revision = 0;
    /// Why the last command failed.
    TSearchResult Error = SearchOk;
};

// clang-format off

/// When the query's value is `Result` (1 for yes), runs the next `NOpsThen` records and skips the `NOpsElse` after
/// them; otherwise the reverse. A nested condition and each record of its branches count.
struct TIfArgs { TEdQuery Query; int Result; int NOpsThen; int NOpsElse; };

/// Replaces the whole text with what `ReadProc` gives, or with a text that was loaded beforehand, which it takes.
/// What `ReadProc` throws passes to the caller.
struct TReadBufferArgs { const TEkReadProc* ReadProc; TTextStore* Loaded = nullptr; };
/// Inserts at the caret in the manner of a block of the present type, and makes the text the block.
struct TInsertBufferArgs { std::string_view Text; };
/// Inserts at the caret and leaves it after the text. With `AsTyped`, the text replaces a block that typing would.
struct TUIInsertTextArgs { std::string_view Str; bool AsTyped = true; };
/// Types characters, heeding every mode. CR is the Enter key; LF breaks the line without indenting.
struct TLiteralCharArgs { std::string_view LitPtr; };
/// A writer's edit: it needs no caret and passes a negative lock. `End` gets where the new text ends. The text
/// takes the buffer's line ends, unless `KeepLineBreaks` keeps its own.
struct TReplaceRangeArgs {
    TCharRange Range; std::string_view Text; TCharPos* End = nullptr; bool KeepLineBreaks = false;
};
struct TSetLineBreakArgs { int LineNum; TLineBreakStyle Style; };

/// Without `UnElide` the caret may land in folded text.
struct TGotoEdPosArgs { TEdPos Pos; bool UnElide = false; };
struct TGoToCharPosArgs { TCharPos Pos; bool UnElide = false; };
struct TGotoFrozenArgs { int LineNum; };
struct TCursorSkipArgs { int SkipOp; bool Quiet = false; };
/// Smart stops are the starts of words in the lines above.
struct TCursorToTabArgs { bool Smart; bool Forward; };
/// Moves to the partner of the bracket at the caret, if there is one. `Forward` matters only for quotes.
struct TMatchPairArgs { bool Forward; bool NestedComments = false; bool AutoUnElide = false; };

struct TFixedMarkOpArgs { TMarkOp MarkOp; };
/// Goes to a bookmark, or with `Record` sets it at the caret.
struct TMarkArgs { int MarkIndex; bool Record = false; };
struct TSetMarkerArgs { int ID; TCharPos Pos; };

struct TSetBlockTypeArgs { TBlockType BType; };
/// With `EdPos`, each `Index` holds a column.
struct TSetMarkedRangeArgs { bool EdPos; bool Special; TCharPos StartPos; TCharPos AfterPos; };
struct THideUnhideBlockArgs { bool Show; bool Special; };
/// The temporary block lies between TempPosMarker and TempEndMarker. Without a block nothing happens.
struct TDeleteBlockArgs { bool TempBlock = false; };
/// In cells; less than 0 outdents.
struct TIndentArgs { int IndentAmount; };

/// Puts the caret at the start of the first match. Backward, that is the last one that ends at or before the origin.
struct TSearchArgs { TEdSearchFlags Flags; std::string_view Str; TSearchState* State; bool* Result; };
/// Goes on from the caret, and never finds the last match again.
struct TSearchAgainArgs { TSearchState* State; bool* Result; };
/// Replaces the last match, and leaves the caret on the side where the search goes on. With `ReplacedAll`, replaces
/// every match after it in the search's scope and direction too, and counts them there. With `Until` as well, stops
/// at the first match found once that time has passed, and `Unfinished` tells whether it did: a call after it with
/// the same state goes on from that match.
struct TReplaceArgs {
    TSearchState* State;
    std::string_view Replace;
    int* ReplacedAll = nullptr;
    std::optional<std::chrono::steady_clock::time_point> Until = {};
    bool* Unfinished = nullptr;
};
/// The view keeps its match.
struct TEndSearchArgs { TSearchState* State; };
struct TMoveCursorToMatchArgs { bool Start; };

struct TSetUndoGroupArgs { TUndoGroup Group; };
struct TSetUndoLimitArgs { int Limit; };
struct TAddClientUndoOp { const TEkUndoRedoProc* UndoRedoProc; };
struct TSetHilightArgs { uint8_t Language; };
struct TSetTabRackArgs { const TTabRack* TabRack; };

enum class TElideScope {
    Range,     ///< The block with exactly this range.
    Position,  ///< The innermost open block around the range's start; to unfold, the outermost folded one.
    Line,      ///< The outermost block that starts on the line of the range's start.
    Cursor,    ///< As Position, at the caret; a block counts from the start of its first line.
    All,
};
/// Folds or unfolds, with `Nested` also the blocks inside. A caret in folded text goes to the block's start.
struct TElideLinesArgs { bool Elide; TElideScope Scope; TElisionRange ElisionRange{}; bool Nested = false; };

enum class TElisionOp { Add, Remove, ClearAll, ElideByType, ReconcileViewState, ResetEphemerals };
struct TElisionBlockArgs { TElisionOp Command; const TElision* Elision = nullptr; };

// clang-format on

using TEdCmd = std::variant<TEdOp, TIfArgs, TReadBufferArgs, TInsertBufferArgs, TUIInsertTextArgs, TLiteralCharArgs,
                            TReplaceRangeArgs, TSetLineBreakArgs, TGotoEdPosArgs, TGoToCharPosArgs, TGotoFrozenArgs,
                            TCursorSkipArgs, TCursorToTabArgs, TMatchPairArgs, TFixedMarkOpArgs, TMarkArgs,
                            TSetMarkerArgs, TSetBlockTypeArgs, TSetMarkedRangeArgs, THideUnhideBlockArgs,
                            TDeleteBlockArgs, TIndentArgs, TSearchArgs, TSearchAgainArgs, TReplaceArgs, TEndSearchArgs,
                            TMoveCursorToMatchArgs, TSetUndoGroupArgs, TSetUndoLimitArgs, TAddClientUndoOp,
                            TSetHilightArgs, TSetTabRackArgs, TElideLinesArgs, TElisionBlockArgs>;

/// Commands that somebody else holds: a braced list, an array or a vector.
struct TEdCmdList : std::span<const TEdCmd> {
    using span::span;
    TEdCmdList(std::initializer_list<TEdCmd> commands) : span(commands.begin(), commands.size()) {}
};

}  // namespace qvreditu
