#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "base/Event.h"
#include "plugin-api/CodeInsight.h"
#include "tavrin/services/ui/HookControls.h"
#include "ui/Application.h"

class QAction;
class QResizeEvent;
class QMenu;
class QPaintEvent;
class QPainter;

inline namespace kiriv {
class TVirtualTree;
}

namespace tavrin {

class TCharSet;
class TCodeCompletionManager;
class TCustomEditControl;
class THelpInsightWindow;

class TIDEPopupListBox;

/// Shows a row that is too wide for the list in full, drawn exactly as the list draws it. Never takes the focus.
class TPopupHintWindow : public QWidget {
public:
    explicit TPopupHintWindow(TIDEPopupListBox& viewer);
    /// Shows row line with its top left at topLeft (screen coordinates).
    void ShowRow(int line, QPoint topLeft);
    int Line() const { return FLine; }

private:
    void paintEvent(QPaintEvent* event) override;

    TIDEPopupListBox& FViewer;
    int FLine = -1;
};

/// A list under the caret that an editor keeps typing into: it never takes the focus (that would end sync edit and
/// macro recording), sees the editor's keys first, follows the token that the user types, and closes on acceptance,
/// on Escape or when the caret leaves the token. It knows nothing of code insight: a descendant supplies the rows,
/// their drawing and the key decisions.
/// The height that the user's drag of the list's edge comes to: whole rows of the client area, at least three,
/// plus the frame around them.
int SnappedListHeight(int clientHeight, int rowHeight, int frame);

/// The editor's character set for the characters that the code-insight managers take as part of a token.
TCharSet ToCharSet(const TSysCharSet& chars);

class TIDEPopupListBox : public QWidget, public IEditorHook {
public:
    explicit TIDEPopupListBox(QWidget* parent = nullptr);
    ~TIDEPopupListBox() override;

    /// Places the list under the caret and selects what seedText matches.
    virtual void ShowList(const std::string& seedText);
    /// Hides the list; OnAccept, then OnClose, follow on every close.
    virtual void CloseUp(bool accept);

    void SetEditor(TCustomEditControl* editor);
    TCustomEditControl* GetEditor() const { return FEditor; }
    void SetHookEditor(bool hook);
    bool GetHookEditor() const { return FEditorHooked; }
    void SetTokenColumns(int start, int end) {
        FTokenStart = start;
        FTokenEnd = end;
    }

    int ItemCount() const;
    void SetItemCount(int count);
    /// The focused row, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool IsRowSelected(int index) const;
    void SetRowSelected(int index, bool selected);
    void SetMultiSelect(bool on);
    int ItemHeight() const;
    void SetItemHeight(int height);
    void SetColor(const QColor& color);
    void Repaint();

    const std::string& Buffer() const { return FBuffer; }
    void ClearBuffer() { FBuffer.clear(); }
    int MatchIndex() const { return FMatchIndex; }
    char32_t CloseKey() const { return FCloseKey; }
    bool Accepted() const { return FAccepted; }
    bool EditorKeyPressed() const { return FEditorKeyPressed; }

    /// Draws row line, or with doDraw false only measures it; answers its extent.
    QRect DrawLine(QPainter& canvas, int line, const QRect& rect, bool doDraw = true);
    /// The extent of row line drawn from the origin, within maxWidth.
    QRect CalcLineRect(QPainter& canvas, int line, int maxWidth);
    /// The window that shows a clipped row in full; null until a row needed it.
    TPopupHintWindow* HintWindow() const { return FHintWindow; }
    virtual TSysCharSet EditorTokenChars();

    std::function<void()> OnAccept, OnClose;

    // IEditorHook
    bool ClaimsKey(const QKeyEvent& event) override;
    THookResult KeyDown(const QKeyEvent& event) override;
    void CancelMode(bool focusLost) override;

    /// A character for the editor: the list may take it, accept or close.
    void EditorKey(char32_t& key);

protected:
    virtual bool CanMultiSelect() { return false; }
    virtual int GetItemClassWidth(int) { return 0; }
    virtual std::string GetItemClassText(int) { return {}; }
    virtual std::string GetItemTypeText(int) { return {}; }
    virtual bool IsCustomDrawnViewer(int) { return false; }
    virtual bool GetAllowBrowse(int) { return false; }
    virtual void DoEditorKey(char32_t key, bool& close, bool& accept);
    virtual void CustomDrawnViewerDrawLine(int, QPainter&, QRect&, bool, bool, bool& defaultDraw) { defaultDraw = true; }
    virtual bool DefaultViewerDrawLine(int, QPainter&, QRect&, bool, bool) { return false; }
    virtual std::string ListViewData(int) { return {}; }
    /// Filters and selects by the text typed so far.
    virtual void SetPosition(const std::string&) {}
    /// After every change of size.
    virtual void Resized() {}
    /// The user chose a row, by key or by mouse.
    virtual void RowChosen() {}

public:
    virtual void DoItemBrowse(int) {}

protected:
    TVirtualTree& List() const { return *FList; }
    bool FDrawingHintText = false;
    std::string FBuffer;
    int FMatchIndex = -1;

private:
    void EditorChanged();
    void EditorColChanged();
    void MoveSelection(int delta);
    void Unhook();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    /// Shows the row under the mouse in full when the list clips it; answers whether it did.
    bool ShowRowHint(QPoint at);
    void HideRowHint();

    friend class TPopupHintWindow;
    friend class TListSizeGrip;
    TVirtualTree* FList;
    QWidget* FGrip;
    TPopupHintWindow* FHintWindow = nullptr;
    int FHotItem = -1;
    char32_t FCloseKey = 0;
    bool FAccepted = false;
    bool FEditorKeyPressed = false;
    QPointer<TCustomEditControl> FEditor;
    int FTokenStart = 0, FTokenEnd = 0;
    bool FEditorHooked = false;
    /// Each with the event it was added to: the events count their handlers apart, so an id names one only there.
    std::vector<std::pair<TEventBase*, TEventBase::THandlerId>> FEditorHandlers;
};

/// The completion list of the code completion manager: its rows are the manager's merged symbol list, and each row's
/// manager decides its drawing, browsing and keys.
class TCodeCompleteListView : public TIDEPopupListBox,
                              public IOTACodeInsightViewer90,
                              public ICodeInsightViewerAutomation {
public:
    static constexpr TMilliseconds HelpInsightDelay{800};

    explicit TCodeCompleteListView(TCodeCompletionManager& manager);
    ~TCodeCompleteListView() override;

    void ShowList(const std::string& seedText) override;
    void CloseUp(bool accept) override;
    TSysCharSet EditorTokenChars() override;
    void DoItemBrowse(int index) override;
    /// F1 while the list is open: help on the selected row when the help knows it, else on the list.
    bool ShowHelp() override;

    // IOTACodeInsightViewer
    bool GetSelected(int index) override { return IsRowSelected(index); }
    int GetItemCount() override { return ItemCount(); }
    std::string SelectedItemText() override;
    int GetSelectedIndex() override { return ItemIndex(); }
    char32_t GetCloseKey() override { return CloseKey(); }
    bool GetIsValidSelection() override;
    bool GetManagerIsValidSelection(const Ref<IOTACodeInsightManager>& manager) override;
    bool GetManagerIsValidSelection(const Ref<IOTACodeInsightManager>& manager, int index) override;
    int GetManagerSelectedIndex(const Ref<IOTACodeInsightManager>& manager) override;

    // ICodeInsightViewerAutomation
    void QA_SetParamQueryIndex(int index) override { FParamQueryIndex = index; }
    int QA_ProcedureCount() override;
    std::string QA_FuncRetVal() override;
    std::string QA_ParamSymText(int index) override;
    std::string QA_ParamTypeText(int index) override;
    int QA_ParamCount() override;
    bool QA_ParamHasDefaultValue(int index) override;
    std::string QA_ParamInvokeTypeText(int index) override;
    std::string QA_SymbolClassText(int index) override;
    std::string QA_SymbolTypeText(int index) override;
    std::string QA_SymbolText(int index) override;
    int QA_SymbolFlags(int index) override;
    int QA_SymbolVisibility(int index) override;
    bool QA_SymbolIsAbstract(int index) override;
    int QA_FuncDispatchFlags(int index) override;
    bool QA_SymbolIsReadWrite(int index) override;
    int QA_ItemCount() override;

    void SetHistorySelecting(bool on) { FIsHistorySelecting = on; }
    void StopHelpInsight() { FHelpInsightTimer.Stop(); }
    /// Asks for the chosen row's description now, as resting on it does; for an answer that could not be given then.
    void ShowHelpInsight() { HelpInsightTimerFired(); }
    void HideHelpInsight();
    /// The window of the selected row's description, made on first need.
    THelpInsightWindow* HelpInsightWindow() const { return FHelpInsightWindow.get(); }
    void SortBy(TOTASortOrder order);

protected:
    bool CanMultiSelect() override;
    int GetItemClassWidth(int index) override;
    std::string GetItemClassText(int index) override;
    std::string GetItemTypeText(int index) override;
    bool IsCustomDrawnViewer(int index) override;
    bool GetAllowBrowse(int index) override;
    void DoEditorKey(char32_t key, bool& close, bool& accept) override;
    void CustomDrawnViewerDrawLine(int index, QPainter& canvas, QRect& rect, bool drawingHintText, bool doDraw,
                                   bool& defaultDraw) override;
    bool DefaultViewerDrawLine(int index, QPainter& canvas, QRect& rect, bool drawingHintText, bool doDraw) override;
    std::string ListViewData(int index) override;
    void SetPosition(const std::string& text) override;
    void Resized() override;
    void RowChosen() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void HelpInsightTimerFired();
    /// The query of the current manager's parameter list that the automation getters read.
    Ref<IOTACodeInsightParamQuery> ParamQuery();

    TCodeCompletionManager& FManager;
    QMenu* FPopupMenu;
    QAction* ScopeSortItem;
    QAction* AlphaSortItem;
    TTimer FHelpInsightTimer;
    std::unique_ptr<THelpInsightWindow> FHelpInsightWindow;
    bool FIsHistorySelecting = false;
    int FParamQueryIndex = 0;
};

}  // namespace tavrin
