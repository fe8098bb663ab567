/*
 * Presents an edited text to plug-ins and code managers, whether it belongs to a TEditBuffer or to
 * a page without one. Both kinds work on the engine's view in FEkView, while files, writers and
 * modules need FEditBuffer. Close sets these pointers to null, after which the methods answer with
 * empty values or do nothing, so each tests its pointer first. Setters change the engine's state
 * and then call Repaint. TEditBufferStrings reads and edits the same text line by line, its edits
 * ending in Changed, which refreshes the pages and reports.
 */
#include "tavrin/editor-core/buffer/EditSource.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "edit-engine/Queries.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/BufferAccess.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/kernel/EdTrackr.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/options/EditorOptions.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor-core/views/EditControlIntf.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"

namespace tavrin {

// Wraps a TEdTracker for plug-ins: the tracker follows the lines as the text changes, and each
// move is passed on to the notifiers with the data that was added with the line.
class TOTAEditLineTracker : public IOTAEditLineTracker {
public:
    TOTAEditLineTracker(TEditSource& source, const TEkView& view) : FSource(&source), FEditTracker(&view) {
        FEditTracker.SetFollowsLines(true);
        FEditTracker.OnLineMoved = [this](int oldLine, int newLine, void* data) {
            for (const auto& notifier : FNotifiers)
                notifier->LineChanged(oldLine, newLine, reinterpret_cast<intptr_t>(data));
        };
    }

    // Called when the source closes. The list is cleared only after each notifier has had its own
    // Guarded call, and from then on line moves reach nobody here.
    void Close() {
        for (const auto& notifier : FNotifiers)
            Guarded([&] { notifier->Destroyed(); });
        FNotifiers.Clear();
    }

    int AddNotifier(Ref<IOTAEditLineNotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    Ref<IOTAEditBuffer> GetEditBuffer() override { return FSource.Lock(); }

    void AddLine(int line, intptr_t data) override { FEditTracker.Add(line, 1, Pointer(data)); }
    void Delete(int index) override { FEditTracker.Delete(index); }
    int GetCount() override { return FEditTracker.Count(); }
    int GetLineNum(int index) override { return FEditTracker.GetLineNum(index); }
    void SetLineNum(int index, int line) override { FEditTracker.SetLineNum(index, line); }
    intptr_t GetData(int index) override { return reinterpret_cast<intptr_t>(FEditTracker.GetData(index)); }
    void SetData(int index, intptr_t data) override { FEditTracker.SetData(index, Pointer(data)); }
    int IndexOfData(intptr_t data) override { return FEditTracker.IndexOfData(Pointer(data)); }

    // Searches from the front, so of several entries on one line the lowest index is found; -1
    // when the line is not tracked.
    int IndexOfLine(int line) override {
        for (int index = 0; index < GetCount(); ++index)
            if (GetLineNum(index) == line)
                return index;
        return -1;
    }

private:
    // The data is a plug-in's own number, merely carried in the form of a pointer. It is not
    // dereferenced here, so it need not be an address.
    static void* Pointer(intptr_t data) { return reinterpret_cast<void*>(data); }

    // Weak, because the source holds the tracker: a strong reference back would keep both alive
    // for good.
    TWeak<TEditSource> FSource;
    TEdTracker FEditTracker;
    TNotifierList<IOTAEditLineNotifier> FNotifiers;
};

namespace {

// Pairs a plug-in option with the engine's mode for it. Repaints tells SetOptionValue whether a
// change of the option needs a full repaint.
struct TOptionMode {
    TOTABufferOption Option;
    TEdMode Mode;
    bool Repaints = false;
};

/// Every option but PreserveLineEnds, which is the buffer's own.
constexpr TOptionMode OptionModes[] = {
    {TOTABufferOption::AutoIndent, TEdMode::AutoIndent},
    {TOTABufferOption::BackspaceUnindents, TEdMode::BackspaceUnindents},
    {TOTABufferOption::CreateBackupFile, TEdMode::CreateBackupFile},
    {TOTABufferOption::CursorThroughTabs, TEdMode::CursorInTabs},
    {TOTABufferOption::GroupUndo, TEdMode::GroupUndo},
    {TOTABufferOption::HighlightCurrentLine, TEdMode::HighlightCurrentLine, true},
    {TOTABufferOption::InsertMode, TEdMode::InsertMode},
    {TOTABufferOption::KeepTrailingBlanks, TEdMode::KeepTrailingBlanks},
    {TOTABufferOption::OverwriteBlocks, TEdMode::OverwriteBlocks},
    {TOTABufferOption::PersistentBlocks, TEdMode::PersistentBlocks},
    {TOTABufferOption::ShowLineBreaks, TEdMode::ShowLineBreaks, true},
    {TOTABufferOption::ShowSpace, TEdMode::ShowSpaceCharacter, true},
    {TOTABufferOption::ShowTab, TEdMode::ShowTabCharacter, true},
    {TOTABufferOption::SmartTab, TEdMode::SmartTab, true},
    {TOTABufferOption::SyntaxHighlight, TEdMode::SyntaxHighlight, true},
    {TOTABufferOption::UndoAfterSave, TEdMode::UndoAfterSave},
    {TOTABufferOption::UseTabCharacter, TEdMode::UseTabCharacter},
};

// The result of the search is dereferenced unchecked, so the option must have a row in
// OptionModes. PreserveLineEnds has none and is handled by the callers before they come here; a
// new option needs a row or the same treatment.
const TOptionMode& ModeOf(TOTABufferOption option) {
    return *std::ranges::find(OptionModes, option, &TOptionMode::Option);
}

// Both limits are allowed: 0 and 4095 pass, -1 and 4096 throw. The setters call it before they
// assign, so a refused value leaves the old margin in place.
int CheckedMargin(std::string_view name, int value) {
    constexpr int maxMargin = 4095;
    if (value < 0 || value > maxMargin)
        throw Exception(Format("%s must be an integer between %d and %d", name, 0, maxMargin));
    return value;
}

// Swaps the order of the fields: the engine's position is written index first, the plug-ins' line
// first. Without a view, the default position is converted.
TOTACharPos MarkerPos(const TEkView* view, TMarkerId marker) {
    const TCharPos pos = view ? GetMarkerPos(*view, marker) : TCharPos{};
    return {pos.LineNum, pos.Index};
}

/// Null for the text of a page without a buffer.
TEditBuffer* BufferOf(const TEkView& view) {
    // The cast is unchecked, so EditorData must hold a TEditBuffer or null and nothing else.
    return static_cast<TEditBuffer*>(view.Editor->EditorData);
}

void CheckReadOnly(const TEkView& view) {
    CheckWritable(view, BufferOf(view) ? BufferOf(view)->FileName() : "");
}

// The limit itself is allowed. Callers pass Count() - 1 where the line must exist and Count()
// where the place after the last line will do: with 3 lines, index 3 is refused by Get and
// accepted by Insert.
void CheckIndex(int index, int limit) {
    if (index < 0 || index > limit)
        throw Exception("Editor line index out of bounds");
}

}  // namespace

// Exactly one of FEditBuffer and FEditView is set at the start, which is how the methods tell the
// two kinds of text apart.
TEditSource::TEditSource(TEditBuffer& buffer) : FEditBuffer(&buffer), FEkView(&buffer.GetEkView()) {}

TEditSource::TEditSource(TEditView& freeAgent) : FEditView(&freeAgent), FEkView(&freeAgent.EkView) {}

// Later calls give the same source, so notifiers and the line tracker are shared by everyone who
// asks. The cast needs the buffer's face to be a TEditSource.
TEditSource& EditSourceOf(TEditBuffer& buffer) {
    if (!buffer.Face())
        buffer.AdoptFace(New<TEditSource>(buffer));
    return static_cast<TEditSource&>(*buffer.Face());
}

Ref<IOTAEditBuffer> SourceEditorOf(TEditBuffer& buffer) {
    return &EditSourceOf(buffer);
}

Ref<ISource> SourceOf(TEditBuffer& buffer) {
    return &EditSourceOf(buffer);
}

// A page with a buffer leads to the buffer's source, so all pages of one buffer share it; only a
// page without one gets a source of its own.
Ref<IOTAEditBuffer> SourceEditorOf(TEditView& view) {
    if (TEditBuffer* buffer = view.GetEditBuffer())
        return SourceEditorOf(*buffer);
    if (!view.OwnFace())
        view.AdoptOwnFace(New<TEditSource>(view));
    return static_cast<TEditSource*>(view.OwnFace());
}

void TEditSource::Close() {
    // The notifiers are told first, while the pointers are still set, so that they can still ask
    // the source for its text and file name.
    Notify(&IOTANotifier::Destroyed);
    FNotifiers.Clear();
    if (FEditTracker)
        FEditTracker->Close();
    // GetFileName, GetReader and GetTextSize test and use these pointers under the same lock, so a
    // call on another thread finds them either set or null, not changing halfway.
    const std::scoped_lock engine(EkCriticalSection);
    FEditBuffer = nullptr;
    FEditView = nullptr;
    FEkView = nullptr;
}

void TEditSource::Notify(void (IOTANotifier::*event)()) {
    for (const auto& notifier : FNotifiers)
        Guarded([&] { (*notifier.*event)(); });
}

void TEditSource::ViewActivated(TEditView& view) {
    // Only notifiers that also support IOTAEditorNotifier hear of pages; the others are passed
    // over.
    for (const auto& notifier : FNotifiers)
        if (const auto listener = Supports<IOTAEditorNotifier>(notifier))
            Guarded([&] { listener->ViewActivated(view.GetOTAEditView()); });
}

void TEditSource::ViewNotification(TEditView& view, TOperation operation) {
    for (const auto& notifier : FNotifiers)
        if (const auto listener = Supports<IOTAEditorNotifier>(notifier))
            Guarded([&] { listener->ViewNotification(view.GetOTAEditView(), operation); });
}

// A buffer updates its views as `full` asks; for a page without one, RefreshEditors is called
// whatever `full` says.
void TEditSource::Repaint(bool full) {
    if (FEditBuffer)
        FEditBuffer->UpdateViews(full);
    else if (FEkView)
        RefreshEditors(*FEkView);
}

// The file

std::string TEditSource::GetFileName() {
    const std::scoped_lock engine(EkCriticalSection);
    return FEditBuffer ? FEditBuffer->FileName() : "";
}

Ref<IOTAModule> TEditSource::GetModule() {
    return FEditBuffer ? Supports<IOTAModule>(FEditBuffer->Module()) : nullptr;
}

bool TEditSource::GetIsModified() {
    return FEkView && FEkView->Editor->ModifyFlags.HasAny({TModifyFlag::Modified, TModifyFlag::Changed});
}

bool TEditSource::MarkModified() {
    if (!FEditBuffer)
        return false;
    FEditBuffer->MarkModified();
    FEditBuffer->SourceModified();
    return true;
}

bool TEditSource::GetIsReadOnly() {
    return FEkView && FEkView->Editor->LockRefCount > 0;
}

void TEditSource::SetIsReadOnly(bool value) {
    if (FEditBuffer)
        FEditBuffer->SetReadOnly(value);
    Repaint(false);
}

TTimeStamp TEditSource::GetCurrentDate() {
    // A text without a buffer, or one whose FileAge is NoTime, gives the present moment, so two
    // calls may then differ.
    return FEditBuffer && FEditBuffer->FileAge != NoTime ? FEditBuffer->FileAge.load() : Now();
}

TTimeStamp TEditSource::GetInitialDate() {
    return FEditBuffer ? FEditBuffer->DiskAge : Now();
}

void TEditSource::ResetDiskAge() {
    if (FEditBuffer)
        FEditBuffer->SetDiskAge(FEditBuffer->FileAge);
}

void TEditSource::SaveTo(std::string_view fileName) {
    if (!FEditBuffer)
        return;
    if (fileName.empty() || SameFileName(fileName, FEditBuffer->FileName()))
        FEditBuffer->Save();
    else
        FEditBuffer->SaveCopy(fileName);
}

// The text

Ref<IOTAEditReader> TEditSource::CreateReader() {
    return Supports<IOTAEditReader>(GetReader());
}

Ref<IReader> TEditSource::GetReader() {
    // The lock keeps Close from clearing FEkView between the test and the making of the reader.
    // The reader may outlive the source, as it holds the text only weakly.
    const std::scoped_lock engine(EkCriticalSection);
    return FEkView ? New<TEditReader>(*FEkView) : nullptr;
}

int64_t TEditSource::GetTextSize() {
    const std::scoped_lock engine(EkCriticalSection);
    return FEkView ? FEkView->Editor->Text().Size() : 0;
}

Ref<IOTAEditWriter> TEditSource::CreateWriter() {
    return Supports<IOTAEditWriter>(GetWriter());
}

// Writing needs a buffer: a page without one can be read through GetReader but gets null here.
Ref<IWriter> TEditSource::GetWriter() {
    return FEditBuffer ? FEditBuffer->CreateWriter() : nullptr;
}

Ref<IOTAEditWriter> TEditSource::CreateUndoableWriter() {
    return Supports<IOTAEditWriter>(GetUndoableWriter());
}

Ref<IWriter> TEditSource::GetUndoableWriter() {
    return FEditBuffer ? FEditBuffer->CreateUndoableWriter() : nullptr;
}

int TEditSource::GetLinesInBuffer() {
    return FEkView ? FEkView->Editor->NLines : 0;
}

Ref<TStream> TEditSource::GetContent() {
    return New<TMemoryStream>(FEkView ? TEditBufferStrings(*FEkView).GetText() : "");
}

void TEditSource::SetContent(TStream& content) {
    if (FEkView)
        TEditBufferStrings(*FEkView).SetText(content.ReadToEnd());
}

// Without tab characters, the blanks reach the stop that `count` tabs from the first cell would
// reach. With stops at cells 5 and 9, a count of 2 goes from cell 1 to 5 to 9 and gives 8 blanks.
std::string TEditSource::Indent(int count) {
    if (!FEkView || count <= 0)
        return {};
    if (FEkView->Editor->Has(TEdMode::UseTabCharacter))
        return std::string(count, '\t');
    int cell = 1;
    while (count-- > 0)
        cell = GetTabRack(*FEkView).NextStop(cell);
    return std::string(cell - 1, ' ');
}

// Made at the first request and then kept. After Close, a tracker made earlier is still returned,
// while none is made anew.
Ref<IOTAEditLineTracker> TEditSource::GetEditLineTracker() {
    if (!FEditTracker && FEkView)
        FEditTracker = New<TOTAEditLineTracker>(*this, *FEkView);
    return FEditTracker;
}

bool TEditSource::Undo() {
    return Reverse(tavrin::Undo, &TEditorBuffer::UndoAvailable);
}

bool TEditSource::Redo() {
    return Reverse(tavrin::Redo, &TEditorBuffer::RedoAvailable);
}

// Serves Undo and Redo, which differ in the engine's routine and in the flag that says whether a
// step is there. The result tells whether a further step of the same kind is left, so taking back
// the only step returns false.
bool TEditSource::Reverse(void (*step)(TEkView&), bool TEditorBuffer::* available) {
    if (!FEkView || !(*FEkView->Editor.*available))
        return false;
    step(TopView() ? TopView()->EkView : *FEkView);
    // A plug-in's call returns with the whole step taken back, which the user's command would leave to later turns.
    if (FEditBuffer)
        FEditBuffer->EvEndPendingEdits.Send();
    Repaint(false);
    if (FEditBuffer)
        FEditBuffer->ReportChanges();
    // The events and the report above may have closed the source, so FEkView is tested again.
    return FEkView && *FEkView->Editor.*available;
}

void TEditSource::ClearUndo() {
    if (FEkView)
        ClearUndoBuffer(*FEkView);
}

// The block

TOTACharPos TEditSource::GetBlockStart() {
    return MarkerPos(FEkView, BlockStartMarker);
}

TOTACharPos TEditSource::GetBlockAfter() {
    return MarkerPos(FEkView, BlockEndMarker);
}

void TEditSource::SetBlockStart(TOTACharPos value) {
    SetBlockEnd(BlockStartMarker, value);
}

void TEditSource::SetBlockAfter(TOTACharPos value) {
    SetBlockEnd(BlockEndMarker, value);
}

void TEditSource::SetBlockEnd(TMarkerId end, TOTACharPos value) {
    if (FEkView)
        SetMarkerPos(*FEkView, end, {value.CharIndex, value.Line});
    Repaint(false);
}

TOTABlockType TEditSource::GetBlockType() {
    // The cast relies on both enumerations numbering the block types alike. SetBlockType casts the
    // other way, and so refuses Unknown and whatever lies above it.
    return FEkView ? static_cast<TOTABlockType>(FEkView->Editor->BlockType) : TOTABlockType::Unknown;
}

void TEditSource::SetBlockType(TOTABlockType value) {
    if (FEkView && value < TOTABlockType::Unknown)
        tavrin::SetBlockType(*FEkView, static_cast<TBlockType>(value));
    Repaint(false);
}

// A valid empty block counts as visible too, as long as the block is not hidden.
bool TEditSource::GetBlockVisible() {
    return FEkView && !FEkView->Editor->Has(TEdMode::BlockHidden) &&
           (Query(*FEkView, TEdQuery::ValidBlock) || Query(*FEkView, TEdQuery::ValidEmptyBlock));
}

void TEditSource::SetBlockVisible(bool value) {
    if (FEkView)
        HideUnhideBlock(*FEkView, value, false);
    Repaint(false);
}

// Pages

std::vector<TEditView*> TEditSource::Views() const {
    return FEditBuffer ? FEditBuffer->Views() : FEditView ? std::vector{FEditView.Get()} : std::vector<TEditView*>{};
}

TEditView* TEditSource::TopView() const {
    return FEditBuffer ? FindTopEditView(FEditBuffer.Get()) : FEditView.Get();
}

// Finds the first page whose top-level page is selected in its window, so a child page counts
// through its parent. The result, unless null, has an owner, which the sub-view methods use
// without testing it.
TEditView* TEditSource::ShownView() const {
    for (TEditView* view : Views())
        if (view->GetOwner() && view->GetOwner()->SelectedPage() == &view->TopLevelView())
            return view;
    return nullptr;
}

Ref<IOTAEditView> TEditSource::GetEditView(int index) {
    return index >= 0 && index < GetEditViewCount() ? Views()[index]->GetOTAEditView() : nullptr;
}

Ref<IOTAEditView> TEditSource::GetTopView() {
    return TopView() ? TopView()->GetOTAEditView() : nullptr;
}

Ref<IOTAEditPosition> TEditSource::GetEditPosition() {
    return TopView() ? TopView()->GetOTAEditView()->GetPosition() : nullptr;
}

Ref<IOTAEditBlock> TEditSource::GetEditBlock() {
    return TopView() ? TopView()->GetOTAEditView()->GetBlock() : nullptr;
}

void TEditSource::Show() {
    if (FEditBuffer)
        ShowEditor(*FEditBuffer, true);
}

void TEditSource::ShowText(int topPosition, int position) {
    if (FEditBuffer)
        tavrin::ShowText(*FEditBuffer, topPosition, position);
}

void TEditSource::ShowTextIndented(int topPosition, int position, int columns) {
    if (FEditBuffer)
        tavrin::ShowText(*FEditBuffer, topPosition, position, columns);
}

bool TEditSource::Print() {
    // Brings up the buffer's editor first, so that TopView can find a page to print from. Without
    // a buffer this does nothing and the source's own page prints.
    Show();
    return TopView() && TopView()->EditAction(TEditAction::Print);
}

int TEditSource::GetSubViewCount() {
    return ShownView() ? ShownView()->GetOwner()->ViewTabCount() : 0;
}

std::string TEditSource::GetSubViewIdentifier(int index) {
    return ShownView() ? ShownView()->GetOwner()->ViewIndexToViewIdentifier(index) : "";
}

// The owner buffer is 0 and its children follow from 1, so the second child gives 2; -1 means that
// no page of the text is shown.
int TEditSource::GetSubViewIndex() {
    if (!ShownView())
        return -1;
    if (!FEditBuffer || !FEditBuffer->Owner())
        return 0;
    const auto& siblings = FEditBuffer->Owner()->Children();
    return static_cast<int>(std::ranges::find(siblings, FEditBuffer.Get()) - siblings.begin()) + 1;
}

void TEditSource::SwitchToView(int index) {
    // When nothing is shown the count is 0 and no index passes, so ShownView is not null in the
    // call below.
    if (index >= 0 && index < GetSubViewCount())
        ShownView()->GetOwner()->SelectViewTab(index);
}

void TEditSource::SwitchToView(std::string_view identifier) {
    // Unlike the switch by index, this also works when no page of the text is selected, through
    // the top page, provided that it has a window.
    if (TEditView* view = ShownView() ? ShownView() : TopView(); view && view->GetOwner())
        view->GetOwner()->SelectEditView(view->TopLevelView(), identifier);
}

// Options

Ref<IOTAEditOptions> TEditSource::GetEditOptions() {
    return Service<IOTAEditorServices>()->GetEditOptionsForFile(GetFileName());
}

bool TEditSource::GetOptionValue(TOTABufferOption option) {
    if (option == TOTABufferOption::PreserveLineEnds)
        return FEditBuffer && FEditBuffer->PreserveLineEnds;
    return FEkView && FEkView->Editor->Has(ModeOf(option).Mode);
}

void TEditSource::SetOptionValue(TOTABufferOption option, bool value) {
    // An unchanged value returns early, which spares the repaint.
    if (!FEkView || GetOptionValue(option) == value)
        return;
    if (option == TOTABufferOption::PreserveLineEnds) {
        if (FEditBuffer)
            FEditBuffer->PreserveLineEnds = value;
        return;
    }
    {
        // Held only for the change of the mode, and left before Repaint calls out to the pages.
        const std::scoped_lock engine(EkCriticalSection);
        FEkView->Editor->EdModes.Set(ModeOf(option).Mode, value);
    }
    if (ModeOf(option).Repaints)
        Repaint(true);
}

int TEditSource::GetLeftGutterWidth() {
    // Here -1 means that there is no text; the setter refuses negative widths, so it cannot be
    // mistaken for a width set there.
    return FEkView ? FEkView->Editor->LeftMargin : -1;
}

void TEditSource::SetLeftGutterWidth(int value) {
    if (FEkView)
        FEkView->Editor->LeftMargin = CheckedMargin("Left Gutter Width", value);
    Repaint(true);
}

int TEditSource::GetRightMargin() {
    return FEkView ? FEkView->Editor->RightMargin : -1;
}

void TEditSource::SetRightMargin(int value) {
    if (FEkView)
        FEkView->Editor->RightMargin = CheckedMargin("RightMargin", value);
    Repaint(true);
}

std::string TEditSource::GetTabStops() {
    if (!FEkView)
        return {};
    const TTabRack& rack = GetTabRack(*FEkView);
    TStrings stops;
    for (const int stop : rack.Stops)
        stops.push_back(std::to_string(stop));
    // Stops at 5 and 9 give "5 9"; a rack without stops of its own gives its tab width alone, such
    // as "4".
    return stops.empty() ? std::to_string(rack.TabWidth) : Join(stops, " ");
}

void TEditSource::SetTabStops(std::string_view value) {
    // A text that does not describe a valid rack is ignored without an error, and the old stops
    // remain.
    if (TTabRack rack; FEkView && ValidateTabRack(value, &rack)) {
        SetTabRack(*FEkView, rack);
        Repaint(true);
    }
}

int TEditSource::GetUndoLimit() {
    return FEkView ? tavrin::GetUndoLimit(*FEkView) : 0;
}

void TEditSource::SetUndoLimit(int value) {
    if (FEkView)
        tavrin::SetUndoLimit(*FEkView, value);
}

// Line by line

std::string TEditBufferStrings::Get(int index) const {
    CheckIndex(index, Count() - 1);
    return GetLineText(FView, index + 1);
}

void TEditBufferStrings::Put(int index, std::string_view line) {
    CheckIndex(index, Count());
    if (index == Count())
        return Add(line);
    // The range ends before the line's break, so the break stays and the lines below keep their
    // numbers, unless the new text brings breaks of its own.
    Replace({{0, index + 1}, FView.Editor->Text().LineEnd(index + 1)}, line);
}

void TEditBufferStrings::Insert(int index, std::string_view line) {
    CheckIndex(index, Count());
    const TCharPos start{0, index + 1}, end = FView.Editor->Text().End();
    // Before an existing line, the new one brings its break behind it. After the last line the
    // break goes in front: "a\nb" with "c" inserted at 2 becomes "a\nb\nc". In a text without
    // lines no break is added.
    if (index < Count())
        Replace({start, start}, Concat({line, "\n"}));
    else
        Replace({end, end}, Concat({index > 0 ? "\n" : "", line}));
}

void TEditBufferStrings::Delete(int index) {
    CheckIndex(index, Count() - 1);
    const TTextStore& text = FView.Editor->Text();
    // A line goes together with the break behind it. The last line has none, so the break before
    // it goes instead: deleting index 2 of "a\nb\nc" removes "\nc", where `index` is already the
    // number of the line above. Deleting the only line empties the text.
    if (index < Count() - 1)
        Replace({{0, index + 1}, {0, index + 2}}, {});
    else
        Replace({index > 0 ? text.LineEnd(index) : TCharPos{0, 1}, text.End()}, {});
}

std::string TEditBufferStrings::GetText() const {
    TMemoryStream stream;
    // The option belongs to the buffer, so the text of a page without one is written as if
    // PreserveLineEnds were set.
    WriteToStream(FView, stream, !BufferOf(FView) || BufferOf(FView)->PreserveLineEnds);
    return stream.TakeBytes();
}

void TEditBufferStrings::SetText(std::string_view text) {
    // Comes first, so that a read-only text is refused before mouse actions are cancelled or
    // anything is replaced.
    CheckReadOnly(FView);
    if (TEditBuffer* buffer = BufferOf(FView))
        buffer->CancelViewMouseActions();
    TMemoryStream stream{std::string(text)};
    ReadFromStream(FView, stream);
    // The text came in through ReadFromStream and not through Replace, so the buffer is marked as
    // modified here, before Changed reports it.
    MarkBufferModified(FView);
    Changed();
}

void TEditBufferStrings::EndUpdate() {
    // Updates nest, and only the outermost end goes on: from 2 the count falls to 1 and returns,
    // from 1 it falls to 0. Then the undo buffer is cleared, including steps from before the
    // update, and the pages are refreshed once.
    if (--FUpdating > 0)
        return;
    ClearUndoBuffer(FView);
    Changed();
}

void TEditBufferStrings::Replace(TCharRange range, std::string_view text) {
    CheckReadOnly(FView);
    // The replacement and both EndMac steps go to the engine as one evaluation, so listeners to
    // changes of the text hear of it once.
    EkEval(FView, {TEdOp::EndMac, TReplaceRangeArgs{range, text}, TEdOp::EndMac});
    Changed();
}

void TEditBufferStrings::Changed() {
    // During an update the edits are already in the text, but pages and listeners wait for
    // EndUpdate, which calls this again with the count at 0.
    if (FUpdating > 0)
        return;
    RefreshEditors(FView);
    if (TEditBuffer* buffer = BufferOf(FView))
        buffer->ReportChanges();
}

}  // namespace tavrin
