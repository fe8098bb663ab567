/*
 * Turns editor requests into short lists of engine commands and runs them through EkEval, which
 * first settles the undo step and then hands the list to the edit kernel. The undo group passed
 * along decides whether a call joins the open step or closes it; a call without one leaves that to
 * its own commands, such as a final EndMac. Questions are answered from the buffer or the engine's
 * queries. The mode switches and MarkBufferModified write to the buffer directly, under the
 * engine's lock.
 */
#include "tavrin/editor-core/kernel/EdKrnl.h"

#include "edit-engine/Queries.h"
#include "tavrin/editor-core/kernel/EdProcs.h"

namespace tavrin {

// One flag for all views and buffers, so setting it suspends the automatic grouping everywhere.
bool ExplicitUndoGroupSet = false;

TEdResult EkEval(TEkView& view, TEdCmdList commands, TUndoGroup group) {
    // Has to come before the commands, since it may close the step that earlier evaluations left
    // open. It can call back here through EndMac, but that call has the default group and returns
    // at once from the setup.
    SetupUndoGroup(group, view);
    return EditKernel().EkEval(view, commands);
}

void SetupUndoGroup(TUndoGroup group, TEkView& view) {
    // A view without a buffer has no history to group.
    if (ExplicitUndoGroupSet || group == ugGroupDefault || !view.Editor)
        return;
    const TUndoHistory& history = view.Editor->History;
    // Same kind as the open step, so the commands join it: CursorUp followed by CursorDown, both
    // ugGroupWithMotion, stay together, while a Delete after them gets past this test and closes
    // their step.
    if (group == history.Group())
        return;
    // ugGroupWithAny never closes a step: it joins whatever is open, and starts a group of its own
    // only when none is.
    if (group != ugGroupWithAny && history.Group() != ugGroupWithNone)
        EndMac(view);
    // `history` refers to the live history, so this sees the state after EndMac.
    if (!history.GroupStarted())
        EditKernel().EkEval(view, {TSetUndoGroupArgs{group}, TEdOp::StartUndoGroup});
}

// Each call needs its UnlockEdModes on the same thread; TScopedEdModes pairs them by itself.
void LockEdModes() {
    EkCriticalSection.lock();
}

void UnlockEdModes() {
    EkCriticalSection.unlock();
}

// Holds a share of the buffer, so the destructor can restore the modes even if the view has let go
// of it by then. The view must have a buffer here.
TScopedEdModes::TScopedEdModes(TEkView& view, TEdModes set, TEdModes clear)
    : FBuffer(view.Editor), FSwitched(set | clear) {
    LockEdModes();
    // Remembers which of the switched modes were on. Under Quiet, with only OptimalFill on before,
    // FSaved is OptimalFill; the destructor then takes out all three switched modes and puts that
    // one back.
    FSaved = FBuffer->EdModes & FSwitched;
    // Clearing comes second, so a mode named in both sets ends up off.
    FBuffer->EdModes = (FBuffer->EdModes | set) - clear;
}

TScopedEdModes TScopedEdModes::Quiet(TEkView& view) {
    // The braces build the object in the caller's place. It cannot be copied, and so the lock is
    // taken once and released once.
    return {view, {TEdMode::Quiet, TEdMode::KeepTrailingBlanks}, TEdMode::OptimalFill};
}

TScopedEdModes::~TScopedEdModes() {
    // Restores before unlocking, so no other holder of the lock sees the temporary modes. Scopes
    // that overlap on one buffer must end in reverse order, or the older saved modes are lost.
    FBuffer->EdModes = (FBuffer->EdModes - FSwitched) | FSaved;
    UnlockEdModes();
}

void EndMac(TEkView& view) {
    EkEval(view, {TEdOp::EndMac});
}

void StartUndoGroup(TEkView& view) {
    EkEval(view, {TEdOp::StartUndoGroup, TEdOp::EndMac});
}

void SetUndoGroup(TEkView& view, TUndoGroup group) {
    EkEval(view, {TEdOp::StartUndoGroup, TEdOp::EndMac}, group);
}

void StartPlayback(TEkView& view) {
    EkEval(view, {TEdOp::StartPlayback, TEdOp::EndMac});
}

void StopPlayback(TEkView& view) {
    EkEval(view, {TEdOp::StopPlayback, TEdOp::EndMac});
}

void Undo(TEkView& view) {
    EkEval(view, {TEdOp::Undo, TEdOp::FixScreenPos, TEdOp::EndMac});
}

void Redo(TEkView& view) {
    EkEval(view, {TEdOp::Redo, TEdOp::FixScreenPos, TEdOp::EndMac});
}

void UndoAndCenter(TEkView& view) {
    // Leaves out the FixScreenPos that Undo has, because the centring that follows places the
    // window.
    EkEval(view, {TEdOp::Undo, TEdOp::EndMac});
    CenterFixEd(view);
}

void ClearUndoBuffer(TEkView& view) {
    // A limit of 0 drops the records, and the second command brings the old limit back.
    // GetUndoLimit is read while the list is being built, before either command runs, so it still
    // sees the old value.
    EkEval(view, {TSetUndoLimitArgs{0}, TSetUndoLimitArgs{GetUndoLimit(view)}, TEdOp::EndMac});
}

int GetUndoLimit(const TEkView& view) {
    return view.Editor->History.Limit();
}

void SetUndoLimit(TEkView& view, int limit) {
    EkEval(view, {TSetUndoLimitArgs{limit}});
}

void AddClientUndoProc(TEkView& view, TUndoGroup group, const TEkUndoRedoProc& proc) {
    // The group is set by a command and not passed to EkEval, so SetupUndoGroup does not close the
    // open step first.
    EkEval(view, {TSetUndoGroupArgs{group}, TAddClientUndoOp{&proc}});
}

void MarkBufferModified(TEkView& view) {
    // No command runs here, so the lock that guards the buffer's state is taken by hand for both
    // changes.
    std::lock_guard lock(EkCriticalSection);
    view.Editor->ModifyFlags |= {TModifyFlag::Modified, TModifyFlag::Changed};
    view.Editor->History.ForgetSaved();
}

void CursorChLeft(TEkView& view, bool byUser) {
    EkEval(view, {byUser ? TEdOp::CursorCharLeft : TEdOp::QuietCharLeft, TEdOp::EndMac});
}

void CursorChRight(TEkView& view, bool byUser) {
    EkEval(view, {byUser ? TEdOp::CursorCharRight : TEdOp::QuietCharRight, TEdOp::EndMac});
}

void CursorUp(TEkView& view) {
    // There is no EndMac at the end: it would close the step that a run of motions shares.
    EkEval(view, {TEdOp::InvalidateMatch, TEdOp::CursorUp}, ugGroupWithMotion);
}

void CursorDown(TEkView& view) {
    EkEval(view, {TEdOp::InvalidateMatch, TEdOp::CursorDown}, ugGroupWithMotion);
}

void CursorLeftOfLine(TEkView& view, bool byUser) {
    EkEval(view, {TEdOp::InvalidateMatch, byUser ? TEdOp::LeftOfLine : TEdOp::QuietLeftOfLine}, ugGroupWithMotion);
}

void CursorRightOfLine(TEkView& view, bool byUser, TUndoGroup group) {
    EkEval(view, {TEdOp::InvalidateMatch, byUser ? TEdOp::RightOfLine : TEdOp::QuietRightOfLine}, group);
}

void LeftOfLine(TEkView& view) {
    EkEval(view, {TEdOp::LeftOfLine, TEdOp::EndMac});
}

void HomeCursor(TEkView& view) {
    EkEval(view, {TEdOp::HomeCursor, TEdOp::EndMac});
}

void EndCursor(TEkView& view) {
    EkEval(view, {TEdOp::InvalidateMatch, TEdOp::EndCursor, TEdOp::EndMac});
}

void CursorSkip(TEkView& view, int skipOp, bool byUser) {
    // The command's flag means the opposite of `byUser`, hence the negation.
    EkEval(view, {TEdOp::InvalidateMatch, TCursorSkipArgs{skipOp, !byUser}}, ugGroupWithMotion);
}

void GotoLineCol(TEkView& view, int line, int col, bool invalidateMatch, bool unElide, bool motion) {
    // NullCmd fills the place in the list when the match should stay. Note the order in the
    // position: the column comes before the line.
    EkEval(view,
           {invalidateMatch ? TEdOp::InvalidateMatch : TEdOp::NullCmd, TGotoEdPosArgs{{col, line}, unElide},
            TEdOp::FixScreenPos},
           motion ? ugGroupWithMotion : ugGroupDefault);
}

void GotoCharPos(TEkView& view, TCharPos pos, bool unElide) {
    int lastLine = view.Editor->LastLine();
    if (pos.LineNum <= lastLine) {
        EkEval(view, {TGoToCharPosArgs{pos, unElide}});
        return;
    }
    EkEval(view, {TGoToCharPosArgs{view.Editor->Text().End(), unElide}});
    EkEval(view, {TUIInsertTextArgs{.Str = "\n", .AsTyped = false}}, ugGroupWithDataChangeAdd);
}

void MatchPair(TEkView& view, bool forward, bool nestedComments) {
    EkEval(view, {TMatchPairArgs{forward, nestedComments}});
}

void CursorToTopLine(TEkView& view, bool motion) {
    EkEval(view, {TEdOp::CursorLineToWindowTop}, motion ? ugGroupWithMotion : ugGroupDefault);
}

void CenterLineInWindow(TEkView& view) {
    EkEval(view, {TEdOp::CenterLineInWindow, TEdOp::EndMac});
}

void FixCursor(TEkView& view) {
    EkEval(view, {TEdOp::FixCursorPos});
}

void FixEd(TEkView& view) {
    EkEval(view, {TEdOp::FixScreenPos});
}

void CenterFixEd(TEkView& view) {
    EkEval(view, {TEdOp::CenterFixScreenPos, TEdOp::EndMac});
}

void CenterFixNoEndMac(TEkView& view) {
    EkEval(view, {TEdOp::CenterFixScreenPos});
}

void DoScreenFix(TEkView& view) {
    // Centres once the caret reaches the window's last column. With WinLeftCol 1 and WinWidth 80
    // the limit is 80, so cell 79 gets the plain fix and cell 80 the centring one.
    bool leftOfEdge = queries::CaretCell(view) < view.WinLeftCol + view.WinWidth - 1;
    EkEval(view, {leftOfEdge ? TEdOp::FixScreenPos : TEdOp::CenterFixScreenPos});
}

bool Delete(TEkView& view) {
    // The revision tells whether the text changed, which covers a caret with nothing to delete.
    uint64_t before = view.Editor->Revision();
    EkEval(view, {TEdOp::InvalidateMatch, TEdOp::DeleteChar}, ugGroupWithDataChangeDelete);
    return view.Editor->Revision() != before;
}

void DeleteBlock(TEkView& view) {
    EkEval(view, {TDeleteBlockArgs{}}, ugGroupWithDataChangeDelete);
}

void DeleteTempBlock(TEkView& view) {
    EkEval(view, {TDeleteBlockArgs{.TempBlock = true}});
}

void BreakLine(TEkView& view) {
    // Inserting moves the caret past the new line end, so the quiet step left takes it back before
    // the break.
    EkEval(view, {TEdOp::InvalidateMatch, TLiteralCharArgs{"\n"}, TEdOp::QuietCharLeft});
}

void ClearBuffer(TEkView& view) {
    EkEval(view, {TEdOp::ClearBuffer});
}

bool BlockIsMarked(const TEkView& view) {
    return queries::MarkedBlock(*view.Editor).has_value();
}

bool CursorInBlock(const TEkView& view) {
    return Query(view, TEdQuery::CursorInBlock);
}

void HideBlock(TEkView& view) {
    EkEval(view, {TEdOp::HideBlock, TEdOp::EndMac});
}

void UnHideBlock(TEkView& view) {
    EkEval(view, {TEdOp::HighlightBlock, TEdOp::EndMac});
}

void HideUnhideBlock(TEkView& view, bool show, bool special) {
    EkEval(view, {THideUnhideBlockArgs{show, special}, TEdOp::EndMac});
}

void ExtendBlockBeg(TEkView& view) {
    EkEval(view, {TEdOp::ExtendBlockBeg});
}

void ExtendBlockEnd(TEkView& view) {
    EkEval(view, {TEdOp::ExtendBlockEnd});
}

void StartExtendBlockBeg(TEkView& view) {
    // Leaves the undo group open for the motion that follows; EndExtendBlockEnd marks the other
    // end, shows the block and closes the group, so the two belong together.
    EkEval(view, {TEdOp::StartUndoGroup, TEdOp::HideBlock, TEdOp::ExtendBlockBeg});
}

void EndExtendBlockEnd(TEkView& view) {
    EkEval(view, {TEdOp::ExtendBlockEnd, TEdOp::HighlightBlock, TEdOp::EndMac});
}

TBlockType GetBlockType(const TEkView& view) {
    return view.Editor->BlockType;
}

void SetBlockType(TEkView& view, TBlockType type) {
    EkEval(view, {TSetBlockTypeArgs{type}});
}

TMarkedRange GetMarkedRange(const TEkView& view, bool special) {
    const TEditorBuffer& buffer = *view.Editor;
    if (special)
        return {false, buffer.Markers.Get(SpecialStartMarker), buffer.Markers.Get(SpecialEndMarker)};
    auto [start, after] = buffer.BlockState().Range;
    if (buffer.BlockType != TBlockType::Column)
        return {false, start, after};
    // A character position can only name a tab as a whole, so the cells into the tab are added to
    // keep a column edge inside it. An edge 2 cells into a tab that begins at column 5 comes out
    // as 7.
    return {true,
            {buffer.ToEdPos(start).Col + buffer.BlockStartIntoTab, start.LineNum},
            {buffer.ToEdPos(after).Col + buffer.BlockEndIntoTab, after.LineNum}};
}

void SetMarkedRange(TEkView& view, const TMarkedRange& range, bool special) {
    EkEval(view, {TSetMarkedRangeArgs{range.EdPos, special, range.Start, range.After}});
}

TBlockDescription GetBlockDescription(const TEkView& view) {
    return {GetBlockType(view), GetMarkedRange(view)};
}

void SetBlockDescription(TEkView& view, const TBlockDescription& block) {
    // Whether the range holds columns follows from the block type; `block.Range.EdPos` is not
    // read. A description from GetBlockDescription agrees with this, as it sets that flag just for
    // column blocks.
    TSetMarkedRangeArgs range{block.BType == TBlockType::Column, false, block.Range.Start, block.Range.After};
    EkEval(view, {TSetBlockTypeArgs{block.BType}, range, TEdOp::HighlightBlock}, ugGroupWithAny);
}

void IndentBlock(TEkView& view, int amount) {
    // Without a block nothing is evaluated, so the open undo step stays open too.
    if (BlockIsMarked(view))
        EkEval(view, {TEdOp::InvalidateMatch, TIndentArgs{amount}}, ugGroupWithDataChangeAdd);
}

void MarkCurrentLine(TEkView& view) {
    TCharPos start{0, view.Cursor.LineNum}, after = view.Editor->Text().Clamp({0, start.LineNum + 1});
    EkEval(view,
           {TEdOp::StartUndoGroup, TEdOp::InvalidateMatch, TSetBlockTypeArgs{TBlockType::NonInclusive},
            TFixedMarkOpArgs{TMarkOp::SetPrevPos}, TSetMarkedRangeArgs{false, false, start, after},
            TEdOp::HighlightBlock, TFixedMarkOpArgs{TMarkOp::MoveToBlockEnd}, TEdOp::FixScreenPos, TEdOp::EndMac},
           ugGroupWithAny);
}

void MarkWord(TEkView& view) {
    if (Query(view, TEdQuery::CursorPastEOF))
        return;
    // At the start of a line there is nothing to the left on it, so the skip goes right over
    // blanks: in "  foo" it stops at the f. Elsewhere it goes left to the start of the word. The
    // next skip then runs over the word, and the caret stays at its end.
    int toStart = Query(view, TEdQuery::CursorAtBOL) ? SkipRight | SkipNonWord : SkipLeft | SkipWord;
    EkEval(view,
           {TSetBlockTypeArgs{TBlockType::NonInclusive}, TFixedMarkOpArgs{TMarkOp::SetTempPos},
            TCursorSkipArgs{toStart}, TFixedMarkOpArgs{TMarkOp::SetBlockBeg}, TCursorSkipArgs{SkipRight | SkipWord},
            TFixedMarkOpArgs{TMarkOp::SetBlockEnd}, TEdOp::HighlightBlock, TEdOp::FixScreenPos});
}

void MarkOp(TEkView& view, TMarkOp op) {
    EkEval(view, {TFixedMarkOpArgs{op}});
}

void MoveToBlockBeg(TEkView& view) {
    MarkOp(view, TMarkOp::MoveToBlockBeg);
}

void MoveToBlockEnd(TEkView& view) {
    MarkOp(view, TMarkOp::MoveToBlockEnd);
}

void MoveToTempPos(TEkView& view) {
    MarkOp(view, TMarkOp::MoveToTempPos);
}

void SetTempPos(TEkView& view) {
    MarkOp(view, TMarkOp::SetTempPos);
}

TCharPos GetTempPos(const TEkView& view) {
    return GetMarkerPos(view, TempPosMarker);
}

TCharPos GetMarkerPos(const TEkView& view, int id) {
    return view.Editor->Markers.Get(id);
}

void SetMarkerPos(TEkView& view, int id, TCharPos pos) {
    EkEval(view, {TSetMarkerArgs{id, pos}});
}

int SetMarkerPosEx(TEkView& view, int id, TCharPos pos) {
    // A new marker goes straight into the buffer's table, while an existing one is moved by a
    // command.
    if (id == 0)
        return view.Editor->Markers.Add(pos);
    SetMarkerPos(view, id, pos);
    return id;
}

int UserMarkToInternalMark(const TEkView& view, int mark) {
    int id = FirstBookmarkMarker + mark;
    return mark >= 0 && mark < BookmarkCount && GetMarkerPos(view, id).LineNum > 0 ? id : 0;
}

bool BookmarkGoto(TEkView& view, int mark) {
    // An unset bookmark ends the test here, so neither the caret nor the undo step is touched.
    return UserMarkToInternalMark(view, mark) &&
           EkEval(view, {TMarkArgs{mark}, TEdOp::CenterFixScreenPos}, ugGroupWithMotion) == TEdResult::Ok;
}

bool BookmarkRecord(TEkView& view, int mark, bool toggle) {
    // Has to run before the marker moves, while its old line can still be found; otherwise the old
    // mark would stay on the screen.
    MarkMarkerLinesDirty(view, mark);
    int id = UserMarkToInternalMark(view, mark);
    if (toggle && id && GetMarkerPos(view, id).LineNum == view.Cursor.LineNum) {
        SetMarkerPos(view, id, {});
        return false;
    }
    return EkEval(view, {TMarkArgs{.MarkIndex = mark, .Record = true}}, ugGroupWithAny) == TEdResult::Ok;
}

std::vector<int> GetMarkerLines(const TEkView& view) {
    std::vector<int> lines;
    for (int mark = 0; mark < BookmarkCount; ++mark)
        lines.push_back(GetMarkerPos(view, FirstBookmarkMarker + mark).LineNum);
    return lines;
}

void MarkMarkerLinesDirty(TEkView& view, int mark) {
    MarkLineDirty(view, view.Cursor.LineNum);
    if (int id = UserMarkToInternalMark(view, mark))
        MarkLineDirty(view, GetMarkerPos(view, id).LineNum);
}

void AttachTrackTable(TEkView& view, TTrackTable& table) {
    view.Editor->TrackTables.Attach(table);
}

void DetachTrackTable(TEkView& view, const TTrackTable& table) {
    // The view may have lost its buffer by the time the table's owner cleans up. Attaching has no
    // such test and needs a buffer.
    if (view.Editor)
        view.Editor->TrackTables.Detach(table);
}

bool Query(const TEkView& view, TEdQuery query, int value) {
    return queries::Value(view, query) == value;
}

int GetCursorType(const TEkView& view) {
    // The tab is tested first, so a caret inside one gives 3 whatever the line-end queries say.
    if (view.Editor->Ruler(view.Cursor.LineNum).AtCol(view.Cursor.Col).IntoTab > 0)
        return 3;
    return Query(view, TEdQuery::CursorPastEOL) ? 2 : Query(view, TEdQuery::CursorAtEOL) ? 1 : 0;
}

int DistanceToTab(const TEkView& view, bool smart, bool forward) {
    return queries::DistanceToTab(view, smart, forward);
}

const TTabRack& GetTabRack(const TEkView& view) {
    return view.Editor->TabRack();
}

void SetTabRack(TEkView& view, const TTabRack& rack) {
    EkEval(view, {TSetTabRackArgs{&rack}});
}

uint8_t GetSyntaxHilighter(const TEkView& view) {
    return view.Editor->SyntaxLang();
}

void SetSyntaxHilighter(TEkView& view, uint8_t language) {
    EkEval(view, {TSetHilightArgs{language}});
}

}  // namespace tavrin
