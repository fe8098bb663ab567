#include <QStackedWidget>

#include "base/Format.h"
#include "base/Scope.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tavrin/editor/window/FileTabs.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "ui/Menus.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"

namespace tavrin {

// Sub-views

void TEditWindow::RegisterEditorView(const Ref<INTACustomEditorSubView>& subView) {
    FSubViews.Add(subView);
    if (FSelectedPage)
        UpdateViewInfo(*FSelectedPage);
}

void TEditWindow::UnregisterEditorView(const Ref<INTACustomEditorSubView>& subView) {
    const std::optional<TEditorView> removed = FSubViews.Remove(subView);
    if (!removed)
        return;
    const std::unique_ptr<QWidget> frame(removed->Frame);
    if (FSelectedPage)
        UpdateViewInfo(*FSelectedPage);
    else
        UpdateViewBarTabNames();
}

Ref<INTACustomEditorSubView> TEditWindow::ViewIndexToEditorView(int index) const {
    return ViewTabAt(index).SubView;
}

QWidget* TEditWindow::ViewIndexToFrame(int index) const {
    return ViewTabAt(index).Frame;
}

QWidget* TEditWindow::ViewObjectOf(const TEditorView& view) const {
    return view.Frame || !FSelectedPage ? view.Frame.data() : FSelectedPage->GetViewObject();
}

bool TEditWindow::CanCloneView(TCustomEditView& page) const {
    const Ref<IInterface> module = page.TopLevelView().GetModule();
    return page.GetCanCloneView() && FSubViews.CanClone(module);
}

void TEditWindow::NotifyViewClosed() {
    for (const TViewTab& tab : std::vector(FViewTabs))
        if (tab.SubView)
            tab.SubView->ViewClosed(CurrentModule(), ViewObjectOf(tab));
}

// The list of view tabs

TEditWindow::TViewTab TEditWindow::ViewTabAt(int index) const {
    return index >= 0 && index < std::ssize(FViewTabs) ? FViewTabs[index] : TViewTab();
}

void TEditWindow::UpdateViewBarTabNames() {
    FViewTabs.clear();
    if (!FSelectedPage)
        return UpdateViewBar();
    for (const auto& [text, code] : FSelectedPage->GetViewTabNames())
        FViewTabs.push_back({{}, text, code});
    const Ref<IInterface> module = CurrentModule();
    for (int number = 0; const TEditorView& view : std::vector(FSubViews.All())) {
        if (view.SubView->Handles(module))
            FViewTabs.push_back({view, view.SubView->GetCaption(), number});
        ++number;
    }
}

void TEditWindow::UpdateViewBar() {
    TTabSet& bar = *FStatusBar->ViewBar;
    const QSignalBlocker quiet(bar);
    while (bar.Count() > ViewTabCount())
        bar.DeleteTab(bar.Count() - 1);
    for (int index = 0; index < ViewTabCount(); ++index) {
        const std::string caption = EscapeHotkeys(FViewTabs[index].Text);
        if (index < bar.Count())
            bar.SetCaption(index, caption);
        else
            bar.AddTab(caption);
    }
    bar.SetTabIndex(FViewIndex);
    bar.setVisible(ViewTabCount() > (FSubViews.Count() == 0 ? 1 : 0));
}

void TEditWindow::UpdateViewInfo(TCustomEditView& page) {
    if (FSelectedPage != &page.TopLevelView())
        return;
    const TViewTab shown = ViewTabAt(FViewIndex);
    UpdateViewBarTabNames();
    const auto same = std::ranges::find_if(FViewTabs, [&](const TViewTab& tab) {
        return tab.SubView == shown.SubView && (tab.SubView || tab.Code == shown.Code);
    });
    const bool stays = same != FViewTabs.end();
    FViewIndex = stays ? static_cast<int>(same - FViewTabs.begin()) : 0;
    // A child that went leaves its code to the next one, which has to be shown anew.
    if (FSelectingView || (stays && (shown.Code >= 0 || same->Text == shown.Text)))
        return UpdateViewBar();
    HideView(shown);
    ShowView();
}

std::string TEditWindow::ViewIndexToViewIdentifier(int index) {
    if (index < 0 || index >= ViewTabCount() || !FSelectedPage)
        return {};
    const TViewTab& tab = FViewTabs[index];
    if (tab.SubView)
        return tab.SubView->GetViewIdentifier();
    if (tab.Code >= 0)
        return FSelectedPage->GetFileName();
    const auto& children = FSelectedPage->ChildViews();
    return ChildViewCode(tab.Code) < std::ssize(children) ? children[ChildViewCode(tab.Code)]->GetFileName() : "";
}

std::optional<int> TEditWindow::ViewIdentifierToIndex(std::string_view identifier) {
    for (int index = 0; !identifier.empty() && index < ViewTabCount(); ++index) {
        // The page's own tabs are named by their files, whose names compare exactly.
        const std::string own = ViewIndexToViewIdentifier(index);
        if (FViewTabs[index].SubView ? SameText(own, identifier) : own == identifier)
            return index;
    }
    return {};
}

void TEditWindow::SaveCurrentViewTab() {
    if (FSelectedPage && FViewIndex >= 0)
        FSelectedPage->SaveChildIndexAndViewIdentifier(FViewIndex, ActiveViewIdentifier());
}

Ref<IInterface> TEditWindow::GetStructureContext(int viewIndex) {
    if (!FSelectedPage || viewIndex < 0 || viewIndex >= ViewTabCount())
        return {};
    const TViewTab tab = ViewTabAt(viewIndex);
    if (const auto structure = Supports<IOTACustomEditorSubViewStructure>(tab.SubView))
        return structure->GetStructureContext(CurrentModule(), tab.Frame);
    return tab.SubView ? nullptr : GetCurrentEditView()->GetStructureContext();
}

std::string TEditWindow::GetStructureType(int viewIndex) {
    if (!FSelectedPage || viewIndex < 0 || viewIndex >= ViewTabCount())
        return {};
    const TViewTab tab = ViewTabAt(viewIndex);
    if (const auto structure = Supports<IOTACustomEditorSubViewStructure>(tab.SubView))
        return structure->GetStructureType(CurrentModule(), tab.Frame);
    return tab.SubView ? "" : GetCurrentEditView()->GetStructureType();
}

// Showing one

void TEditWindow::CycleViews(int step) {
    if (ViewTabCount() > 0)
        SelectViewTab((FViewIndex + step + ViewTabCount()) % ViewTabCount());
}

void TEditWindow::SelectViewTab(int index) {
    if (FSelectedPage && !FSelectingView && index != FViewIndex && index >= 0 && index < ViewTabCount())
        SwitchViews(index);
}

void TEditWindow::SwitchViews(int index) {
    // A sub-view may refuse to be left, by throwing; the bar then goes back.
    TFinally syncBar([this] { UpdateViewBar(); });
    SearchPanelClose();
    const TViewTab old = ViewTabAt(FViewIndex);
    if (old.SubView)
        old.SubView->Hide(CurrentModule(), ViewObjectOf(old));
    FViewIndex = index;
    TFinally hideOld([&] { HideView(old); });
    ShowView();
}

void TEditWindow::ShowView() {
    if (!FSelectedPage)
        return;
    const TViewTab tab = ViewTabAt(FViewIndex);
    TScopedTimer timer(Format("TEditView.ShowView: %s - %s", FSelectedPage->GetCaption(), tab.Text), "IDE Operation");
    {
        TScopedValue selecting(FSelectingView, true);
        UpdateViewBar();
        ConfigureStatusBar(FSelectedPage.Get());
        if (tab.SubView)
            ShowSubView(tab);
        else
            FSelectedPage->SelectView(tab.Code);
        FocusCurrentEditor();
    }
    Announce(tab.Frame);
}

void TEditWindow::ShowSubView(const TViewTab& tab) {
    const Ref<IInterface> context = CurrentModule();
    QWidget* view = ViewObjectOf(tab);
    tab.SubView->Display(context, view);
    const auto editSubView = tab.Frame ? nullptr : Supports<INTACustomEditorEditSubView>(tab.SubView);
    if (TCustomEditView* editView = editSubView ? editSubView->GetEditView(context, view) : nullptr) {
        editView->SetViewOwner(FSelectedPage.Get());
        if (editSubView->GetIsReadOnly())
            editView->MarkReadOnly();
        editView->SelectView(0);
    }
    if (view)
        ShowInEditorPanel(view);
}

void TEditWindow::Announce(bool showsFrame) {
    // Only the top window says which module the user works on.
    if (FHasFocus || FindTopEditWindow() == this) {
        if (FSelectedPage && !showsFrame)
            FSelectedPage->ActivateSource();
        if (FindTopEditWindow() == this)
            ActivateModule();
        else if (isActiveWindow())
            WindowActivate(false);
    }
    FFileTabs->Refresh(CurEditView());
    if (auto palette = Service<IOTAPaletteServices>())
        palette->Modified();
    EditWindowEvents.SwitchViews.Send(showsFrame ? nullptr : FSelectedPage.Get());
    EditWindowEvents.ViewsChanged.Send(*this, CurEditView(), FViewIndex);
}

void TEditWindow::HideView(const TViewTab& tab) {
    if (!tab.SubView)
        return;
    QWidget* view = ViewObjectOf(tab);
    const auto editSubView = tab.Frame ? nullptr : Supports<INTACustomEditorEditSubView>(tab.SubView);
    if (TCustomEditView* editView = editSubView ? editSubView->GetEditView(CurrentModule(), view) : nullptr) {
        if (editView == GetCurrentEditView())
            editView->DeselectView();
        editView->SetViewOwner(nullptr);
        editView->ClearReadOnly();
    }
    tab.SubView->Display({}, view);
}

}  // namespace tavrin
