#pragma once

#include "base/Event.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/buffer/BufferPage.h"
#include "tavrin/editor-core/kernel/EK.h"
#include "tavrin/editor-core/views/CustomEditView.h"
#include "tavrin/editor-core/views/PagePlace.h"

namespace tavrin {

class TEditBuffer;
class TEditorLineMarks;
struct IBufferFace;
struct IEditControl;
struct IEditModule;

/// The structure that the structure view shows for a page of source, as a language personality answers it for the
/// page's buffer, offering this as `Service<ISourceStructureProvider>()`; nothing for a language without one.
struct ISourceStructureProvider : virtual IInterface {
    virtual Ref<IInterface> StructureOf(TEditBuffer& buffer) = 0;
};

/// A page that shows a text, with a caret and a scroll position of its own. Make it with NewEditView.
///
/// The text is a buffer's, whose child buffers each get a child page. A page without a buffer is a free agent: it
/// shows a text that belongs to no file.
class TEditView : public TCustomEditView, public IBufferPage {
public:
    /// A free agent shares the text of `shareWith`, or else has its own.
    TEditView(IEditWindow* window, TEditBuffer* buffer, TEditView* parent = nullptr, TEditView* shareWith = nullptr,
              std::string_view defaultEditViewName = {});

    /// The page that owns the engine's view; null for a buffer's master view.
    static TEditView* Of(const TEkView& view) { return static_cast<TEditView*>(view.ViewData); }
    /// The page behind a plug-in's view, or null.
    static TEditView* Of(const Ref<IInterface>& otaView);

    TEditBuffer* GetEditBuffer() const { return FEditBuffer; }
    void SetEditBuffer(TEditBuffer* buffer);
    Ref<IOTAEditView> GetOTAEditView();
    /// A free agent's face for plug-ins, once someone has asked for one (`SourceEditorOf`); else null.
    IBufferFace* OwnFace() const { return FOwnFace.Get(); }
    /// Keeps it until the page leaves its text.
    void AdoptOwnFace(Ref<IBufferFace> face) { FOwnFace = std::move(face); }
    /// Null for a free agent.
    virtual TEditorLineMarks* GetEditorLineMarks();
    virtual int GetZombieHistoryDiffState() { return 0; }
    bool GetPreserveLineEnds() const;
    uint8_t GetSyntaxLang() const;
    int GetCaretOffset() const;

    /// Binds the window's control to this page or to one of its children.
    void SelectView(TEditView& view);
    /// Whether its module has no page but this one and its children.
    bool LastView();
    /// Closes the module with its last page, which may ask about changes.
    void SaveAndClose();

    // What the control reports
    void ViewAssignedToEditor();
    void EditorChanged();
    void EditorUnChanged();
    virtual void EditorCaretLineChange();
    virtual void EditorCaretColChange();

    bool BookmarkGoto(int index);
    /// At the position; with `toggle`, clears it if it is on that line. Answers whether it is set now.
    bool BookmarkRecord(int index, TEdPos position, bool toggle);
    /// At the caret's line.
    void ToggleBreakpoint(bool flag);
    bool IsBreakpointableLine(int line) const;
    /// Answers whether there was help to ask.
    bool ShowTokenTypeHelp(std::string_view token);

    // TCustomEditView
    bool IsFreeAgent() override { return !FEditBuffer; }
    TCustomEditView* GetCurrentEditView() override;
    std::string GetCaption() override;
    std::string GetTabText() override;
    std::string GetFileName() override;
    Ref<IInterface> GetModule() override;
    bool GetIsReadOnly() override;
    bool GetModified() override;
    int GetImageIndex() override;
    int GetOverlayImageIndex() override;
    Ref<IInterface> GetStructureContext() override;
    std::string GetStructureType() override { return "SourceCode.StructureType"; }
    QWidget* GetViewObject() override;
    bool SameEditBuffer(TCustomEditView& other) override;
    std::vector<TViewStatusPanel> GetStatusPanels() override;
    std::vector<TViewTabName> GetViewTabNames() override;
    std::string GetDefaultEditViewName() override { return FDefaultEditViewName; }
    void SelectView(int code) override;
    void DeselectView() override;
    int GetSavedChildIndex() override;
    std::string GetSavedViewIdentifier() override;
    void SaveChildIndexAndViewIdentifier(int index, std::string_view identifier) override;
    void ActivateModule(int index, int code) override;
    void ActivateSource() override;
    /// While marked, the user cannot edit the text, but a writer can.
    void MarkReadOnly() override;
    void ClearReadOnly() override;
    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;
    bool WindowCommand(TWindowCommand command, int parameter) override;
    void FillPopupMenu(TMenu& menu, TPageMenu kind) override;
    /// The line that the last menu of the page was filled for, which tells its actions which line is meant; -1 for a
    /// menu that is not about a line.
    int PopupLine() const { return FPopupLine; }
    TEditView* CloneEditView(IEditWindow& window) override;
    bool Save() override;
    void TryCloseView() override;
    void Close() override;
    void SaveState() override;
    void RestoreState() override;
    void SaveViewState(TCustomIniFile& desktop, std::string_view section) override;
    /// Null when the file is not open, or has a page in the window already.
    static TEditView* LoadViewState(const TCustomIniFile& desktop, std::string_view section, IEditWindow& window);


    TEkView EkView;
    /// The control, while it shows this page.
    TWeak<IEditControl> Editor;

protected:
    ~TEditView() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;
    bool CanInsertInOwner() override;

private:
    // IBufferPage
    TEditView& Page() override { return *this; }
    void SetPageNumber(int number) override { ViewNum = number; }
    void ShowPageName() override;
    void ShowPageInfo() override;
    bool IsShown() const override { return bool(Editor); }
    void RepaintPage(bool full, bool status) override;
    void CancelPageMouseActions() override;
    void KeepPlace() override { SaveState(); }
    void RestorePlace() override { RestoreState(); }
    void PageTextChanged() override;
    void PageActivated() override;
    void ChildBufferAdded(TEditBuffer& child) override;
    void LeaveEndingBuffer() override;

    void JoinBuffer();
    void LeaveBuffer();

    TEditBuffer* FEditBuffer;
    int FPopupLine = -1;
    std::string FDefaultEditViewName;
    TWeak<TEditView> FCurEditView;
    Ref<IOTAEditView> FOTAEditView;
    Ref<IBufferFace> FOwnFace;
    TPagePlace FSavedPlace;
    bool FMarkedReadOnly = false;
};

/// Puts the page's caret and window there, as far as the text allows. A page that a control shows draws its caret and
/// tells its status bar at once, not at the next key.
void MovePage(TEditView& page, const TPagePlace& place);

// A page's child pages: one for each child buffer of its buffer, which the window's view tabs select by their codes.

/// The child page of `page` that shows the buffer, or null.
TEditView* FindChildView(const TEditView& page, const TEditBuffer* buffer);
/// The page that a view tab's code selects: for a child buffer's code, the child page of that buffer if there is one;
/// else the page itself.
TEditView& ViewForCode(TEditView& page, int code);
/// The buffer of the page's top-level page, which keeps the view tab last selected; the page's own when that is no
/// page of a text.
TEditBuffer* TopLevelBuffer(TEditView& page);

/// What the pages tell, which editor-core offers as `Service<IEditViewEvents>()` while it exists.
struct IEditViewEvents : virtual IInterface {
    TEvent<TEditView&> EvEditorViewActivated, EvEditorViewModified;
    /// A window became active with this page.
    TEvent<TEditView&> EvPageActivated;
    /// A page of a buffer was made, or is about to be freed.
    TEvent<TEditView&, TOperation> EvViewNotification;
};
/// Sends the event of the service; before start-up nobody hears it.
void SendEditViewEvent(TEvent<TEditView&> IEditViewEvents::* event, TEditView& view);
/// Offers IEditViewEvents, and lets desktops open the pages that they list. After the buffers' start-up.
void InitEditViews();
void DoneEditViews();

/// The page of the buffer in the first window that has one, else its first page. Without a buffer, the page that the
/// top window shows, if that is a text.
TEditView* FindTopEditView(const TEditBuffer* buffer = nullptr);
/// The window of that page. Without a buffer, the top window.
IEditWindow* FindEditWindow(const TEditBuffer* buffer = nullptr);

/// Repaints every control that shows that text.
void RefreshEditors(TEkView& view);

/// Makes the face that plug-ins see of a page. The editor offers it at start-up, through `Service<IEditViewFaces>()`;
/// until then a page shows plug-ins none.
struct IEditViewFaces : virtual IInterface {
    virtual Ref<IOTAEditView> NewEditViewFace(TEditView& view) = 0;
};

}  // namespace tavrin
