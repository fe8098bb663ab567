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
    /// EdRefresh and UpdateStatus.
    void Refresh() override;
    void RefreshAll() override;
    void UpdateStatus() override;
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
    /// How the page shows, which TEditorViewOptions keeps.
    const TEdFontRecord& FontRecord() const { return *FViewOptions.Fonts(); }
    void SetFontRecord(const TEdFontRecord& fonts) { FViewOptions.SetFonts(fonts); }
    const TSyntaxAttributes& SyntaxAttributes() const { return *FViewOptions.Colors(); }
    void SetSyntaxAttributes(const TSyntaxAttributes& attributes) { FViewOptions.SetColors(attributes); }
    bool ShowModifiedLines() const { return FViewOptions.ShowModifiedLines(); }
    void SetShowModifiedLines(bool value) { FViewOptions.SetShowModifiedLines(value); }
    const Ref<IOTAAnnotationLineProvider>& AnnotationLineProvider() const { return FViewOptions.Annotations(); }
    void SetAnnotationLineProvider(Ref<IOTAAnnotationLineProvider> provider) {
        FViewOptions.SetAnnotations(std::move(provider));
    }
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

    // State, which TEditorPageState reads off the page.
    int CaretX() const { return FPageState.CaretX(); }
    int CaretY() const { return FPageState.CaretY(); }
    int CharXIndex() const { return FPageState.CharXIndex(); }
    int LineCount() const override { return FPageState.LineCount(); }
    int LinesInWindow() const { return FPageState.LinesInWindow(); }
    int TopLine() const { return FPageState.TopLine(); }
    std::string LineText() const { return GetTextAtLine(CaretY()); }
    /// With its tabs expanded.
    std::string GetTextAtLine(int line) const { return FPageState.TextAtLine(line); }
    TShownText GetShownTextAtLine(int line) const { return FPageState.ShownTextAtLine(line); }
    /// It has a page, and neither of them is read-only.
    bool CanEdit() const { return CanEditPage(*this); }
    virtual bool GetModified() const { return FPageState.Modified(); }
    virtual TInsertState GetInsert() const { return FPageState.Insert(); }
    TAttributeAtPos GetAttributeAtPos(TEdPos pos, bool reportMargin = false, bool allLineFlags = false) const {
        return FPageState.AttributeAtPos(pos, reportMargin, allLineFlags);
    }
    TAttributeAtPos GetAttributeAtCursor(bool ignoreBlock, bool reportMargin = false, bool allLineFlags = false) const {
        return FPageState.AttributeAtCursor(ignoreBlock, reportMargin, allLineFlags);
    }
    /// In the identifier that Ctrl and the mouse have made a link.
    std::optional<TEdPos> Hotlink() const { return FHotlink->Get(); }
    void SetHotlink(std::optional<TEdPos> pos) { FHotlink->Set(pos); }
    std::string HotlinkText() const { return FHotlink->Text(); }
    bool ClickedInGutter() override { return LastMouseClick.x() < LeftGutter(); }
    void CancelMouseActions() override;
    /// Also where the local menu was opened.
    QPoint LastMouseClick;

    /// The text of the hint shown last, for programs that drive the IDE from outside (TEditorStateQueries).
    std::string ZombieLastHintText;

    // Geometry
    int CharWidth() const { return FCell.width(); }
    int CharHeight() const { return FCell.height(); }
    const TGutterLayout& Gutter() const { return FGutter; }
    int LeftGutter() const { return FGutter.Width(); }
    /// Where the page lies on the screen, which the forwarders below ask.
    const TEditorGeometry& Geometry() const { return FGeometry; }
    const TPaintedControl& Painted() const override;
    int LineFromY(int y, bool noFolding = false) const { return FGeometry.LineFromY(y, noFolding); }
    /// The cell that starts nearest to x.
    int ColFromX(int x) const { return FGeometry.ColFromX(x); }
    int XFromCol(int cell) const { return FGeometry.XFromCol(cell); }
    /// Where a click there puts the caret.
    TEdPos PosFromPoint(QPoint point) const { return FGeometry.PosFromPoint(point); }
    /// The character that lies under the point.
    TEdPos CharAtPoint(QPoint point) const { return FGeometry.CharAtPoint(point); }
    /// The bottom left corner of the position's cell.
    QPoint PointFromEdPos(TEdPos pos) const { return FGeometry.PointFromEdPos(pos); }
    QRect LineRect(int line) const { return FGeometry.LineRect(line); }
    QRect RangeRect(TEdPos start, TEdPos after) const { return FGeometry.RangeRect(start, after); }
    /// The caret's cell.
    QRect CaretRect() const { return FGeometry.CaretRect(); }
    int IndexPosToCurPos(int col, int line) const { return FGeometry.IndexPosToCurPos(col, line); }
    int CurPosToIndexPos(int cell, int line) const { return FGeometry.CurPosToIndexPos(cell, line); }
    bool PointInBlock(QPoint point, bool inGutter = false) const { return FGeometry.PointInBlock(point, inGutter); }
    int RealToFrozen(int line) const { return FGeometry.RealToFrozen(line); }

    /// A position whose place on the screen OnAnchorPosChange reports.
    TEdPos AnchorPos() const;
    void SetAnchorPos(TEdPos pos);
    QPoint AnchorPoint() const { return PointFromEdPos(AnchorPos()); }
    void SetAnchorPoint(QPoint point) { SetAnchorPos(PosFromPoint(point)); }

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
    /// For a character about to be inserted: answers the one to insert, or 0 when it has been dealt with.
    char32_t HandleKeyPress(char32_t key);

    // The block and the clipboard, which are the work of TEditorBlock.
    void Copy() { FBlock.Copy(); }
    void Cut() { FBlock.Cut(); }
    void Paste() { FBlock.Paste(); }
    void Append() { FBlock.Append(); }
    void Clear() { FBlock.Clear(); }
    void SelectAll() { FBlock.SelectAll(); }
    void HideBlock() { FBlock.Hide(); }
    /// As line * 65536 + index; 0 without a block.
    int64_t BlockBegin() const { return FBlock.Begin(); }
    int64_t BlockAfter() const { return FBlock.After(); }
    size_t GetBlockSize() const { return FBlock.Size(); }
    std::string GetBlockText() const { return FBlock.Text(); }
    void ReadBlockFromStream(TStream& stream) { FBlock.ReadFromStream(stream); }
    void WriteBlockToStream(TStream& stream) { FBlock.WriteToStream(stream); }
    void InsertString(TStream& stream) { FBlock.InsertString(stream); }
    /// Undo, redo, and inserting and commenting out text, which are the work of TEditorTextCommands.
    TEditorTextCommands& TextCommands() { return *FTextCommands; }
    void InsertTemplate(const TEditTemplate& code);

    void ShowText(int topOffset, int offset, int columns) override;
    void ShowLineCol(int line, int column, TShowModes mode = {}) override;
    /// Going to places: lines, bookmarks, changed lines, and back and forward.
    TEditorNavigation& Navigation() { return *FNavigation; }
    void MenuSearch() { DoCommandExecute("GetFindString"); }
    void MenuReplace() { DoCommandExecute("Replace"); }
    void MenuRepeatSearch() { DoCommandExecute("RepeatSearch"); }
    void MenuIncrementalSearch() { DoCommandExecute("IncrementalSearch"); }
    void MenuGotoLine() { DoCommandExecute("GoToLine"); }

    // Searching, which is the work of Searcher().
    void Search() { FSearch->Open(); }
    bool Search(const TEdSearchRec& search) { return FSearch->Find(search); }
    void RepeatSearch() { FSearch->Repeat(); }
    int Replace() { return FSearch->Replace(); }
    int Replace(TEdSearchRec& search) { return FSearch->Replace(search); }
    int64_t SearchBegin() const { return FSearch->MatchBegin(); }
    int64_t SearchAfter() const { return FSearch->MatchAfter(); }
    void IncrementalSearch() { FSearch->StartIncremental(); }
    void EndIncrSearch() { FSearch->EndIncremental(); }
    TEditorSearch& Searcher() { return *FSearch; }

    /// Folding that shows at once.
    TEditorFolds& Folds() { return *FFolds; }

    /// The completion list, code templates and keyword help.
    TEditorInsightCommands& InsightCommands() { return *FInsight; }
    virtual bool CheckHelpInsight(THintInfo& hint) { return FInsight->HelpInsightTip(hint); }
    void ToggleBreakpoint(bool toggleDisable);
    void EnableBreakpoint();
    void LocalMenu();
    void CloseView();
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
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetLeftGutter();
    void NewWinSize();
    void UpdateCaret() { FCaretShape->Update(); }
    void MoveToFrontOfList();
    void PopUpAt(QPoint point);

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

extern TEvent<TCustomEditControl&> EvEditorControlSetFocus, EvEditorControlKillFocus;

void DoneEditorControl();

}  // namespace tavrin
