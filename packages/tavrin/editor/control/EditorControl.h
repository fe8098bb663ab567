#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

#include "base/Event.h"
#include "plugin-api/EditorAnnotations.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/options/EditorOptions.h"
#include "tavrin/editor-core/views/EditControlIntf.h"
#include "tavrin/editor/control/ControlCommands.h"
#include "tavrin/editor/control/EditStrings.h"
#include "tavrin/editor/control/EditorBlock.h"
#include "tavrin/editor/control/EditorCaretShape.h"
#include "tavrin/editor/control/EditorErrorLine.h"
#include "tavrin/editor/control/EditorGeometry.h"
#include "tavrin/editor/control/EditorHotlink.h"
#include "tavrin/editor/control/EditorInsightCommands.h"
#include "tavrin/editor/control/EditorMacros.h"
#include "tavrin/editor/control/EditorNavigation.h"
#include "tavrin/editor/control/EditorPageState.h"
#include "tavrin/editor/control/EditorScrollBars.h"
#include "tavrin/editor/control/EditorTextCommands.h"
#include "tavrin/editor/control/EditorViewOptions.h"
#include "tavrin/editor/control/GutterLayout.h"
#include "tavrin/editor/control/paint/PaintedControl.h"
#include "tavrin/editor/control/search/EditorSearch.h"
#include "tavrin/services/ui/HookControls.h"

class QMenu;

inline namespace tessel {
class THintWindow;
class TStream;
struct THintInfo;
}  // namespace tessel

namespace tavrin {

class TCustomStatus;
class TEditorCaret;
class TEditorDrops;
class TEditorFolds;
class TEditorKeys;
class TEditorMouse;
class TEditorPainter;
class TEditorReports;
struct ISearchPanel;
struct TEdFontRecord;

/// The window in which source text is shown and edited. It holds no text: it shows one page at a time, and hands
/// keys to the keyboard and commands to the engine. Without a page, getters answer 0 or nothing and commands do
/// nothing.
///
/// Points are those of `viewport()`. "Col" is a TEdPos column and "cell" a place on screen, except where noted.
/// After changing the page through the engine, call EdRefresh and UpdateStatus.
class TCustomEditControl : public QAbstractScrollArea,
                           public IEditControl,
                           public IPaintedControl,
                           private IControlPage {
public:
    explicit TCustomEditControl(QWidget* parent = nullptr);
    ~TCustomEditControl() override;

    // The page
    QWidget* Widget() override { return this; }
    void SetEditView(TEditView* view) override;
    TEditView* GetEditView() override { return CurEditView(); }
    TEditView* CurEditView() const override { return FCurEditView.Get(); }
    /// Null without a page.
    TEkView* EkView() const override;
    TEditStrings& Lines() { return FLines; }

    // Refreshing. Pixels follow when the event loop next runs.
    void EdRefresh(bool force = false) override;
    /// This control only.
    void RefreshOne();
    /// Where the lines painted got guessed colours, works out the classes of the lines above them in slices from the
    /// event loop, and paints them again if their colours were not right.
    void ScanClassesAhead();
    /// EdRefresh and UpdateStatus.
    void Refresh() override;
    void RefreshAll() override;
    void UpdateStatus() override;
    void SayInStatus(std::string_view text) override;
    /// The status bar alone, for a caret that was set from outside, where no key reports it: the panels cost a
    /// comparison when nothing they show has changed.
    void UpdateStatusBar();
    void MarkLinesDirty(int row, int count, int flags = RepaintAll);
    void InvalidateEditorLine(int line, int flags = RepaintAll);
    void Invalidate();
    void CheckHighlighter();
    void ChangeFont();
    /// The line that a compile's error points to, which TEditorErrorLine marks.
    void SetErrorLine(int line) { FErrorLine.Set(line); }
    /// Takes the mark of an error off this text.
    void CheckError() { FErrorLine.Clear(); }

    // Settings. What is given by pointer or reference must outlive its use here.
    bool ReadOnly() const override { return FReadOnly; }
    /// Also hides or shows the caret.
    void SetReadOnly(bool value);
    /// Where the caret stands and its shape, which TEditorCaretShape works out.
    bool HideCaret() const { return FCaretShape->Hidden(); }
    void SetHideCaret(bool value) { FCaretShape->SetHidden(value); }
    /// How the page shows: the syntax's colours, the fonts, the marks of modified lines and the annotations.
    TEditorViewOptions& ViewOptions() { return FViewOptions; }
    const TEditorViewOptions& ViewOptions() const { return FViewOptions; }
    TCustomStatus* Status() const { return FStatus.Get(); }
    void SetStatus(TCustomStatus* status);

    QPointer<QMenu> PopupMenu;
    TWeak<ISearchPanel> SearchPanel;
    THookControlList HookControls;
    /// While set, EdRefresh does nothing.
    bool Updating = false;
    bool EnableStatusUpdate = true;
    bool DisplayLineNumbers = true;
    bool ShowHint = true;
    bool OnlyShowAnnotateHints = false;
    /// Whether the engine's special block has the background of sync edit.
    bool TintSpecialBlock = true;
    bool CharsDisabled = false;
    bool IgnoreKeys = false;
    /// Keys that a dialog would otherwise take: Tab; the arrows; Enter and Escape.
    bool WantTabs = true, WantArrows = true, WantAllKeys = true;

    /// What the page says: the caret, the window's lines, a line's text and the attributes at a position.
    const TEditorPageState& PageState() const { return FPageState; }
    int LineCount() const override { return FPageState.LineCount(); }
    /// It has a page, and neither of them is read-only.
    bool CanEdit() const { return CanEditPage(*this); }
    virtual bool GetModified() const { return FPageState.Modified(); }
    virtual TInsertState GetInsert() const { return FPageState.Insert(); }
    /// In the identifier that Ctrl and the mouse have made a link.
    std::optional<TEdPos> Hotlink() const { return FHotlink->Get(); }
    void SetHotlink(std::optional<TEdPos> pos) { FHotlink->Set(pos); }
    std::string HotlinkText() const { return FHotlink->Text(); }
    bool ClickedInGutter() override { return LastMouseClick.x() < Geometry().LeftGutter(); }
    void CancelMouseActions() override;
    /// Also where the local menu was opened.
    QPoint LastMouseClick;

    /// The text of the hint shown last, for programs that drive the IDE from outside (TEditorStateQueries).
    std::string ZombieLastHintText;

    /// Where the page lies on the screen: the cells, the gutter, lines and rows, positions and pixels.
    const TEditorGeometry& Geometry() const { return FGeometry; }
    const TPaintedControl& Painted() const override;
    /// What the control tells others after a change, and the anchor whose place OnAnchorPosChange reports.
    TEditorReports& Reports() const { return *FReports; }

    /// Scrolling, which leaves the caret where it is.
    TEditorScrollBars& ScrollBars() { return *FScrollBars; }

    // Commands
    /// Ignores an unknown command.
    virtual void ControlCommand(TControlCommand command, int parameter = 0);
    /// Runs it from the event loop, unless another is waiting.
    void PostControlCommand(TControlCommand command, int parameter = 0);
    /// Runs a command of the key map by its name.
    void DoCommandExecute(std::string_view name);
    void EditAction(TEditAction action) override;
    /// What every key and named command ends with.
    void KeyProcessed();
    /// The keys, an input method's text and the character typed.
    TEditorKeys& Keys() const { return *FKeys; }

    /// The marked block, and what the clipboard, streams and the block commands do with it.
    TEditorBlock& Block() { return FBlock; }
    /// Undo, redo, and inserting and commenting out text, which are the work of TEditorTextCommands.
    TEditorTextCommands& TextCommands() { return *FTextCommands; }

    void ShowText(int topOffset, int offset, int columns) override;
    void ShowLineCol(int line, int column, TShowModes mode = {}) override;
    /// Going to places: lines, bookmarks, changed lines, and back and forward.
    TEditorNavigation& Navigation() { return *FNavigation; }

    /// Searching and replacing, the incremental search, and the last match.
    TEditorSearch& Searcher() const { return *FSearch; }

    /// Folding that shows at once.
    TEditorFolds& Folds() { return *FFolds; }

    /// The completion list, code templates and keyword help.
    TEditorInsightCommands& InsightCommands() { return *FInsight; }
    virtual bool CheckHelpInsight(THintInfo& hint) { return FInsight->HelpInsightTip(hint); }
    void ToggleBreakpoint(bool toggleDisable);
    void LocalMenu();
    /// Recording and playing back key macros.
    TEditorMacros& Macros() { return *FMacros; }

    // Events
    TEvent<TCustomEditControl&> EvBufferChanged, EvCaretLineChange, EvCaretColChange, EvHotlinkClicked;
    TEvent<> OnClick, OnEnter, OnExit;
    TEvent<> OnSaveFile, OnSaveFileAs, OnReadBlock, OnWriteBlock, OnHelp, OnHelpKeyword;
    TEvent<> OnCodeTemplate, OnClassComplete, OnSyncEdit, OnBeginMacroRecord, OnEndMacroRecord;
    TEvent<char32_t, bool /*automatic*/> OnCodeCompletion;
    TEvent<char32_t> OnClassNavigate;
    /// A handler may change the character, or make it 0.
    TEvent<char32_t&> OnKeyPress;
    TEvent<bool /*forward*/> OnNavigate;
    TEvent<bool& /*handled*/> OnRepeatSearch;
    TEvent<bool /*forward*/, TModificationType, bool& /*handled*/> OnNextModification;
    TEvent<THintInfo&, bool& /*canShow*/> OnHintShow;
    /// On the screen; nothing while the anchor is out of sight.
    TEvent<std::optional<QPoint>> OnAnchorPosChange;
    /// Takes files that are dropped on the text. Without a handler they are refused.
    TEvent<const TStrings&> OnOpenFiles;

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:

    TWeak<TEditView> FCurEditView;
    TWeak<TCustomStatus> FStatus;
    TEditorViewOptions FViewOptions;
    std::unique_ptr<TEditorPainter> FPainter;
    std::unique_ptr<TEditorHotlink> FHotlink;
    std::unique_ptr<TEditorCaret> FCaret;
    std::unique_ptr<TEditorCaretShape> FCaretShape;
    std::unique_ptr<TEditorDrops> FDrops;
    std::unique_ptr<TEditorSearch> FSearch;
    std::unique_ptr<TEditorScrollBars> FScrollBars;
    std::unique_ptr<TEditorFolds> FFolds;
    std::unique_ptr<TEditorTextCommands> FTextCommands;
    std::unique_ptr<TEditorNavigation> FNavigation;
    std::unique_ptr<TEditorInsightCommands> FInsight;
    std::unique_ptr<TEditorMacros> FMacros;
    // The mouse and the keys work through the parts above.
    std::unique_ptr<TEditorMouse> FMouse;
    std::unique_ptr<TEditorKeys> FKeys;
    std::unique_ptr<TEditorReports> FReports;
    TEditStrings FLines;
    TEditorPageState FPageState{*this};
    TEditorBlock FBlock{*this};
    TEditorErrorLine FErrorLine{{.Page = *this, .Status = FStatus, .EdRefresh = [this] { EdRefresh(); }}};

    QSize FCell{1, 1};
    TGutterLayout FGutter;
    TEditorGeometry FGeometry{*this, *viewport(), FGutter, FCell};
    bool FReadOnly = false;
    bool FCommandPosted = false;
    bool FClassesScanPosted = false;
};

/// The control of an edit window, which also takes the commands that need the rest of the IDE.
class TEditControl : public TCustomEditControl {
public:
    using TCustomEditControl::TCustomEditControl;
    void ControlCommand(TControlCommand command, int parameter = 0) override;
};

/// Every control, the one focused last first.
const std::vector<TCustomEditControl*>& EditControlList();
/// The first of them, or null.
TCustomEditControl* LastEditControl();
/// When the control takes the focus.
void MoveToFrontOfEditControlList(TCustomEditControl& control);

/// What the editor's controls tell of their focus, offered as `Service<IEditorControlFocus>()` from the editor's start.
struct IEditorControlFocus : virtual IInterface {
    /// A control took the focus.
    TEvent<TCustomEditControl&> EvSetFocus;
    /// A control let the focus go to another window, not to a menu or a popup of its own, while its options are not
    /// being edited.
    TEvent<TCustomEditControl&> EvKillFocus;
};

/// Offers IEditorControlFocus.
void InitEditorControl();
void DoneEditorControl();

}  // namespace tavrin
