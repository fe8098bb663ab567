/*
 * Connects frames shown in editor views with the IDE's menus, toolbars, actions, search and
 * designer commands. TCustomEditorFrameView passes its calls on to the view widget when that is a
 * TCustomViewFrame, and the frame answers mostly through the handlers of TViewFrameEvents.
 * DoDisplay serves for both showing and hiding, told apart by the context, and its first call does
 * the merging into the IDE. The adapter classes hold the frame weakly, so they may outlive it.
 */
#include "tavrin/workbench/views/ViewFrame.h"

#include <QMenuBar>
#include <QToolBar>

#include "plugin-api/Services.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/workbench/toolbars/IDEToolbarForm.h"

namespace tavrin {
namespace {

/// Answers the result's default when the frame is gone or the handler is empty.
template <class TResult, class... TParams, class... TArgs>
TResult Call(const TWeak<TCustomViewFrame>& frame, std::function<TResult(TParams...)> TViewFrameEvents::* handler,
             TArgs&&... args) {
    // A command without an OnCommandEnabled handler thus counts as disabled, because bool() is
    // false. For handlers that return nothing, void() makes the same expression valid.
    return frame && (*frame).*handler ? ((*frame).*handler)(std::forward<TArgs>(args)...) : TResult();
}

using TEvents = TViewFrameEvents;

class TViewAlign : public IOTAAlignable, public IOTAAlignableState {
public:
    explicit TViewAlign(TCustomViewFrame& frame) : FFrame(&frame) {}

    void Align(TOTAAffect affect) override { Call(FFrame, &TEvents::OnAlign, affect); }
    void Size(TOTASizeAffect affect, int value) override { Call(FFrame, &TEvents::OnSize, affect, value); }
    TOTAAffectState GetAlignAffectState(TOTAAffect affect) override {
        return Call(FFrame, &TEvents::OnAlignAffectState, affect);
    }
    TOTAAffectState GetSizeAffectState(TOTASizeAffect affect) override {
        return Call(FFrame, &TEvents::OnSizeAffectState, affect);
    }

private:
    TWeak<TCustomViewFrame> FFrame;
};

class TViewNotifier : public IOTADesignerCommandNotifier {
public:
    explicit TViewNotifier(TCustomViewFrame& frame) : FFrame(&frame) {}

    void BeforeSave() override { Call(FFrame, &TEvents::BeforeSave); }
    void AfterSave() override { Call(FFrame, &TEvents::AfterSave); }
    void Modified() override { Call(FFrame, &TEvents::OnModified); }
    void Destroyed() override {
        if (FFrame)
            FFrame->DoDestroyed();
    }

    void DesignerCommand(std::string_view name) override { Call(FFrame, &TEvents::OnDesignerCommand, name); }
    bool IsCommandChecked(std::string_view name) override { return Call(FFrame, &TEvents::OnCommandChecked, name); }
    bool IsCommandEnabled(std::string_view name) override { return Call(FFrame, &TEvents::OnCommandEnabled, name); }
    bool IsCommandVisible(std::string_view name) override { return Call(FFrame, &TEvents::OnCommandVisible, name); }

    bool GetActive() override {
        // The field gives the starting value, which the handler may then change; without a handler
        // it is the answer.
        bool active = FFrame && FFrame->Active;
        Call(FFrame, &TEvents::OnGetActive, active);
        return active;
    }
    std::string GetActiveDesignerType() override {
        std::string type = FFrame ? FFrame->DesignerType : "";
        Call(FFrame, &TEvents::OnDesignerType, type);
        return type;
    }
    Ref<IOTAAlignable> GetAlignable() override {
        // Without OnAlign or OnSize there is nothing to align, and null says so.
        return FFrame && (FFrame->OnAlign || FFrame->OnSize) ? New<TViewAlign>(*FFrame) : nullptr;
    }

private:
    TWeak<TCustomViewFrame> FFrame;
};

class TSearchEventHandler : public TCustomEditEventHandler {
public:
    TSearchEventHandler(IEditWindow& window, TCustomViewFrame& frame, QWidget* control)
        : TCustomEditEventHandler(&window), FFrame(&frame) {
        FControl = control;
    }

    void DoSearchFind() override { Call(FFrame, &TEvents::OnSearchFind); }
    void DoSearchReplace() override { Call(FFrame, &TEvents::OnSearchReplace); }
    void DoSearchAgain() override { Call(FFrame, &TEvents::OnSearchAgain); }
    void DoSearchIncremental() override { Call(FFrame, &TEvents::OnSearchIncremental); }
    void DoSearchGotoLine() override { Call(FFrame, &TEvents::OnSearchGotoLine); }
    TValidSearchCommands GetValidSearchCommands() override { return Call(FFrame, &TEvents::OnSearchValidCommands); }
    bool IsActive(const QWidget* control) override { return FControl && FControl->isAncestorOf(control); }

private:
    TWeak<TCustomViewFrame> FFrame;
};

/// The first menu of a higher group; null for the end. A menu without a group goes before the last one, Help.
QAction* MenuAfter(const QMenuBar& mainMenu, int group) {
    const QList<QAction*> titles = mainMenu.actions();
    // In a bar with the groups 1, 3 and 5, a menu of group 3 goes before the one of group 5, and
    // one of group 5 goes to the end. For group 0 the very first title is already higher, which is
    // taken as having no group. An empty bar gives null, as the end is tested first.
    const auto higher = std::ranges::find_if(titles, [=](QAction* title) { return GroupIndexOf(*title) > group; });
    return higher == titles.end() ? nullptr : higher == titles.begin() ? titles.back() : *higher;
}

TCustomViewFrame* FrameOf(QWidget* view) {
    return dynamic_cast<TCustomViewFrame*>(view);
}

}  // namespace

TCustomViewFrame::TCustomViewFrame(QWidget* parent) : TFrame(parent) {}

TCustomViewFrame::~TCustomViewFrame() {
    Expire();
    // The merged actions and the toolbar copies are deleted here, or they would stay in the IDE
    // after the frame. Those that are gone already read as null, which delete accepts.
    for (const auto& action : FMergedActions)
        delete action.Get();
    for (const auto& toolbar : FIDEToolbars)
        delete toolbar;
}

// Handlers that merely adjust an answer, such as OnGetActive and OnDesignerType, do not count by
// themselves.
bool TCustomViewFrame::WantsDesignerCommands() const {
    return BeforeSave || AfterSave || OnModified || OnDestroyed || OnDesignerCommand || OnCommandChecked ||
           OnCommandEnabled || OnCommandVisible || OnAlign || OnSize;
}

void TCustomViewFrame::DoDisplay(TContext context) {
    const bool shown = context != nullptr;
    // Null is passed on hiding, and also for a frame without such handlers, so that no notifier of
    // this frame is activated then.
    Service<IOTADesignerCommandServices>()->ActivateDesignerCommands(
        shown && WantsDesignerCommands() ? New<TViewNotifier>(*this) : nullptr);
    // Cleared before the call, so the merging is done once in the frame's life, however often it
    // is shown.
    if (std::exchange(FInitialDisplay, false))
        DoInitialDisplay(context);
    // Menus are shown at each display but hidden only if HideMergedMenus asks for it, whereas the
    // toolbars follow the frame each time.
    if (shown || HideMergedMenus)
        ShowMergedMenus(shown);
    ShowIDEToolbars(shown);
    if (shown)
        Call(this, &TEvents::OnDisplay, context);
    else
        Call(this, &TEvents::OnHide);
}

void TCustomViewFrame::DoInitialDisplay(TContext context) {
    FViewClosed = false;
    const auto services = Service<INTAServices>();
    if (AutoMergeImages)
        services->AddImages(&ImageList);
    if (AutoMergeMenus)
        MergeIDEMenus(MainMenu);
    if (AutoMergeActions)
        for (TAction* action : ActionList->Actions()) {
            services->AddActionMenu({}, action, nullptr);
            // Remembered so that the destructor can delete them.
            FMergedActions.push_back(action);
        }

    // OnSearchValidCommands alone is not enough: it only tells which commands apply, and without
    // one of these handlers there would be none to carry out.
    const bool searches = OnSearchFind || OnSearchReplace || OnSearchAgain || OnSearchIncremental || OnSearchGotoLine;
    if (TEditWindow* editWindow = searches ? TEditWindow::Of(this) : nullptr) {
        FSearchEvents = std::make_unique<TSearchEventHandler>(*editWindow, *this, GetActiveControl());
        // The window gets a bare pointer; the handler stays the frame's own.
        editWindow->AddCustomEditEventHandler(FSearchEvents.get());
    }
    // Sent last, so the handler finds the menus, actions and search events in place.
    Call(this, &TEvents::OnInitialDisplay, context);
}

void TCustomViewFrame::DoViewClosed(TContext context) {
    if (HideMergedMenus)
        ShowMergedMenus(false);
    ShowIDEToolbars(false);
    FViewClosed = true;
    Call(this, &TEvents::OnViewClosed, context);
}

bool TCustomViewFrame::DoEditAction(TContext context, TEditAction action) {
    return Call(this, &TEvents::OnEditAction, context, action);
}

TEditState TCustomViewFrame::DoEditValidCommands(TContext context) {
    return Call(this, &TEvents::OnEditValidCommands, context);
}

void TCustomViewFrame::DoDestroyed() {
    Call(this, &TEvents::OnDestroyed);
}

void TCustomViewFrame::MergeIDEMenus(const std::vector<QMenu*>& menus) {
    const auto services = Service<INTAServices>();
    QMenuBar* mainMenu = services->GetMainMenu();
    if (!mainMenu || menus.empty())
        return;
    for (QMenu* menu : menus) {
        // The place is looked up for each menu after the one before it has been inserted. Two
        // menus of the same group therefore keep their order, the second landing behind the first.
        mainMenu->insertMenu(MenuAfter(*mainMenu, GroupIndexOf(*menu->menuAction())), menu);
        FMergedMenus.push_back(menu);
    }
    services->UpdateMenuAccelerators(mainMenu);
}

QToolBar* TCustomViewFrame::AddToolbarToIDE(QToolBar& pattern) {
    // Each item moves from the pattern to the copy, so an action does not show in both toolbars.
    QToolBar* toolbar = CopyToolbarToIDE(pattern, [&](QToolBar& target, QAction& item) {
        pattern.removeAction(&item);
        target.addAction(&item);
    });
    // No toolbar may come back, and then nothing is recorded.
    if (toolbar)
        FIDEToolbars.push_back(toolbar);
    return toolbar;
}

void TCustomViewFrame::ShowMergedMenus(bool show) {
    for (const auto& menu : FMergedMenus)
        if (menu)
            menu->menuAction()->setVisible(show);
}

void TCustomViewFrame::ShowIDEToolbars(bool show) {
    for (const auto& toolbar : FIDEToolbars)
        if (toolbar)
            toolbar->setVisible(show);
}

void TCachingViewFrame::DoDisplay(TContext context) {
    TCustomViewFrame::DoDisplay(context);
    // Set after the base has run, so during OnDisplay the field still holds the earlier control.
    // Hiding clears it but keeps the cached controls.
    FActiveWinControl = context ? GetWinControl(context) : nullptr;
}

// Each living context has one control, made at its first display and found again later. A search
// also deletes the controls it passes whose context is gone.
QWidget* TCachingViewFrame::GetWinControl(TContext context) {
    for (auto& [key, control] : FControls) {
        if (!key)
            delete control;
        else if (control && context == key.Get())
            return control;
    }
    // The loop above only deletes; emptied entries are erased here, because erasing while it
    // iterates would upset it. A search that finds its control returns earlier and leaves them for
    // the next miss.
    std::erase_if(FControls, [](const auto& entry) { return !entry.second; });
    QWidget* control = CreateWinControl(context);
    // The frame becomes the parent, so cached controls that are left go with it.
    control->setParent(this);
    FControls.emplace_back(context, control);
    return control;
}

void TCustomEditorFrameView::Display(const Ref<IInterface>& context, QWidget* view) {
    // A widget of another class, or null, gives no frame, and the call is dropped.
    if (TCustomViewFrame* frame = FrameOf(view))
        frame->DoDisplay(context);
}

void TCustomEditorFrameView::ViewClosed(const Ref<IInterface>& context, QWidget* view) {
    if (TCustomViewFrame* frame = FrameOf(view))
        frame->DoViewClosed(context);
}

TEditState TCustomEditorFrameView::GetEditState(const Ref<IInterface>& context, QWidget* view) {
    // A view that is not such a frame reports the default state; EditAction likewise answers
    // false.
    return FrameOf(view) ? FrameOf(view)->DoEditValidCommands(context) : TEditState();
}

bool TCustomEditorFrameView::EditAction(const Ref<IInterface>& context, TEditAction action, QWidget* view) {
    return FrameOf(view) && FrameOf(view)->DoEditAction(context, action);
}

}  // namespace tavrin
