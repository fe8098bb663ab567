/*
 * Puts a frame that its maker owns on a page of the editor window and takes it off again without
 * destroying it. Show makes a view when the frame has none, and the view places the frame in a
 * page widget; from then on the two refer to each other weakly. A view that closes or is destroyed
 * lets the frame go, and a frame that is destroyed frees its view.
 */
#include "tavrin/workbench/views/TabView.h"

#include "base/Format.h"
#include "plugin-api/Services.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "ui/Components.h"
#include "ui/Images.h"

namespace tavrin {

/// The page. It holds the frame in a widget of its own, which the edit window shows.
class TTabFrame::TView : public TCustomEditView {
public:
    explicit TView(TTabFrame& frame) : TCustomEditView(&GetTopEditWindow(), nullptr), FFrame(&frame) {
        static int count = 0;
        FPage = Panel(Column{Stretch(&frame)});
        SetComponentName(FPage, Format("TabView%d", count++));
        FPage->setFocusProxy(&frame);
        frame.show();
        frame.FView = this;
    }

    std::string GetCaption() override { return FFrame ? FFrame->Caption() : ""; }
    std::string GetTabText() override { return FFrame ? FFrame->Title() : ""; }
    std::vector<TViewTabName> GetViewTabNames() override { return {{GetCaption(), 0}}; }
    std::vector<TViewStatusPanel> GetStatusPanels() override {
        return FFrame ? FFrame->DoGetStatusPanels() : std::vector<TViewStatusPanel>();
    }
    int GetImageIndex() override { return FFrame ? FFrame->FImageIndex : -1; }
    QWidget* GetViewObject() override { return FPage; }

    void SelectView(int) override {
        if (FClosed || !GetOwner())
            return;
        GetOwner()->SetActiveEditorControl(FPage);
        // Only the step from Deselected to Selected reports an activation; New to Selected, or a
        // second call while selected, is silent.
        if (std::exchange(FState, TState::Selected) == TState::Deselected && FFrame)
            FFrame->DoSelectFrame();
    }

    void DeselectView() override {
        TCustomEditView::DeselectView();
        if (FClosed || FState != TState::Selected)
            return;
        FState = TState::Deselected;
        if (FFrame)
            FFrame->DoDeselectFrame();
    }

    int GetSavedChildIndex() override { return FChildIndex; }
    void SaveChildIndexAndViewIdentifier(int index, std::string_view) override { FChildIndex = index; }
    bool GetCanCloneView() override { return false; }
    TCustomEditView* CloneEditView(IEditWindow&) override { return nullptr; }

    void Close() override {
        // Set before the handlers run, so that a Close from within OnClose returns here.
        if (std::exchange(FClosed, true))
            return;
        // The frame is let go before OnClose is sent, so a handler already sees it without a page.
        ReleaseFrame();
        if (FFrame)
            Guarded([this] { FFrame->DoCloseFrame(); });
        Free();
    }

protected:
    void BeforeDestruction() override {
        // A view destroyed without Close sends OnDestroy only; after Close, both events come.
        FClosed = true;
        ReleaseFrame();
        TCustomEditView::BeforeDestruction();
        if (FPage)
            FPage->deleteLater();
        if (FFrame)
            FFrame->DoDestroyingFrame();
    }

private:
    enum class TState { New, Selected, Deselected };

    void ReleaseFrame() {
        // The frame may have got a new page in the meantime, which this older view must not take
        // from it.
        if (!FFrame || FFrame->FView != this)
            return;
        FFrame->FView = nullptr;
        FPage->setFocusProxy(nullptr);
        ForgetFocusBeforeLeaving(*FFrame);
        // Qt deletes a widget's children with it, so the frame has to leave the page before the
        // page is deleted.
        FFrame->setParent(nullptr);
    }

    TWeak<TTabFrame> FFrame;
    QPointer<QWidget> FPage;
    TState FState = TState::New;
    bool FClosed = false;
    int FChildIndex = 0;
};

TTabFrame::~TTabFrame() {
    // Comes before the view is freed, which would otherwise call back into a frame that is being
    // destroyed.
    Expire();
    if (FView)
        FView->Free();
}

void TTabFrame::Show() {
    TCustomEditView* view = FView ? FView.Get() : NewEditView<TView>(*this);
    view->GetOwner()->SelectEditView(*view, {});
    view->GetOwner()->Raise(TWindowRaise::Activate);
}

void TTabFrame::Close() {
    if (FView)
        FView->Close();
}

void TTabFrame::SetCaption(std::string_view caption) {
    FCaption = caption;
    UpdateNames();
}

void TTabFrame::SetTitle(std::string_view title) {
    FTitle = title;
    UpdateNames();
}

void TTabFrame::SetIcon(QIcon icon) {
    FIcon = std::move(icon);
    TImageList images;
    images.Add(FIcon);
    const auto service = Service<IProjectManagerImages>();
    FImageIndex = service && !FIcon.isNull() ? service->AddImages(images) : -1;
    UpdateNames();
}

void TTabFrame::UpdateNames() {
    // Without a page the new texts are just kept; the next view reads them when asked.
    if (FView && FView->GetOwner())
        FView->GetOwner()->UpdateNames(*FView);
}

TEditorStatusBar* TTabFrame::StatusBar() const {
    TEditWindow* window = FView ? TEditWindow::Of(*FView) : nullptr;
    return window ? &window->StatusBar() : nullptr;
}

}  // namespace tavrin
