#pragma once

#include "plugin-api/DeskForm.h"
#include "ui/docking/DockArea.h"

namespace tavrin {

/// The inside of the main window: the work area in the middle, and around it the panels in which tool windows dock.
class TMainWorkForm : public TDockArea {
public:
    TMainWorkForm();

    /// Where the work forms sit. Its layout keeps the place of "EditWindow0" while there is no such window.
    TDockSite& WorkArea() const { return static_cast<TDockSite&>(*Center()); }

    /// With the bounds of the main window.
    void SaveWindowState(TCustomIniFile& desktop) const;
    void LoadWindowState(const TCustomIniFile& desktop);
    /// Whether the desktop holds the state of the main window, and in a form that can be read.
    static bool HasWindowState(const TCustomIniFile& desktop);

    /// Where nothing is stored, the main window stays as it is.
    void LoadBounds(const TCustomIniFile& ini);
    void SaveBounds(TCustomIniFile& ini) const;
};

/// Empty while there is no main window.
extern TWeak<TMainWorkForm> MainWorkForm;

/// A window for the middle of the main window, such as an editor window. It can also be a window of its own.
class TWorkForm : public TDesktopForm {
public:
    explicit TWorkForm(std::string_view caption = {}, QObject* owner = nullptr) : TDesktopForm(caption, owner) {}

    bool IsInWorkArea() const;
    /// It shares the work area with the forms that are there, as a tab. Does nothing without a main window.
    void FillWorkArea();
};

}  // namespace tavrin
