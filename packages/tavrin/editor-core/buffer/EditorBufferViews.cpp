#include "tavrin/editor-core/buffer/BufferFace.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/marks/EditorDebugger.h"
#include "tavrin/editor-core/views/EditControlIntf.h"
#include "tavrin/editor-core/views/EditView.h"
#include "plugin-api/PaletteAPI.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"

namespace tavrin {
namespace {

/// Copied, since what a control or a window does may reorder or close the pages.
std::vector<TWeak<TEditView>> Snapshot(const std::vector<TEditView*>& views) {
    return {views.begin(), views.end()};
}

void ForEachControl(const std::vector<TEditView*>& views, const std::function<void(IEditControl&)>& visit) {
    for (const auto& view : Snapshot(views))
        if (view && view->Editor)
            visit(*view->Editor);
}

void ForEachInWindow(const std::vector<TEditView*>& views, void (IEditWindow::*update)(TCustomEditView&)) {
    for (const auto& view : Snapshot(views))
        if (view && view->GetOwner() && !view->IsDestroying())
            (view->GetOwner()->*update)(*view);
}

}  // namespace

void TEditBuffer::InsertView(TEditView& view) {
    FViews.push_back(&view);
    UpdateViewNumbers();
}

void TEditBuffer::RemoveView(TEditView& view) {
    std::erase(FViews, &view);
    UpdateViewNumbers();
}

void TEditBuffer::UpdateViewNumbers() {
    for (int number = 0; TEditView * view : FViews)
        view->ViewNum = FViews.size() > 1 ? ++number : 0;
    ForEachInWindow(FViews, &IEditWindow::UpdateNames);
}

void TEditBuffer::ViewActivated(TEditView& view, bool force) {
    const auto place = std::ranges::find(FViews, &view);
    if (place == FViews.end() || (place == FViews.begin() && !force))
        return;
    std::rotate(FViews.begin(), place, place + 1);
    if (FFace)
        FFace->ViewActivated(view);
    if (view.GetOwner())
        SendEditViewEvent(&IEditViewEvents::EvEditorViewActivated, view);
}

void TEditBuffer::CreateChildViews(TEditView& parent) {
    for (TEditBuffer* child : FChildren)
        if (!parent.FindChildView(child))
            NewEditView<TEditView>(parent.GetOwner(), child, &parent);
}

void TEditBuffer::HideViews() {
    while (!FViews.empty()) {
        TEditView& last = *FViews.back();
        if (last.IsDestroying())
            last.SetEditBuffer(nullptr);
        else
            last.Free();
    }
}

bool TEditBuffer::AnyViewsVisible() const {
    return std::ranges::any_of(FViews, [](const TEditView* view) { return bool(view->Editor); });
}

void TEditBuffer::UpdateViews(bool full) {
    ForEachControl(FViews, [&](IEditControl& control) {
        if (full)
            control.RefreshAll();
        else
            control.EdRefresh(false);
        control.UpdateStatus();
    });
}

void TEditBuffer::RefreshViews() {
    ForEachControl(FViews, [](IEditControl& control) { control.EdRefresh(false); });
}

void TEditBuffer::CancelViewMouseActions() {
    ForEachControl(FViews, &IEditControl::CancelMouseActions);
}

void TEditBuffer::UpdateEditorViews() {
    for (const auto& view : Snapshot(FViews))
        if (view && view->GetOwner() && view->GetOwner()->SelectedPage() == &view->TopLevelView())
            view->GetOwner()->UpdateViewInfo(view->TopLevelView());
}

TEditView* TEditBuffer::OpenNewView(std::string_view viewIdentifier) {
    if (FOwner)
        return FOwner->ViewToShow(FFileName)->FindChildView(this);
    if (EditorDebugger && EditorDebugger->GetCurrentProcess() && EditorDebugger->GetReadOnlyOnRun())
        LockForDebugging(true);
    IEditWindow* window = EditWindows ? &EditWindows->NeedTopWindow() : nullptr;
    auto* view = NewEditView<TEditView>(window, this, nullptr, nullptr, viewIdentifier);
    if (window)
        window->Raise(TWindowRaise::Show);
    return view;
}

/// Its top page, opened if need be, and selected in its window.
TEditView* TEditBuffer::ViewToShow(std::string_view viewIdentifier) {
    const TPaletteUpdate paletteUpdate;
    TEditView* view = FindTopEditView(this);
    if (!view)
        view = OpenNewView(viewIdentifier);
    if (IEditWindow* window = view->GetOwner())
        window->SelectEditView(*view, viewIdentifier);
    return view;
}

void TEditBuffer::ShowEditor(bool activate, std::string_view viewIdentifier) {
    if (IEditWindow* window = ViewToShow(viewIdentifier)->GetOwner())
        window->Raise(activate ? TWindowRaise::Activate : TWindowRaise::Show);
}

void TEditBuffer::ShowText(int topOffset, int offset, int columns) {
    TEditView& view = *ViewToShow();
    if (IEditWindow* window = view.GetOwner())
        window->Raise(TWindowRaise::Show);
    if (offset < 0)
        return;
    if (view.Editor)
        return view.Editor->ShowText(topOffset, offset, columns);
    TCharPos place = ConvertPosToCharPos(view.EkView, offset);
    place.Index += columns;
    GotoCharPos(view.EkView, place, true);
    view.EkView.WinTopLine = ConvertPosToCharPos(view.EkView, topOffset < 0 ? offset : topOffset).LineNum;
}

void TEditBuffer::ShowLineCol(int line, int column, TShowModes mode, QWidget* form) {
    TEditView& view = *ViewToShow();
    if (mode.Has(smOpenedDuringDebugging))
        view.SetOpenedDuringDebug(true);
    if (IEditWindow* window = view.GetOwner(); window && mode.Has(smBehind))
        window->ShowBehind(form);
    else if (window)
        window->Raise(mode.Has(smNoFocus) ? TWindowRaise::Show : TWindowRaise::Activate);

    if (mode.Has(smFrozenLine))
        line = FEkView.Editor->FrozenToReal(line);
    // Going beyond the last line would add one to the text.
    const TCharPos place{std::max(column - 1, 0), std::clamp(line, 1, FEkView.Editor->LastLine())};
    if (view.Editor)
        return view.Editor->ShowLineCol(place.LineNum, place.Index + 1, mode - smFrozenLine);
    GotoCharPos(view.EkView, place, true);
    view.EkView.WinTopLine = place.LineNum;
}

}  // namespace tavrin
