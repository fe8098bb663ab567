#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "plugin-api/DesignerCommands.h"
#include "plugin-api/EditorSubViews.h"
#include "tavrin/editor/CustomEditEventHandler.h"
#include "ui/Actions.h"
#include "ui/Forms.h"
#include "ui/Images.h"

namespace tavrin {

/// What a view frame can hear. Any handler may be left empty. A context stands for the module that is shown.
struct TViewFrameEvents {
    using TContext = const Ref<IInterface>&;

    std::function<void(TContext)> OnInitialDisplay, OnDisplay, OnViewClosed;
    /// Another view has taken its place.
    std::function<void()> OnHide;
    std::function<bool(TContext, TEditAction)> OnEditAction;
    std::function<TEditState(TContext)> OnEditValidCommands;

    // The designer commands reach the frame only if one of the next ten is set.
    std::function<void()> BeforeSave, AfterSave, OnModified, OnDestroyed;
    std::function<void(std::string_view command)> OnDesignerCommand;
    std::function<bool(std::string_view command)> OnCommandChecked, OnCommandEnabled, OnCommandVisible;
    std::function<void(TOTAAffect)> OnAlign;
    std::function<void(TOTASizeAffect, int value)> OnSize;

    std::function<TOTAAffectState(TOTAAffect)> OnAlignAffectState;
    std::function<TOTAAffectState(TOTASizeAffect)> OnSizeAffectState;
    /// These two may change the frame's own answer.
    std::function<void(bool& active)> OnGetActive;
    std::function<void(std::string& type)> OnDesignerType;

    /// Set those that are wanted before the first display.
    std::function<void()> OnSearchFind, OnSearchReplace, OnSearchAgain, OnSearchIncremental, OnSearchGotoLine;
    std::function<TValidSearchCommands()> OnSearchValidCommands;
};

/// The frame of a sub-view of the editor window. At its first display its images, commands and menus join the IDE's;
/// the menus and its IDE toolbars then show and hide with it, and all of them go when it does.
///
/// For toolbars inside the frame, make a TViewControlBar its body.
class TCustomViewFrame : public TFrame, public TViewFrameEvents {
public:
    explicit TCustomViewFrame(QWidget* parent = nullptr);
    ~TCustomViewFrame() override;

    /// An empty context says that another view takes its place.
    virtual void DoDisplay(TContext context);
    virtual void DoViewClosed(TContext context);
    virtual bool DoEditAction(TContext context, TEditAction action);
    virtual TEditState DoEditValidCommands(TContext context);
    virtual void DoDestroyed();
    bool ViewClosed() const { return FViewClosed; }

    /// Puts each menu into the main menu, at the place that its group index gives it.
    void MergeIDEMenus(const std::vector<QMenu*>& menus);
    /// A control that is no button moves from the pattern to the new toolbar.
    QToolBar* AddToolbarToIDE(QToolBar& pattern);

    /// Its top-level menus. They are children of the frame.
    std::vector<QMenu*> MainMenu;
    TImageList ImageList;
    TActionList* const ActionList = new TActionList(this, "ActionList");

    std::string Caption, DesignerType;
    bool Active = false;
    bool AutoMergeMenus = true, AutoMergeImages = true, AutoMergeActions = true, HideMergedMenus = true;

protected:
    virtual void DoInitialDisplay(TContext context);
    /// The search commands come to the frame while the focus is in this.
    virtual QWidget* GetActiveControl() { return this; }

private:
    bool WantsDesignerCommands() const;
    void ShowMergedMenus(bool show);
    void ShowIDEToolbars(bool show);

    std::vector<QPointer<QMenu>> FMergedMenus;
    std::vector<QPointer<QToolBar>> FIDEToolbars;
    std::vector<TWeak<TAction>> FMergedActions;
    std::unique_ptr<TCustomEditEventHandler> FSearchEvents;
    bool FInitialDisplay = true;
    bool FViewClosed = false;
};

using TViewFrame = TCustomViewFrame;

/// A view frame that keeps one control for each context.
class TCachingViewFrame : public TCustomViewFrame {
public:
    using TCustomViewFrame::TCustomViewFrame;

    void DoDisplay(TContext context) override;
    /// Made on the first call, as a child of the frame.
    QWidget* GetWinControl(TContext context);
    /// That of the context displayed last.
    QWidget* ActiveWinControl() const { return FActiveWinControl; }

protected:
    virtual QWidget* CreateWinControl(TContext) { return new QWidget; }

private:
    /// A context is not kept alive from here; its control goes some time after it.
    std::vector<std::pair<TWeak<IInterface>, QPointer<QWidget>>> FControls;
    QPointer<QWidget> FActiveWinControl;
};

/// The base of a sub-view whose frames are view frames: it passes on to them what the editor window says.
class TCustomEditorFrameView : public virtual INTACustomEditorSubView {
public:
    void Display(const Ref<IInterface>& context, QWidget* view) override;
    void Hide(const Ref<IInterface>& context, QWidget* view) override { ViewClosed(context, view); }
    void ViewClosed(const Ref<IInterface>& context, QWidget* view) override;
    TEditState GetEditState(const Ref<IInterface>& context, QWidget* view) override;
    bool EditAction(const Ref<IInterface>& context, TEditAction action, QWidget* view) override;
};

}  // namespace tavrin
