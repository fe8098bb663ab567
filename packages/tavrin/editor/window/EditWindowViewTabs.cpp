#include "tavrin/editor/window/EditWindowViewTabs.h"

#include "base/Format.h"
#include "base/Scope.h"
#include "controls/TabSet.h"
#include "tavrin/editor-core/views/CustomEditView.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "ui/Menus.h"

namespace tavrin {

void TEditWindowViewTabs::Place(TTabSet& viewBar, QStackedWidget& editorPanel) {
    FViewBar = &viewBar;
    FSubViews.Place(editorPanel);
}

void TEditWindowViewTabs::Clear() {
    FTabs.clear();
    FSubViews.Clear();
}

// Sub-views

void TEditWindowViewTabs::Register(const Ref<INTACustomEditorSubView>& subView) {
    FSubViews.Add(subView);
    if (TCustomEditView* page = FHost.Pages.Selected())
        UpdateViewInfo(*page);
}

void TEditWindowViewTabs::Unregister(const Ref<INTACustomEditorSubView>& subView) {
    const std::optional<TEditWindowSubViews::TView> removed = FSubViews.Remove(subView);
    if (!removed)
        return;
    const std::unique_ptr<QWidget> frame(removed->Frame);
    if (TCustomEditView* page = FHost.Pages.Selected())
        UpdateViewInfo(*page);
    else
        UpdateNames();
}

QWidget* TEditWindowViewTabs::ViewObjectOf(const TEditWindowSubViews::TView& view) const {
    TCustomEditView* page = FHost.Pages.Selected();
    return view.Frame || !page ? view.Frame.data() : page->GetViewObject();
}

bool TEditWindowViewTabs::CanClone(TCustomEditView& page) const {
    const Ref<IInterface> module = page.TopLevelView().GetModule();
    return page.GetCanCloneView() && FSubViews.CanClone(module);
}

void TEditWindowViewTabs::NotifyViewClosed() {
    for (const TViewTab& tab : std::vector(FTabs))
        if (tab.SubView)
            tab.SubView->ViewClosed(FHost.Pages.CurrentModule(), ViewObjectOf(tab));
}

// The list of view tabs

TEditWindowViewTabs::TViewTab TEditWindowViewTabs::At(int index) const {
    return index >= 0 && index < std::ssize(FTabs) ? FTabs[index] : TViewTab();
}

void TEditWindowViewTabs::UpdateNames() {
    FTabs.clear();
    TCustomEditView* page = FHost.Pages.Selected();
    if (!page)
        return UpdateBar();
    for (const auto& [text, code] : page->GetViewTabNames())
        FTabs.push_back({{}, text, code});
    const Ref<IInterface> module = FHost.Pages.CurrentModule();
    for (int number = 0; const TEditWindowSubViews::TView& view : std::vector(FSubViews.All())) {
        if (view.SubView->Handles(module))
            FTabs.push_back({view, view.SubView->GetCaption(), number});
        ++number;
    }
}

void TEditWindowViewTabs::UpdateBar() {
    TTabSet& bar = *FViewBar;
    const QSignalBlocker quiet(bar);
    while (bar.Count() > Count())
        bar.DeleteTab(bar.Count() - 1);
    for (int index = 0; index < Count(); ++index) {
        const std::string caption = EscapeHotkeys(FTabs[index].Text);
        if (index < bar.Count())
            bar.SetCaption(index, caption);
        else
            bar.AddTab(caption);
    }
    bar.SetTabIndex(FIndex);
    bar.setVisible(Count() > (FSubViews.Count() == 0 ? 1 : 0));
}

void TEditWindowViewTabs::UpdateViewInfo(TCustomEditView& page) {
    if (FHost.Pages.Selected() != &page.TopLevelView())
        return;
    const TViewTab shown = Shown();
    UpdateNames();
    const auto same = std::ranges::find_if(FTabs, [&](const TViewTab& tab) {
        return tab.SubView == shown.SubView && (tab.SubView || tab.Code == shown.Code);
    });
    const bool stays = same != FTabs.end();
    FIndex = stays ? static_cast<int>(same - FTabs.begin()) : 0;
    // A child that went leaves its code to the next one, which has to be shown anew.
    if (FSelecting || (stays && (shown.Code >= 0 || same->Text == shown.Text)))
        return UpdateBar();
    Hide(shown);
    Show();
}

std::string TEditWindowViewTabs::IndexToIdentifier(int index) const {
    TCustomEditView* page = FHost.Pages.Selected();
    if (index < 0 || index >= Count() || !page)
        return {};
    const TViewTab& tab = FTabs[index];
    if (tab.SubView)
        return tab.SubView->GetViewIdentifier();
    if (tab.Code >= 0)
        return page->GetFileName();
    const auto& children = page->ChildViews();
    return ChildViewCode(tab.Code) < std::ssize(children) ? children[ChildViewCode(tab.Code)]->GetFileName() : "";
}

std::optional<int> TEditWindowViewTabs::IdentifierToIndex(std::string_view identifier) const {
    for (int index = 0; !identifier.empty() && index < Count(); ++index) {
        // The page's own tabs are named by their files, whose names compare exactly.
        const std::string own = IndexToIdentifier(index);
        if (FTabs[index].SubView ? SameText(own, identifier) : own == identifier)
            return index;
    }
    return {};
}

void TEditWindowViewTabs::SaveCurrent() {
    if (TCustomEditView* page = FHost.Pages.Selected(); page && FIndex >= 0)
        page->SaveChildIndexAndViewIdentifier(FIndex, IndexToIdentifier(FIndex));
}

Ref<IInterface> TEditWindowViewTabs::StructureContext(int index) const {
    if (!FHost.Pages.Selected() || index < 0 || index >= Count())
        return {};
    const TViewTab tab = At(index);
    if (const auto structure = Supports<IOTACustomEditorSubViewStructure>(tab.SubView))
        return structure->GetStructureContext(FHost.Pages.CurrentModule(), tab.Frame);
    return tab.SubView ? nullptr : FHost.Pages.CurrentEditView()->GetStructureContext();
}

std::string TEditWindowViewTabs::StructureType(int index) const {
    if (!FHost.Pages.Selected() || index < 0 || index >= Count())
        return {};
    const TViewTab tab = At(index);
    if (const auto structure = Supports<IOTACustomEditorSubViewStructure>(tab.SubView))
        return structure->GetStructureType(FHost.Pages.CurrentModule(), tab.Frame);
    return tab.SubView ? "" : FHost.Pages.CurrentEditView()->GetStructureType();
}

// Showing one

void TEditWindowViewTabs::Choose(TCustomEditView& page, std::string_view viewIdentifier) {
    UpdateNames();
    const std::optional<int> named = IdentifierToIndex(viewIdentifier);
    const int index = named ? *named : page.GetSavedChildIndex();
    FIndex = index >= 0 && index < Count() ? index : 0;
}

void TEditWindowViewTabs::LeavePage() {
    SaveCurrent();
    const TViewTab tab = Shown();
    if (tab.SubView)
        tab.SubView->Hide(FHost.Pages.CurrentModule(), ViewObjectOf(tab));
    Hide(tab);
}

void TEditWindowViewTabs::Cycle(int step) {
    if (Count() > 0)
        Select((FIndex + step + Count()) % Count());
}

void TEditWindowViewTabs::Select(int index) {
    if (FHost.Pages.Selected() && !FSelecting && index != FIndex && index >= 0 && index < Count())
        SwitchTo(index);
}

void TEditWindowViewTabs::SwitchTo(int index) {
    // A sub-view may refuse to be left, by throwing; the bar then goes back.
    TFinally syncBar([this] { UpdateBar(); });
    FHost.SearchPanelClose();
    const TViewTab old = Shown();
    if (old.SubView)
        old.SubView->Hide(FHost.Pages.CurrentModule(), ViewObjectOf(old));
    FIndex = index;
    TFinally hideOld([&] { Hide(old); });
    Show();
}

void TEditWindowViewTabs::Show() {
    TCustomEditView* page = FHost.Pages.Selected();
    if (!page)
        return;
    const TViewTab tab = Shown();
    TScopedTimer timer(Format("TEditView.ShowView: %s - %s", page->GetCaption(), tab.Text), "IDE Operation");
    {
        TScopedValue selecting(FSelecting, true);
        UpdateBar();
        FHost.ConfigureStatusBar(page);
        if (tab.SubView)
            ShowSubView(tab);
        else
            page->SelectView(tab.Code);
        FHost.FocusCurrentEditor();
    }
    FHost.Announce(tab.Frame);
}

void TEditWindowViewTabs::ShowSubView(const TViewTab& tab) {
    const Ref<IInterface> context = FHost.Pages.CurrentModule();
    QWidget* view = ViewObjectOf(tab);
    tab.SubView->Display(context, view);
    const auto editSubView = tab.Frame ? nullptr : Supports<INTACustomEditorEditSubView>(tab.SubView);
    if (TCustomEditView* editView = editSubView ? editSubView->GetEditView(context, view) : nullptr) {
        editView->SetViewOwner(FHost.Pages.Selected());
        if (editSubView->GetIsReadOnly())
            editView->MarkReadOnly();
        editView->SelectView(0);
    }
    if (view)
        FHost.ShowInEditorPanel(view);
}

void TEditWindowViewTabs::Hide(const TViewTab& tab) {
    if (!tab.SubView)
        return;
    QWidget* view = ViewObjectOf(tab);
    const auto editSubView = tab.Frame ? nullptr : Supports<INTACustomEditorEditSubView>(tab.SubView);
    if (TCustomEditView* editView =
            editSubView ? editSubView->GetEditView(FHost.Pages.CurrentModule(), view) : nullptr) {
        if (editView == FHost.Pages.CurrentEditView())
            editView->DeselectView();
        editView->SetViewOwner(nullptr);
        editView->ClearReadOnly();
    }
    tab.SubView->Display({}, view);
}

}  // namespace tavrin
