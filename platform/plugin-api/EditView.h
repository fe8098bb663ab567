#pragma once

#include <string>
#include <string_view>

#include "base/FlagSet.h"
#include "plugin-api/CharPos.h"
#include "plugin-api/SyncEdit.h"
#include "plugin-api/SourceEditor.h"

class QWidget;

/// One page of a text file, as a plug-in drives it. Rows and columns count from 1. Once the page is closed, every
/// operation throws.
inline namespace dravel {

class TDockableForm;

struct TOTAEditPos {
    int Col = 0, Line = 0;
    bool operator==(const TOTAEditPos&) const = default;
};

struct INTAEditWindow : virtual IInterface {
    virtual QWidget* GetForm() = 0;
    virtual QWidget* GetStatusBar() = 0;
    virtual TDockableForm* CreateDockableForm(std::string_view formName) = 0;
    virtual void ShowDockableFormFrame(std::string_view formName, std::string_view caption, QWidget* frame) = 0;
};

enum class TOTASearchOption { WholeFile, FromCursor, Forward, CaseSensitive, WordBoundary, RegularExpression };
using TOTASearchOptions = TFlagSet<TOTASearchOption>;

/// What the next SearchAgain or ReplaceAgain does.
struct TOTASearch {
    std::string SearchText, ReplaceText;
    TOTASearchOptions Options = TOTASearchOption::Forward;
    bool PromptOnReplace = false, ReplaceAll = false;
};

struct TOTASearchResult {
    bool Found = false;
    int ReplaceCount = 0;
    /// Empty unless the pattern is at fault.
    std::string Error;
};

enum class TOTASkip { Word, NonWord, White, NonWhite, Special, NonSpecial };
enum class TOTASkipOption { Right, AcrossLines };
enum class TOTARipFlag { UpperCase, LowerCase, Digits, Special, Backward, Invert };

/// The cursor. The moves answer whether it moved, and the deletions whether there was anything to delete.
struct IOTAEditPosition : virtual IInterface {
    virtual int GetRow() = 0;
    virtual int GetColumn() = 0;
    virtual int GetLastRow() = 0;
    /// 0 at the end of the text.
    virtual char32_t GetCharacter() = 0;
    virtual bool GetIsWordCharacter() = 0;
    virtual bool GetIsWhitespace() = 0;
    bool GetIsSpecialCharacter() { return GetCharacter() != 0 && !GetIsWordCharacter() && !GetIsWhitespace(); }
    virtual int DistanceToTab(bool forward) = 0;
    /// So many characters; with 0 the rest of the line and its line end.
    virtual std::string Read(int count) = 0;
    /// The run of those characters that starts, or backwards ends, at the cursor.
    virtual std::string RipText(std::string_view validChars, TFlagSet<TOTARipFlag> flags) = 0;

    /// 0 keeps the row or column.
    virtual bool Move(int row, int col) = 0;
    /// The row is one of the text as it was last compiled.
    virtual bool MoveReal(int row, int col) = 0;
    virtual bool MoveRelative(int deltaRow, int deltaCol) = 0;
    virtual bool MoveBOL() = 0;
    virtual bool MoveEOL() = 0;
    virtual bool MoveEOF() = 0;
    virtual bool MoveCursor(TOTASkip over, TFlagSet<TOTASkipOption> options) = 0;
    /// With 0 it asks the user.
    virtual bool GotoLine(int line) = 0;
    virtual void Tab(int count) = 0;
    /// A stack of positions.
    virtual void Save() = 0;
    virtual void Restore() = 0;

    virtual void InsertText(std::string_view text) = 0;
    virtual void InsertBlock(IOTAEditBlock& block) = 0;
    /// As if it were typed; the second goes past the key maps.
    virtual void InsertCharacter(char32_t character) = 0;
    virtual void InsertWideCharacter(char32_t character) = 0;
    /// Without a name it asks the user.
    virtual void InsertFile(std::string_view fileName) = 0;
    virtual void Paste() = 0;
    virtual void Align(int count) = 0;
    virtual bool Delete(int count) = 0;
    virtual bool BackspaceDelete(int count) = 0;

    /// They start as the user's last search and replacement.
    virtual TOTASearch& GetSearchOptions() = 0;
    virtual TOTASearch& GetReplaceOptions() = 0;
    virtual TOTASearchResult Search(std::string_view pattern, TOTASearchOptions options) = 0;
    virtual TOTASearchResult Replace(std::string_view pattern, std::string_view text, TOTASearchOptions options) = 0;
    virtual TOTASearchResult SearchAgain() = 0;
    virtual TOTASearchResult ReplaceAgain() = 0;
    /// These three act as the Search menu does.
    virtual void Search() = 0;
    virtual void Replace() = 0;
    virtual void RepeatLastSearchOrReplace() = 0;
};

/// The selection. The Extend operations answer whether the cursor got there.
struct IOTAEditBlock : virtual IInterface {
    virtual bool GetIsValid() = 0;
    bool GetVisible() { return GetIsValid(); }
    virtual void SetVisible(bool visible) = 0;
    virtual TOTABlockType GetStyle() = 0;
    virtual void SetStyle(TOTABlockType style) = 0;
    /// The columns count characters: tabs are not expanded.
    virtual TOTAEditPos GetStart() = 0;
    virtual TOTAEditPos GetEnd() = 0;
    virtual std::string GetText() = 0;
    virtual size_t GetSize() = 0;

    virtual void BeginBlock() = 0;
    virtual void EndBlock() = 0;
    virtual void Reset() = 0;
    virtual bool Extend(int row, int col) = 0;
    virtual bool ExtendReal(int row, int col) = 0;
    virtual bool ExtendRelative(int deltaRow, int deltaCol) = 0;
    virtual bool ExtendPageUp() = 0;
    virtual bool ExtendPageDown() = 0;
    /// A stack of blocks.
    virtual void Save() = 0;
    virtual void Restore() = 0;

    virtual void Copy(bool append) = 0;
    virtual void Cut(bool append) = 0;
    virtual void Delete() = 0;
    virtual void Indent(int amount) = 0;
    virtual void LowerCase() = 0;
    virtual void UpperCase() = 0;
    virtual void ToggleCase() = 0;
    virtual void Print() = 0;
    /// Without a name it asks the user. False when there is no block.
    virtual bool SaveToFile(std::string_view fileName) = 0;

    // Sync edit of the block: its words, or with points the places to fill in, are edited together.
    virtual TOTASyncMode GetSyncMode() = 0;
    /// Only when a block is marked.
    virtual void SyncEditBlock(const Ref<IOTASyncEditPoints>& points) = 0;
    virtual int AddNotifier(const Ref<IOTASyncEditNotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
};

enum class TOTAModificationType { Saved, Unsaved, Any };

/// Also answers for IOTAEditActions and IOTAElideActions.
struct IOTAEditView : virtual IInterface {
    virtual Ref<IOTAEditBuffer> GetBuffer() = 0;
    virtual Ref<IOTAEditPosition> GetPosition() = 0;
    virtual Ref<IOTAEditBlock> GetBlock() = 0;
    virtual Ref<INTAEditWindow> GetEditWindow() = 0;
    virtual bool SameView(const Ref<IInterface>& other) = 0;

    /// In cells, as on the screen. These two setters do not repaint.
    virtual TOTAEditPos GetCursorPos() = 0;
    virtual void SetCursorPos(TOTAEditPos position) = 0;
    virtual TOTAEditPos GetTopPos() = 0;
    virtual void SetTopPos(TOTAEditPos position) = 0;
    /// Columns and rows.
    virtual TOTAEditPos GetViewSize() = 0;
    int GetTopRow() { return GetTopPos().Line; }
    int GetLeftColumn() { return GetTopPos().Col; }
    int GetBottomRow() { return GetTopRow() + GetViewSize().Line - 1; }
    int GetRightColumn() { return GetLeftColumn() + GetViewSize().Col; }
    virtual TOTAEditPos GetLastEditPos() = 0;

    virtual TOTACharPos PosToCharPos(int64_t offset) = 0;
    virtual int64_t CharPosToPos(TOTACharPos position) = 0;
    virtual TOTACharPos ConvertPos(TOTAEditPos position) = 0;
    virtual TOTAEditPos ConvertPos(TOTACharPos position) = 0;
    /// The syntax code there, and the line's flags.
    virtual std::pair<int, int> GetAttributeAtPos(TOTAEditPos position, bool includeMargin) = 0;

    virtual bool BookmarkGoto(int id) = 0;
    virtual bool BookmarkRecord(int id) = 0;
    virtual bool BookmarkToggle(int id) = 0;
    virtual TOTACharPos GetBookmarkPos(int id) = 0;
    virtual void ClearAllBookmarks() = 0;
    virtual void NavigateToModification(bool forward, TOTAModificationType type) = 0;

    /// For these two, 0 keeps the row or column.
    virtual void Center(int row, int col) = 0;
    virtual void SetTopLeft(int row, int col) = 0;
    /// Answers the old top row less the new one.
    virtual int Scroll(int deltaRow, int deltaCol) = 0;
    virtual void PageUp() = 0;
    virtual void PageDown() = 0;
    virtual void MoveCursorToView() = 0;
    virtual void MoveViewToCursor() = 0;
    virtual void Paint() = 0;
    virtual void SetTempMsg(std::string_view message) = 0;
};

// clang-format off
enum class TOTAEditAction {
    AddWatch, AddWatchAtCursor, BrowseSymbolAtCursor, ClassComplete, ClassNavigate, ClosePage, CodeTemplate,
    CompileProject, EvaluateModify, HelpKeyword, IncrementalSearch, InsertCompilerOptions, InsertNewGUID,
    InspectAtCursor, NextBufferView, NextError, NextPage, OpenFile, OpenFileAtCursor, PreviousBufferView, PriorError,
    PriorPage, ProgramReset, RunProgram, RunToCursor, Save, SaveAll, SaveAs, StepOver, SwapCPPHeader,
    SwapSourceFormView, ToggleFormUnit, TraceInto, TraceToSource, ViewExplorer, ViewForms, ViewObjectInspector,
    ViewUnits, WindowList, ZoomWindow,
};
// clang-format on

enum class TOTACodeCompleteStyle { CodeList, ParamList, Manual };
enum class TOTANavigateType { Previous, Next, First, Last };

/// The editor's commands. Most run a moment later, from the event loop.
struct IOTAEditActions : virtual IInterface {
    virtual void Execute(TOTAEditAction action) = 0;
    virtual void CodeCompletion(TFlagSet<TOTACodeCompleteStyle> style) = 0;
    virtual void MethodNavigate(TOTANavigateType type) = 0;
};

/// A file trait. Answers whether it moved the cursor.
struct IOTAMethodNavigationTrait : virtual IInterface {
    virtual bool Navigate(IOTAEditView& view, TOTANavigateType type, bool classOnly) = 0;
};

enum class TOTAElideKind { Regions = 0, Namespaces = 2, Types, Methods, NestedProcs, Globals };

struct IOTAElideActions : virtual IInterface {
    virtual void ElideNearestBlock() = 0;
    virtual void UnElideNearestBlock() = 0;
    virtual void UnElideAllBlocks() = 0;
    virtual void ToggleElisions() = 0;
    virtual void Elide(TOTAElideKind kind) = 0;
    /// Switches folding on, or off.
    virtual void EnableElisions() = 0;
};

}  // namespace dravel
