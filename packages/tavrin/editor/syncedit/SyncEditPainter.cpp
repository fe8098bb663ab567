/*
 * Runs sync edit for one buffer: finds the linked words of the marked block, paints them and
 * copies what is typed in one to the others. DrawMark notices a new block and offers the button,
 * whose press leads through SyncButtonDownChanged to StartRun or EndRun. In a run CaretMoved picks
 * the active symbol and puts markers round its occurrence, GuardEdit may refuse an edit
 * beforehand, and BufferChanged has Replay rewrite the other occurrences. FTable holds the symbols
 * and their positions, which the tracker keeps current.
 */
#include "tavrin/editor/syncedit/SyncEditPainter.h"

#include <QPainter>
#include <ranges>

#include "base/Errors.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTrackr.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/syncedit/SyncButton.h"
#include "tavrin/editor/syncedit/SyncEditService.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using enum TOTASyncEditPointEventType;

TOTASyncMode Mode() {
    ISyncEditServices* manager = SyncEditManagerIfAny();
    return manager ? manager->GetMode() : TOTASyncMode::None;
}

// A symbol takes part when it has more locations than this. An identifier needs two, as one alone
// has nothing to link; a template point counts with one.
int MinCount() { return Mode() == TOTASyncMode::Points ? 0 : 1; }

TCustomEditControl* ControlOf(const TEditView& view) { return dynamic_cast<TCustomEditControl*>(view.Editor.Get()); }

// Several views can show one buffer. Only the one in front may check the block and change the
// button, or they would undo each other's state.
bool IsTopView(TEditView& view) {
    return !view.GetEditBuffer() || FindTopEditView(view.GetEditBuffer()) == &view;
}

TCharPos Caret(const TEkView& ek) { return EdPosToCharPos(ek, ek.Cursor); }

// Counted in bytes because TCharPos.Index is a byte offset too, and the two are added to get the
// end of an occurrence.
int Bytes(const TSyncSymbol& symbol) { return static_cast<int>(symbol.FSymbol.size()); }

/// The text from `start` up to `after`, lines joined by LF.
std::string RegionText(const TEkView& ek, TCharPos start, TCharPos after) {
    std::string text;
    for (int line = start.LineNum; line <= after.LineNum; ++line) {
        std::string_view row = ek.Editor->Text().Line(line);
        // Both ends are cut to the row's length, as a position may lie beyond the text of its
        // line. For the row "abc", indexes 1 to 10 give "bc".
        const size_t from = line == start.LineNum ? std::min<size_t>(start.Index, row.size()) : 0;
        const size_t to = line == after.LineNum ? std::min<size_t>(after.Index, row.size()) : row.size();
        // An end before the start yields an empty piece; the plain difference of the unsigned
        // values would wrap round to a huge length.
        text.append(row.substr(from, to > from ? to - from : 0));
        if (line != after.LineNum)
            text += '\n';
    }
    return text;
}

Ref<ISyncEditIdentifierExclusionTrait> ExclusionTrait(const TEditBuffer& buffer) {
    const Ref<IOTAPersonalityServices> personalities = PersonalityServices();
    return personalities ? personalities->FindFileTrait<ISyncEditIdentifierExclusionTrait>(buffer.FileName())
                         : nullptr;
}

}  // namespace

TSyncEditPainter::TSyncEditPainter(TEditBuffer& buffer) : FEditBuffer(&buffer) {}

TSyncEditPainter::~TSyncEditPainter() {
    // The service's map holds a bare pointer to this object, and this event is what removes it.
    Guarded([this] { Ending.Send(*this); });
}

TEkView* TSyncEditPainter::Ek() const {
    TEditView* view = FCurEditView.Get();
    return view ? &view->EkView : nullptr;
}

// Parsed identifiers have no origins and give null, which callers treat as editable and without a
// hint. If a symbol has several origins, the last one speaks for it.
Ref<IOTASyncEditPoint> TSyncEditPainter::PointOf(int symbol) const {
    if (symbol < 0 || symbol >= static_cast<int>(FTable.Origins.size()) || FTable.Origins[symbol].empty())
        return nullptr;
    return FTable.Origins[symbol].back().Point;
}

// Reads the region between the two special markers, not the selection, so these must be set first.
// With checkOnly it just tells whether there is something to link and leaves FTable as it was, but
// FParsed is cleared either way, and DrawMark paints no words until a full parse sets it again.
bool TSyncEditPainter::ParseBlock(TEditView& view, bool checkOnly) {
    FParsed = false;
    TEkView& ek = view.EkView;
    const TCharPos start = GetMarkerPos(ek, SpecialStartMarker), after = GetMarkerPos(ek, SpecialEndMarker);
    const Ref<ISyncEditIdentifierExclusionTrait> trait = ExclusionTrait(*FEditBuffer);
    const bool caseSensitive = trait && trait->IsCaseSensitive();
    bool found = false;
    TSyncSymbolTable table;
    ISyncEditServices* manager = SyncEditManagerIfAny();
    // Points held by the service win: the region's text is then not scanned for identifiers at
    // all.
    if (const Ref<IOTASyncEditPoints> points = manager ? manager->GetPoints() : nullptr) {
        table = SymbolsFromPoints(*points, caseSensitive, found);
    } else {
        TSyncParseResult result =
            ParseSyncIdentifiers(RegionText(ek, start, after), start, SyncParseOptionsFor(trait, checkOnly));
        table.Symbols = std::move(result.Symbols);
        found = result.Found;
    }
    if (!checkOnly) {
        FTable = std::move(table);
        FTable.BuildLineIndex(start, after, MinCount(), FTracker.get());
        FParsed = true;
    }
    return found;
}

void TSyncEditPainter::DrawMark(const TMarkedLine& line, QPainter& painter) {
    TEditView& view = line.View;
    TCustomEditControl* control = ControlOf(view);
    if (!control || !view.GetEditBuffer())
        return;
    TEkView& ek = view.EkView;
    TSyncButton* button = FindSyncButton(control);
    const bool inSync = button && button->Down();
    if (FInvoking)
        HideUnhideBlock(ek, true, false);
    // Outside a run only a marked block that is no column block can be offered. Without one the
    // button is withdrawn and the remembered range forgotten, so marking the same block again
    // later counts as a change.
    if (!inSync && !(BlockIsMarked(ek) && GetBlockType(ek) != TBlockType::Column)) {
        if (IsTopView(view)) {
            if (button)
                SetSyncButtonState(*button, &view, Cancelled, false);
            CurBlockStart = CurBlockAfter = {};
        }
        return;
    }
    const TMarkedRange range = GetMarkedRange(ek, inSync);
    const bool changed = range.Start != CurBlockStart || (!inSync && range.After != CurBlockAfter);
    // The range is compared with the one last checked, so the block is parsed once per change and
    // not for each painted line.
    const bool offer = changed && !inSync;
    // A caret at the very end of the block, as marking with Shift+Down leaves it, is not inside it.
    const bool caretInBlock = CursorInBlock(ek) && Caret(ek) != range.After;
    const int buttonLine = inSync || !caretInBlock ? range.Start.LineNum : ek.Cursor.LineNum;
    // A block grown downwards repaints only its new lines, not the one that holds the button: the block is checked
    // on whichever line is painted first after it changed.
    const bool check = offer && IsTopView(view);
    if (check) {
        // The block is stored as the region first, because ParseBlock reads it from there.
        SetMarkedRange(ek, range, true);
        FValidParse = ParseBlock(view, true);
        CurBlockStart = range.Start;
        CurBlockAfter = range.After;
    }
    // When the check falls on a line other than the button's, the button's row is taken from the
    // geometry, as that row may not be painted this time.
    if (line.Line == buttonLine || check) {
        TSyncButton& placed = GetSyncButton(*control);
        const QRect row = line.Line == buttonLine ? line.Rect : control->Geometry().LineRect(buttonLine);
        // Centres the 20 pixels of the button on the row. For a row with top 100 and height 16
        // that is 100 + 8 - 10 = 98, so the button stands out by 2 pixels above and below.
        placed.setGeometry(row.left() + 2, row.top() + row.height() / 2 - 10, 20, 20);
        placed.setToolTip(ToQt(SyncButtonHint()));
        // The parse result decides: true binds and shows the button, false hides it.
        if (IsTopView(view) && !inSync)
            SetSyncButtonState(placed, &view, Accepted, FValidParse);
    }
    if (!inSync || !FParsed)
        return;

    const std::vector<TSymbolCharPos>* row = FTable.Row(line.Line);
    if (!row || row->empty())
        return;
    // Line -1 matches no location, so before the first marker is set no occurrence passes for the
    // one being typed in.
    const TCharPos begin = FBeginMark > 0 ? GetMarkerPos(ek, FBeginMark) : TCharPos{-1, -1};
    const TLineRuler ruler = ek.Editor->Ruler(line.Line);
    const QColor pen = ToQColor(control->ViewOptions().SyntaxAttributes()[aiSyncEditHighlight].Foreground());
    painter.save();
    painter.setClipRect(line.Rect.adjusted(control->Geometry().LeftGutter(), 0, 0, 0));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const TSymbolCharPos& entry : *row) {
        const TSyncSymbol* symbol = FTable.SymbolOf(entry);
        const TCharPos* location = FTable.LocationOf(entry);
        if (!symbol || !location || symbol->FSymbol.empty())
            continue;
        if (const Ref<IOTASyncEditPoint> point = PointOf(entry.SyncSymbolIndex); point && !point->GetEditable())
            continue;
        // Byte indexes go through the line's ruler to cells and then to pixels, since a byte need
        // not be one cell wide.
        const int left = control->Geometry().XFromCol(ruler.AtIndex(location->Index).Cell);
        const int right = control->Geometry().XFromCol(ruler.AtIndex(location->Index + Bytes(*symbol)).Cell);
        if (right <= left)
            continue;
        const int top = line.Rect.top(), height = control->Geometry().CharHeight();
        if (symbol->Active || Mode() == TOTASyncMode::Points) {
            if (Mode() == TOTASyncMode::Identifiers && *location == begin)
                continue;  // the one being typed in
            // An outline covers one pixel more than the size given: for a character height of 18,
            // passing 17 fills exactly the 18 rows.
            painter.drawRect(left, top, right - left, height - 1);
        } else {
            painter.drawLine(left, top + height - 2, right, top + height - 2);
        }
    }
    painter.restore();
}

// Does nothing while an undo record drives the button, which sets the state itself.
// FInShowSyncButton turns away a nested call, which would change the button halfway through the
// outer one.
void TSyncEditPainter::SetSyncButtonState(TSyncButton& button, TEditView* view, TOTASyncEditPointEventType leave,
                                          bool entering) {
    if (button.InUndo || FInShowSyncButton)
        return;
    FInShowSyncButton = true;
    const TFinally reset([this] { FInShowSyncButton = false; });
    // Entering starts no run: it binds and shows the button, and the run begins when that goes
    // down. Leaving sets the event first, because EndRun reads it during SetDown(false); if the
    // button is already up, only the hiding remains.
    if (entering) {
        button.OnDownChanged = [this](TSyncButton& sender) { SyncButtonDownChanged(sender); };
        button.SetEditView(view);
    } else {
        button.FLeaveEventType = leave;
        button.SetDown(false);
    }
    button.PostVisible(entering);
}

void TSyncEditPainter::SyncButtonDownChanged(TSyncButton& button) {
    if (button.Down())
        StartRun(button);
    else
        EndRun(button);
    button.Control().viewport()->update();
}

void TSyncEditPainter::AddUndoRecord(TEditView& view, bool entering) {
    const TMarkedRange block = GetMarkedRange(view.EkView, false);
    // The undo list can keep the record longer than the view or the painter live, so both are held
    // weakly, and the step does nothing once either is gone.
    const TWeak<TEditView> page(&view);
    const TWeak<TSyncEditPainter> self(this);
    // A template's run lies on the text that the template wrote, which the same undo takes away: what is selected
    // then is what was before the template.
    const bool onWrittenText = Mode() == TOTASyncMode::Points;
    // Undoing the start ends the run; every other undo or redo starts it again on the block of then.
    auto state = std::make_shared<bool>(entering);
    AddClientUndoProc(view.EkView, ugGroupWithAny, [page, self, block, state, onWrittenText](TEkExecuteOp op) {
        if (op == EKExecuteOpDestroy || !page || !self)
            return;
        TCustomEditControl* control = ControlOf(*page);
        TSyncButton* button = FindSyncButton(control);
        // For a start record, undo ends the run and flips the state to false, redo starts the run
        // and flips it to true, and the next undo ends it again. The flip comes before the test
        // for the button, so the state stays in step even when there is none.
        const bool leaving = op == EKExecuteOpUndo && *state;
        *state = !*state;
        if (!button)
            return;
        button->InUndo = true;
        const TFinally reset([button] { button->InUndo = false; });
        if (leaving && onWrittenText) {
            // EndRun works on the block as well, so the selection that the undo brought back is
            // read before it and put back after it.
            const TBlockDescription before = GetBlockDescription(page->EkView);
            const bool marked = BlockIsMarked(page->EkView);
            button->FLeaveEventType = Cancelled;
            button->SetDown(false);
            SetBlockDescription(page->EkView, before);
            if (!marked)
                HideBlock(page->EkView);
            return;
        }
        // StartRun takes its region from the marked block, so the block of then must be in place
        // before the button goes down.
        SetMarkedRange(page->EkView, block, false);
        if (leaving) {
            UnHideBlock(page->EkView);
            button->FLeaveEventType = Cancelled;
            button->SetDown(false);
        } else {
            // EndRun cleared the handler and the button's view; without them SetDown(true) would
            // start nothing.
            button->OnDownChanged = [self](TSyncButton& sender) { self->SyncButtonDownChanged(sender); };
            button->SetEditView(page.Get());
            button->FLeaveEventType = Started;
            button->SetDown(true);
        }
    });
}

void TSyncEditPainter::StartRun(TSyncButton& button) {
    ISyncEditServices* manager = SyncEditManagerIfAny();
    TEditView* view = button.EditView();
    TCustomEditControl& control = button.Control();
    if (!manager || !view)
        return;
    // The event that is reported if nothing sets another one before the run ends.
    button.FLeaveEventType = Accepted;
    // Set before ParseBlock, since MinCount depends on the mode.
    manager->SetMode(manager->GetPoints() ? TOTASyncMode::Points : TOTASyncMode::Identifiers);
    FCurEditView = view;
    FControl = &control;
    TEkView& ek = view->EkView;
    // Made before ParseBlock, which hands it to BuildLineIndex. From then on each move it reports
    // goes to FTable.
    FTracker = std::make_unique<TEdTracker>(&ek);
    FTracker->OnPosMoved = [this](TCharPos oldPos, TCharPos newPos, void*& data) {
        FTable.PositionMoved(oldPos, newPos, data);
    };
    // Copies the marked block into the region, which the run goes by even when occurrences are
    // selected in its place.
    SetMarkedRange(ek, GetMarkedRange(ek, false), true);
    if (!button.InUndo)
        AddUndoRecord(*view, true);
    HideUnhideBlock(ek, true, true);
    ParseBlock(*view, false);
    {
        LockEdModes();
        const TFinally unlock([] { UnlockEdModes(); });
        FSavedModes = ek.Editor->EdModes;
        ek.Editor->EdModes |= {TEdMode::InsertMode, TEdMode::KeepTrailingBlanks, TEdMode::OverwriteBlocks};
        ek.Editor->EdModes -= TEdModes{TEdMode::PersistentBlocks};
    }
    HideBlock(ek);
    // Everything typed during the run, here and in the other occurrences, is one step to undo.
    StartPlayback(ek);
    FPlayback = true;
    // A nonzero id means the handlers are in place, so they are not added twice; EndRun sets the
    // ids back to 0.
    if (!FCaretLine) {
        FCaretLine = control.EvCaretLineChange.Add(this, [this](TCustomEditControl& c) { CaretMoved(c); });
        FCaretCol = control.EvCaretColChange.Add(this, [this](TCustomEditControl& c) { CaretMoved(c); });
        FChanged = control.EvBufferChanged.Add(this, [this](TCustomEditControl& c) { BufferChanged(c); });
        FQueryEdit = FEditBuffer->EvQueryEditEvent.Add(
            this, [this](TQueryEdit event, std::string_view text, bool& allow) { GuardEdit(event, text, allow); });
    }
    const Ref<TControlHook> hook = button.ControlHook();
    hook->SyncEditPainter = this;
    control.HookControls.Add(hook.Get());
    manager->SendSyncEvent(Started);
    // With `first` set, SelectOccurrence leaves out its own CaretMoved; the next line makes up for
    // it. Listeners have by now heard of the start, and only then of points.
    GotoSyncPoint(*view, true, true);
    CaretMoved(control);
    FEditBuffer->UpdateViews(true);
    control.setFocus();
}

void TSyncEditPainter::EndRun(TSyncButton& button) {
    ISyncEditServices* manager = SyncEditManagerIfAny();
    TEditView* view = FCurEditView.Get() ? FCurEditView.Get() : button.EditView();
    TCustomEditControl& control = button.Control();
    if (manager)
        manager->HideHint();
    // If the view is gone there is no text state to restore, but the handlers and the hook below
    // must still be removed.
    if (view) {
        TEkView& ek = view->EkView;
        // Closes the typed step before the record of the end is added further down, so that record
        // lies outside it.
        if (FPlayback) {
            StopPlayback(ek);
            FPlayback = false;
        }
        {
            LockEdModes();
            const TFinally unlock([] { UnlockEdModes(); });
            const TEdModes restored = {TEdMode::InsertMode, TEdMode::KeepTrailingBlanks, TEdMode::PersistentBlocks,
                                       TEdMode::OverwriteBlocks};
            // Only the four modes that StartRun touched come from the saved set. If InsertMode was
            // off before, it goes off again, while a change made to some other mode during the run
            // is kept.
            ek.Editor->EdModes = (ek.Editor->EdModes - restored) | (FSavedModes & restored);
        }
        HideUnhideBlock(ek, false, true);
    }
    control.viewport()->update();
    control.EvCaretLineChange.Remove(FCaretLine);
    control.EvCaretColChange.Remove(FCaretCol);
    control.EvBufferChanged.Remove(FChanged);
    FEditBuffer->EvQueryEditEvent.Remove(FQueryEdit);
    FCaretLine = FCaretCol = FChanged = FQueryEdit = 0;
    if (const Ref<TControlHook> hook = button.ControlHook()) {
        hook->SyncEditPainter = nullptr;
        control.HookControls.Remove(hook.Get());
    }
    // Forgetting the range makes DrawMark see a still marked block as new and offer the button
    // again.
    CurBlockStart = CurBlockAfter = {};
    FTracker.reset();
    for (TSyncSymbol& symbol : FTable.Symbols)
        symbol.Active = false;
    // SetDown runs a copy of the handler, so it can be cleared from within. The next start needs a
    // new one, from SetSyncButtonState, SyncEditBlock or an undo record.
    button.OnDownChanged = nullptr;
    // Must come before SetMode(None), because the record asks Mode() whether the run was one over
    // points.
    if (view && !button.InUndo)
        AddUndoRecord(*view, false);
    if (manager) {
        manager->SetMode(TOTASyncMode::None);
        manager->SendSyncEvent(button.FLeaveEventType);
    }
    FEditBuffer->UpdateViews(true);
    button.SetEditView(nullptr);
    FCurEditView = nullptr;
    // The points go last, since SendSyncEvent above still hands them to the listeners.
    if (manager)
        manager->SetPoints(nullptr);
}

void TSyncEditPainter::CaretMoved(TCustomEditControl& control) {
    TEkView* ek = control.EkView();
    TSyncButton* button = FindSyncButton(&control);
    if (!ek || !button)
        return;
    const TMarkedRange region = GetMarkedRange(*ek, true);
    // Only lines are compared: on the first or last line the caret may leave the block sideways
    // without ending the run.
    if (button->Down() && (ek->Cursor.LineNum < region.Start.LineNum || ek->Cursor.LineNum > region.After.LineNum)) {
        SetSyncButtonState(*button, control.CurEditView(), Cancelled, false);
        return;
    }
    if (!button->Down())
        return;
    ISyncEditServices* manager = SyncEditManagerIfAny();
    bool repaint = false;
    const TCharPos caret = Caret(*ek);
    for (int s = 0; s < static_cast<int>(FTable.Symbols.size()); ++s) {
        TSyncSymbol& symbol = FTable.Symbols[s];
        // Each symbol loses the flag and must earn it anew; the old value tells entering from
        // staying.
        const bool wasActive = std::exchange(symbol.Active, false);
        for (const TCharPos location : symbol.Locations) {
            // The boxes of the symbol active until now must be repainted even if it loses the
            // flag. The break below can skip some locations, but then the symbol is active again
            // and the later loop marks them all.
            if (wasActive) {
                MarkLineDirty(*ek, location.LineNum);
                repaint = true;
            }
            // Both ends count as inside: a word of 3 bytes at index 4 holds the caret from 4 to 7,
            // so typing right behind it extends it.
            if (caret.LineNum == location.LineNum && caret.Index >= location.Index &&
                caret.Index <= location.Index + Bytes(symbol)) {
                symbol.Active = true;
                // The two markers enclose the occurrence in use, and Replay later reads the typed
                // text between them. The id that comes back is passed in again, so the same marker
                // is moved the next time.
                FBeginMark = SetMarkerPosEx(*ek, FBeginMark, location);
                FEndMark = SetMarkerPosEx(*ek, FEndMark, {location.Index + Bytes(symbol), location.LineNum});
                break;
            }
        }
        // Leaving a point reports Accepted, entering one Started, and moving between occurrences
        // of the same symbol neither. Events go out in symbol order: from symbol 2 to symbol 0,
        // the Started of 0 comes before the Accepted of 2.
        const Ref<IOTASyncEditPoint> point = PointOf(s);
        if (wasActive && !symbol.Active && point && !FInvoking && manager)
            manager->SendPointEvent(point, Accepted);
        if (symbol.Active) {
            repaint = true;
            for (const TCharPos location : symbol.Locations)
                MarkLineDirty(*ek, location.LineNum);
            if (point && !wasActive && !FInvoking && manager)
                manager->SendPointEvent(point, Started);
        }
    }
    if (repaint)
        control.EdRefresh(false);
    FLastCursor = ek->Cursor;
}

void TSyncEditPainter::SelectOccurrence(TEditView& view, TCharPos start, int symbol, bool first) {
    TEkView& ek = view.EkView;
    // The line the caret leaves and the one it reaches are both repainted, hence the same call
    // before and after the move.
    MarkLineDirty(ek, ek.Cursor.LineNum);
    GotoCharPos(ek, start);
    FixEd(ek);
    MarkLineDirty(ek, ek.Cursor.LineNum);
    SetBlockType(ek, TBlockType::NonInclusive);
    // Marks the whole occurrence, so that typing replaces it: 5 bytes at index 4 are marked from 4
    // to 9.
    SetMarkedRange(ek, {false, start, {start.Index + Bytes(FTable.Symbols[symbol]), start.LineNum}}, false);
    UnHideBlock(ek);
    if (TCustomEditControl* control = ControlOf(view); control && !first) {
        CaretMoved(*control);
        control->EdRefresh(false);
    }
    if (const Ref<IOTASyncEditPoint> point = PointOf(symbol))
        if (ISyncEditServices* manager = SyncEditManagerIfAny())
            manager->ShowHint(point->GetHint(), view.GetOTAEditView());
}

bool TSyncEditPainter::OverTemplatePoints() const {
    return SyncEditManager()->GetMode() == TOTASyncMode::Points;
}

// The first stop is found in text order, through the rows of the line index. Later moves go from
// symbol to symbol by the first location of each, in table order, and do not stop at its other
// occurrences.
void TSyncEditPainter::GotoSyncPoint(TEditView& view, bool forward, bool first) {
    const auto editable = [&](int s) {
        const Ref<IOTASyncEditPoint> point = PointOf(s);
        return !point || point->GetEditable();
    };
    if (first) {
        for (const auto& row : FTable.Lines)
            for (const TSymbolCharPos& entry : row)
                if (const TCharPos* location = FTable.LocationOf(entry); location && editable(entry.SyncSymbolIndex))
                    return SelectOccurrence(view, *location, entry.SyncSymbolIndex, true);
        return;
    }
    const int count = static_cast<int>(FTable.Symbols.size());
    // Also guarantees that Locations[0] exists, as MinCount is 0 or 1.
    const auto takesPart = [&](int s) { return static_cast<int>(FTable.Symbols[s].Locations.size()) > MinCount(); };
    const TCharPos caret = Caret(view.EkView);
    if (forward) {
        // The location must lie truly behind the caret. With first locations at 4, 10 and 20 on
        // one line and the caret at 10, the move goes to 20.
        for (int s = 0; s < count; ++s)
            if (takesPart(s) && FTable.Symbols[s].Locations[0] > caret && editable(s))
                return SelectOccurrence(view, FTable.Symbols[s].Locations[0], s, false);
        // Tab beyond the last point accepts the template and ends the run, whereas identifiers
        // start over with the first symbol that takes part.
        if (Mode() == TOTASyncMode::Points) {
            if (TSyncButton* button = FindSyncButton(ControlOf(view)))
                SetSyncButtonState(*button, &view, Accepted, false);
            return;
        }
        for (int s = 0; s < count; ++s)
            if (takesPart(s))
                return SelectOccurrence(view, FTable.Symbols[s].Locations[0], s, false);
        return;
    }
    // The first pass looks backwards for a symbol that starts before the caret, the second takes
    // the last one to wrap round. With first locations 4, 10 and 20, the caret goes from 10 to 4
    // and from 4 to 20.
    for (const bool positioned : {true, false})
        for (int s = count - 1; s >= 0; --s)
            if (takesPart(s) && editable(s) && (!positioned || FTable.Symbols[s].Locations[0] < caret))
                return SelectOccurrence(view, FTable.Symbols[s].Locations[0], s, false);
}

// Asked before an edit takes place. A refusal sets `allow` to false; otherwise it is left as it
// came, so a refusal by another handler stands.
void TSyncEditPainter::GuardEdit(TQueryEdit event, std::string_view text, bool& allow) {
    TEditView* view = FindTopEditView(FEditBuffer);
    if (!view)
        view = FCurEditView.Get();
    if (!view)
        return;
    // Cleared by each query, so it is true only if the latest one was for an undo or redo.
    // BufferChanged then parses again and does not replay.
    FInUndoRedo = false;
    TEkView& ek = view->EkView;
    const TSyncButton* button = FindSyncButton(ControlOf(*view));
    if (!button || !button->Down())
        return;
    const bool points = Mode() == TOTASyncMode::Points;
    ISyncEditServices* manager = SyncEditManagerIfAny();
    const TCharPos caret = Caret(ek);
    const bool insertMode = ek.Editor->EdModes.Has(TEdMode::InsertMode);
    switch (event) {
        case TQueryEdit::UndoRedo: FInUndoRedo = true; return;
        case TQueryEdit::DeleteBlock:
            if (!FUpdatingIdents) {
                // Empty text means that the marked block is to be deleted; otherwise the range
                // lies between the temporary markers.
                const TMarkedRange block = text.empty() ? GetMarkedRange(ek, false)
                                                        : TMarkedRange{false, GetMarkerPos(ek, TempPosMarker),
                                                                       GetMarkerPos(ek, TempEndMarker)};
                // Over identifiers the deletion is allowed or refused as a whole. Over points it
                // goes ahead, and the table is cut to match.
                if (!points) {
                    if (!CanDeleteSyncRange(FTable, block.Start, block.After))
                        allow = false;
                    return;
                }
                const Ref<IOTASyncEditPoints> held = manager ? manager->GetPoints() : nullptr;
                if (FTable.DeleteRange(block.Start, block.After, held.Get(), FTracker.get()) && manager)
                    manager->SetPoints(nullptr);
                // A region that loses all its lines leaves nothing to edit.
                if (static_cast<int>(FTable.Lines.size()) < block.After.LineNum - block.Start.LineNum && manager)
                    Post(&button->Control(), [manager = SyncEditManager()] { manager->CancelSyncEdit(); });
            }
            return;
        case TQueryEdit::DeleteLeft:
        case TQueryEdit::DeleteRight:
            if (points) {
                // Deleting the character after or before an occurrence of a point: its text loses it.
                const bool atStart = event == TQueryEdit::DeleteRight;
                const int row = caret.LineNum - FTable.LineOffset;
                if (row < 0 || row >= static_cast<int>(FTable.Lines.size()))
                    return;
                for (int e = 0; e < static_cast<int>(FTable.Lines[row].size()); ++e) {
                    const TSymbolCharPos entry = FTable.Lines[row][e];
                    const TSyncSymbol* symbol = FTable.SymbolOf(entry);
                    const TCharPos* location = FTable.LocationOf(entry);
                    // Deleting to the right concerns an occurrence at its start, deleting to the
                    // left at its end: for 3 bytes at index 4, the caret at 4 or at 7.
                    if (!symbol || !location ||
                        caret.Index != location->Index + (atStart ? 0 : Bytes(*symbol)))
                        continue;
                    const Ref<IOTASyncEditPoints> held = manager ? manager->GetPoints() : nullptr;
                    if (FTable.DeleteAtPointBoundary(row, e, atStart, held.Get(), FTracker.get()) && manager)
                        manager->SetPoints(nullptr);
                    return;
                }
                return;
            }
            if (!FUpdatingIdents && SyncEditRefuses(FTable, event, caret, insertMode, text, points))
                allow = false;
            return;
        case TQueryEdit::InsertChar:
        case TQueryEdit::InsertText: {
            // Replay inserts through the same query; its text is neither judged as typing nor
            // allowed to set TempPos.
            if (FUpdatingIdents)
                return;
            if (event == TQueryEdit::InsertText && insertMode && FTable.ActiveSymbol() >= 0) {
                const TBlockType type = GetBlockType(ek);
                // A paste asks with the text it read, whose line breaks are refused below as typed ones are.
                if (BlockIsMarked(ek) && (type == TBlockType::Line || type == TBlockType::Column)) {
                    allow = false;
                    return;
                }
            }
            if (SyncEditRefuses(FTable, event, caret, insertMode, text, points)) {
                allow = false;
                return;
            }
            const int active = FTable.ActiveSymbol();
            if (active < 0 || FBeginMark <= 0)
                return;
            TSyncSymbol& symbol = FTable.Symbols[active];
            // With the occurrence at index 4 and one byte typed there, the begin marker ends at 5.
            // TempPos still says 4, and Replay reads from there, so the new byte is not lost.
            const TCharPos begin = GetMarkerPos(ek, FBeginMark), end = GetMarkerPos(ek, FEndMark);
            // Text typed at the very start moves the begin marker along: remember where the occurrence starts.
            if (begin.Index == end.Index || caret == begin ||
                (BlockIsMarked(ek) && GetMarkedRange(ek, false).Start == begin))
                symbol.TempPos = begin;
            return;
        }
        default:
            if (!FUpdatingIdents && SyncEditRefuses(FTable, event, caret, insertMode, text, points))
                allow = false;
    }
}

void TSyncEditPainter::BufferChanged(TCustomEditControl& control) {
    if (FUpdatingIdents || !control.CurEditView())
        return;
    TEditView& view = *control.CurEditView();
    // Undo and redo bring back the text of the occurrences themselves, so the table is read anew;
    // a replay would write over what was just restored.
    if (FInUndoRedo) {
        ParseBlock(view, false);
        return;
    }
    const int active = FTable.ActiveSymbol();
    // The change lies outside the linked words and may add or break some, so the region is parsed
    // again. Over points their offsets are brought up to date first, since ParseBlock builds the
    // table from them, and the run ends if none is found.
    if (active < 0) {
        if (Mode() == TOTASyncMode::Points)
            FTable.UpdatePointOffsets();
        if (!ParseBlock(view, false) && Mode() == TOTASyncMode::Points)
            if (ISyncEditServices* manager = SyncEditManagerIfAny())
                manager->CancelSyncEdit();
        return;
    }
    Replay(control, active);
}

/// Writes the text of the occurrence being typed in over every other occurrence of its symbol, from the last to
/// the first, while the tracker moves the positions that lie after each change.
void TSyncEditPainter::Replay(TCustomEditControl& control, int active) {
    TEkView& ek = *control.EkView();
    // Without markers CaretMoved has not yet enclosed an occurrence, and there is no text to copy.
    if (FBeginMark <= 0 || FEndMark <= 0)
        return;
    TSyncSymbol& symbol = FTable.Symbols[active];
    const TCharPos caretBefore = Caret(ek);
    TCharPos start = GetMarkerPos(ek, FBeginMark);
    const TCharPos after = GetMarkerPos(ek, FEndMark), oldStart = start;
    const bool hadTemp = symbol.TempPos.LineNum > 0;
    if (hadTemp) {
        start = symbol.TempPos;
        FBeginMark = SetMarkerPosEx(ek, FBeginMark, start);
    }
    // If the markers have met or lie on different lines, the text counts as empty and the other
    // occurrences are emptied too.
    const std::string text =
        start.LineNum == after.LineNum && after.Index > start.Index ? RegionText(ek, start, after) : std::string();
    // Equal text needs no rewriting. All that is left is to set the occurrence back to its true
    // start, if typing at the very start moved it.
    if (text == symbol.FSymbol) {
        if (symbol.FSymbol.empty() || hadTemp)
            for (auto& location : std::views::reverse(symbol.Locations))
                if (location == start || location == oldStart) {
                    location = start;
                    break;
                }
        symbol.TempPos = {};
        return;
    }
    {
        // GuardEdit lets the edits below pass and BufferChanged ignores them, so they do not set
        // off another replay.
        FUpdatingIdents = true;
        const TFinally done([this] { FUpdatingIdents = false; });
        // Client positions that must follow the rewrites: the caret and the region's start.
        FTable.ClientPositions = {caretBefore, CurBlockStart};
        std::vector<int> clientSlots;
        if (FTracker)
            for (int slot = 0; slot < static_cast<int>(FTable.ClientPositions.size()); ++slot)
                if (FTable.ClientPositions[slot].LineNum > 0)
                    clientSlots.push_back(FTracker->AddPos(FTable.ClientPositions[slot], TSyncSymbolTable::ClientData(slot)));
        // The old length: FSymbol keeps the old text until the last occurrence is rewritten, as
        // each one still to come has that many bytes to delete.
        const int bytes = Bytes(symbol);
        // Backwards, a rewrite leaves those still to come in place. With 3 bytes growing to 5 at
        // 14 and 22, writing at 22 first leaves 14 as it is, and writing at 14 then makes the
        // tracker move 22 to 24.
        for (int k = static_cast<int>(symbol.Locations.size()) - 1; k >= 0; --k) {
            const TCharPos location = symbol.Locations[k];
            // This is the occurrence being typed in, which already has the text. It may be listed
            // under its true start or under the place the marker was pushed to, so both are
            // compared.
            if (location == start || location == oldStart) {
                if (symbol.FSymbol.empty() || hadTemp) {
                    symbol.Locations[k] = start;
                    if (FTracker && symbol.TrackIndecies[k] >= 0)
                        FTracker->SetPosition(symbol.TrackIndecies[k], start);
                }
                continue;
            }
            MarkLineDirty(ek, location.LineNum);
            SetMarkerPos(ek, TempPosMarker, location);
            // An occurrence that was emptied before has nothing to delete and only receives the
            // text.
            if (bytes > 0) {
                SetMarkerPos(ek, TempEndMarker, {location.Index + bytes, location.LineNum});
                DeleteTempBlock(ek);
            }
            MoveToTempPos(ek);
            InsertAtCursor(ek, text);
            SetMarkerPos(ek, TempPosMarker, {0, 0});
            SetMarkerPos(ek, TempEndMarker, {0, 0});
            // The insertion may have pushed the tracked position along, so the table and the
            // tracker are both set back to the start of the new text.
            symbol.Locations[k] = location;
            if (FTracker && symbol.TrackIndecies[k] >= 0)
                FTracker->SetPosition(symbol.TrackIndecies[k], location);
        }
        symbol.TempPos = {};
        SetSymbolText(symbol, text);
        if (const Ref<IOTASyncEditPoint> point = PointOf(active))
            point->SetText(text);
        // The tracker has moved both positions by now: if an occurrence before the caret on its
        // line grew by 2 bytes, a caret at 15 is now at 17.
        const TCharPos caret = FTable.ClientPositions[0];
        CurBlockStart = FTable.ClientPositions[1];
        // The slots refer to ClientPositions by index, so they are released before it is emptied.
        for (const int slot : clientSlots)
            FTracker->ClearTrackPos(slot);
        FTable.ClientPositions.clear();
        GotoCharPos(ek, caret);
    }
    // DrawMark and GotoSyncPoint find occurrences through this index, which must match the
    // rewritten text.
    FTable.BuildLineIndex(GetMarkerPos(ek, SpecialStartMarker), GetMarkerPos(ek, SpecialEndMarker), MinCount(),
                          FTracker.get());
    // With the caret where CaretMoved last saw it there is no caret change to report, so it is
    // called here to set the markers round the occurrence in its new length.
    if (FLastCursor == ek.Cursor)
        CaretMoved(control);
    control.EdRefresh(false);
}

TSyncButton& GetSyncButton(TCustomEditControl& control) {
    if (TSyncButton* button = FindSyncButton(&control))
        return *button;
    // The button is a child of the control, which deletes it, so no one else owns it. Later calls
    // find it by its name.
    auto* button = new TSyncButton(control);
    BindSyncEditMenu();
    // The sync edit command toggles the run of a visible button.
    control.OnSyncEdit.Add([button = QPointer<TSyncButton>(button)] {
        // A button that is down counts even while hidden, so the command can still end its run.
        if (button && (button->isVisible() || button->Down())) {
            button->FLeaveEventType = TOTASyncEditPointEventType::Cancelled;
            button->SetDown(!button->Down());
        }
    });
    return *button;
}

}  // namespace tavrin
