#pragma once

#include <variant>

#include "base/Text.h"

/// The values that the editor control's commands and queries take and answer.
namespace tavrin {

/// What keys and plug-ins ask of an editor control. The values are stored in command maps, beside TWindowCommand's.
enum class TControlCommand {
    Help = 12,
    HelpKeywordSearch = 13,
    SaveFile = 19,
    SaveFileAs = 20,
    ClipCut = 21,
    ClipCopy = 22,
    ClipPaste = 23,
    ClipAppend = 24,
    ClipClear = 25,
    InsertCompilerOptions = 26,
    ReadBlock = 27,
    WriteBlock = 28,
    GetFindString = 29,
    Replace = 30,
    RepeatSearch = 31,
    GoToLine = 32,
    ToggleBreakpoint = 33,
    LocalMenu = 34,
    PrintBlock = 42,
    BrowseForward = 49,
    BrowseBack = 50,
    InvokeHotLink = 51,
    CodeTemplate = 53,
    /// The low byte of the parameter is a character, as for ClassNavigate.
    CodeCompletion = 54,
    InsertNewGUID = 55,
    ClassNavigate = 56,
    ClassComplete = 57,
    SyncEdit = 63,
    ToggleComment = 64,
    EnableBreakpoint = 66,
    PrevModification = 68,
    PrevSavedModification = 69,
    PrevUnsavedModification = 70,
    NextModification = 71,
    NextSavedModification = 72,
    NextUnsavedModification = 73,
};

enum class TModificationType { Saved, Unsaved, Any };

enum class TInsertState { Overwrite, Insert, ReadOnly };

/// Text to insert at the caret.
struct TEditTemplate {
    /// `Text` is inserted only when there are no `Lines`.
    TStrings Lines;
    std::string Text;
    /// Where the caret goes, counted from the template's start.
    int Line = 0, Col = 0;
    /// Further lines start in the column of the first.
    bool Indent = false;
    /// Deletes the block; with `HighlightToken` that is the word at the caret.
    bool ReplaceToken = false;
    bool HighlightToken = false;
};

enum class TZombieQuery {
    CaretCol,
    CaretLine,
    LineCount = 3,
    LinesInWindow,
    LineText,
    TopLine,
    Keymapping,
    LineLength
};
/// -1 for an unknown query.
using TZombieAnswer = std::variant<int, std::string>;

}  // namespace tavrin
