/*
 * Gives plug-ins the marked block of one edit view: its bounds, its text and the operations that
 * extend, copy, change or save it. The marking lives in the kernel behind Ek(), so a call works on
 * whatever is marked at that moment; the object's own state is a stack of saved block
 * descriptions. The other extending calls all end in Extend, which moves the cursor and drags the
 * block with it. Sync editing is passed on to SyncEditManager if there is one.
 */
#include "base/Files.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor/services/OTAEditView.h"
#include "tavrin/editor/services/ViewFace.h"
#include "tavrin/editor/syncedit/SyncEditManager.h"

namespace tavrin {
namespace {

class TOTAEditBlock : public IOTAEditBlock, TViewFace {
public:
    explicit TOTAEditBlock(TEditView& view) : TViewFace(view) {}

    bool GetIsValid() override { return BlockIsMarked(Ek()); }
    void SetVisible(bool visible) override { HideUnhideBlock(Ek(), visible, false); }
    TOTABlockType GetStyle() override { return static_cast<TOTABlockType>(GetBlockType(Ek())); }
    // Unknown and the current style change nothing. Without a valid block, Reset first sets both
    // ends, so that the style has a block to apply to.
    void SetStyle(TOTABlockType style) override {
        if (style == TOTABlockType::Unknown || style == GetStyle())
            return;
        if (!GetIsValid())
            Reset();
        SetBlockType(Ek(), static_cast<TBlockType>(style));
        CheckRefresh();
    }
    TOTAEditPos GetStart() override { return PositionOf(BlockStartMarker); }
    TOTAEditPos GetEnd() override { return PositionOf(BlockEndMarker); }
    std::string GetText() override { return WriteBlockToString(Ek(), FEditView->GetPreserveLineEnds()); }
    size_t GetSize() override { return TextBlockSize(Ek()); }

    void BeginBlock() override { EkEval(Ek(), {TEdOp::HighlightBlock, TFixedMarkOpArgs{TMarkOp::SetBlockBeg}}); }
    void EndBlock() override { EkEval(Ek(), {TEdOp::HighlightBlock, TFixedMarkOpArgs{TMarkOp::SetBlockEnd}}); }
    void Reset() override {
        BeginBlock();
        EndBlock();
    }
    // The call takes the row first, TEdPos the column. The answer compares the cursor with the
    // clamped target, not with the request: column 0 becomes 1 and can still give true.
    bool Extend(int row, int col) override {
        const TEdPos target{std::max(col, 1), ClampedLine(row)};
        SetupUndoGroup(ugGroupWithMotion, Ek());
        // The start is set before the cursor moves and the end after it, so the block spans the
        // move.
        ExtendBlockBeg(Ek());
        GotoLineCol(Ek(), target.LineNum, target.Col, true, false, false);
        EkEval(Ek(), {TEdOp::ExtendBlockEnd, TEdOp::HighlightBlock});
        FixEd(Ek());
        return Ek().Cursor == target;
    }
    bool ExtendReal(int row, int col) override { return Extend(CalcRealLine(Ek(), row), col); }
    bool ExtendRelative(int deltaRow, int deltaCol) override {
        return Extend(Ek().Cursor.LineNum + deltaRow, Ek().Cursor.Col + deltaCol);
    }
    // A window of 25 rows moves by 23, and one of 2 rows still moves by 1.
    bool ExtendPageUp() override { return ExtendRelative(-PageRows(), 0); }
    bool ExtendPageDown() override { return ExtendRelative(PageRows(), 0); }
    void Save() override { FSavedBlocks.push_back(GetBlockDescription(Ek())); }
    // Takes back the latest Save first; with nothing saved, the marking stays as it is.
    void Restore() override {
        if (FSavedBlocks.empty())
            return;
        SetBlockDescription(Ek(), FSavedBlocks.back());
        FSavedBlocks.pop_back();
    }

    void Copy(bool append) override {
        if (append)
            ClipAppend(Ek(), *FEditView);
        else
            ClipCopy(Ek());
    }
    // The copy has to come first, since Delete removes the text that it reads.
    void Cut(bool append) override {
        Copy(append);
        Delete();
    }
    void Delete() override {
        SetupUndoGroup(ugGroupWithDataChangeDelete, Ek());
        DeleteBlock(Ek());
        FixCursor(Ek());
    }
    void Indent(int amount) override { IndentBlock(Ek(), amount); }
    void LowerCase() override { EkEval(Ek(), {TEdOp::LowerCaseBlock}); }
    void UpperCase() override { EkEval(Ek(), {TEdOp::UpperCaseBlock}); }
    void ToggleCase() override { EkEval(Ek(), {TEdOp::ToggleCase}); }
    void Print() override { ControlCommand(TControlCommand::PrintBlock); }
    // An empty name leaves the job to the control's own command and so needs a control. True then
    // says that the command was given, not that a file was written.
    bool SaveToFile(std::string_view fileName) override {
        if (!GetIsValid() || (fileName.empty() && !Control()))
            return false;
        if (fileName.empty())
            ControlCommand(TControlCommand::WriteBlock);
        else
            WriteFile(fileName, GetText());
        return true;
    }

    TOTASyncMode GetSyncMode() override { return SyncEditManager() ? SyncEditManager()->GetMode() : TOTASyncMode::None; }
    void SyncEditBlock(const Ref<IOTASyncEditPoints>& points) override {
        if (GetIsValid() && SyncEditManager())
            SyncEditManager()->SyncEditBlock(FEditView->GetOTAEditView(), points);
    }
    int AddNotifier(const Ref<IOTASyncEditNotifier>& notifier) override {
        return SyncEditManager() ? SyncEditManager()->AddNotifier(notifier) : -1;
    }
    void RemoveNotifier(int index) override {
        if (SyncEditManager())
            SyncEditManager()->RemoveNotifier(index);
    }

private:
    /// Two rows stay in view.
    int PageRows() const { return std::max(Ek().WinLength - 2, 1); }
    // Index counts from 0 and edit columns from 1, so index 0 gives column 1.
    TOTAEditPos PositionOf(TMarkerId marker) const {
        const TCharPos position = GetMarkerPos(Ek(), marker);
        return {position.Index + 1, position.LineNum};
    }

    std::vector<TBlockDescription> FSavedBlocks;
};

}  // namespace

Ref<IOTAEditBlock> NewOTAEditBlock(TEditView& view) {
    return New<TOTAEditBlock>(view);
}

}  // namespace tavrin
