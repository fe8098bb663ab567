/*
 * Builds the shared behaviour of tool windows: a set of docking commands, a local menu that offers
 * them, and window state kept in a desktop file. The commands hold no state of their own; their
 * lambdas ask the form each time, so menus and shortcuts agree with it. Right clicks and
 * LocalMenuCmd open the local menu if one is set, otherwise a fallback dock menu. The toolbar form
 * adds a toolbar above the body and extends saving and loading with its visibility.
 */
#include "plugin-api/DockForm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QToolBar>

#include "base/Scope.h"
#include "plugin-api/DeskUtil.h"
#include "ui/docking/DockModel.h"

inline namespace dravel {

// Members are initialised in the order the header declares them, so DockActionList must stay
// declared ahead of the commands that are added to it here.
TDockableForm::TDockableForm(std::string_view section, std::string_view caption, QObject* owner)
    : TDesktopForm(caption, owner, TKind::Tool),
      DockActionList(new TActionList(this, "DockActionList")),
      StayOnTopCmd(DockActionList->Add({.Name = "StayOnTopCmd",
                                        .Caption = "Stay on &Top",
                                        .Execute = [this] { SetStayOnTop(!StayOnTop()); },
                                        .Enabled = [this] { return !IsDocked(); },
                                        .Checked = [this] { return StayOnTop(); }})),
      DockableCmd(DockActionList->Add({.Name = "DockableCmd",
                                       .Caption = "&Dockable",
                                       .Execute = [this] { SetDockable(!Dockable()); },
                                       .Checked = [this] { return Dockable(); }})),
      ZoomWindowCmd(DockActionList->Add({.Name = "ZoomWindowCmd",
                                         .Caption = "&Zoom Window",
                                         .Execute = [this] { ZoomWindow(); },
                                         .Enabled = [this] { return !IsDocked(); }})),
      CloseWindowCmd(
          DockActionList->Add({.Name = "CloseWindowCmd", .Caption = "&Close", .Execute = [this] { close(); }})),
      // The desktop's own keys for a local menu come first: it takes Alt+F10 to maximise the window.
      LocalMenuCmd(DockActionList->Add(
          {.Name = "LocalMenuCmd", .Caption = "Local Menu", .Shortcut = "Shift+F10;Menu;Alt+F10", .Execute = [this] {
               OpenLocalMenu();
           }})) {
    SetComponentName(this, section);
    SetDeskSection(section);
}

// The menu must not be null, since its actions are read at once. The previous menu is unregistered
// but not deleted.
void TDockableForm::SetLocalMenu(TMenu* menu) {
    UnregisterMenu(FLocalMenu);
    FLocalMenu = menu;
    // A form whose menu already places the docking commands keeps them where it put them.
    if (!menu->actions().contains(StayOnTopCmd) && !menu->actions().contains(DockableCmd)) {
        // Either command alone counts as placed: a menu holding just DockableCmd gets neither the
        // separator nor StayOnTopCmd.
        menu->AddSeparator("DockSeparator");
        menu->Add(StayOnTopCmd, "StayonTop1");
        menu->Add(DockableCmd, "Dockable1");
    }
    RegisterMenu(menu);
}

void TDockableForm::ShowDockMenu(QPoint position) {
    // Built on first use, then reused by later calls.
    if (!FDockMenu) {
        FDockMenu = new TMenu("DockMenu", {}, this);
        FDockMenu->addActions({StayOnTopCmd, DockableCmd, ZoomWindowCmd, NewSeparator(FDockMenu), CloseWindowCmd});
    }
    FDockMenu->Popup(position);
}

void TDockableForm::OpenLocalMenu() {
    // The menu opens 8 pixels inside the top left corner of the focused control, or of the form if
    // the focus is elsewhere: a control at 300,200 on screen gives 308,208.
    QWidget* origin = ContainsFocus(this) ? QApplication::focusWidget() : this;
    const QPoint position = origin->mapToGlobal(QPoint(8, 8));
    if (FLocalMenu)
        FLocalMenu->Popup(position);
    else
        ShowDockMenu(position);
}

// Does not pass through OpenLocalMenu, so overriding that changes the keyboard command but not the
// right click.
void TDockableForm::contextMenuEvent(QContextMenuEvent* event) {
    if (FLocalMenu)
        FLocalMenu->Popup(event->globalPos());
    else
        ShowDockMenu(event->globalPos());
}

void TDockableForm::SaveWindowState(TCustomIniFile& desktop, bool isProject) {
    TDesktopForm::SaveWindowState(desktop, isProject);
    desktop.WriteBool(DeskSection(), "Dockable", Dockable());
    desktop.WriteBool(DeskSection(), "StayOnTop", StayOnTop());
}

void TDockableForm::LoadWindowState(const TCustomIniFile& desktop) {
    // Lives until the function returns, so it spans the inherited load and both setters.
    auto update = Updating(DockManager());
    TDesktopForm::LoadWindowState(desktop);
    // A section without this key leaves the form dockable.
    SetDockable(desktop.ReadBool(DeskSection(), "Dockable", true));
    SetStayOnTop(desktop.ReadBool(DeskSection(), "StayOnTop"));
}

TDockableToolbarForm::TDockableToolbarForm(std::string_view section, std::string_view caption, QObject* owner)
    : TDockableForm(section, caption, owner),
      Toolbar(ToolBar("Toolbar")),
      ToolActionList(new TActionList(this, "ToolActionList")),
      ToolbarCmd(ToolActionList->Add({.Name = "ToolbarCmd",
                                      .Caption = "Tool&bar",
                                      .Execute = [this] { Toolbar->setVisible(!Toolbar->isVisibleTo(this)); },
                                      .Checked = [this] { return Toolbar->isVisibleTo(this); }})),
      ToolbarPopupMenu(new TMenu("ToolbarPopupMenu", {}, this)) {
    // Makes the form the toolbar's ancestor before SetBody runs, as isVisibleTo(this) expects.
    Toolbar->setParent(this);
    ToolbarPopupMenu->Add(ToolbarCmd, "ToolbarMenuItem");
    SetPopupMenu(Toolbar, ToolbarPopupMenu);
}

// Not virtual: a call through a TDockableForm reference sets the body without the toolbar. The
// margins surround the body only.
void TDockableToolbarForm::SetBody(TLayoutItem body, TMargins margins) {
    TDockableForm::SetBody(Tight(Column{Toolbar, Stretch(Panel(body, margins))}));
}

void TDockableToolbarForm::SaveWindowState(TCustomIniFile& desktop, bool isProject) {
    TDockableForm::SaveWindowState(desktop, isProject);
    SaveToolbarState(desktop);
}

void TDockableToolbarForm::LoadWindowState(const TCustomIniFile& desktop) {
    TDockableForm::LoadWindowState(desktop);
    LoadToolbarState(desktop);
}

void TDockableToolbarForm::SaveToolbarState(TCustomIniFile& desktop) {
    // isVisibleTo ignores whether the form itself is showing, so a hidden form with its toolbar on
    // still writes true, where isVisible would give false.
    desktop.WriteBool(DeskSection(), "ToolbarVisible", Toolbar->isVisibleTo(this));
}

void TDockableToolbarForm::LoadToolbarState(const TCustomIniFile& desktop) {
    Toolbar->setVisible(desktop.ReadBool(DeskSection(), "ToolbarVisible", true));
}

}  // namespace dravel
