#pragma once

#include <memory>

#include "base/Event.h"
#include "tavrin/editor-core/marks/LineMarks.h"
#include "tavrin/editor/syncedit/SyncButton.h"
#include "tavrin/editor/syncedit/SyncSymbols.h"

namespace tavrin {

class TCustomEditControl;
class TEditBuffer;
class TEditView;
class TEdTracker;

/// The sync object of one edit buffer. As the buffer's mark for every line it offers the sync button beside a
/// marked block with a repeated word and frames the linked words during a run; while a run lasts it keeps every
/// occurrence of the word being typed equal to it, and refuses edits that would break an occurrence apart.
class TSyncEditPainter : public TExtendedCustomEditorLineMark, public ISyncRun, public virtual TObject {
public:
    explicit TSyncEditPainter(TEditBuffer& buffer);
    ~TSyncEditPainter() override;

    TEditBuffer& EditBuffer() const { return *FEditBuffer; }
    const TSyncSymbolTable& Symbols() const { return FTable; }

    void DrawMark(const TMarkedLine& line, QPainter& painter) override;

    /// Starts or ends the run, as the button went down or up.
    void SyncButtonDownChanged(TSyncButton& button);
    /// Binds and shows the button when `entering`; otherwise ends its run with that event and hides it.
    void SetSyncButtonState(TSyncButton& button, TEditView* view, TOTASyncEditPointEventType leave,
                            bool entering) override;
    void CaretMoved(TCustomEditControl& control);
    void GotoSyncPoint(TEditView& view, bool forward, bool first) override;
    bool OverTemplatePoints() const override;
    /// Whether the region holds something to link; unless `checkOnly`, also builds the symbols anew.
    bool ParseBlock(TEditView& view, bool checkOnly);
    void BufferChanged(TCustomEditControl& control);
    void GuardEdit(TQueryEdit event, std::string_view text, bool& allow);

    bool FInvoking = false;
    /// Sent as it goes.
    TEvent<const TSyncEditPainter&> Ending;

private:
    TEkView* Ek() const;
    void SelectOccurrence(TEditView& view, TCharPos start, int symbol, bool first);
    void StartRun(TSyncButton& button);
    void EndRun(TSyncButton& button);
    void AddUndoRecord(TEditView& view, bool entering);
    void Replay(TCustomEditControl& control, int active);
    Ref<IOTASyncEditPoint> PointOf(int symbol) const;

    TEditBuffer* FEditBuffer;
    TSyncSymbolTable FTable;
    std::unique_ptr<TEdTracker> FTracker;
    /// Kernel markers around the active occurrence; 0 until the kernel hands them out.
    int FBeginMark = 0, FEndMark = 0;
    TCharPos CurBlockStart, CurBlockAfter;
    TEdPos FLastCursor;
    TEdModes FSavedModes;
    bool FInUndoRedo = false;
    bool FUpdatingIdents = false;
    bool FValidParse = false;
    bool FParsed = false;
    bool FInShowSyncButton = false;
    bool FPlayback = false;
    TWeak<TEditView> FCurEditView;
    TWeak<TCustomEditControl> FControl;
    uint64_t FCaretLine = 0, FCaretCol = 0, FChanged = 0, FQueryEdit = 0;
};

/// The edit control's sync button, made when missing: the sync edit command then toggles its run.
TSyncButton& GetSyncButton(TCustomEditControl& control);

}  // namespace tavrin
