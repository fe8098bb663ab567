/*
 * Lets the rest of the IDE find, open and close edit windows through an interface. TEditWindows
 * hands the calls on to the free functions further down, which work on EditWindowList, where the
 * window activated last stands first. InitEditWindows publishes that object and joins the windows
 * to the build status and to the end of batches. DoneEditWindows takes the event handlers away
 * before it destroys the windows, and clears EditWindows last.
 */
#include "tavrin/editor/window/EditWindowList.h"

#include "base/Scope.h"
#include "plugin-api/Services.h"
#include "tavrin/build/progress/StatusProgress.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tavrin/projects/documents/BatchOpenClose.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/docking/DockModel.h"

namespace tavrin {
namespace {

TEventBase::THandlerId BuildStatusHandler{}, BatchEndedHandler{};
/// What BatchEndedHandler hears.
Ref<IModuleEvents> ModuleEvents;

// Walks a weak copy of the list, so that a visit may free windows or change their order; one that
// went meanwhile is skipped.
void ForEachWindow(const std::function<void(TEditWindow&)>& visit) {
    for (const auto& window : std::vector<TWeak<TEditWindow>>(EditWindowList().begin(), EditWindowList().end()))
        if (window)
            visit(*window);
}

/// Also those that were freed and only wait for the event loop.
void DestroyEditWindows() {
    ForEachWindow(&TEditWindow::Free);
    const auto& clients = DockManager().Clients();
    // Deleting a client may change the manager's list, so the loop runs over a copy of guarded
    // pointers. The cast gives null for clients that are no edit window, and deleting null does
    // nothing.
    for (const auto& client : std::vector<QPointer<TDockClient>>(clients.begin(), clients.end()))
        delete dynamic_cast<TEditWindow*>(client.data());
}

class TEditWindows : public IEditWindows, public IDesktopEditWindows {
public:
    TEditWindows() { MainFormDestroyed().Add(this, DestroyEditWindows); }

    std::vector<IEditWindow*> Windows() override { return {EditWindowList().begin(), EditWindowList().end()}; }
    IEditWindow& NeedTopWindow() override { return GetTopEditWindow(); }
    IEditWindow* OpenNewWindow(TCustomEditView* page) override { return OpenNewEditWindow(page); }
    void CloseMiscEditViews() override { tavrin::CloseMiscEditViews(); }
    void SwitchToEditorViews() override { tavrin::SwitchToEditorViews(); }
    IEditWindow& NewWindow() override { return TEditWindow::Create(); }
};

QRect CascadedBounds(const QWidget& source) {
    constexpr int Step = 32;
    const QRect bounds(source.mapToGlobal(QPoint(Step, Step)), source.size());
    // The part beyond the screen is cut off rather than moved back: a source 1000 wide whose left
    // edge is at 100 gives 132 to 1131, and on a screen that ends at 1099 the new window is 968
    // wide.
    return bounds & source.screen()->availableGeometry();
}

}  // namespace

TEditWindow& GetTopEditWindow() {
    return EditWindowList().empty() ? TEditWindow::Create() : *FindTopEditWindow();
}

TCustomEditView* GetTopEditView() {
    return EditWindowList().empty() ? nullptr : FindTopEditWindow()->PageTabs().CurrentEditView();
}

TEditWindow* OpenNewEditWindow(TCustomEditView* page) {
    page = page ? page : GetTopEditView();
    TEditWindow* source = page ? TEditWindow::Of(*page) : nullptr;
    if (!source)
        return nullptr;
    TCustomEditView& top = page->TopLevelView();
    const bool clones = source->ViewTabs().CanClone(top);
    // Tested before anything is saved or made, so that this abort leaves the windows as they were.
    if (!clones && source->PageTabs().Count() == 1)
        throw EAbort();

    // The identifier read next is the saved one, so the view on show has to be saved first; the
    // clone then opens at the same view.
    source->SaveCurrentViewTab();
    const std::string viewIdentifier = top.GetSavedViewIdentifier();
    TEditWindow& window = TEditWindow::Create();
    // Until Dismiss, any exception frees the half-made window, the abort for a failed clone
    // included.
    TFinally undo([&] { window.Free(); });
    window.SetFloatingBounds(CascadedBounds(*source));
    if (!clones)
        window.MovePageHere(top, 0);
    else if (TCustomEditView* clone = top.CloneEditView(window))
        window.SelectEditView(*clone, viewIdentifier);
    else
        throw EAbort();
    window.ActivateForm(false);
    undo.Dismiss();
    return &window;
}

void UpdateEditorCaptions() {
    ForEachWindow(&TEditWindow::UpdateCaption);
}

void SwitchToEditorViews() {
    ForEachWindow([](TEditWindow& window) { window.SelectViewTab(0); });
}

void CloseMiscEditViews() {
    // Weak, as closing one page may take others with it.
    std::vector<TWeak<TCustomEditView>> pages;
    for (TEditWindow* window : EditWindowList())
        std::ranges::copy(window->Pages(), std::back_inserter(pages));
    TBatchOpenClose batch;
    for (auto page = pages.rbegin(); page != pages.rend(); ++page)
        if (*page && (*page)->CloseAllCalled())
            (*page)->Close();
}

void InitEditWindows() {
    EditWindows = New<TEditWindows>();
    if (const auto status = Service<IBuildStatus>())
        BuildStatusHandler = status->EvStatusText.Add([](const std::string& text) {
            if (TEditWindow* window = FindTopEditWindow())
                window->StatusBar().SetSimpleText(text);
        });
    // During a batch, Request only notes the wanted page; when the batch ends, this has each
    // window show its own. The reference is kept so that DoneEditWindows removes the handler from
    // the object it was added to.
    if ((ModuleEvents = Service<IModuleEvents>()))
        BatchEndedHandler = ModuleEvents->EvBatchOpenCloseEnded.Add(
            [] { ForEachWindow([](TEditWindow& window) { window.PageTabs().SelectWanted(); }); });
}

void DoneEditWindows() {
    if (const auto status = Service<IBuildStatus>())
        status->EvStatusText.Remove(std::exchange(BuildStatusHandler, 0));
    if (const auto events = std::exchange(ModuleEvents, nullptr))
        events->EvBatchOpenCloseEnded.Remove(BatchEndedHandler);
    DestroyEditWindows();
    EditWindows = nullptr;
}

}  // namespace tavrin
