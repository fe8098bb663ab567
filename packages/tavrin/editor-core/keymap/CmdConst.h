#pragma once

#include <cstdint>

/// The numbers and names that the command map, the key maps and the editor agree on.
namespace tavrin {

// clang-format off

/// The values are stored in the command map.
enum TIDECmdProc : uint8_t {
    cpNoopCmdProc, cpCodeCompletionProc, cpEdOpProc, cpEdCursorOpProc, cpEdOpSkipProc, cpEdGroupProc, cpEdOpMarkProc,
    cpMarkOpProc, cpEdInqProc, cpEdInqBlockTypeProc, cpEdInqCharProc, cpIDESyntaxProc, cpEdCmdStrProc,
    cpIndentBlockProc, cpInsertTextProc, cpLiteralCharProc, cpRecordKeyMacro, cpPlayKeyMacro, cpSetEdFlagProc,
    cpToggleEdFlagProc, cpToggleCaseSensitiveProc, cpToggleRegExpProc, cpToggleMarginProc, cpPairMatchProc,
    cpClipAppendNextCutProc, cpClipReplaceNextCutProc, cpClipMaybeAppendCutProc, cpISearchCmdProc, cpSendWindowMsgProc,
    cpPostWindowMsgProc, cpSendParentWindowMsgProc, cpPostParentWindowMsgProc, cpPauseProc, cpSetSearchCaseProc,
    cpSetSearchDirectionProc, cpSetSearchRegExpProc, cpMenuProc, cpRepeatSearchProc, cpRepeatReplaceProc,
    cpSmartTabProc, cpElideProc, cpSyncEditProc, cpMethodNavigateProc, cpMethodNavigateToggleClassLockProc,
    cpToggleSearchDirection, cpEdInqValidIndentBlockProc,
};
inline constexpr int CmdProcCount = cpEdInqValidIndentBlockProc + 1;

/// The lists of engine commands that a command can name. The command map stores them with CmdStrMark.
enum TIDECmdStr : uint8_t {
    csNoContext, csDeleteBlock, csDeleteTempBlock, csSetInclusiveBlock, csSetLineBlock, csSetColumnBlock,
    csSetNonInclusiveBlock, csUndo, csRedo, csBackTab, csForeTab,
};
inline constexpr int CmdStrCount = csForeTab + 1;
inline constexpr uint32_t CmdStrMark = 0xFFFF0000;

// clang-format on

/// The menu commands that every key mapping has, for ExecuteCommand.
inline constexpr char sEditCopy[] = "ClipCopy", sEditCut[] = "ClipCut", sEditClear[] = "ClipClear",
                      sEditPaste[] = "ClipPaste", sEditUndo[] = "Undo", sEditRedo[] = "Redo",
                      sSearchFind[] = "GetFindString", sSearchReplace[] = "Replace",
                      sSearchRepeatSearch[] = "RepeatSearch", sSearchIncrementalSearch[] = "IncrementalSearch",
                      sSearchGotoLine[] = "GoToLine", sOpenFileAtCursor[] = "OpenFileAtCursor",
                      sToggleBreakpoint[] = "ToggleBreakpoint", sRunToHere[] = "RunToHere",
                      sEvaluateModify[] = "Modify", sAddWatchAtCursor[] = "AddWatchAtCursor",
                      sInspectAtCursor[] = "InspectAtCursor", sSetMark[] = "setMark%d", sMoveToMark[] = "moveToMark%d";

}  // namespace tavrin
