/*
 * Ties an engine view to a buffer and to the window's edit control. Construction attaches the page
 * to the buffer's text, makes child pages for its child buffers and then enters the window;
 * destruction runs the other way. A page without a buffer is a free agent with text of its own or
 * shared with another page. The control's reports pass through the page to the buffer, and the
 * buffer's notices pass through it to the control, window and listeners. The view tab last
 * selected is kept in the top-level buffer, so its pages share it.
 */
#include "plugin-api/Services.h"
#include "tavrin/editor-core/views/EditView.h"

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "edit-engine/Queries.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/BufferFace.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditControlIntf.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/ui/ProjectImages.h"

namespace tavrin {

namespace {

// Saved desktops refer to the class by this name, so another name would leave their sections
// without a loader.
constexpr std::string_view EditViewClassName = "TEditView";

TEventsSlot<IEditViewEvents> ViewEvents;

/// A free agent shares the text of `shareWith`, or else has its own.
void InitFreeAgent(TEkView& view, TEditView* shareWith) {
    if (shareWith)
        return view.Attach(shareWith->EkView);
    NewEditor(view);
    TEnvironmentOptions& options = EnvironmentOptions();
    // The file type is chosen before the modes, margin and tabs are read from the same options
    // object.
    options.MoveToOptionsForFileType(ColorSampleFileName);
    TEditorBuffer& text = *view.Editor;
    text.EdModes = options.GetEditorModes() | TEdMode::BlockHidden;
    text.PairTable.assign(PairTableP().begin(), PairTableP().end());
    text.RightMargin = options.RightMargin.Value();
    SetTabRack(view, options.GetTabRack());
}

/// A page of a buffer was made, or is about to be freed.
void NotifyView(TEditView& page, TOperation operation) {
    // Needs a page with a buffer, as the face is asked of it; both callers check this first.
    ViewEvents.Send(&IEditViewEvents::EvViewNotification, page, operation);
    if (IBufferFace* face = page.GetEditBuffer()->Face())
        face->ViewNotification(page, operation);
}

/// The window takes the page in, at its sub-view of that identifier.
void InsertInto(TEditView& page, IEditWindow& window, std::string_view viewIdentifier) {
    // The page and its children know their window before the window starts to work with the page.
    page.SetOwner(&window);
    window.InsertView(page, viewIdentifier);
}

}  // namespace

void SendEditViewEvent(TEvent<TEditView&> IEditViewEvents::* event, TEditView& view) {
    ViewEvents.Send(event, view);
}

void InitEditViews() {
    ViewEvents.Add();
    EditViewManager().RegisterEditView(EditViewClassName, TEditView::LoadViewState);
}

void DoneEditViews() {
    EditViewManager().UnregisterEditView(EditViewClassName);
    ViewEvents.Remove();
}

// Life

TEditView::TEditView(IEditWindow* window, TEditBuffer* buffer, TEditView* parent, TEditView* shareWith,
                     std::string_view defaultEditViewName)
    : TCustomEditView(window, parent), FEditBuffer(buffer), FDefaultEditViewName(defaultEditViewName) {
    EkView.ViewData = this;
    // A page with a buffer gets its text only in AfterConstruction, because joining hands the
    // finished object to the buffer and creates child pages under it.
    if (!buffer)
        InitFreeAgent(EkView, shareWith);
}

TEditView::~TEditView() = default;

void TEditView::AfterConstruction() {
    if (FEditBuffer) {
        // Text and child pages are in place before listeners hear of the page and before the base
        // class gives it a tab.
        JoinBuffer();
        NotifyView(*this, TOperation::Insert);
    }
    TCustomEditView::AfterConstruction();
}

void TEditView::BeforeDestruction() {
    // Listeners are told while the page still has its buffer and text. The window, the children
    // and the control then let go of it, and the text is left last.
    if (FEditBuffer)
        Guarded([&] { NotifyView(*this, TOperation::Remove); });
    TCustomEditView::BeforeDestruction();
    if (Editor)
        Guarded([&] { Editor->SetEditView(nullptr); });
    LeaveBuffer();
}

bool TEditView::CanInsertInOwner() {
    // Only the page of a top-level buffer gets a file tab. Pages of child buffers and free agents
    // are shown by other means.
    return TCustomEditView::CanInsertInOwner() && FEditBuffer && !FEditBuffer->Owner();
}

void TEditView::JoinBuffer() {
    EkView.Attach(FEditBuffer->GetEkView());
    FEditBuffer->InsertView(*this);
    // Covers the children that the buffer already has; later ones arrive through ChildBufferAdded.
    for (TEditBuffer* child : FEditBuffer->Children())
        ChildBufferAdded(*child);
}

/// Leaves the page without any text.
void TEditView::LeaveBuffer() {
    // Must come before the detach, since the lock weight is given back to the text that the page
    // is still attached to.
    ClearReadOnly();
    // The field is emptied before Close, so a call back into the page finds no face to close
    // again.
    if (FOwnFace)
        std::exchange(FOwnFace, {})->Close();
    {
        // The engine's lock is held for the detach alone and released before the buffer is called.
        const std::scoped_lock engine(EkCriticalSection);
        EkView.Detach();
    }
    // FEditBuffer is already null while RemoveView runs, so the buffer can't be left twice.
    if (FEditBuffer)
        std::exchange(FEditBuffer, nullptr)->RemoveView(*this);
}

// What its buffer tells it

void TEditView::ShowPageName() {
    if (GetOwner() && !IsDestroying())
        GetOwner()->UpdateNames(*this);
}

void TEditView::ShowPageInfo() {
    // The window shows details of the selected top-level page, so a child reports on behalf of its
    // parent and pages in the background stay silent.
    if (GetOwner() && GetOwner()->SelectedPage() == &TopLevelView())
        GetOwner()->UpdateViewInfo(TopLevelView());
}

void TEditView::RepaintPage(bool full, bool status) {
    if (!Editor)
        return;
    if (full)
        Editor->RefreshAll();
    else
        Editor->EdRefresh(false);
    if (status)
        Editor->UpdateStatus();
}

void TEditView::CancelPageMouseActions() {
    if (Editor)
        Editor->CancelMouseActions();
}

void TEditView::PageTextChanged() {
    if (GetOwner())
        SendEditViewEvent(&IEditViewEvents::EvEditorViewModified, *this);
}

void TEditView::PageActivated() {
    if (IBufferFace* face = FEditBuffer->Face())
        face->ViewActivated(*this);
    if (GetOwner())
        SendEditViewEvent(&IEditViewEvents::EvEditorViewActivated, *this);
}

void TEditView::ChildBufferAdded(TEditBuffer& child) {
    // The check keeps one page per child buffer. The result can be dropped because the new page
    // enters this page's list of children, which frees it later.
    if (!FindChildView(*this, &child))
        NewEditView<TEditView>(GetOwner(), &child, this);
}

void TEditView::LeaveEndingBuffer() {
    // Free does nothing once destruction has begun, so such a page is cut loose from the ending
    // buffer instead and gets an empty buffer pointer.
    if (IsDestroying())
        SetEditBuffer(nullptr);
    else
        Free();
}

void TEditView::SetEditBuffer(TEditBuffer* buffer) {
    if (buffer == FEditBuffer)
        return;
    // Unbinding clears Editor, so the control is remembered here to be bound again below. The
    // reference is weak in case the control goes away in between.
    const TWeak<IEditControl> control = Editor;
    if (control)
        control->SetEditView(nullptr);
    // The children show child buffers of the old buffer; JoinBuffer makes those for the new one.
    ClearChildViews();
    LeaveBuffer();
    FEditBuffer = buffer;
    if (buffer)
        JoinBuffer();
    else
        InitFreeAgent(EkView, nullptr);
    // The control is still unbound, so this moves only the engine view and repaints nothing.
    MovePage(*this, {});
    if (IsDestroying())
        return;
    if (control)
        control->SetEditView(this);
    if (buffer)
        buffer->UpdateEditorViews();
}

TEditView* TEditView::CloneEditView(IEditWindow& window) {
    // A child can't stand alone in a window, so the whole parent page is cloned with its children.
    if (auto* parent = dynamic_cast<TEditView*>(GetViewOwner()))
        return parent->CloneEditView(window);
    // Made without a window so that no tab appears before the places are copied. Its child pages
    // exist on return, which is why the lookup in the clone below is dereferenced unchecked.
    // Sharing with this page matters only when there is no buffer.
    auto* clone = NewEditView<TEditView>(nullptr, FEditBuffer, nullptr, this, FDefaultEditViewName);
    const auto copyPlace = [](const TEditView& from, TEditView& to) { MovePage(to, PlaceOf(from.EkView)); };
    copyPlace(*this, *clone);
    if (FEditBuffer)
        for (const TEditBuffer* child : FEditBuffer->Children())
            if (const TEditView* original = FindChildView(*this, child))
                copyPlace(*original, *FindChildView(*clone, child));
    InsertInto(*clone, window, FDefaultEditViewName);
    return clone;
}

// What it shows

TEditView* TEditView::Of(const Ref<IInterface>& otaView) {
    const auto implementation = Supports<IImplementation>(otaView);
    return implementation ? dynamic_cast<TEditView*>(implementation->GetInstance()) : nullptr;
}

Ref<IOTAEditView> TEditView::GetOTAEditView() {
    // The face is made on first request and kept. While the service is absent, null is returned
    // and the next call tries again.
    if (!FOTAEditView)
        if (const auto faces = Service<IEditViewFaces>())
            FOTAEditView = faces->NewEditViewFace(*this);
    return FOTAEditView;
}

bool TEditView::GetPreserveLineEnds() const {
    return !FEditBuffer || FEditBuffer->PreserveLineEnds;
}

uint8_t TEditView::GetSyntaxLang() const {
    return FEditBuffer ? FEditBuffer->GetSyntaxLang() : DefaultSyntaxLang;
}

int TEditView::GetCaretOffset() const {
    return static_cast<int>(EkView.Editor->Text().OffsetOf(queries::Caret(EkView)));
}

std::string TEditView::GetCaption() {
    if (!FEditBuffer)
        return "Custom view...";
    const bool fullPath = EnvironmentOptions().EditorOptionsShowFullPath.Value();
    const std::string title = fullPath ? FEditBuffer->FileName() : FEditBuffer->GetModuleTitle();
    // A title "Main" becomes "Main:2" on the second page of its buffer, and stays "Main" when
    // ViewNum is 0.
    return ViewNum > 0 ? Format("%s:%d", title, ViewNum) : title;
}

std::string TEditView::GetTabText() {
    return FEditBuffer ? FEditBuffer->GetTabName() : "";
}

std::string TEditView::GetFileName() {
    return FEditBuffer ? FEditBuffer->FileName() : "";
}

Ref<IInterface> TEditView::GetModule() {
    return FEditBuffer ? FEditBuffer->Module() : nullptr;
}

Ref<IInterface> TEditView::GetStructureContext() {
    const auto provider = FEditBuffer ? Service<ISourceStructureProvider>() : nullptr;
    return provider ? provider->StructureOf(*FEditBuffer) : nullptr;
}

bool TEditView::GetIsReadOnly() {
    return FEditBuffer && FEditBuffer->GetReadOnly();
}

bool TEditView::GetModified() {
    // A module's answer replaces the buffer's own, which counts only when there is no module.
    if (const Ref<IEditModule> module = FEditBuffer ? FEditBuffer->Module() : nullptr)
        return module->GetIsModified();
    return FEditBuffer && FEditBuffer->GetIsModified();
}

int TEditView::GetImageIndex() {
    const Ref<IEditModule> module = FEditBuffer ? FEditBuffer->Module() : nullptr;
    const int index = module ? module->GetImageIndex(FEditBuffer) : -1;
    // A module may have no image of its own and answer with a negative index; the file name then
    // decides.
    return index >= 0 ? index : GetDefaultImageIndex(GetFileName());
}

int TEditView::GetOverlayImageIndex() {
    // The debugging overlay hides the read-only one when both apply.
    return OpenedDuringDebug() ? OpenedDuringDebugOverlay : GetIsReadOnly() ? ReadOnlyOverlay : -1;
}

QWidget* TEditView::GetViewObject() {
    return GetOwner() ? GetOwner()->GetEditControl().Widget() : nullptr;
}

bool TEditView::SameEditBuffer(TCustomEditView& other) {
    const auto* text = dynamic_cast<TEditView*>(&other);
    return text && text->EkView.Editor == EkView.Editor;
}

std::vector<TViewStatusPanel> TEditView::GetStatusPanels() {
    return {{.Width = 60, .Control = "RecordToolBar"}, {.Width = 85, .Centered = true}, {.Width = 75}, {.Width = 75}};
}

void TEditView::MarkReadOnly() {
    // The count belongs to the text, which other pages may share, so the flag makes this page
    // subtract its weight once however often it is marked. ClearReadOnly adds the same weight
    // back.
    if (!std::exchange(FMarkedReadOnly, true))
        EkView.Editor->LockRefCount -= TEditBuffer::ReadOnlyPageWeight;
}

void TEditView::ClearReadOnly() {
    if (std::exchange(FMarkedReadOnly, false) && EkView.Editor)
        EkView.Editor->LockRefCount += TEditBuffer::ReadOnlyPageWeight;
}

// View tabs

TCustomEditView* TEditView::GetCurrentEditView() {
    // The remembered page counts only while it is still a child of this one. If it was freed,
    // moved away or is this page itself, the page answers for itself.
    return FCurEditView && FCurEditView->GetViewOwner() == this ? FCurEditView.Get() : this;
}

std::vector<TViewTabName> TEditView::GetViewTabNames() {
    const TEditBuffer* buffer = TopLevelBuffer(*this);
    if (!buffer || buffer->Children().empty())
        return TCustomEditView::GetViewTabNames();
    std::vector<TViewTabName> names{{ExtractFileName(buffer->FileName()), 0}};
    // With two children the codes are 0 for the page, then -1 and -2.
    for (int index = 0; const TEditBuffer* child : buffer->Children())
        names.push_back({ExtractFileName(child->FileName()), ChildViewCode(index++)});
    return names;
}

void TEditView::SelectView(int code) {
    SelectView(ViewForCode(*this, code));
}

void TEditView::SelectView(TEditView& view) {
    // The choice is stored in the top-level page even without a window, so GetCurrentEditView
    // works there too.
    if (auto* top = dynamic_cast<TEditView*>(&TopLevelView()))
        top->FCurEditView = &view;
    if (!GetOwner())
        return;
    IEditControl& control = GetOwner()->GetEditControl();
    // Binding the same page again is skipped, but focus tracking and the status are still brought
    // up to date.
    if (control.GetEditView() != &view)
        control.SetEditView(&view);
    GetOwner()->SetActiveEditorControl(control.Widget());
    control.UpdateStatus();
}

void TEditView::DeselectView() {
    TCustomEditView::DeselectView();
    // The control is released from the page that shows, which may be a child, not from this page
    // by default.
    if (auto* current = dynamic_cast<TEditView*>(GetCurrentEditView()); current && current->Editor)
        current->Editor->SetEditView(nullptr);
}

int TEditView::GetSavedChildIndex() {
    const TEditBuffer* buffer = TopLevelBuffer(*this);
    if (!buffer)
        return 0;
    // A real index wins. The special value means that only the identifier is known, which the
    // window must translate; without a window or a match, the first tab is taken.
    if (buffer->SavedChildIndex != ViewSavedByIdentifier)
        return buffer->SavedChildIndex;
    return GetOwner() ? GetOwner()->ViewIdentifierToIndex(buffer->SavedViewIdentifier).value_or(0) : 0;
}

std::string TEditView::GetSavedViewIdentifier() {
    const TEditBuffer* buffer = TopLevelBuffer(*this);
    return buffer ? buffer->SavedViewIdentifier : "";
}

void TEditView::SaveChildIndexAndViewIdentifier(int index, std::string_view identifier) {
    if (TEditBuffer* buffer = TopLevelBuffer(*this)) {
        buffer->SavedChildIndex = index;
        buffer->SavedViewIdentifier = identifier;
    }
}

void TEditView::ActivateModule(int index, int code) {
    // Index 2 with code -2 finds the second child, as ChildViewCode(-2) is 1. A later tab with a
    // code of 0 or more belongs to the page itself but isn't its text, so the source isn't
    // activated for it.
    TEditView& view = index > 0 ? ViewForCode(*this, code) : *this;
    const bool showsText = index == 0 || code < 0;
    if (view.FEditBuffer && showsText)
        view.FEditBuffer->ActivateSource();
    if (view.FEditBuffer)
        view.FEditBuffer->ViewActivated(view, true);
    SendEditViewEvent(&IEditViewEvents::EvPageActivated, view);
}

void TEditView::ActivateSource() {
    if (TCustomEditView* current = GetCurrentEditView(); current != this)
        current->ActivateSource();
    else if (FEditBuffer)
        FEditBuffer->ActivateSource();
}

// What the control reports

void TEditView::ViewAssignedToEditor() {
    if (!FEditBuffer)
        return;
    FEditBuffer->ViewActivated(*this, false);
    FEditBuffer->DebugMarks().SetBreakpointables();
}

void TEditView::EditorChanged() {
    // Editing turns a page that debugging had opened into an ordinary one, which also removes its
    // overlay.
    SetOpenedDuringDebug(false);
    if (FEditBuffer)
        FEditBuffer->TextChanged();
}

void TEditView::EditorUnChanged() {
    if (FEditBuffer)
        FEditBuffer->TextRestored();
}

void TEditView::EditorCaretLineChange() {
    if (FEditBuffer)
        FEditBuffer->EvCaretLineChange.Send(*this);
}

void TEditView::EditorCaretColChange() {
    if (FEditBuffer)
        FEditBuffer->EvCaretColChange.Send(*this);
}

// Its place in the text

void MovePage(TEditView& page, const TPagePlace& place) {
    MoveViewTo(page.EkView, place);
    // One control serves many pages in turn, so it is refreshed only if it shows this page now.
    if (page.Editor && page.Editor->GetEditView() == &page) {
        page.Editor->EdRefresh(false);
        page.Editor->UpdateStatus();
    }
}

void TEditView::SaveState() {
    // There is a single slot: a second SaveState before RestoreState overwrites the first place.
    FSavedPlace = PlaceOf(EkView);
}

void TEditView::RestoreState() {
    MovePage(*this, FSavedPlace);
}

void TEditView::SaveViewState(TCustomIniFile& desktop, std::string_view section) {
    if (!FEditBuffer)
        return;
    // The keys written here are those that LoadViewState reads, so both have to change together. A
    // free agent writes nothing, as no file name could find its text again.
    desktop.WriteString(section, "Module", FEditBuffer->FileName());
    WritePagePlace(desktop, section, PlaceOf(EkView));
    if (EnvironmentOptions().EnableElisions.Value())
        desktop.WriteString(section, "Elisions", PrintElisions(EkView));
    desktop.WriteString(section, "Bookmarks", PrintBookmarks(EkView));
    desktop.WriteString(section, "EditViewName", GetSavedViewIdentifier());
}

TEditView* TEditView::LoadViewState(const TCustomIniFile& desktop, std::string_view section, IEditWindow& window) {
    TEditBuffer* buffer = FindEditBuffer(desktop.ReadString(section, "Module"));
    // A section that names a child's file restores the owner's page, which brings the child pages
    // along.
    if (buffer && buffer->Owner())
        buffer = buffer->Owner();
    // Nothing is made when the buffer isn't open or already has a page in this window, so loading
    // a section twice adds no second tab.
    if (!buffer || std::ranges::count(buffer->Views(), &window, &TEditView::GetOwner) > 0)
        return nullptr;
    // Elisions, bookmarks and place are restored before the window takes the page in, so it first
    // appears in its saved state.
    auto* view = NewEditView<TEditView>(nullptr, buffer);
    if (EnvironmentOptions().EnableElisions.Value())
        InsertSavedElisions(view->EkView, desktop.ReadString(section, "Elisions"));
    InsertSavedBookmarks(view->EkView, desktop.ReadString(section, "Bookmarks"));
    MovePage(*view, ReadPagePlace(desktop, section));
    InsertInto(*view, window, desktop.ReadString(section, "EditViewName"));
    return view;
}

// Finding and refreshing pages

TEditView* FindTopEditView(const TEditBuffer* buffer) {
    const std::vector<IEditWindow*> windows = EditWindows ? EditWindows->Windows() : std::vector<IEditWindow*>{};
    // Null asks for what the first window shows now, which may be a child page, or null if that
    // isn't a text page.
    if (!buffer) {
        TCustomEditView* page = windows.empty() ? nullptr : windows.front()->SelectedPage();
        return page ? dynamic_cast<TEditView*>(page->GetCurrentEditView()) : nullptr;
    }
    const auto& views = buffer->Views();
    // The order of the windows decides, not the order in which the pages were made. A page outside
    // these windows is returned only as a last resort.
    for (IEditWindow* window : windows)
        if (const auto found = std::ranges::find(views, window, &TEditView::GetOwner); found != views.end())
            return *found;
    return views.empty() ? nullptr : views.front();
}

IEditWindow* FindEditWindow(const TEditBuffer* buffer) {
    // Without a buffer, the first window is returned even if it has no page.
    if (!buffer)
        return EditWindows && !EditWindows->Windows().empty() ? EditWindows->Windows().front() : nullptr;
    const TEditView* view = FindTopEditView(buffer);
    return view ? view->GetOwner() : nullptr;
}

void RefreshEditors(TEkView& view) {
    // The ring links the views of one text, so all its pages are reached; those without a control
    // have nothing to repaint.
    view.ForEachInRing([](TEkView& each) {
        if (const TEditView* page = TEditView::Of(each); page && page->Editor)
            page->Editor->RefreshAll();
    });
}

}  // namespace tavrin
