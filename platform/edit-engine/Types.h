#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/FlagSet.h"

/// A place in a line is counted in three ways:
///   index   bytes of the stored line before it, from 0                         TCharPos
///   column  bytes before it once tabs are expanded to spaces, from 1           TEdPos
///   cell    cells of a fixed font before it, from 1; a wide character has two  WinLeftCol, tab stops, the margin
/// All three go on beyond the line's end, as if spaces followed. Lines count from 1; line 0 means "nowhere".
namespace qvreditu {

struct TEdPos {
    int Col = 0;
    int LineNum = 0;

    bool operator==(const TEdPos&) const = default;
};

/// The start of a token inside a line and what the tokenizer knows there, so that a scan can go on from it as the
/// scan of the whole line would. At the line's start the state is the line's class, at its end the next line's.
struct TScanPoint {
    size_t Index = 0;
    uint32_t State = 0;

    bool operator==(const TScanPoint&) const = default;
};

struct TCharPos {
    int Index = 0;
    int LineNum = 0;

    bool operator==(const TCharPos&) const = default;
    std::strong_ordering operator<=>(const TCharPos& other) const {
        return LineNum != other.LineNum ? LineNum <=> other.LineNum : Index <=> other.Index;
    }
};

struct TCharRange {
    TCharPos Start;
    TCharPos After;

    bool operator==(const TCharRange&) const = default;
};

/// A read cursor over the bytes of a buffer. `Pos` rules; the rest describes it.
struct TEdFile {
    int64_t Pos = 0;
    TCharPos CharPos{0, 1};
    /// It stands inside a character or inside a CR LF.
    bool MidChar = false;
};

enum class TLineBreakStyle : uint8_t { Default = 0, LF = 1, CR = 2, CRLF = 3, None = 5 };

enum class TBlockType : uint8_t {
    Inclusive,  ///< Takes in the character at its end too.
    Line,       ///< The whole lines of both ends and between them.
    Column,     ///< The cells from the left end's up to the right end's, on each line.
    NonInclusive,
};

/// The values are bit numbers.
enum class TEdMode {
    InsertMode = 0,
    AutoIndent = 1,
    UseTabCharacter = 2,
    BlockHidden = 3,
    BackspaceUnindents = 4,
    /// When off, a line that was typed in loses its trailing blanks as the caret leaves it.
    KeepTrailingBlanks = 5,
    /// Indentation that the engine makes uses tabs where they fit, as it does with UseTabCharacter.
    OptimalFill = 6,
    CursorInTabs = 7,
    /// A run of typed or of deleted characters is one undo step.
    GroupUndo = 8,
    /// When off, moving the caret hides the block.
    PersistentBlocks = 9,
    /// Typing and deleting replace a block that is not persistent.
    OverwriteBlocks = 10,
    /// The program moves the caret, not the user: blocks, folds and blanks stay as they are. An edit made now
    /// cannot be undone and empties the history.
    Quiet = 11,
    CreateBackupFile = 12,
    SyntaxHighlight = 13,
    VisibleRightMargin = 14,
    SmartTab = 15,
    CursorAfterEOF = 17,
    UndoAfterSave = 18,
    // The engine only keeps these for its client.
    FromOptions = 20,
    FileBuffer = 21,
    HighlightCurrentLine = 28,
    ShowLineBreaks = 29,
    ShowSpaceCharacter = 30,
    ShowTabCharacter = 31,
};
using TEdModes = TFlagSet<TEdMode>;

/// The values are bit numbers.
enum class TModifyFlag {
    /// The text differs from what was saved. A client that clears it declares the present text saved; undo and redo
    /// then clear it again whenever they come back to this text.
    Modified = 0,
    /// Set by every change; cleared by the client once it has told its listeners.
    Changed = 1,
    /// The client's own: `Modified` at its last report.
    WasModified = 9,
};
using TModifyFlags = TFlagSet<TModifyFlag>;

/// The low byte of a line's flags is the client's. These two are kept by the engine.
inline constexpr uint16_t LineFlagSaved = 0x100, LineFlagUnsaved = 0x200;

/// The tab stops: the listed cells in rising order, then one in every `TabWidth` cells.
struct TTabRack {
    int TabWidth = 8;
    std::vector<int> Stops;

    int NextStop(int cell) const;
    /// Cell 1 when no stop lies before the cell.
    int PreviousStop(int cell) const;
    bool operator==(const TTabRack&) const = default;
};

/// A kind of bracket. One of single characters has them in `StartFirst` and `EndSecond`.
struct TPairDesc {
    /// 0 never, 1 always, 2 only when the caller asks for nested comments.
    uint8_t Nestable = 0;
    /// The two halves differ, so each tells where its partner lies.
    bool ImpliedDir = false;
    bool TwoChars = false;
    char StartFirst = 0, StartSecond = 0, EndFirst = 0, EndSecond = 0;

    bool operator==(const TPairDesc&) const = default;
};

enum class TSearchFlags {
    sfWholeFile,   ///< The scope is the file; without it, the marked block.
    sfFromCursor,  ///< Begin at the caret; without it, at the scope's edge.
    sfGoForward,
    sfCase,
    sfWord,
    sfRegExp,
    // The engine only carries these for its client.
    sfNoPrompting,
    sfMatchBack,
    sfForceWordSet2,
    sfWrapAround,
};
using TEdSearchFlags = TFlagSet<TSearchFlags>;
using enum TSearchFlags;

enum class TSearchResult {
    SearchOk,
    SearchCursorOutsideRange,
    SearchNoMarkedRange,
    SearchInvalidRange,
    SearchEmptyString,
    SearchPatternTooBig,
    SearchTooManySubPatterns,
    SearchUnmatchedParen,
    SearchUnmatchedBrace,
    SearchEmptyOperand,
    SearchNestedStarPlus,
    SearchInvalidBracketRange,
    SearchUnmatchedBracket,
    SearchFollowsNothing,
    SearchTrailingSlash,
    SearchInternalError,
};
using enum TSearchResult;

/// What kind of work the open undo step holds.
enum class TUndoGroup {
    ugGroupWithAny,   ///< Joins whatever is open.
    ugGroupWithNone,  ///< A step of its own, which takes in every kind until it is ended.
    ugGroupWithDataChangeAdd,
    ugGroupWithDataChangeDelete,
    ugGroupWithMotion,
    ugGroupDefault,  ///< Leaves the grouping alone.
};
using enum TUndoGroup;

enum class TEkExecuteOp { EKExecuteOpUndo, EKExecuteOpRedo, EKExecuteOpDestroy };
using enum TEkExecuteOp;

/// The edit that is about to happen.
enum class TQueryEdit {
    DeleteLeft = 1,
    DeleteRight = 2,
    DeleteBlock = 4,
    InsertChar = 8,
    UndoRedo = 16,
    InsertText = 32
};

/// A marker is a position that follows the text. These always exist; the ids of others are handed out.
enum TMarkerId : int {
    ScratchMarker,
    PrevPosMarker,  ///< Also set by every edit.
    BlockStartMarker,
    BlockEndMarker,
    TempPosMarker,
    TempEndMarker,
    SpecialStartMarker,
    SpecialEndMarker,
    FirstBookmarkMarker,
};
inline constexpr int BookmarkCount = 20;

}  // namespace qvreditu
