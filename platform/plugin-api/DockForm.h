#pragma once

#include <utility>

#include "plugin-api/DeskForm.h"
#include "ui/Menus.h"

inline namespace dravel {

/// A tool window:
///     TWatchWindow::TWatchWindow() : TDockableForm("WatchWindow", "Watch List") {
///         DefaultEdge = TDockEdge::BottomCenter;
///         SetBody(tree);
///         auto* menu = new TMenu("WatchMenu", {}, this);
///         menu->Add(DockActionList->Add({.Name = "AddWatch", ...}));
///         SetLocalMenu(menu);
///     }
class TDockableForm : public TDesktopForm {
public:
    /// The section is also its component name.
    TDockableForm(std::string_view section, std::string_view caption, QObject* owner = nullptr);

    void SetBody(TLayoutItem body, TMargins margins = TMargins::None) { SetLayout(this, body, margins); }

    TMenu* LocalMenu() const { return FLocalMenu; }
    /// Ends the menu with the docking commands unless it shows them already, opens it on a right click in the form and
    /// on LocalMenuCmd, and registers it with the key mapping.
    void SetLocalMenu(TMenu* menu);
    void ShowDockMenu(QPoint position) override;

    void SaveWindowState(TCustomIniFile& desktop, bool isProject) override;
    void LoadWindowState(const TCustomIniFile& desktop) override;

    /// Its shortcuts work while the focus is in the form.
    TActionList* const DockActionList;
    TAction* const StayOnTopCmd;
    TAction* const DockableCmd;
    TAction* const ZoomWindowCmd;
    TAction* const CloseWindowCmd;
    TAction* const LocalMenuCmd;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    /// For LocalMenuCmd: the local menu beside the focused control.
    virtual void OpenLocalMenu();

private:
    QPointer<TMenu> FLocalMenu;
    TMenu* FDockMenu = nullptr;
};

/// A tool window with a toolbar above its body, which the user can turn off.
class TDockableToolbarForm : public TDockableForm {
public:
    TDockableToolbarForm(std::string_view section, std::string_view caption, QObject* owner = nullptr);

    void SetBody(TLayoutItem body, TMargins margins = TMargins::None);

    void SaveWindowState(TCustomIniFile& desktop, bool isProject) override;
    void LoadWindowState(const TCustomIniFile& desktop) override;

    QToolBar* const Toolbar;
    TActionList* const ToolActionList;
    /// Shows or hides the toolbar. Put it into the local menu, where it is also found as "ToolbarMenuItem".
    TAction* const ToolbarCmd;
    TMenu* const ToolbarPopupMenu;

protected:
    virtual void SaveToolbarState(TCustomIniFile& desktop);
    virtual void LoadToolbarState(const TCustomIniFile& desktop);
};

/// The one window of its kind that a unit keeps, made on first use and ended by `Reset`, which the unit's done
/// routine calls, and so does the end of the main window. Nothing is run for it when the process exits: a window that
/// is still there then was never ended, and is left as it is, since what it stands on may be gone.
///     TUnitWindow<TWatchWindow> WatchWindow;
///     TWatchWindow& WatchWindowForm() { return WatchWindow.Get(); }
///     void DoneWatchWindow() { WatchWindow.Reset(); }
template <class T>
class TUnitWindow {
public:
    constexpr TUnitWindow() = default;
    TUnitWindow(const TUnitWindow&) = delete;
    TUnitWindow& operator=(const TUnitWindow&) = delete;

    T& Get() {
        if (!FWindow)
            FWindow = new T;
        return *FWindow;
    }
    /// Null until it is made.
    T* Find() const { return FWindow; }
    T* operator->() const { return FWindow; }
    explicit operator bool() const { return FWindow; }
    void Reset() { delete std::exchange(FWindow, nullptr); }

private:
    T* FWindow = nullptr;
};

}  // namespace dravel
