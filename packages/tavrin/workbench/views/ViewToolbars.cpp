/*
 * Builds a widget's toolbars as copies of patterns and stores what the user makes of them. Filling
 * a bar copies each accepted pattern, records its first state in FInitialStates, and only then
 * lays the layout stored under FKey over the copies. Changes from the popup menu, the customize
 * window or a drag end in SaveToolbar, which writes the toolbar and all positions and then sends
 * out the news. Other bars with the same key answer by loading again, so the stored layout is what
 * they share.
 */
#include "tavrin/workbench/views/ViewToolbars.h"

#include "base/Threads.h"
#include "plugin-api/Services.h"
#include "tavrin/workbench/toolbars/IDEToolbarForm.h"
#include "tavrin/workbench/toolbars/ToolbarStore.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

/// What the customize window tells a bar: its toolbars are stored under the bar's key.
class TBarCustomizing : public INTAToolbarNotifier {
public:
    explicit TBarCustomizing(TViewControlBar& bar) : FBar(&bar) {}

    void ToolbarModified(QToolBar& toolbar) override {
        if (FBar && toolbar.parent() == FBar)
            FBar->SaveToolbar(toolbar);
    }
    void ShowToolbar(QToolBar& toolbar, bool show) override {
        if (FBar)
            FBar->ShowToolbar(toolbar, show);
    }
    QToolBar* ResetToolbar(QToolBar& toolbar) override {
        // SaveToolbar does not check whose toolbar it gets, so the parent is compared here; a
        // foreign toolbar is neither reset nor stored.
        if (FBar && toolbar.parent() == FBar) {
            FBar->ResetToolbar(toolbar);
            FBar->SaveToolbar(toolbar);
        }
        return &toolbar;
    }
    bool FilterAction(const TAction& action, bool allCommands, std::string& displayName) override {
        return !FBar || FBar->FilterAction(action, allCommands, displayName);
    }
    bool FilterCategory(std::string& displayName) override { return !FBar || FBar->FilterCategory(displayName); }

private:
    // Becomes null with the bar, so a notifier that is held longer does nothing to toolbars and
    // its filters accept everything.
    QPointer<TViewControlBar> FBar;
};

}  // namespace

TViewControlBar::TViewControlBar(std::string_view key) : FKey(key), FNotifierIndex(RegisterToolbarNotifier(this)) {
    // A QMainWindow is a window of its own by default; this flag lets it sit inside another
    // widget.
    setWindowFlags(Qt::Widget);
    setAnimated(false);
}

TViewControlBar::~TViewControlBar() {
    UnregisterToolbarNotifier(FNotifierIndex);
}

void TViewControlBar::InitToolbars(TIDEToolbarForm& commands, const std::function<bool(QToolBar&)>& acceptable) {
    FCommands = &commands;
    for (QToolBar* pattern : commands.Toolbars())
        if (!acceptable || acceptable(*pattern))
            AddCopy(*pattern);
    // Comes after the last copy, because the stored positions concern the toolbars together.
    LoadToolbars();
}

void TViewControlBar::InitToolbars(const TStrings& names) {
    for (const auto& name : names)
        if (QToolBar* pattern = Service<INTAServices>()->GetToolBar(name))
            AddCopy(*pattern);
    LoadToolbars();
}

void TViewControlBar::AddCopy(QToolBar& pattern) {
    QToolBar& toolbar = AddDockToolBar(*this, ComponentName(&pattern), FromQt(pattern.windowTitle()));
    toolbar.installEventFilter(this);
    FToolbars.push_back(&toolbar);
    // The pattern's state has to be recorded before the reset, which reads it back from
    // FInitialStates into the new copy.
    WriteToolbar(pattern, {}, &FInitialStates);
    ResetToolbar(toolbar);
}

void TViewControlBar::LoadToolbars() {
    ReadToolbarPositions(*this, FKey);
    for (QToolBar* toolbar : FToolbars)
        ReadToolbar(*toolbar, FKey);
}

void TViewControlBar::SaveToolbar(QToolBar& toolbar) {
    WriteToolbar(toolbar, FKey);
    WriteToolbarPositions(*this, FKey);
    tavrin::ToolbarModified(toolbar);
}

void TViewControlBar::ToolbarModified(QToolBar& toolbar) {
    const auto* other = dynamic_cast<TViewControlBar*>(toolbar.parent());
    // A bar skips its own news, as it already shows the change. LoadToolbars does not call
    // SaveToolbar, so the answer sends no further news.
    if (other && other != this && SameText(other->FKey, FKey))
        LoadToolbars();
}

void TViewControlBar::ShowToolbar(QToolBar& toolbar, bool show) {
    if (!Holds(toolbar))
        return;
    toolbar.setVisible(show);
    SaveToolbar(toolbar);
}

QToolBar* TViewControlBar::ResetToolbar(QToolBar& toolbar) {
    if (!Holds(toolbar))
        return &toolbar;
    ReadToolbar(toolbar, {}, &FInitialStates);
    toolbar.show();
    return &toolbar;
}

bool TViewControlBar::FilterAction(const TAction& action, bool, std::string&) {
    std::string category = action.Category();
    return FilterCategory(category);
}

bool TViewControlBar::FilterCategory(std::string& displayName) {
    // With no form set, or once the form is gone, every category passes.
    return !FCommands || FCommands->IsValidCategory(displayName);
}

QMenu* TViewControlBar::createPopupMenu() {
    auto* menu = new TMenu("ControlBarMenu", {}, this);
    FillToolbarMenu(
        *menu, FToolbars, [this](QToolBar& toolbar, bool show) { ShowToolbar(toolbar, show); },
        [this] { Service<INTAServices>()->CustomizeToolbar(FToolbars, New<TBarCustomizing>(*this)); });
    return menu;
}

bool TViewControlBar::eventFilter(QObject*, QEvent* event) {
    // The bounds of all toolbars are noted, since dragging one can push its neighbours. The false
    // at the end leaves the event to the toolbar.
    if (event->type() == QEvent::MouseButtonPress)
        for (QToolBar* toolbar : FToolbars)
            FBoundsBeforeMove[toolbar] = toolbar->geometry();
    else if (event->type() == QEvent::MouseButtonRelease)
        Post(this, [this] { EndBandMove(); });  // The toolbar has yet to handle the release.
    return false;
}

void TViewControlBar::EndBandMove() {
    // The map is emptied before anything is saved, so a release without a new press finds nothing
    // to compare.
    for (const auto& [toolbar, bounds] : std::exchange(FBoundsBeforeMove, {}))
        if (toolbar->geometry() != bounds)
            SaveToolbar(*toolbar);
}

}  // namespace tavrin
