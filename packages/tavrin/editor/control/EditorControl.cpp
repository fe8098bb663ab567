/*
 * Ties an editor window to the page it shows and to the helper objects that do most of its work.
 * The constructor gives each helper references to the control's settings and callbacks into it, so
 * the helpers reach one another through the control. A change to the text comes back through
 * Refresh, which repaints the controls that show the same text and then updates the status.
 * Painting takes place later, in paintEvent, which may also start a background scan that corrects
 * guessed colours. A list shared by the controls keeps them in order of focus.
 */
#include "tavrin/editor/control/EditorControl.h"

#include <QScrollBar>
#include <QTimer>
#include <chrono>

#include "edit-engine/EditorBuffer.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorFolds.h"
#include "tavrin/editor/control/EditorKeyboard.h"
#include "tavrin/editor/control/EditorReports.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/editor/control/input/EditorDragDrop.h"
#include "tavrin/editor/control/input/EditorKeys.h"
#include "tavrin/editor/control/input/EditorMouse.h"
#include "tavrin/editor/control/paint/EditorCaret.h"
#include "tavrin/editor/control/paint/EditorPainter.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Connect.h"
#include "ui/Hints.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

// Holds plain pointers and owns none of them. The constructor adds a control and the destructor
// takes it out, so an entry lasts as long as its control.
std::vector<TCustomEditControl*> Controls;

/// How long a slice of working out the line classes above the lines shown may hold the window, and how many lines it
/// works out between looks at the clock.
constexpr std::chrono::milliseconds ClassesSlice{3};
constexpr int ClassesPerLook = 256;

TEventsSlot<IEditorControlFocus> FocusSlot;

// Gives null when the keyboard service is not offered, so users of the keyboard have to test for
// it.
Ref<IEditorKeyboard> NewEditorKeyboard() {
    const auto keyboards = Service<IEditorKeyboards>();
    return keyboards ? keyboards->CreateEditorKeyboard() : nullptr;
}

}  // namespace

// This is the live list and not a copy. Creating or destroying a control, or moving one to the
// front, changes it and invalidates iterators, so a loop that may do any of these needs its own
// copy.
const std::vector<TCustomEditControl*>& EditControlList() {
    return Controls;
}

TCustomEditControl* LastEditControl() {
    return Controls.empty() ? nullptr : Controls.front();
}

void InitEditorControl() {
    FocusSlot.Add();
}

void DoneEditorControl() {
    FocusSlot.Remove();
}

TCustomEditControl::TCustomEditControl(QWidget* parent)
    : QAbstractScrollArea(parent),
      FViewOptions({.FontsChanged = [this] { ChangeFont(); }, .Invalidate = [this] { Invalidate(); }}),
      FPainter(std::make_unique<TEditorPainter>(TPaintedControl{
          .Page = *this,
          .Geometry = FGeometry,
          .Client = *viewport(),
          .Colors = FViewOptions.Colors(),
          .Fonts = FViewOptions.Fonts(),
          .Annotations = FViewOptions.Annotations(),
          .ShowModifiedLines = FViewOptions.ShowModifiedLines(),
          .DisplayLineNumbers = DisplayLineNumbers,
          .TintSpecialBlock = TintSpecialBlock,
          .ShownTextAtLine = [this](int line) { return PageState().ShownTextAtLine(line); },
      })),
      FHotlink(std::make_unique<TEditorHotlink>(TEditorHotlink::THost{
          .Painter = *FPainter,
          .PageState = FPageState,
          .RefreshOne = [this] { RefreshOne(); },
      })),
      FCaret(std::make_unique<TEditorCaret>(*viewport())),
      FCaretShape(std::make_unique<TEditorCaretShape>(TEditorCaretShape::THost{
          .Page = *this,
          .Control = *this,
          .Client = *viewport(),
          .Geometry = FGeometry,
          .Caret = *FCaret,
          .CompositionCaret = [this] { return FKeys->CompositionCaret(); },
      })),
      FDrops(std::make_unique<TEditorDrops>(TEditorDrops::THost{
          .Control = *this,
          .Page = *this,
          .Widget = *this,
          .PosFromPoint = [this](QPoint point) { return Geometry().PosFromPoint(point); },
          .OnOpenFiles = OnOpenFiles,
      })),
      FSearch(std::make_unique<TEditorSearch>(TEditorSearch::THost{
          .Control = *this,
          .Keyboard = [this] { return FKeys ? FKeys->Keyboard() : nullptr; },
          .Page = *this,
          .SearchPanel = SearchPanel,
          .Status = FStatus,
          .CaretOnScreen = [this] { return Geometry().CaretRect().translated(viewport()->mapToGlobal(QPoint())); },
          .OnRepeatSearch = OnRepeatSearch,
      })),
      FScrollBars(std::make_unique<TEditorScrollBars>(TEditorScrollBars::THost{
          .Page = *this,
          .Area = *this,
          .HookControls = HookControls,
          .Gutter = FGutter,
          .Cell = FCell,
      })),
      FFolds(std::make_unique<TEditorFolds>(static_cast<IControlPage&>(*this))),
      FTextCommands(std::make_unique<TEditorTextCommands>(static_cast<IControlPage&>(*this))),
      FNavigation(std::make_unique<TEditorNavigation>(TEditorNavigation::THost{
          .Page = *this,
          .Widget = *this,
          .Execute = [this](std::string_view name) { DoCommandExecute(name); },
          .SetErrorLine = [this](int line) { SetErrorLine(line); },
          .OnNavigate = OnNavigate,
          .OnNextModification = OnNextModification,
      })),
      FInsight(std::make_unique<TEditorInsightCommands>(TEditorInsightCommands::THost{
          .Page = *this,
          .Control = *this,
          .Geometry = FGeometry,
          .HookControls = HookControls,
          .OnCodeCompletion = OnCodeCompletion,
          .OnCodeTemplate = OnCodeTemplate,
          .InvokeCodeTemplate =
              [this] {
                  if (const auto templates = Service<ICodeTemplateKeys>())
                      templates->ShowTemplates(*this);
              },
      })),
      FMacros(std::make_unique<TEditorMacros>(TEditorMacros::THost{
          .Page = *this,
          .ShowRecording = [this](bool on) { FStatus ? FStatus->SetRecording(on) : void(); },
          .OnBeginMacroRecord = OnBeginMacroRecord,
          .OnEndMacroRecord = OnEndMacroRecord,
      })),
      FMouse(std::make_unique<TEditorMouse>(TEditorMouse::THost{
          .Page = *this,
          .Area = *this,
          .Source = this,
          .Geometry = FGeometry,
          .Block = FBlock,
          .Folds = *FFolds,
          .ScrollBars = *FScrollBars,
          .Navigation = *FNavigation,
          .HookControls = HookControls,
          .LastMouseClick = LastMouseClick,
          .HideCaret = FCaretShape->Hidden(),
          .Hotlink = [this] { return Hotlink(); },
          .SetHotlink = [this](std::optional<TEdPos> pos) { SetHotlink(pos); },
          .PressStarts =
              [this] {
                  // A mouse press ends the incremental search and takes off the mark of a compile
                  // error, as the user has moved on from both.
                  Searcher().EndIncremental();
                  CheckError();
              },
          .Execute = [this](std::string_view name) { DoCommandExecute(name); },
          .ToggleBreakpoint = [this](bool toggleDisable) { ToggleBreakpoint(toggleDisable); },
          .HotlinkClicked = [this] { EvHotlinkClicked.Send(*this); },
          .OnClick = OnClick,
      })),
      FKeys(std::make_unique<TEditorKeys>(
          TEditorKeys::THost{
              .Control = *this,
              .Page = *this,
              .HookControls = HookControls,
              .SearchPanel = SearchPanel,
              .IgnoreKeys = IgnoreKeys,
              .CharsDisabled = CharsDisabled,
              .WantTabs = WantTabs,
              .WantArrows = WantArrows,
              .WantAllKeys = WantAllKeys,
              // The commands' state and the listeners hear of the key once its picture is painted.
              .KeyProcessed =
                  [this] {
                      CheckError();
                      EdRefresh();
                      // FReports is built after FKeys, so no key may be processed before the
                      // constructor's member list is done.
                      FReports->UpdateStatusAfterPaint();
                  },
              .RefreshOne = [this] { RefreshOne(); },
              .CodeNavigate = [this](bool forward) { FNavigation->CodeNavigate(forward); },
              .OnKeyPress = OnKeyPress,
          },
          *FMouse, NewEditorKeyboard())),
      FReports(std::make_unique<TEditorReports>(TEditorReports::THost{
          .Page = *this,
          .Area = *this,
          .Status = FStatus,
          .EnableStatusUpdate = EnableStatusUpdate,
          .Modified = [this] { return GetModified(); },
          .Insert = [this] { return GetInsert(); },
          .PointFromEdPos = [this](TEdPos pos) { return Geometry().PointFromEdPos(pos); },
          .BufferChanged = [this] { EvBufferChanged.Send(*this); },
          .CaretLineChanged = [this] { EvCaretLineChange.Send(*this); },
          .CaretColChanged = [this] { EvCaretColChange.Send(*this); },
          .OnAnchorPosChange = OnAnchorPosChange,
      })),
      FLines(TEditStrings::THost{
          .Page = *this,
          .TextAtLine = [this](int line) { return PageState().TextAtLine(line); },
          .CancelMouseActions = [this] { CancelMouseActions(); },
          .Updating = Updating,
      }) {
    setFrameShape(NoFrame);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Qt no longer clears the viewport before a paint, which avoids flicker but obliges paintEvent
    // to cover every pixel it is asked for, even without a page.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    FScrollBars->Init();
    SetHintHandler(viewport(), [this](THintInfo& hint) {
        // Handlers start from this answer and may change it. Without a page, or with hints
        // switched off, they are not asked at all.
        bool canShow = EkView() && ShowHint;
        if (canShow)
            OnHintShow.Send(hint, canShow);
        return canShow;
    });
    EnvironmentOptions().GetEdFont().EvChange.Add(this, &TCustomEditControl::ChangeFont);
    EnvironmentOptions().EvEditorOptionsChanged.Add(this, &TCustomEditControl::ChangeFont);
    // A new control goes to the end, since it has not had the focus yet.
    // MoveToFrontOfEditControlList brings it forward later.
    Controls.push_back(this);
    // Replaces the placeholder cell of 1 by 1 pixel with the real size of a character.
    ChangeFont();
}

TCustomEditControl::~TCustomEditControl() {
    Expire();
    // Has to come before the control leaves the list, as LastEditControl would name another one
    // afterwards. An exception that escaped a destructor would end the program, hence Guarded.
    if (FKeys->Keyboard() && LastEditControl() == this)
        Guarded([this] { FKeys->Keyboard()->KBDClearPrimFocus(); });
    std::erase(Controls, this);
}

// Erasing before inserting keeps each control in the list once, however often it takes the focus.
void MoveToFrontOfEditControlList(TCustomEditControl& control) {
    std::erase(Controls, &control);
    Controls.insert(Controls.begin(), &control);
}

void TCustomEditControl::CancelMouseActions() {
    FMouse->Reset();
}

// A page may exist while its view has no buffer. Both cases give null, so callers need only this
// one test before they use the engine.
TEkView* TCustomEditControl::EkView() const {
    TEditView* page = CurEditView();
    return page && page->EkView.Editor ? &page->EkView : nullptr;
}

const TPaintedControl& TCustomEditControl::Painted() const {
    return FPainter->Control();
}

void TCustomEditControl::SetEditView(TEditView* view) {
    // A press or drag under way refers to positions in the old page, so it is dropped before the
    // page changes.
    FMouse->Reset();
    // Another control may have taken over the old page by now. The link back is cleared only while
    // it still points here, or that control would lose its page's refreshes.
    if (FCurEditView && FCurEditView->Editor == this)
        FCurEditView->Editor = nullptr;
    FCurEditView = view;
    FErrorLine.Forget();
    FNavigation->Reset();
    if (!view)
        return ChangeFont();
    // The page must know its control before it is told of the assignment, and before UpdateStatus
    // and later refreshes look for the control through it.
    view->Editor = this;
    view->ViewAssignedToEditor();
    CheckHighlighter();
    UpdateStatus();
}

// Selects the options of the file's type first, since the fonts and colours taken afterwards
// depend on them. Without a page the type is that of an empty file name.
void TCustomEditControl::CheckHighlighter() {
    EnvironmentOptions().MoveToOptionsForFileType(FCurEditView ? FCurEditView->GetFileName() : "");
    if (TEkView* view = EkView()) {
        const uint8_t present = GetSyntaxHilighter(*view);
        // With highlighting off the result is 0. Otherwise a highlighter already set is kept, and
        // only a view without one takes the page's language: with 0 present and a page language of
        // 5, wanted is 5.
        const uint8_t wanted = !view->Editor->Has(TEdMode::SyntaxHighlight) ? 0
                               : present                                    ? present
                                                                            : FCurEditView->GetSyntaxLang();
        if (wanted != present)
            SetSyntaxHilighter(*view, wanted);
    }
    ChangeFont();
}

// The cell's size and the painter's fonts come from the same record and must change together, or
// text would be drawn with one width and placed with another. This also runs without a page.
void TCustomEditControl::ChangeFont() {
    const TEdFontRecord& fonts = ViewOptions().FontRecord();
    FCell = {fonts.AttrCharWidth, fonts.AttrCharHeight};
    FPainter->SetFonts(fonts);
    FPainter->Reset();
    Invalidate();
    RefreshOne();
}

void TCustomEditControl::RefreshAll() {
    CheckHighlighter();
}

// Other controls may show the same text in views of their own, so the whole ring is visited and
// each control found there is refreshed. Only this control's Updating flag is tested, and the
// argument makes no difference.
void TCustomEditControl::EdRefresh(bool) {
    if (TEkView* view = EkView(); view && !Updating) {
        view->ForEachInRing([](TEkView& each) {
            if (const TEditView* page = TEditView::Of(each))
                if (auto* control = dynamic_cast<TCustomEditControl*>(page->Editor.Get()))
                    control->RefreshOne();
        });
    }
}

void TCustomEditControl::Refresh() {
    EdRefresh();
    UpdateStatus();
}

// Counts rows on the screen, where InvalidateEditorLine takes a line of the text. The engine wants
// the last row included: row 4 with a count of 3 marks rows 4 to 6.
void TCustomEditControl::MarkLinesDirty(int row, int count, int flags) {
    if (TEkView* view = EkView(); view && row >= 0)
        view->MarkRowsDirty(row, row + count - 1, flags);
}

void TCustomEditControl::InvalidateEditorLine(int line, int flags) {
    // The namespace is needed here, because the member function of the same name would hide the
    // engine's.
    if (TEkView* view = EkView())
        qvreditu::MarkLinesDirty(*view, line, line, flags);
}

void TCustomEditControl::Invalidate() {
    viewport()->update();
}

void TCustomEditControl::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // The viewport is opaque to Qt, so even an empty control has to fill the area itself.
    if (!EkView())
        return painter.fillRect(event->rect(), ToQColor(ViewOptions().SyntaxAttributes()[aiPlainText].Background()));
    // Somebody has scrolled the page and not said so: what is painted now does not fit the rest of the picture.
    if (!FPainter->InStep()) {
        // This event may cover only part of the viewport, so a full repaint is posted for after
        // it, while the present region is still painted below.
        Post(this, [this] {
            Invalidate();
            RefreshOne();
        });
    }
    // The order is that of the layers: the text, then what the input method is composing over it,
    // and the caret on top.
    FPainter->Paint(painter, event->region());
    FPainter->PaintComposition(painter, FKeys->Composition());
    FCaret->Paint(painter);
    if (EkView()->Editor->Classes().Guessing())
        ScanClassesAhead();
}

void TCustomEditControl::ScanClassesAhead() {
    // Several paints may come before the timer fires; the flag keeps them from queuing more than
    // one scan.
    if (std::exchange(FClassesScanPosted, true))
        return;
    // From a timer, which the loop serves after its paints and input: a posted call would come before them.
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that the call at the end can queue the next slice. The page is looked
        // up anew because it may have changed or gone since the timer was set.
        FClassesScanPosted = false;
        TEkView* view = EkView();
        if (!view)
            return;
        qvreditu::TLineClasses& classes = view->Editor->Classes();
        const auto until = std::chrono::steady_clock::now() + ClassesSlice;
        bool recoloured = false;
        // The clock is read between batches only, so a slice can overrun by one batch. If 256
        // lines take 1.2 ms, the reads come at 1.2, 2.4 and 3.6 ms, and the slice ends after 768
        // lines.
        while (classes.Guessing() && !recoloured && std::chrono::steady_clock::now() < until)
            recoloured = classes.ScanAhead(ClassesPerLook);
        // A wrong guess may have coloured lines in any view of the text, so all of them are
        // marked. No further slice is queued here: the repaint starts one itself if classes are
        // still being guessed.
        if (recoloured) {
            view->ForEachInRing([](TEkView& each) { each.MarkAllDirty(); });
            EdRefresh();
        } else if (classes.Guessing()) {
            ScanClassesAhead();
        }
    });
}

void TCustomEditControl::SetReadOnly(bool value) {
    // The caret is touched only when the value changes, so setting the same value again keeps what
    // SetHideCaret was given in between.
    if (std::exchange(FReadOnly, value) != value)
        SetHideCaret(value);
}

void TCustomEditControl::SetStatus(TCustomStatus* status) {
    FStatus = status;
    if (status)
        status->EditControl = this;
}

void TCustomEditControl::UpdateStatus() {
    FReports->UpdateStatus();
}

// Without a status bar the message is dropped, so nothing important may depend on its being seen.
void TCustomEditControl::SayInStatus(std::string_view text) {
    if (TCustomStatus* status = Status())
        status->SetTempText(text);
}

void TCustomEditControl::UpdateStatusBar() {
    if (EkView())
        FReports->UpdateStatusBar();
}

}  // namespace tavrin
